// operator<< under every stream setting and failure that can change the
// text or the stream's state, against texts worked out by hand from how the
// standard library inserts an int (its printf conversion, then the zero fill
// to the width, before the sign or after it under internal), with left
// adjustment acting as right and no grouping, as the text form has them.
// Where the stream buffer takes less than the whole text, the text is a
// prefix of it and badbit is set, which is what every standard library
// reports. Also: the fast and the general day-number paths agree wherever
// the fast one is taken.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iomanip>
#include <ios>
#include <locale>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "oracle.hpp"

namespace {

struct Instant {
    int year, month, day, hours, minutes, seconds;
};

// Values whose fields print back, with every shape of year the text has.
const Instant today{2024, 10, 10, 12, 57, 34};
const Instant small{1, 2, 3, 4, 5, 6};
const Instant zero{0, 1, 1, 0, 0, 0};
const Instant minus_one{-1, 12, 31, 23, 59, 59};
const Instant minus_123{-123, 1, 1, 0, 0, 1};
const Instant big{9999999, 7, 4, 18, 45, 9};
const Instant int_min{INT_MIN, 1, 1, 12, 0, 0};
// The years either side of int: the last day of INT_MAX and the days that carry past int's ends.
const Instant int_max{INT_MAX, 12, 31, 12, 0, 0};
const Instant past_int_max{INT_MAX, 12, 32, 12, 0, 0};
const Instant before_int_min{INT_MIN, 1, 0, 12, 0, 0};
// More shapes: hexadecimal 18:30:15 is 12:1e:0f, and year 2024 read left-adjusted as 2024:10:50 would be another day.
const Instant y2000_evening{2000, 1, 1, 18, 30, 15};
const Instant y2000_noon{2000, 1, 1, 12, 0, 0};
const Instant jan_5{2024, 1, 5, 3, 4, 5};
const Instant minus_one_noon{-1, 1, 1, 12, 0, 0};

Datetime value_of(const Instant& i) { return Datetime(i.year, i.month, i.day, i.hours, i.minutes, i.seconds); }

// Takes `room` characters, then fails or throws.
class LimitedBuffer : public std::streambuf {
public:
    LimitedBuffer(std::size_t room, bool throws) : room_(room), throws_(throws) {}
    std::string text;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            return traits_type::not_eof(c);
        }
        if (text.size() == room_) {
            if (throws_) {
                throw std::runtime_error("stream buffer full");
            }
            return traits_type::eof();
        }
        text.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t room_;
    bool throws_;
};

struct Scenario {
    std::function<void(std::ostream&)> apply;
    std::optional<std::size_t> room = {};  // a stream buffer with that much room, else a string buffer
    bool throws = false;
};

// What a write left: its text, the stream's state, width and fill, and what it threw.
struct Outcome {
    std::string text;
    std::ios_base::iostate state;
    std::streamsize width;
    char fill;
    std::string thrown;
    bool flags_changed = false;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << '"' << o.text << "\" state " << o.state << " width " << o.width << " fill '" << o.fill << "' thrown '"
              << o.thrown << "'" << (o.flags_changed ? " flags changed" : "");
}

Outcome observe(const Scenario& scenario, const Datetime& value) {
    LimitedBuffer limited(scenario.room.value_or(0), scenario.throws);
    std::stringbuf plain;
    std::ostream os(scenario.room ? static_cast<std::streambuf*>(&limited) : &plain);
    scenario.apply(os);
    Outcome o{};
    const std::ios_base::fmtflags flags = os.flags();
    try {
        os << value;
    } catch (const std::ios_base::failure&) {
        o.thrown = "failure";
    } catch (const std::runtime_error& e) {
        o.thrown = e.what();
    }
    o.text = scenario.room ? limited.text : plain.str();
    o.state = os.rdstate();
    o.width = os.width();
    o.fill = os.fill();
    o.flags_changed = os.flags() != flags;
    return o;
}

// The stream settings, by name; a grouping locale only where there is one
// (see grouping_locale()).
std::map<std::string, std::function<void(std::ostream&)>> named_setups() {
    using F = std::ios_base::fmtflags;
    // Clears the fields in mask, then sets every flag in set.
    const auto flags = [](F set, F mask) {
        return [=](std::ostream& os) {
            os.unsetf(mask);
            os.setf(set);
        };
    };
    const F base = std::ios_base::basefield;
    const F adjust = std::ios_base::adjustfield;
    std::map<std::string, std::function<void(std::ostream&)>> all = {
        {"default", [](std::ostream&) {}},
        {"hex", flags(std::ios_base::hex, base)},
        {"oct", flags(std::ios_base::oct, base)},
        {"no base", flags(F(), base)},
        {"dec and hex both", flags(std::ios_base::dec | std::ios_base::hex, base)},
        {"left", flags(std::ios_base::left, adjust)},
        {"right", flags(std::ios_base::right, adjust)},
        {"internal", flags(std::ios_base::internal, adjust)},
        {"showpos", flags(std::ios_base::showpos, F())},
        {"showbase", flags(std::ios_base::showbase, F())},
        {"uppercase", flags(std::ios_base::uppercase, F())},
        {"hex showbase", flags(std::ios_base::hex | std::ios_base::showbase, base)},
        {"hex uppercase", flags(std::ios_base::hex | std::ios_base::uppercase, base)},
        {"hex showbase uppercase",
         flags(std::ios_base::hex | std::ios_base::showbase | std::ios_base::uppercase, base)},
        {"oct showbase", flags(std::ios_base::oct | std::ios_base::showbase, base)},
        {"internal showpos", flags(std::ios_base::internal | std::ios_base::showpos, adjust)},
        {"internal hex showbase",
         flags(std::ios_base::internal | std::ios_base::hex | std::ios_base::showbase, adjust | base)},
        {"left hex showbase", flags(std::ios_base::left | std::ios_base::hex | std::ios_base::showbase, adjust | base)},
        {"left hex", flags(std::ios_base::left | std::ios_base::hex, adjust | base)},
        {"left showpos", flags(std::ios_base::left | std::ios_base::showpos, adjust)},
        {"unitbuf", flags(std::ios_base::unitbuf, F())},
        {"classic locale imbued", [](std::ostream& os) { os.imbue(std::locale::classic()); }},
        {"width and fill set", [](std::ostream& os) { os << std::setw(30) << std::setfill('*'); }},
    };
    if (const std::optional<std::locale> grouping = grouping_locale()) {
        all["grouping locale"] = [grouping](std::ostream& os) { os.imbue(*grouping); };
        all["grouping locale showpos"] = [grouping](std::ostream& os) {
            os.imbue(*grouping);
            os.setf(std::ios_base::showpos);
        };
    }
    return all;
}

struct TextRow {
    const char* setup;
    Instant value;
    const char* text;
};

// Worked out by hand (year 2024 is 0x7e8 and octal 3750; -1 as an unsigned
// int is 0xffffffff; a zero gets no base prefix; under showpos a zero is +0).
const TextRow texts[] = {
    {"default", today, "2024:10:10T12:57:34"},
    {"default", small, "0001:02:03T04:05:06"},
    {"default", zero, "0000:01:01T00:00:00"},
    {"default", minus_one, "00-1:12:31T23:59:59"},
    {"default", minus_123, "-123:01:01T00:00:01"},
    {"default", big, "9999999:07:04T18:45:09"},
    {"default", int_min, "-2147483648:01:01T12:00:00"},
    {"hex", today, "07e8:0a:0aT0c:39:22"},
    {"hex", small, "0001:02:03T04:05:06"},
    {"hex", zero, "0000:01:01T00:00:00"},
    {"hex", minus_one, "ffffffff:0c:1fT17:3b:3b"},
    {"hex", minus_123, "ffffff85:01:01T00:00:01"},
    {"hex", big, "98967f:07:04T12:2d:09"},
    {"hex", int_min, "80000000:01:01T0c:00:00"},
    {"oct", today, "3750:12:12T14:71:42"},
    {"oct", small, "0001:02:03T04:05:06"},
    {"oct", zero, "0000:01:01T00:00:00"},
    {"oct", minus_one, "37777777777:14:37T27:73:73"},
    {"oct", minus_123, "37777777605:01:01T00:00:01"},
    {"oct", big, "46113177:07:04T22:55:11"},
    {"oct", int_min, "20000000000:01:01T14:00:00"},
    {"internal", today, "2024:10:10T12:57:34"},
    {"internal", small, "0001:02:03T04:05:06"},
    {"internal", zero, "0000:01:01T00:00:00"},
    {"internal", minus_one, "-001:12:31T23:59:59"},
    {"internal", minus_123, "-123:01:01T00:00:01"},
    {"internal", big, "9999999:07:04T18:45:09"},
    {"internal", int_min, "-2147483648:01:01T12:00:00"},
    {"showpos", today, "+2024:+10:+10T+12:+57:+34"},
    {"showpos", small, "00+1:+2:+3T+4:+5:+6"},
    {"showpos", zero, "00+0:+1:+1T+0:+0:+0"},
    {"showpos", minus_one, "00-1:+12:+31T+23:+59:+59"},
    {"showpos", minus_123, "-123:+1:+1T+0:+0:+1"},
    {"showpos", big, "+9999999:+7:+4T+18:+45:+9"},
    {"showpos", int_min, "-2147483648:+1:+1T+12:+0:+0"},
    {"hex showbase uppercase", today, "0X7E8:0XA:0XAT0XC:0X39:0X22"},
    {"hex showbase uppercase", small, "00X1:0X2:0X3T0X4:0X5:0X6"},
    {"hex showbase uppercase", zero, "0000:0X1:0X1T00:00:00"},
    {"hex showbase uppercase", minus_one, "0XFFFFFFFF:0XC:0X1FT0X17:0X3B:0X3B"},
    {"hex showbase uppercase", minus_123, "0XFFFFFF85:0X1:0X1T00:00:0X1"},
    {"hex showbase uppercase", big, "0X98967F:0X7:0X4T0X12:0X2D:0X9"},
    {"hex showbase uppercase", int_min, "0X80000000:0X1:0X1T0XC:00:00"},
    {"grouping locale", today, "2024:10:10T12:57:34"},
    {"grouping locale", small, "0001:02:03T04:05:06"},
    {"grouping locale", zero, "0000:01:01T00:00:00"},
    {"grouping locale", minus_one, "00-1:12:31T23:59:59"},
    {"grouping locale", minus_123, "-123:01:01T00:00:01"},
    {"grouping locale", big, "9999999:07:04T18:45:09"},
    {"grouping locale", int_min, "-2147483648:01:01T12:00:00"},
    {"no base", today, "2024:10:10T12:57:34"},
    {"no base", minus_one, "00-1:12:31T23:59:59"},
    {"dec and hex both", today, "2024:10:10T12:57:34"},
    {"dec and hex both", minus_one, "00-1:12:31T23:59:59"},
    {"left", today, "2024:10:10T12:57:34"},
    {"left", minus_one, "00-1:12:31T23:59:59"},
    {"right", today, "2024:10:10T12:57:34"},
    {"right", minus_one, "00-1:12:31T23:59:59"},
    {"showbase", today, "2024:10:10T12:57:34"},
    {"showbase", minus_one, "00-1:12:31T23:59:59"},
    {"uppercase", today, "2024:10:10T12:57:34"},
    {"uppercase", minus_one, "00-1:12:31T23:59:59"},
    {"hex showbase", today, "0x7e8:0xa:0xaT0xc:0x39:0x22"},
    {"hex showbase", minus_one, "0xffffffff:0xc:0x1fT0x17:0x3b:0x3b"},
    {"hex uppercase", today, "07E8:0A:0AT0C:39:22"},
    {"hex uppercase", minus_one, "FFFFFFFF:0C:1FT17:3B:3B"},
    {"oct showbase", today, "03750:012:012T014:071:042"},
    {"oct showbase", minus_one, "037777777777:014:037T027:073:073"},
    {"internal showpos", today, "+2024:+10:+10T+12:+57:+34"},
    {"internal showpos", minus_one, "-001:+12:+31T+23:+59:+59"},
    {"internal hex showbase", today, "0x7e8:0xa:0xaT0xc:0x39:0x22"},
    {"internal hex showbase", minus_one, "0xffffffff:0xc:0x1fT0x17:0x3b:0x3b"},
    {"left hex showbase", today, "0x7e8:0xa:0xaT0xc:0x39:0x22"},
    {"left hex showbase", minus_one, "0xffffffff:0xc:0x1fT0x17:0x3b:0x3b"},
    {"left showpos", today, "+2024:+10:+10T+12:+57:+34"},
    {"left showpos", minus_one, "00-1:+12:+31T+23:+59:+59"},
    {"grouping locale showpos", today, "+2024:+10:+10T+12:+57:+34"},
    {"grouping locale showpos", minus_one, "00-1:+12:+31T+23:+59:+59"},
    {"width and fill set", today, "2024:10:10T12:57:34"},
    {"width and fill set", minus_one, "00-1:12:31T23:59:59"},
    {"unitbuf", today, "2024:10:10T12:57:34"},
    {"unitbuf", minus_one, "00-1:12:31T23:59:59"},
    {"hex showbase", zero, "0000:0x1:0x1T00:00:00"},
    {"oct showbase", zero, "0000:01:01T00:00:00"},
    {"internal hex showbase", small, "0x01:0x2:0x3T0x4:0x5:0x6"},
    {"left showpos", small, "00+1:+2:+3T+4:+5:+6"},
    {"left", small, "0001:02:03T04:05:06"},
    {"left hex showbase", small, "00x1:0x2:0x3T0x4:0x5:0x6"},
    {"hex", y2000_evening, "07d0:01:01T12:1e:0f"},
    {"oct", y2000_noon, "3720:01:01T14:00:00"},
    {"hex showbase uppercase", y2000_evening, "0X7D0:0X1:0X1T0X12:0X1E:0XF"},
    {"left", jan_5, "2024:01:05T03:04:05"},
    {"left hex", small, "0001:02:03T04:05:06"},
    {"left", minus_one_noon, "00-1:01:01T12:00:00"},
    {"internal", minus_one_noon, "-001:01:01T12:00:00"},
    {"showpos", y2000_noon, "+2000:+1:+1T+12:+0:+0"},
    {"hex", minus_one_noon, "ffffffff:01:01T0c:00:00"},
    {"hex", before_int_min, "ffffffff7fffffff:0c:1fT0c:00:00"},  // a long long, beyond int
    {"default", before_int_min, "-2147483649:12:31T12:00:00"},
    {"showpos", int_max, "+2147483647:+12:+31T+12:+0:+0"},
    {"showpos", past_int_max, "+2147483648:+1:+1T+12:+0:+0"},
    {"default", past_int_max, "2147483648:01:01T12:00:00"},
};

// Each row also under a grouping locale, which changes no text; no row's
// flags are changed by the write.
TEST(Routes, EachStreamSettingGivesItsText) {
    const auto all = named_setups();
    const auto grouped = all.find("grouping locale");
    for (const TextRow& row : texts) {
        const auto setup = all.find(row.setup);
        if (setup == all.end()) {
            continue;  // a grouping locale, which this machine does not have
        }
        const Outcome expected{row.text, std::ios_base::goodbit, 0, '0', ""};
        EXPECT_EQ(observe({setup->second}, value_of(row.value)), expected) << row.setup;
        if (grouped != all.end()) {
            const auto grouping_too = [&](std::ostream& os) {
                grouped->second(os);
                setup->second(os);
            };
            EXPECT_EQ(observe({grouping_too}, value_of(row.value)), expected) << row.setup << ", grouping";
        }
    }
}

// A stream that is not good gets nothing, keeps fill '0' and is left as one
// insertion of any text leaves it (libstdc++ adds failbit to a bad stream,
// and throws it where asked; libc++ does not).
TEST(Routes, AStreamThatIsNotGoodGetsNothing) {
    using State = std::ios_base::iostate;
    const struct {
        const char* name;
        State state;
        State exceptions;
    } rows[] = {
        {"failbit already", std::ios_base::failbit, State()},
        {"eofbit already", std::ios_base::eofbit, State()},
        {"badbit already", std::ios_base::badbit, State()},
        {"badbit already, failbit throws", std::ios_base::badbit, std::ios_base::failbit},
    };
    for (const auto& row : rows) {
        const auto setup = [&row](std::ostream& os) {
            os.setstate(row.state);
            os.exceptions(row.exceptions);
        };
        std::ostringstream insertion;
        setup(insertion);
        std::string thrown;
        try {
            insertion << "any text";
        } catch (const std::ios_base::failure&) {
            thrown = "failure";
        }
        const Outcome o = observe({setup}, value_of(today));
        EXPECT_EQ(o.text, "") << row.name;
        EXPECT_EQ(o.state, insertion.rdstate()) << row.name;
        EXPECT_EQ(o.fill, '0') << row.name;
        EXPECT_EQ(o.thrown, thrown) << row.name;
    }
}

// A buffer with room for 0 to 31 characters, under every exceptions() mask:
// where the text fits, the whole of it and a good stream with the width used
// up; where it does not, a prefix, badbit, and the failure thrown only where
// badbit is asked for.
TEST(Routes, AFullBufferTakesAPrefixAndSetsBadbit) {
    using Mask = std::ios_base::iostate;
    const Mask masks[] = {Mask(), std::ios_base::badbit, std::ios_base::failbit,
                          std::ios_base::badbit | std::ios_base::failbit};
    for (const TextRow& row : texts) {
        if (std::string_view(row.setup) != "default") {
            continue;
        }
        const std::string whole = row.text;
        for (std::size_t room = 0; room <= 31; ++room) {
            for (const Mask mask : masks) {
                const Scenario scenario{[mask](std::ostream& os) {
                                            os.width(7);
                                            os.exceptions(mask);
                                        },
                                        room};
                const Outcome ours = observe(scenario, value_of(row.value));
                const std::string where = whole + " room " + std::to_string(room) + " mask " + std::to_string(mask);
                if (room >= whole.size()) {
                    EXPECT_EQ(ours, (Outcome{whole, std::ios_base::goodbit, 0, '0', ""})) << where;
                } else {
                    EXPECT_EQ(ours.text, whole.substr(0, ours.text.size())) << where;
                    EXPECT_TRUE(ours.state & std::ios_base::badbit) << where;
                    EXPECT_EQ(ours.fill, '0') << where;
                    EXPECT_EQ(ours.thrown, (mask & std::ios_base::badbit) != 0 ? "failure" : "") << where;
                }
            }
        }
    }
}

// A stream buffer that throws partway through the text: where it stopped
// is not known, so it is reported as one insertion reports it: badbit alone,
// width used up, the exception rethrown only when badbit is asked for.
TEST(Routes, AThrowingBufferIsReportedAsOneInsertionReportsIt) {
    const Datetime value(2024, 10, 10, 12, 57, 34);
    const std::string whole = "2024:10:10T12:57:34";
    for (std::size_t room = 0; room < whole.size(); ++room) {
        for (const std::ios_base::iostate mask :
             {std::ios_base::goodbit, std::ios_base::failbit, std::ios_base::badbit}) {
            const Scenario scenario{[mask](std::ostream& os) { os.exceptions(mask); }, room, true};
            const Outcome o = observe(scenario, value);
            const Outcome expected{whole.substr(0, room), std::ios_base::badbit, 0, '0',
                                   mask == std::ios_base::badbit ? "stream buffer full" : ""};
            EXPECT_EQ(o, expected) << "room " << room << " exceptions " << mask;
        }
    }
}

// Left adjustment and a locale that groups digits give the default text,
// which reads back, over a stride of every day std::chrono knows and every
// second of a day.
TEST(Routes, LeftAdjustmentAndGroupingLocalesPrintTheDefaultText) {
    std::vector<std::function<void(std::ostream&)>> setups = {
        [](std::ostream& os) { os << std::left; },
        [](std::ostream& os) { os << std::left << std::showbase << std::uppercase; },
    };
    if (const std::optional<std::locale> grouping = grouping_locale()) {
        setups.emplace_back([grouping](std::ostream& os) { os.imbue(*grouping); });
    }
    for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        try {
            const std::locale named(name);
            setups.emplace_back([named](std::ostream& os) { os.imbue(named); });
        } catch (const std::runtime_error&) {
            // not installed here: grouping_locale() groups as they do
        }
    }
    Printer plain;
    std::vector<Datetime> values;
    for (std::int64_t day = -10246840; day <= 13689325; day += 97) {
        values.push_back(holding(static_cast<double>(day) + 0.3));
    }
    for (int second = 0; second < 86400; ++second) {
        values.emplace_back(2024, 10, 10, 0, 0, second);
    }
    for (const auto& setup : setups) {
        Printer print(setup);
        for (const Datetime& value : values) {
            const std::string_view expected = plain(value);
            ASSERT_EQ(print(value), expected);
            ASSERT_EQ(text(Datetime(std::string(expected))), expected);
        }
    }
}

// The fast path's bounds and a stride across it; every year is in the
// exhaustive sweeps.
TEST(Routes, FastAndGeneralDayNumbersAgreeAtTheBoundsAndAcrossTheFastRange) {
    const std::int64_t first = -4800;                               // the fast path's first year, from March
    const std::int64_t last = first + datetime_detail::fast_years;  // its last, from March, is the one before
    std::vector<std::int64_t> years;
    for (std::int64_t y = first - 2; y <= first + 2; ++y) {
        years.push_back(y);
    }
    for (std::int64_t y = last - 2; y <= last + 2; ++y) {
        years.push_back(y);
    }
    for (std::int64_t y = first; y < last; y += 997) {
        years.push_back(y);
    }
    for (const std::int64_t y : years) {
        EXPECT_EQ(fast_and_general_disagree(y), "");
    }
}

// The 32-bit date path and the era-by-era one agree at the bounds of the
// fast range and across it.
TEST(Routes, FastAndGeneralDatesAgreeAtTheBoundsAndAcrossTheFastRange) {
    const std::int64_t first = -32044;            // 1 March -4800
    const std::int64_t last = first + (1 << 30);  // the first day past the fast range
    const auto agree = [](std::int64_t n) {
        const datetime_detail::civil fast = datetime_detail::civil_from_days(n);
        const datetime_detail::civil general = datetime_detail::civil_from_days_general(n);
        return fast.year == general.year && fast.month == general.month && fast.day == general.day;
    };
    for (std::int64_t n = first - 1000; n < first + 1000; ++n) {
        ASSERT_TRUE(agree(n)) << n;
    }
    for (std::int64_t n = last - 1000; n < last + 1000; ++n) {
        ASSERT_TRUE(agree(n)) << n;
    }
    for (std::int64_t n = first; n < last; n += 9973) {
        ASSERT_TRUE(agree(n)) << n;
    }
}

// The table of quotients gives the doubles of the divisions, bit for bit,
// for every hour, minute and second of a day, and the divisions outside it.
TEST(Routes, TimeOfDayFromTheTableIsTheDivisionsBitForBit) {
#ifdef __FAST_MATH__
    GTEST_SKIP() << "-ffast-math may turn the divisions into other roundings; bits are not promised under it";
#endif
    for (int h = -1; h <= 24; ++h) {
        for (int m = -1; m <= 60; ++m) {
            for (int s = -1; s <= 60; ++s) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(datetime_detail::time_of_day(h, m, s)),
                          std::bit_cast<std::uint64_t>(datetime_detail::time_of_day_general(h, m, s)))
                    << h << ':' << m << ':' << s;
            }
        }
    }
}

}  // namespace
