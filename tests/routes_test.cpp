// operator<< against the standard library's own insertions of the same
// fields, under every stream setting and failure that can change the text or
// the stream's state. The insertions are made on a stream of the classic
// locale with left adjustment made right, since neither may change the
// digits. Where the stream buffer takes the whole text, text and state are
// the insertions' own; where it takes less, the text is a prefix of the
// whole and badbit is set, which is what every standard library reports.
// Also: the fast and the general day-number paths agree wherever the fast
// one is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ios>
#include <iosfwd>
#include <iterator>
#include <locale>
#include <optional>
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
const Instant instants[] = {
    {2024, 10, 10, 12, 57, 34}, {0, 1, 1, 0, 0, 0},      {1, 2, 3, 4, 5, 6},         {-1, 12, 31, 23, 59, 59},
    {-12, 6, 15, 6, 30, 0},     {-123, 1, 1, 0, 0, 1},   {-4713, 11, 24, 12, 0, 0},  {9999, 12, 31, 23, 59, 59},
    {10000, 1, 1, 0, 0, 0},     {-10000, 3, 1, 1, 2, 3}, {9999999, 7, 4, 18, 45, 9}, {INT_MAX, 12, 31, 12, 0, 0},
    {INT_MIN, 1, 1, 12, 0, 0},
};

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

// Digits grouped by threes with a comma, as many locales do.
struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

struct Scenario {
    const char* name;
    std::function<void(std::ostream&)> apply;
    std::optional<std::size_t> room = {};  // a stream buffer with that much room, else a string buffer
    bool throws = false;
    std::ios_base::iostate mask = {};  // the exceptions() of a full buffer
};

// What a write left: its text, the stream's state, width and fill, and what it threw.
struct Outcome {
    std::string text;
    std::ios_base::iostate state;
    std::streamsize width;
    char fill;
    std::string thrown;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << '"' << o.text << "\" state " << o.state << " width " << o.width << " fill '" << o.fill << "' thrown '"
              << o.thrown << "'";
}

// Left adjustment made right and the classic locale, as the text form has them.
void mend(std::ostream& os) {
    if ((os.flags() & std::ios_base::adjustfield) == std::ios_base::left) {
        os.setf(std::ios_base::right, std::ios_base::adjustfield);
    }
    os.imbue(std::locale::classic());
}

Outcome observe(const Scenario& scenario, const std::function<void(std::ostream&)>& write, bool mended = false) {
    LimitedBuffer limited(scenario.room.value_or(0), scenario.throws);
    std::stringbuf plain;
    std::ostream os(scenario.room ? static_cast<std::streambuf*>(&limited) : &plain);
    scenario.apply(os);
    if (mended) {
        mend(os);
    }
    Outcome o{};
    try {
        write(os);
    } catch (const std::ios_base::failure&) {
        o.thrown = "failure";
    } catch (const std::runtime_error& e) {
        o.thrown = e.what();
    }
    o.text = scenario.room ? limited.text : plain.str();
    o.state = os.rdstate();
    o.width = os.width();
    o.fill = os.fill();
    return o;
}

std::vector<Scenario> scenarios() {
    const auto flags = [](std::ios_base::fmtflags set, std::ios_base::fmtflags mask) {
        return [=](std::ostream& os) { os.setf(set, mask); };
    };
    const auto none = [](std::ostream&) {};
    std::vector<Scenario> all = {
        {"default", none, {}},
        {"hex", flags(std::ios_base::hex, std::ios_base::basefield), {}},
        {"oct", flags(std::ios_base::oct, std::ios_base::basefield), {}},
        {"dec and hex both", flags(std::ios_base::dec | std::ios_base::hex, std::ios_base::basefield), {}},
        {"no base", flags(std::ios_base::fmtflags(), std::ios_base::basefield), {}},
        {"left", flags(std::ios_base::left, std::ios_base::adjustfield), {}},
        {"internal", flags(std::ios_base::internal, std::ios_base::adjustfield), {}},
        {"right", flags(std::ios_base::right, std::ios_base::adjustfield), {}},
        {"showpos", flags(std::ios_base::showpos, std::ios_base::showpos), {}},
        {"showbase uppercase", flags(std::ios_base::showbase | std::ios_base::uppercase, {}), {}},
        {"hex showbase", flags(std::ios_base::hex | std::ios_base::showbase, std::ios_base::basefield), {}},
        {"unitbuf", flags(std::ios_base::unitbuf, {}), {}},
        {"grouping locale", [](std::ostream& os) { os.imbue(std::locale(std::locale::classic(), new Grouping)); }, {}},
        {"classic locale imbued", [](std::ostream& os) { os.imbue(std::locale::classic()); }, {}},
        {"width and fill set", [](std::ostream& os) { os << std::setw(30) << std::setfill('*'); }, {}},
        {"failbit already", [](std::ostream& os) { os.setstate(std::ios_base::failbit); }, {}},
        {"eofbit already", [](std::ostream& os) { os.setstate(std::ios_base::eofbit); }, {}},
        {"badbit already", [](std::ostream& os) { os.setstate(std::ios_base::badbit); }, {}},
        {"badbit already, failbit throws",
         [](std::ostream& os) {
             os.setstate(std::ios_base::badbit);
             os.exceptions(std::ios_base::failbit);
         },
         {}},
    };
    using Mask = std::ios_base::iostate;
    const Mask masks[] = {Mask(), std::ios_base::badbit, std::ios_base::failbit,
                          std::ios_base::badbit | std::ios_base::failbit};
    for (std::size_t room = 0; room <= 31; ++room) {
        std::transform(std::begin(masks), std::end(masks), std::back_inserter(all), [room](Mask mask) {
            return Scenario{"full buffer",
                            [mask](std::ostream& os) {
                                os.width(7);
                                os.exceptions(mask);
                            },
                            room, false, mask};
        });
    }
    return all;
}

TEST(Routes, WritingMatchesTheStreamsOwnInsertionsUnderEverySetting) {
    for (const Instant& i : instants) {
        const Datetime value(i.year, i.month, i.day, i.hours, i.minutes, i.seconds);
        for (const Scenario& scenario : scenarios()) {
            const Outcome ours = observe(scenario, [&](std::ostream& os) { os << value; });
            const Outcome reference = observe(
                scenario,
                [&](std::ostream& os) {
                    insert_reference(os, {i.year, i.month, i.day}, i.hours, i.minutes, i.seconds);
                },
                true);
            const Scenario unlimited{scenario.name, scenario.apply};
            const std::string whole = observe(unlimited, [&](std::ostream& os) { os << value; }).text;
            const auto where = [&] {
                return std::string(scenario.name) + " room " + std::to_string(scenario.room.value_or(0)) + " for " +
                       std::to_string(i.year) + '-' + std::to_string(i.month) + '-' + std::to_string(i.day);
            };
            if (!scenario.room || *scenario.room >= whole.size()) {
                EXPECT_EQ(ours, reference) << where();
            } else {
                EXPECT_EQ(ours.text, whole.substr(0, ours.text.size())) << where();
                EXPECT_TRUE(ours.state & std::ios_base::badbit) << where();
                EXPECT_EQ(ours.fill, '0') << where();
                const bool asked = (scenario.mask & std::ios_base::badbit) != 0;
                EXPECT_EQ(ours.thrown, asked ? "failure" : "") << where();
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
            const Scenario scenario{"throwing buffer", [mask](std::ostream& os) { os.exceptions(mask); }, room, true};
            const Outcome o = observe(scenario, [&](std::ostream& os) { os << value; });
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
        [](std::ostream& os) { os.imbue(std::locale(std::locale::classic(), new Grouping)); },
        [](std::ostream& os) { os << std::left << std::showbase << std::uppercase; },
    };
    for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        try {
            const std::locale named(name);
            setups.emplace_back([named](std::ostream& os) { os.imbue(named); });
        } catch (const std::runtime_error&) {
            // not installed here: the facet above groups as it does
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
