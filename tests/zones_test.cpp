// Time zones: hand-made TZif files read and refused, the footer's rule
// against std::chrono's calendar, the disambiguations, the exact
// conversions against 128-bit integers, the zoned text against the UTC
// text, locate and current on a directory of the test's own; and, with
// the machine's tzdata (labelled machine), every zone against Python's
// zoneinfo, whose values zones_oracle.py writes before the test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <Datetime/zones.hpp>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "exact.hpp"

namespace {

using namespace std::chrono;

// ---- Building TZif files from bytes

struct Type {
    // Seconds east of UTC, so New York's winter is -18000. block() writes the value as four bytes
    // in two's complement.
    std::int32_t offset;
    bool dst;
    // Held without its ending NUL, which block() adds when it lays the names end to end.
    std::string abbreviation;
};

// Most significant byte first, as TZif stores its numbers: 0x01020304 goes out as 01 02 03 04. The
// mask keeps each byte to its eight bits before the narrowing cast.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xffu));
    }
}

// Writes the high half, then the low half. The value becomes unsigned before the shift, so a
// negative time keeps its two's complement bytes: -1 gives eight bytes of 0xff.
void put64(std::string& out, std::int64_t v) {
    put32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
    put32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Overwrites the 32-bit field at `at`.
void patch32(std::string& bytes, std::size_t at, std::uint32_t v) {
    // Four bytes replace four bytes, so the length and the position of what follows stay as they
    // were, and offsets worked out from the unpatched file still hold.
    std::string field;
    put32(field, v);
    bytes.replace(at, 4, field);
}

// A zone file described by its contents and turned into bytes by bytes(). Nothing here checks that
// the parts agree, which is what lets the refusal tests write files with bad indices, unsorted
// times or a bad footer. The defaults give a valid file: one type, no transitions, an empty
// footer.
struct Tzif {
    // The number zero, not the character '0'. bytes() tests for it and then writes the 32-bit
    // block alone, with neither a second block nor a footer.
    char version = '2';  // 0: version 1 only
    // Unix seconds of the transitions. The reader wants them strictly ascending; an equal pair is
    // refused.
    std::vector<std::int64_t> times;
    // One entry for each entry of times: the position in types of what holds from that second on.
    std::vector<std::uint8_t> indices;
    // The first type holds before the first transition. A file with no types is refused, hence the
    // default entry.
    std::vector<Type> types = {{0, false, "UTC"}};
    // The rule text alone. bytes() puts the newline before it and after it, so an empty footer
    // still leaves two newlines at the end of the file.
    std::string footer;
    // A count only: block() fills the records with zeros, since the reader refuses the file on the
    // count.
    std::uint32_t leaps = 0;

    // Writes 44 bytes: 4 of magic, 1 of version, 15 unused, then six counts of 4 bytes. The counts
    // therefore start at 20 (isutcnt), 24 (isstdcnt), 28 (leaps), 32 (times), 36 (types) and 40
    // (chars), the offsets that RefusesBrokenFiles patches.
    static void header(std::string& out, char v, std::uint32_t times, std::uint32_t types, std::uint32_t chars,
                       std::uint32_t leaps) {
        out += "TZif";
        out.push_back(v);
        out.append(15, '\0');
        put32(out, 0);  // isutcnt
        put32(out, 0);  // isstdcnt
        put32(out, leaps);
        put32(out, times);
        put32(out, types);
        put32(out, chars);
    }

    // Writes a header and its data, with times of `width` bytes, 4 or 8. The abbreviations are
    // gathered first, because the header needs their total length and each type record needs the
    // start of its own: LMT and CET give the starts 0 and 4. A start is one byte, so the names
    // together must stay short of 256 characters.
    void block(std::string& out, int width) const {
        std::string chars;
        std::vector<std::uint8_t> at;
        for (const Type& t : types) {
            at.push_back(static_cast<std::uint8_t>(chars.size()));
            chars += t.abbreviation;
            chars.push_back('\0');
        }
        header(out, version, static_cast<std::uint32_t>(times.size()), static_cast<std::uint32_t>(types.size()),
               static_cast<std::uint32_t>(chars.size()), leaps);
        for (const std::int64_t t : times) {
            if (width == 8) {
                put64(out, t);
            } else {
                // A version 1 time has 32 bits, so a test that sets version to 0 must keep its
                // times within that range or they lose their high bits here.
                put32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(t)));
            }
        }
        out.append(indices.begin(), indices.end());
        // Each record is six bytes: the offset in four, the daylight flag in one, the
        // abbreviation's start in one. The start comes last, which a later test uses to find and
        // overwrite it.
        for (std::size_t i = 0; i < types.size(); ++i) {
            put32(out, static_cast<std::uint32_t>(types[i].offset));
            out.push_back(types[i].dst ? '\1' : '\0');
            out.push_back(static_cast<char>(at[i]));
        }
        out += chars;
        // A leap-second record is a time of `width` bytes and a four-byte correction, 12 bytes in
        // the 64-bit block.
        out.append(leaps * static_cast<std::size_t>(width + 4), '\0');
    }

    // A version 2+ file has a minimal version 1 block, as zic -b slim writes.
    std::string bytes() const {
        std::string out;
        if (version == 0) {
            block(out, 4);
            return out;
        }
        // The counts announce no transitions, one type and one character. The seven bytes that
        // follow supply them: a zero offset, flag and index, and the NUL of an empty name.
        header(out, version, 0, 1, 1, 0);
        put32(out, 0);
        // The length is given because the literal consists of NULs; without it append would stop
        // at the first one and add nothing, leaving the block two bytes short.
        out.append("\0\0", 2);
        out.push_back('\0');
        block(out, 8);
        out += "\n" + footer + "\n";
        return out;
    }
};

// Keeps the bytes in a local string for the length of the call, as from_tzif takes a pointer and a
// size. A file the reader refuses makes this throw.
time_zone zone_of(const Tzif& f, const std::string& name = "Test/Zone") {
    const std::string b = f.bytes();
    return time_zone::from_tzif(b.data(), b.size(), name);
}

std::int64_t unix_seconds(sys_seconds t) { return t.time_since_epoch().count(); }

// Takes a Unix second, or a wall-clock reading counted as if it were UTC, which is how the oracle
// test uses it for local readings.
Datetime at_second(std::int64_t s) { return Datetime::from_time_point(sys_seconds(seconds(s))); }

// The tests compare whole seconds through this rather than doubles: near the present a Julian date
// has steps of 2^-31 day, about 40 microseconds, so few seconds are held exactly.
std::int64_t printed_second(const Datetime& d) { return d.to_time_point<seconds>().time_since_epoch().count(); }

// The rule zone of central Europe, with no transitions: the rule holds throughout.
time_zone central_europe() {
    Tzif f;
    f.types = {{3600, false, "CET"}};
    // POSIX counts offsets west of UTC, so CET-1 is one hour east, and CEST defaults to one hour
    // more. Daylight time starts on the last Sunday of March at 02:00, the default hour, and ends
    // on the last Sunday of October at 03:00 daylight time. Both are 01:00 UTC, the figure the
    // tests below use.
    f.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
    return zone_of(f, "Test/CET");
}

// Infinities and NaN told on the bits, as -ffast-math may assume there are none.
std::uint64_t bits_of(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
// The mask drops the sign bit, so both infinities match.
bool is_infinite(double v) { return (bits_of(v) & 0x7fffffffffffffffu) == 0x7ff0000000000000u; }
// A NaN has the exponent bits of infinity and a nonzero fraction, so without its sign its pattern
// is a larger integer than infinity's.
bool is_nan(double v) { return (bits_of(v) & 0x7fffffffffffffffu) > 0x7ff0000000000000u; }

// Runs f and gives back the text of its refusal, or "no exception" if it returns. Only
// std::invalid_argument is caught; another exception type escapes and fails the test, so the kind
// of the exception is checked along with its words.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "no exception";
}

// ---- Reading files

TEST(ZonesTzif, VersionOneBlockAlone) {
    // With no footer to give a rule, the last transition's type holds for good, and the first type
    // holds before second 0. The cases sit on each transition and one second before it, as a
    // change takes effect at its own second.
    Tzif f;
    f.version = 0;
    f.types = {{1000, false, "LMT"}, {3600, false, "AAA"}, {7200, true, "BBB"}};
    f.times = {0, 1000000};
    f.indices = {1, 2};
    const time_zone z = zone_of(f);
    EXPECT_EQ(z.name(), "Test/Zone");
    const struct {
        std::int64_t second;
        int offset;
        bool dst;
        const char* abbreviation;
    } cases[] = {{-5000000000LL, 1000, false, "LMT"}, {-1, 1000, false, "LMT"},     {0, 3600, false, "AAA"},
                 {999999, 3600, false, "AAA"},        {1000000, 7200, true, "BBB"}, {5000000000LL, 7200, true, "BBB"}};
    for (const auto& c : cases) {
        const time_zone::offset_info i = z.at(at_second(c.second));
        EXPECT_EQ(i.utc_offset, c.offset) << c.second;
        EXPECT_EQ(i.is_dst, c.dst) << c.second;
        EXPECT_STREQ(i.abbreviation, c.abbreviation) << c.second;
    }
    const time_zone::offset_info first = z.at(at_second(-1));
    // The first interval has no beginning and the last no end; they are given as infinities, here
    // checked by their bit patterns.
    EXPECT_EQ(bits_of(first.begin.julian_date()), 0xfff0000000000000u);  // -infinity
    EXPECT_EQ(printed_second(first.end), 0);
    const time_zone::offset_info last = z.at(at_second(2000000));
    EXPECT_EQ(printed_second(last.begin), 1000000);
    EXPECT_EQ(bits_of(last.end.julian_date()), 0x7ff0000000000000u);  // infinity
}

// An empty footer is allowed in a 64-bit file and gives no rule, so EST goes on to 2300. The
// transition falls in December 1969, which leaves 1960 to the first type.
TEST(ZonesTzif, EmptyFooterKeepsTheLastType) {
    Tzif f;
    f.types = {{0, false, "LMT"}, {-18000, false, "EST"}};
    f.times = {-1000000};
    f.indices = {1};
    const time_zone z = zone_of(f);
    EXPECT_EQ(z.at(Datetime(2300, 7, 1)).utc_offset, -18000);
    EXPECT_EQ(z.at(Datetime(1960, 1, 1)).utc_offset, 0);
}

// The rule's changes in 2030 and 2032 against std::chrono's calendar.
TEST(ZonesTzif, RulesOfVersionThree) {
    // A footer with its two changes worked out by hand. The offsets are in seconds east of UTC,
    // the opposite sign of the footer's own.
    struct Case {
        const char* footer;
        sys_seconds start;  // UTC, daylight time begins
        sys_seconds end;    // UTC, daylight time ends
        int std_offset;
        int dst_offset;
    };
    // Each UTC time is midnight of the rule's day, plus the rule's local hour, minus the offset in
    // force just before the change: standard time at the start, daylight time at the end. For
    // IST-2IDT the start is 26 - 2 hours after Thursday's midnight, and the end, with its hour
    // left out and so 02:00, is 2 - 3 hours from Sunday's.
    const Case cases[] = {
        // Negative hours: 23:00 the day before, and midnight, local.
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", sys_days(2030y / March / Sunday[last]) - hours(1) + hours(2),
         sys_days(2030y / October / Sunday[last]) + hours(1), -7200, -3600},
        // Hour 26: 02:00 of the day after the fourth Thursday.
        {"IST-2IDT,M3.4.4/26,M10.5.0", sys_days(2030y / March / Thursday[4]) + hours(26) - hours(2),
         sys_days(2030y / October / Sunday[last]) + hours(2) - hours(3), 7200, 10800},
        // The extremes, -167 and 167 hours.
        {"XXX0YYY,M3.1.0/-167,M10.1.0/167", sys_days(2030y / March / Sunday[1]) - hours(167),
         sys_days(2030y / October / Sunday[1]) + hours(167) - hours(1), 0, 3600},
        // J60 is 1 March in a leap year too; day 300 counts 29 February.
        {"AAA3BBB,J60/2,300/2", sys_days(2032y / March / 1) + hours(2) + hours(3),
         sys_days(2032y / January / 1) + days(300) + hours(2) + hours(2), -10800, -7200},
        // Quoted names, offsets with minutes, a western daylight offset.
        {"<-0330>3:30<-0230>2:30,M3.2.0/2:30:15,M11.1.0", sys_days(2030y / March / Sunday[2]) + hours(6) + seconds(15),
         sys_days(2030y / November / Sunday[1]) + hours(2) + minutes(150), -12600, -9000},
    };
    for (const Case& c : cases) {
        Tzif f;
        // The abbreviation STD appears in none of the footers; with no transitions in the file the
        // rule supplies what at() returns.
        f.types = {{c.std_offset, false, "STD"}};
        f.footer = c.footer;
        const time_zone z = zone_of(f);
        const std::int64_t start = unix_seconds(c.start);
        const std::int64_t end = unix_seconds(c.end);
        // An interval includes its first second and leaves out its end, so each change is looked
        // at from one second before and from the second itself.
        EXPECT_EQ(z.at(at_second(start - 1)).utc_offset, c.std_offset) << c.footer;
        EXPECT_EQ(z.at(at_second(start)).utc_offset, c.dst_offset) << c.footer;
        EXPECT_TRUE(z.at(at_second(start)).is_dst) << c.footer;
        EXPECT_EQ(printed_second(z.at(at_second(start)).begin), start) << c.footer;
        EXPECT_EQ(printed_second(z.at(at_second(start)).end), end) << c.footer;
        EXPECT_EQ(z.at(at_second(end - 1)).utc_offset, c.dst_offset) << c.footer;
        EXPECT_EQ(z.at(at_second(end)).utc_offset, c.std_offset) << c.footer;
        EXPECT_FALSE(z.at(at_second(end)).is_dst) << c.footer;
        // 400 years on, and 400,000, the cycle repeats to the second.
        for (const std::int64_t cycles : {1LL, 1000LL, -3LL}) {
            // 400 Gregorian years have 146097 days, which is 20871 whole weeks, so weekdays such
            // as "last Sunday" fall on the same dates again. Three cycles back takes the 2030
            // rules to the year 830, long before the epoch.
            const std::int64_t shift = cycles * 146097 * 86400;
            EXPECT_EQ(z.at(at_second(start + shift - 1)).utc_offset, c.std_offset) << c.footer << ' ' << cycles;
            EXPECT_EQ(z.at(at_second(start + shift)).utc_offset, c.dst_offset) << c.footer << ' ' << cycles;
            EXPECT_EQ(printed_second(z.at(at_second(start + shift)).begin), start + shift) << c.footer;
            EXPECT_EQ(printed_second(z.at(at_second(start + shift)).end), end + shift) << c.footer;
            EXPECT_EQ(printed_second(z.at(at_second(start + shift - 1)).end), start + shift) << c.footer;
        }
    }
}

TEST(ZonesTzif, AllYearDaylightTimeAndNegativeDaylightTime) {
    Tzif f;
    f.types = {{-18000, false, "EST"}};
    // Daylight time starts on 1 January at 00:00 EST, 05:00 UTC. It ends 25 hours into 31
    // December, which is 01:00 EDT on 1 January and again 05:00 UTC. Each year's end thus meets
    // the next year's start and no standard time is left between them.
    f.footer = "EST5EDT,0/0,J365/25";
    const time_zone all_year = zone_of(f);
    // 04:59:59 on 1 January still belongs to the rule of the year before, so a lookup that used
    // only the current year's dates would give EST there.
    for (const Datetime d : {Datetime(2030, 1, 1, 0, 0, 0), Datetime(2030, 1, 1, 4, 59, 59), Datetime(2030, 7, 1),
                             Datetime(2031, 12, 31, 23, 0, 0), Datetime(1900, 1, 1), Datetime(9000, 1, 1, 3, 0, 0)}) {
        EXPECT_EQ(all_year.at(d).utc_offset, -14400) << d;
        EXPECT_TRUE(all_year.at(d).is_dst) << d;
        EXPECT_STREQ(all_year.at(d).abbreviation, "EDT");
        // Here the same value is taken as a wall-clock reading. The end and start that coincide at
        // New Year must not show up as a gap or a fold.
        EXPECT_EQ(all_year.resolve(d).kind, time_zone::local_kind::unique);
    }
    // Dublin's form: the rule's daylight time is the winter's, flagged DST.
    f.types = {{3600, false, "IST"}};
    // The offset called daylight is one hour less than standard time, and its start in October
    // comes after its end in March, so the daylight interval runs across the new year. Both
    // changes fall at 01:00 UTC.
    f.footer = "IST-1GMT0,M10.5.0,M3.5.0/1";
    const time_zone dublin = zone_of(f);
    EXPECT_EQ(dublin.at(Datetime(2030, 1, 15)).utc_offset, 0);
    EXPECT_TRUE(dublin.at(Datetime(2030, 1, 15)).is_dst);
    EXPECT_STREQ(dublin.at(Datetime(2030, 1, 15)).abbreviation, "GMT");
    EXPECT_EQ(dublin.at(Datetime(2030, 7, 15)).utc_offset, 3600);
    EXPECT_FALSE(dublin.at(Datetime(2030, 7, 15)).is_dst);
}

// The rule holds strictly after the last transition: in the year of that
// transition, before it, the file's types hold where the rule would differ.
TEST(ZonesTzif, RuleStrictlyAfterTheLastTransition) {
    Tzif f;
    f.types = {{-25200, false, "MST"}, {-21600, true, "MDT"}, {-21600, false, "CST"}};
    // In local terms: 02:00 MST on 3 April, 02:00 MDT on 30 October, and 23:00 MST on 29 November,
    // when the zone moves to Central time without changing its clocks by the rule.
    f.times = {unix_seconds(sys_days(2022y / April / 3) + hours(9)),
               unix_seconds(sys_days(2022y / October / 30) + hours(8)),
               unix_seconds(sys_days(2022y / November / 30) + hours(6))};
    f.indices = {1, 0, 2};
    f.footer = "CST6CDT,M3.2.0,M11.1.0";
    const time_zone z = zone_of(f);
    EXPECT_EQ(z.at(Datetime(2022, 11, 15)).utc_offset, -25200);  // the rule would have CST
    EXPECT_EQ(z.at(Datetime(2022, 12, 15)).utc_offset, -21600);
    EXPECT_STREQ(z.at(Datetime(2022, 12, 15)).abbreviation, "CST");
    EXPECT_EQ(z.at(Datetime(2023, 7, 1)).utc_offset, -18000);
    EXPECT_STREQ(z.at(Datetime(2023, 7, 1)).abbreviation, "CDT");
    // The first change back that the footer alone decides: 02:00 CDT, five hours west, is 07:00
    // UTC.
    const std::int64_t fall = unix_seconds(sys_days(2023y / November / Sunday[1]) + hours(7));
    EXPECT_EQ(z.at(at_second(fall - 1)).utc_offset, -18000);
    EXPECT_EQ(z.at(at_second(fall)).utc_offset, -21600);

    // Where the last type is not what the rule says, the rule takes over at
    // the next second.
    f.types = {{0, false, "UTC"}, {3600, false, "XXX"}};
    // On 1 June the rule gives CEST at +2 hours, while the file's last type is XXX at +1, so the
    // two disagree at the very second of the transition.
    const std::int64_t last = unix_seconds(sys_days(2030y / June / 1));
    f.times = {last};
    f.indices = {1};
    f.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
    const time_zone taken = zone_of(f);
    EXPECT_STREQ(taken.at(at_second(last)).abbreviation, "XXX");
    // The file's type keeps the transition's own second and no more, an interval one second long.
    EXPECT_EQ(printed_second(taken.at(at_second(last)).end), last + 1);
    EXPECT_STREQ(taken.at(at_second(last + 1)).abbreviation, "CEST");
}

// Each fault of a file, made from a good one, and the message naming it.
TEST(ZonesTzif, RefusesBrokenFiles) {
    // The faults come in two ways: bytes of this good file overwritten in place, for counts the
    // builder would not write, and small files built anew with one part changed.
    Tzif good;
    good.types = {{0, false, "LMT"}, {3600, false, "CET"}, {7200, true, "CEST"}};
    good.times = {-2000000000, 100000000, 200000000};
    good.indices = {1, 2, 1};
    good.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
    const std::string bytes = good.bytes();
    // 44 bytes of header, 6 of the one type record and 1 of its name: the second header starts at
    // 51, and its transition count is at 51 + 32 = 83.
    const std::size_t second_header = 44 + 6 + 1;  // after the minimal version 1 block
    // Patches a copy, so each case starts from the good bytes and has a single fault.
    const auto with = [&](std::size_t at, std::uint32_t v) {
        std::string b = bytes;
        patch32(b, at, v);
        return b;
    };
    // Two types, two transitions and an empty footer, with one change made to them before the
    // bytes are written.
    const auto made = [](const std::function<void(Tzif&)>& change) {
        Tzif f;
        f.types = {{0, false, "LMT"}, {3600, false, "CET"}};
        f.times = {0, 1000};
        f.indices = {1, 0};
        change(f);
        return f.bytes();
    };
    std::string unterminated = made([](Tzif&) {});
    // The file ends with CET, its NUL and two newlines, so the NUL is the third byte from the end.
    unterminated[unterminated.size() - 2 - 1] = 'X';  // the NUL after "CET"; the empty footer follows
    std::string no_newline = bytes;
    no_newline.pop_back();
    // Equal times, not descending ones: two transitions at one second are already out of order.
    std::string unsorted = made([](Tzif& f) { f.times = {1000, 1000}; });
    const struct {
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"", "not TZif"},
        {"TZif1" + std::string(60, '\0'), "version"},
        {with(32, 0xffffffffu), "shorter than its counts say"},                  // version 1 timecnt
        {with(second_header + 32, 0x10000000u), "shorter than its counts say"},  // version 2 timecnt
        {with(second_header + 40, 0x7fffffffu), "shorter than its counts say"},  // charcnt
        {with(second_header + 36, 0), "count of local time types"},              // typecnt
        {with(second_header + 40, 0), "no abbreviation characters"},             // charcnt
        {with(second_header + 24, 2), "indicators"},                             // isstdcnt
        {made([](Tzif& f) { f.leaps = 1; }), "leap-second records"},
        {made([](Tzif& f) {
             // There are two types, so 5 points past them.
             f.indices = {1, 5};
         }),
         "names a local time type"},
        {unsorted, "ascending"},
        {made([](Tzif& f) {
             // One second past the limit. The pair still ascends, so the order check cannot be
             // what refuses it.
             f.times = {0, (1LL << 59) + 1};
         }),
         "2^59 seconds"},
        {made([](Tzif& f) {
             // The smallest 64-bit value, whose negation overflows, stands first so that the times
             // still ascend.
             f.times = {std::numeric_limits<std::int64_t>::min(), 0};
         }),
         "2^59 seconds"},
        {made([](Tzif& f) { f.types[1].offset = -2147483647 - 1; }), "UTC offset"},
        {unterminated, "not ended by a NUL"},
        {no_newline, "closing newline"},
        {bytes.substr(0, bytes.size() - good.footer.size() - 2), "no footer"},
        {made([](Tzif& f) { f.footer = "Nonsense"; }), "no offset"},
        {made([](Tzif& f) { f.footer = "EST5EDT"; }), "without the dates"},
        {made([](Tzif& f) { f.footer = "EST5EDT,M13.1.0,M11.1.0"; }), "dates"},
        {made([](Tzif& f) { f.footer = "EST5EDT,M3.2.0/168,M11.1.0"; }), "dates"},
        {made([](Tzif& f) { f.footer = "EST5EDT,M3.2.0,M11.1.0x"; }), "after its end"},
        {made([](Tzif& f) { f.footer = "ES5"; }), "abbreviation"},
    };
    for (const auto& c : cases) {
        // The zone built is thrown away; what counts is the refusal. Its text must carry the
        // zone's name as well as the fault, so that the right check is seen to have fired.
        const std::string m = message_of([&] { time_zone::from_tzif(c.bytes.data(), c.bytes.size(), "Test/Bad"); });
        EXPECT_NE(m.find("Datetime: time zone \"Test/Bad\": "), std::string::npos) << m;
        EXPECT_NE(m.find(c.fault), std::string::npos) << m;
    }
    // The abbreviation index past the characters.
    std::string past = made([](Tzif&) {});
    // Counted from the end: 2 newlines, 8 characters of names, then the last byte of the last type
    // record. The value 20 lies beyond the 8 characters.
    past[past.size() - 2 - 8 - 1] = 20;  // CET's index; "LMT\0CET\0" and the footer follow
    EXPECT_NE(message_of([&] { time_zone::from_tzif(past.data(), past.size(), "Test/Bad"); }).find("starts past"),
              std::string::npos);
    // Every cut of a good file is refused, and read no further than it goes.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // The cut is copied to storage of its own length, so that a read past it leaves the
        // allocation, where a memory checker can see it, and does not quietly find the rest of the
        // good file. A cut of zero bytes may pass a null pointer.
        const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(message_of([&] { time_zone::from_tzif(cut.data(), cut.size(), "Test/Cut"); }), "no exception") << n;
    }
    // The unbroken file must still load. July 1980 is after the last transition, whose type is
    // CET, so 7200 also shows that the footer's rule is used.
    EXPECT_EQ(zone_of(good).at(Datetime(1980, 7, 1)).utc_offset, 7200);
}

// ---- Wall-clock time

TEST(ZonesLocal, SkippedAndRepeatedReadings) {
    // The gap runs from 02:00 to 03:00 on 31 March and the fold over the same hour on 27 October.
    const time_zone z = central_europe();
    using K = time_zone::local_kind;
    const struct {
        // In a case, earlier and later are the instants in order, not the offsets. The reading
        // 02:30 in the gap gives 00:30 UTC with the offset after the change (+2) and 01:30 UTC
        // with the one before it (+1). In the fold the offset before the change gives the earlier
        // instant. A unique reading has the same instant twice.
        Datetime wall;
        K kind;
        Datetime earlier, later;  // UTC
    } cases[] = {
        {Datetime(2030, 3, 31, 1, 59, 59), K::unique, Datetime(2030, 3, 31, 0, 59, 59),
         Datetime(2030, 3, 31, 0, 59, 59)},
        {Datetime(2030, 3, 31, 2, 0, 0), K::skipped, Datetime(2030, 3, 31, 0, 0, 0), Datetime(2030, 3, 31, 1, 0, 0)},
        {Datetime(2030, 3, 31, 2, 30, 0), K::skipped, Datetime(2030, 3, 31, 0, 30, 0), Datetime(2030, 3, 31, 1, 30, 0)},
        {Datetime(2030, 3, 31, 2, 59, 59), K::skipped, Datetime(2030, 3, 31, 0, 59, 59),
         Datetime(2030, 3, 31, 1, 59, 59)},
        {Datetime(2030, 3, 31, 3, 0, 0), K::unique, Datetime(2030, 3, 31, 1, 0, 0), Datetime(2030, 3, 31, 1, 0, 0)},
        {Datetime(2030, 10, 27, 1, 59, 59), K::unique, Datetime(2030, 10, 26, 23, 59, 59),
         Datetime(2030, 10, 26, 23, 59, 59)},
        {Datetime(2030, 10, 27, 2, 0, 0), K::repeated, Datetime(2030, 10, 27, 0, 0, 0),
         Datetime(2030, 10, 27, 1, 0, 0)},
        {Datetime(2030, 10, 27, 2, 59, 59), K::repeated, Datetime(2030, 10, 27, 0, 59, 59),
         Datetime(2030, 10, 27, 1, 59, 59)},
        {Datetime(2030, 10, 27, 3, 0, 0), K::unique, Datetime(2030, 10, 27, 2, 0, 0), Datetime(2030, 10, 27, 2, 0, 0)},
        {Datetime(2030, 7, 1, 12, 0, 0), K::unique, Datetime(2030, 7, 1, 10, 0, 0), Datetime(2030, 7, 1, 10, 0, 0)},
    };
    for (const auto& c : cases) {
        const time_zone::local_info r = z.resolve(c.wall);
        EXPECT_EQ(r.kind, c.kind) << c.wall;
        EXPECT_EQ(printed_second(r.earlier), printed_second(c.earlier)) << c.wall;
        EXPECT_EQ(printed_second(r.later), printed_second(c.later)) << c.wall;
        // The default choice takes the later instant in a gap and the earlier in a fold, which in
        // both is the offset in force before the change. So 02:30 in the gap becomes 01:30 UTC,
        // which the clock then shows as 03:30.
        const bool gap = c.kind == K::skipped;
        EXPECT_EQ(printed_second(from_local(c.wall, z)), printed_second(gap ? c.later : c.earlier)) << c.wall;
        EXPECT_EQ(printed_second(from_local(c.wall, z, disambiguation::earlier)), printed_second(c.earlier));
        EXPECT_EQ(printed_second(from_local(c.wall, z, disambiguation::later)), printed_second(c.later));
        const std::string m = message_of([&] { from_local(c.wall, z, disambiguation::reject); });
        if (c.kind == K::unique) {
            EXPECT_EQ(m, "no exception");
            // Refusing is for ambiguous readings only; a unique one converts as with the other
            // choices.
            EXPECT_EQ(from_local(c.wall, z, disambiguation::reject), r.earlier);
        } else {
            // The message names both offsets in the order in which they apply, and the zone.
            EXPECT_NE(m.find(gap ? "from +01:00 to +02:00" : "at offset +02:00 and again at +01:00"), std::string::npos)
                << m;
            EXPECT_NE(m.find("\"Test/CET\""), std::string::npos) << m;
        }
    }
    EXPECT_EQ(from_local(Datetime(2030, 3, 31, 2, 30, 0), z, disambiguation::compatible).julian_date(),
              z.resolve(Datetime(2030, 3, 31, 2, 30, 0)).later.julian_date());
    // A value without a date resolves to itself.
    const Datetime nan = Datetime::from_julian_date(std::numeric_limits<double>::quiet_NaN());
    // NaN is unequal to itself, so the results are tested for being NaN and not compared with the
    // input.
    EXPECT_EQ(z.resolve(nan).kind, time_zone::local_kind::unique);
    EXPECT_TRUE(is_nan(from_local(nan, z).julian_date()));
    EXPECT_TRUE(is_nan(to_local(nan, z).julian_date()));
}

// Every quarter hour of 2030 and a second after each: the wall clock is the
// UTC fields moved by the rule's offset, and reads back, the fold's second
// pass as the later instant.
TEST(ZonesLocal, RoundTripOverAYear) {
    // Starting from instants rather than readings means no reading falls in the spring gap, so
    // each one can be turned back into the second it came from.
    const time_zone z = central_europe();
    const std::int64_t spring = unix_seconds(sys_days(2030y / March / Sunday[last]) + hours(1));
    const std::int64_t fall = unix_seconds(sys_days(2030y / October / Sunday[last]) + hours(1));
    const std::int64_t from = unix_seconds(sys_days(2030y / January / 1));
    // The step is half a quarter hour and the first second is a whole multiple of two steps: even
    // steps land on the quarter hour, and odd ones 451 seconds after it. The 366 days run through
    // the first day of 2031, so the year's end is crossed too.
    for (std::int64_t s = from; s < from + 366LL * 86400; s += 450) {
        const std::int64_t t = s + (s / 450 % 2);
        const Datetime utc = at_second(t);
        const bool summer = t >= spring && t < fall;
        const Datetime wall = to_local(utc, z);
        ASSERT_EQ(printed_second(wall), t + (summer ? 7200 : 3600)) << t;
        // From 01:00 to 02:00 UTC the clock shows 02:00 to 03:00 for the second time. The same
        // readings an hour before are the first pass and go back with `earlier`.
        const bool fold = t >= fall && t < fall + 3600;
        ASSERT_EQ(printed_second(from_local(wall, z, fold ? disambiguation::later : disambiguation::earlier)), t) << t;
    }
}

// A value is in the interval of the second it prints as: every double
// around each transition's second less a half, in the fixed-point range
// and beyond it (before 1842, after 2.9 million years), on either side.
TEST(ZonesLocal, IntervalOfThePrintedSecond) {
    const time_zone z = central_europe();
    for (const int year : {-3000, 1500, 1900, 2030, 2500, 9999, 2900000, 3000000, 200000000}) {
        // Days from the Unix epoch to 1 January of the year, negative before 1970.
        const std::int64_t days_to_year =
            datetime_detail::days_from_any_year(year, 1, 1) - datetime_detail::zone_epoch_day;
        const std::int64_t t = unix_seconds(sys_days(std::chrono::year(2030) / March / Sunday[last]) + hours(1));
        // The rule repeats every 400 years: the same change in `year`'s cycle.
        const std::int64_t shift = (days_to_year - unix_seconds(sys_days(2030y / January / 1)) / 86400) / 146097;
        // The change is in a year a whole number of 400-year cycles from 2030, near the one listed
        // but seldom equal to it: 2500 is 470 years on, one full cycle, and so gives the change of
        // 2430.
        const std::int64_t change = t + shift * 146097 * 86400;
        // Floor division, so that before 1970 the second of the day still comes out from 0 to
        // 86399.
        const std::int64_t day = datetime_detail::floor_div(change, 86400);
        // Half a second before the change is where the rounding to a whole second tips over to it.
        // The day is added apart from the fraction, so the large count of seconds is not divided
        // as a whole.
        const double half_before =
            2440587.5 + static_cast<double>(day) + (static_cast<double>(change - 86400 * day) - 0.5) / 86400;
        double x = half_before;
        // Eight steps down, then sixteen values going up: the doubles from eight below the tipping
        // point to seven above it.
        for (int i = 0; i < 8; ++i) {
            x = std::nextafter(x, -1e300);
        }
        for (int i = 0; i < 16; ++i, x = std::nextafter(x, 1e300)) {
            const Datetime v = Datetime::from_julian_date(x);
            const datetime_detail::instant p = datetime_detail::split(x);
            // The expectation comes from the rounding that split() does, not from the computed
            // half second. Far out the doubles are coarse: around the year 200,000,000 neighbours
            // are 2^-16 day, about 1.3 seconds, apart, and the tipping point itself may not be a
            // double.
            const std::int64_t printed = (p.day_number - datetime_detail::zone_epoch_day) * 86400 + p.second_of_day;
            const int expected = printed >= change ? 7200 : 3600;
            ASSERT_EQ(z.at(v).utc_offset, expected) << year << ' ' << i;
        }
    }
}

#ifdef __SIZEOF_INT128__
// Whether y is the double nearest to x + seconds, ties to even, in 128-bit
// integers: with 2^32 units of a day (every double from 2^20 to 2^31 days is
// a whole number of them), the distance is |86400 (Y - X) - 2^32 s| over
// 86400 units, for y and both its neighbours.
bool nearest_to_sum(double x, std::int64_t s, double y) {
    // Multiplying by 2^32 only changes the exponent, so it loses nothing, and in the stated range
    // the result is a whole number that the cast keeps exactly.
    const auto units = [](double v) { return static_cast<exact::int128>(std::ldexp(v, 32)); };
    const auto distance = [&](double v) {
        // The error y - x - s/86400 multiplied by 86400 * 2^32, which clears both fractions. At
        // 2^31 days the products reach about 2^80, which is why 64-bit integers would not do.
        const exact::int128 d = 86400 * (units(v) - units(x)) - (static_cast<exact::int128>(s) << 32);
        return d < 0 ? -d : d;
    };
    // Stepping towards zero gives the smaller neighbour only because the dates here are positive.
    const double below = std::nextafter(y, 0.0);
    const double above = std::nextafter(y, 1e300);
    const exact::int128 here = distance(y);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &y, sizeof bits);
    const bool tie = here == distance(below) || here == distance(above);
    // On a tie the double with an even last bit has to win, the rule of IEEE rounding to nearest.
    return here <= distance(below) && here <= distance(above) && (!tie || (bits & 1u) == 0);
}

TEST(ZonesExact, ConversionsAreTheNearestDoubles) {
    std::mt19937_64 random(42);
    // From 2^20 to 2^30 days, with ten days kept clear at each end so that adding an offset of
    // little more than a day cannot leave the range in which nearest_to_sum is exact.
    std::uniform_real_distribution<double> days(1048576.0 + 10, 1073741824.0 - 10);
    // One second inside 25 hours west and 26 hours east.
    std::uniform_int_distribution<int> offsets(-89999, 93599);
    // 5 hours, 30 minutes and 15 seconds, an offset that is not a whole minute.
    const time_zone fixed = time_zone::fixed(19815);
    for (int i = 0; i < 200000; ++i) {
        const double x = days(random);
        const int o = i == 0 ? 19815 : offsets(random);
        const double y = datetime_detail::add_seconds(x, o);
        ASSERT_TRUE(nearest_to_sum(x, o, y)) << std::hexfloat << x << ' ' << o;
        // Every sixteenth value also goes through the public conversions, to_local adding the
        // offset and from_local taking it away, so both signs are held to the same exactness.
        if (i % 16 == 0) {
            ASSERT_TRUE(nearest_to_sum(x, 19815, to_local(Datetime::from_julian_date(x), fixed).julian_date()));
            ASSERT_TRUE(nearest_to_sum(x, -19815, from_local(Datetime::from_julian_date(x), fixed).julian_date()));
        }
    }
    // A transition's begin is the double nearest to its second.
    const time_zone z = central_europe();
    for (int year = 1900; year < 3000; year += 7) {
        const std::int64_t s = unix_seconds(sys_days(std::chrono::year(year) / March / Sunday[last]) + hours(1));
        const double begin = z.at(at_second(s)).begin.julian_date();
        // The epoch is Julian date 2440587.5; the seconds added to it are negative for the years
        // before 1970.
        ASSERT_TRUE(nearest_to_sum(2440587.5, s, begin)) << year;
    }
}
#endif

// ---- Text

TEST(ZonesText, WithTheZonesOffset) {
    const time_zone plus2 = time_zone::fixed(7200);
    const time_zone minus530 = time_zone::fixed(-19800);
    const time_zone lmt = time_zone::fixed(3208);  // +00:53:28, written +00:53
    // The text drops the seconds of an offset and moves the clock by the same whole minutes: with
    // +00:53:28, 12:57:34 UTC is written 13:50:34+00:53, not 13:51:02, and so still names the
    // right instant.
    const struct {
        const char* utc;
        const time_zone* zone;
        int digits;
        const char* text;
    } cases[] = {
        {"2024-10-10T12:57:34.25Z", &plus2, 3, "2024-10-10T14:57:34.250+02:00"},
        {"2024-10-10T12:57:34.25Z", &plus2, Datetime::shortest, "2024-10-10T14:57:34.25+02:00"},
        {"2024-10-10T12:57:34.75Z", &plus2, 0, "2024-10-10T14:57:35+02:00"},
        {"2024-10-10T12:57:34Z", &minus530, 0, "2024-10-10T07:27:34-05:30"},
        {"2024-12-31T23:59:59.9996Z", &plus2, 3, "2025-01-01T02:00:00.000+02:00"},
        {"2025-01-01T00:00:00.0004Z", &minus530, 3, "2024-12-31T18:30:00.000-05:30"},
        {"2024-12-31T23:59:59.9999999Z", &minus530, Datetime::shortest, "2024-12-31T18:30:00-05:30"},
        {"2024-10-10T12:57:34Z", &lmt, 0, "2024-10-10T13:50:34+00:53"},
        {"0000-01-01T00:00:00Z", &minus530, 0, "-0001-12-31T18:30:00-05:30"},
    };
    // Rounding comes before the shift to local time. 23:59:59.9996 at three digits carries to
    // 00:00:00.000 UTC on 1 January, and two hours more give 02:00:00.000. At minus 5:30 the
    // carried midnight is 18:30 of the day before.
    for (const auto& c : cases) {
        const Datetime utc{std::string(c.utc)};
        EXPECT_EQ(to_string(utc, *c.zone, c.digits), c.text) << c.utc;
        // Read back, the zoned text must equal the UTC text of the same number of digits, not the
        // unrounded value.
        EXPECT_EQ(Datetime(std::string(c.text)), Datetime(to_string(utc, Datetime::form::rfc3339, c.digits))) << c.utc;
        char buffer[64];
        const std::size_t n = std::strlen(c.text);
        std::memset(buffer, '#', sizeof buffer);
        // A buffer of exactly the text's length is enough, as no ending NUL is written.
        EXPECT_EQ(to_chars(buffer, buffer + n, utc, *c.zone, c.digits), buffer + n);
        EXPECT_EQ(std::string(buffer, n), c.text);
        std::memset(buffer, '#', sizeof buffer);
        // One byte short gives null and leaves the buffer as it was, here seen from the '#'
        // characters still in place.
        EXPECT_EQ(to_chars(buffer, buffer + n - 1, utc, *c.zone, c.digits), nullptr);
        EXPECT_EQ(std::string(buffer, n), std::string(n, '#'));
    }
    const Datetime nan = Datetime::from_julian_date(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(to_string(nan, plus2, 3), "not-a-date");
    char buffer[64];
    EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, nan, plus2, 3), nullptr);
    // Ten digits are more than the nine allowed. to_chars tells this by a null pointer and
    // to_string by an exception.
    EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, Datetime(2024, 1, 1), plus2, 10), nullptr);
    EXPECT_NE(message_of([&] { (void)to_string(Datetime(2024, 1, 1), plus2, 10); }).find("fraction digits"),
              std::string::npos);
    EXPECT_NE(message_of([&] { (void)to_string(Datetime(2024, 1, 1), plus2, -2); }).find("fraction digits"),
              std::string::npos);
}

// The zoned text names the same instant as the UTC text, with the same
// digits after the second, for every count: it rounds once, from the UTC
// value, and no wall double is rounded in between.
TEST(ZonesText, SameInstantAsTheUtcText) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> days(2378496.5, 2524593.5);  // 1800 to 2200
    const time_zone z = central_europe();
    // Minus 3:25:45, so the written offset, -03:25, is not the zone's full one, and the instant
    // must be right all the same.
    const time_zone odd = time_zone::fixed(-12345);
    for (int i = 0; i < 20000; ++i) {
        const Datetime utc = Datetime::from_julian_date(days(random));
        for (int n = Datetime::shortest; n <= 9; ++n) {
            for (const time_zone* zone : {&z, &odd}) {
                const std::string zoned = to_string(utc, *zone, n);
                const std::string plain = to_string(utc, Datetime::form::rfc3339, n);
                ASSERT_EQ(Datetime(zoned), Datetime(plain)) << zoned << ' ' << plain;
                // The date and time take 19 characters, the years here having four digits. An
                // offset such as +02:00 takes 6 more and Z takes 1, so removing 25 and 20 leaves
                // the fractions to compare.
                ASSERT_EQ(zoned.substr(19, zoned.size() - 25), plain.substr(19, plain.size() - 20)) << zoned;
            }
        }
    }
}

// ---- Zones by name

TEST(ZonesFixed, NamesAndRange) {
    EXPECT_EQ(time_zone::fixed(0).name(), "UTC");
    EXPECT_EQ(time_zone::fixed(7200).name(), "UTC+02:00");
    EXPECT_EQ(time_zone::fixed(-19800).name(), "UTC-05:30");
    // Seconds appear in the name only when the offset has them.
    EXPECT_EQ(time_zone::fixed(19815).name(), "UTC+05:30:15");
    const time_zone minus1 = time_zone::fixed(-3600);
    const time_zone::offset_info i = minus1.at(Datetime(2024, 1, 1));
    EXPECT_EQ(i.utc_offset, -3600);
    EXPECT_STREQ(i.abbreviation, "UTC-01:00");
    EXPECT_EQ(bits_of(i.begin.julian_date()), 0xfff0000000000000u);
    EXPECT_EQ(bits_of(i.end.julian_date()), 0x7ff0000000000000u);
    // The limit is strict: one second less than 24 hours is accepted and the full day refused, in
    // both directions.
    EXPECT_EQ(time_zone::fixed(86399).at(Datetime(2024, 1, 1)).utc_offset, 86399);
    EXPECT_NE(message_of([] { time_zone::fixed(86400); }).find("24 hours"), std::string::npos);
    EXPECT_NE(message_of([] { time_zone::fixed(-86400); }).find("24 hours"), std::string::npos);
}

// A zone directory of the test's own, named by TZDIR.
class ZonesDirectory : public ::testing::Test {
protected:
    std::filesystem::path dir;

    // Fills a small zone directory before TZDIR points to it. The process number and the test's
    // name keep tests that run at the same time apart, and removing the directory first clears
    // what an interrupted run may have left under the same name.
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("datetime-zones-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Test");
        std::filesystem::create_directories(dir / "right" / "Test");
        // A directory where a file is expected: the name is found, but its contents cannot be
        // read.
        std::filesystem::create_directories(dir / "Dir");
        Tzif f;
        f.types = {{3600, false, "CET"}};
        f.footer = "CET-1CEST,M3.5.0,M10.5.0/3";
        write("Test/Zone", f.bytes());
        // The same zone with one leap-second record, in the place where such files are usually
        // kept.
        f.leaps = 1;
        write("right/Test/Zone", f.bytes());
        write("Text", "not a zone\n");
        ::setenv("TZDIR", dir.c_str(), 1);
    }

    // The environment belongs to the whole process, so both variables are unset here; the tests on
    // the machine's tzdata would otherwise look in a directory that is gone.
    void TearDown() override {
        ::unsetenv("TZDIR");
        ::unsetenv("TZ");
        std::filesystem::remove_all(dir);
    }

    // The directory must exist already. The stream is a temporary, closed at the end of the
    // statement, so the bytes are in the file before a test looks for it.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

TEST_F(ZonesDirectory, LocateRefuses) {
    const struct {
        // A std::string and not a C string, because one name contains a NUL: 9 characters, the NUL
        // and an x make its length of 11. Read as a C string it would be the valid Test/Zone.
        std::string name;
        const char* fault;
    } cases[] = {
        {"", "the name is empty"},
        {"/etc/localtime", "absolute path"},
        {"../Test/Zone", "\"..\""},
        {"Test/../Test/Zone", "\"..\""},
        {"Test/Zo ne", "a character other than"},
        {"Test/Zone\n", "a character other than"},
        {std::string("Test/Zone\0x", 11), "a character other than"},
        {"Test//Zone", "empty or starts with '.'"},
        {".hidden", "empty or starts with '.'"},
        {"Test/", "empty or starts with '.'"},
        {std::string(300, 'a'), "longer than 255"},
        {"Test/Missing", "no such zone in "},
        {"Text", "not TZif"},
        {"right/Test/Zone", "leap-second records"},
        {"Dir", "cannot be read"},
    };
    for (const auto& c : cases) {
        const std::string m = message_of([&] { time_zone::locate(c.name); });
        // rfind from position 0 can match only there, so this asks whether the message starts with
        // the prefix.
        EXPECT_EQ(m.rfind("Datetime: time zone \"", 0), 0u) << m;
        EXPECT_NE(m.find(c.fault), std::string::npos) << c.name << ": " << m;
    }
}

TEST_F(ZonesDirectory, LocateLoadsOnceForEveryThread) {
    const time_zone& z = time_zone::locate("Test/Zone");
    EXPECT_EQ(z.name(), "Test/Zone");
    EXPECT_EQ(z.at(Datetime(2030, 7, 1)).utc_offset, 7200);
    // Addresses are compared, not values: a second call must give the same object, so references
    // from locate can be kept and compared.
    EXPECT_EQ(&time_zone::locate("Test/Zone"), &z);
    std::vector<std::thread> threads;
    threads.reserve(8);
    // Counts the lookups that gave the first object, 8 threads by 100 rounds. A wrong UTC offset
    // adds a million, so it cannot make up for a missing match and still total 800.
    std::atomic<int> same{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                same += &time_zone::locate("Test/Zone") == &z ? 1 : 0;
                same += time_zone::locate("UTC").at(Datetime(2030, 7, 1)).utc_offset == 0 ? 0 : 1000000;
            }
        });
    }
    // The threads hold references to locals of this test, and reading the count before they are
    // done would give a partial sum.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(same.load(), 800);
    EXPECT_EQ(time_zone::locate("UTC").name(), "UTC");  // built in: the directory has no UTC
}

// With neither file present the version is empty. +VERSION gives its line without the newline, and
// tzdata.zi, whose first line carries a "# version " prefix, wins when both exist. Each write
// shows in the next call, so an earlier answer is not kept.
TEST_F(ZonesDirectory, DatabaseVersion) {
    EXPECT_EQ(time_zone::database_version(), "");
    write("+VERSION", "2031b\n");
    EXPECT_EQ(time_zone::database_version(), "2031b");
    write("tzdata.zi", "# version 2031c\n# Zone ...\n");
    EXPECT_EQ(time_zone::database_version(), "2031c");
}

// The forms that TZ can take. A leading colon is dropped, an absolute path into the zone directory
// is cut down to the zone's name, an empty value means UTC, and text that names no zone is read as
// a POSIX rule and becomes the zone's name.
TEST_F(ZonesDirectory, Current) {
    ::setenv("TZ", ":Test/Zone", 1);
    EXPECT_EQ(time_zone::current().name(), "Test/Zone");
    ::setenv("TZ", "Test/Zone", 1);
    EXPECT_EQ(&time_zone::current(), &time_zone::locate("Test/Zone"));
    ::setenv("TZ", (dir / "Test/Zone").c_str(), 1);
    EXPECT_EQ(time_zone::current().name(), "Test/Zone");
    ::setenv("TZ", "", 1);
    EXPECT_EQ(time_zone::current().name(), "UTC");
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    EXPECT_EQ(time_zone::current().name(), "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(time_zone::current().at(Datetime(2030, 7, 1)).utc_offset, -14400);
    EXPECT_STREQ(time_zone::current().at(Datetime(2030, 1, 1)).abbreviation, "EST");
    ::setenv("TZ", "JST-9", 1);
    // Nine hours east, by POSIX's reversed sign, and with no daylight name the offset stays the
    // same in July.
    EXPECT_EQ(time_zone::current().at(Datetime(2030, 7, 1)).utc_offset, 32400);
    ::setenv("TZ", "Not a zone!", 1);
    EXPECT_NE(message_of([] { time_zone::current(); }).find("no POSIX TZ rule"), std::string::npos);
    ::setenv("TZ", "../etc/passwd", 1);
    // A name that climbs out of the directory is not opened as a file; it ends in the same refusal
    // as other text that is no rule.
    EXPECT_NE(message_of([] { time_zone::current(); }).find("no POSIX TZ rule"), std::string::npos);
}

// ---- The machine's tzdata (labelled machine)

TEST(ZonesSystem, HeaderExamples) {
    // Reads the machine's own tzdata, so it needs these zones installed.
    const time_zone& berlin = time_zone::locate("Europe/Berlin");
    const Datetime utc(2024, 10, 10, 12, 57, 34);
    EXPECT_EQ(berlin.at(utc).utc_offset, 7200);
    EXPECT_STREQ(berlin.at(utc).abbreviation, "CEST");
    EXPECT_EQ(to_string(to_local(utc, berlin), Datetime::form::iso, 0), "2024-10-10T14:57:34");
    EXPECT_EQ(to_string(utc, berlin, 3), "2024-10-10T14:57:34.000+02:00");
    EXPECT_EQ(to_string(from_local(Datetime(2024, 10, 10, 14, 57, 34), berlin), Datetime::form::iso, 0),
              "2024-10-10T12:57:34");
    EXPECT_EQ(berlin.resolve(Datetime(2024, 3, 31, 2, 30, 0)).kind, time_zone::local_kind::skipped);
    EXPECT_EQ(to_string(from_local(Datetime(2024, 3, 31, 2, 30, 0), berlin), Datetime::form::iso, 0),
              "2024-03-31T01:30:00");
    EXPECT_EQ(
        to_string(from_local(Datetime(2024, 10, 27, 2, 30, 0), berlin, disambiguation::later), Datetime::form::iso, 0),
        "2024-10-27T01:30:00");
    // This depends on how the tzdata was built: the flag is set in winter where Irish time is
    // stored with negative daylight saving, as in the Dublin rule tested above.
    EXPECT_TRUE(time_zone::locate("Europe/Dublin").at(Datetime(2024, 1, 15)).is_dst);
    EXPECT_EQ(to_string(Datetime(2024, 10, 10, 12, 57, 34), time_zone::locate("America/New_York"), 0),
              "2024-10-10T08:57:34-04:00");
}

// Every distinct zone file against Python's zoneinfo on the same files.
TEST(ZonesOracle, EveryZone) {
    // The test takes part only when the variable names the prepared file; otherwise it is skipped,
    // not failed.
    const char* const path = std::getenv("DATETIME_ZONES_ORACLE");
    if (path == nullptr) {
        GTEST_SKIP() << "DATETIME_ZONES_ORACLE names no file of zones_oracle.py";
    }
    std::ifstream in(path);
    std::string tag;
    std::string directory;
    std::string version;
    // The first line holds D, the zone directory and the version, split at white space, so the
    // directory's path must contain none. Its directory then becomes TZDIR, and both sides read
    // the same files.
    ASSERT_TRUE(in >> tag >> directory >> version && tag == "D");
    ::setenv("TZDIR", directory.c_str(), 1);
    if (version != "unknown") {
        EXPECT_EQ(time_zone::database_version(), version);
    }
    const time_zone* zone = nullptr;
    std::string name;
    long zones = 0;
    long instants = 0;
    long readings = 0;
    std::int64_t previous_second = 0;
    int previous_offset = 0;
    std::string previous_abbreviation;
    int failures = 0;
    // The first pass gets the empty rest of the D line, which matches no branch. Twenty failures
    // end the loop, so that one fault does not flood the log.
    for (std::string line; std::getline(in, line) && failures < 20;) {
        std::istringstream fields(line);
        fields >> tag;
        // A Z line opens a zone, and the U and L lines after it belong to that zone. It has to
        // come first, as the pointer is null until then.
        if (tag == "Z") {
            fields >> name;
            zone = &time_zone::locate(name);
            ++zones;
            // Forgets the last zone's final instant, so that a first one a second later is not
            // taken for a change of offset.
            previous_second = 0;
        } else if (tag == "U") {
            // A U line is an instant: its second, then the offset, daylight flag, abbreviation and
            // fold that zoneinfo gives for it.
            std::int64_t s = 0;
            int offset = 0;
            int dst = 0;
            int fold = 0;
            std::string abbreviation;
            fields >> s >> offset >> dst >> abbreviation >> fold;
            ++instants;
            const Datetime utc = at_second(s);
            const time_zone::offset_info i = zone->at(utc);
            const Datetime wall = to_local(utc, *zone);
            // A fold of 1 marks the second pass of a repeated hour, so the reading must go back as
            // the later instant.
            const Datetime back = from_local(wall, *zone, fold != 0 ? disambiguation::later : disambiguation::earlier);
            // Two instants one second apart with different offsets or names show a transition at
            // the second one, and the interval found there must then begin at exactly that second.
            const bool changed =
                previous_second == s - 1 && (previous_offset != offset || previous_abbreviation != abbreviation);
            // The infinite ends are told apart first, as they have no second to print. The begin
            // belongs to the interval and the end does not.
            const bool begins = is_infinite(i.begin.julian_date()) || printed_second(i.begin) <= s;
            const bool ends = is_infinite(i.end.julian_date()) || printed_second(i.end) > s;
            const bool begins_here = !changed || (!is_infinite(i.begin.julian_date()) && printed_second(i.begin) == s);
            const bool good = i.utc_offset == offset && i.is_dst == (dst != 0) && abbreviation == i.abbreviation &&
                              printed_second(wall) == s + offset && printed_second(back) == s && begins && ends &&
                              begins_here;
            if (!good) {
                ++failures;
                ADD_FAILURE() << name << " at " << s << " (" << to_string(utc, Datetime::form::rfc3339, 0)
                              << "): zoneinfo " << offset << ' ' << dst << ' ' << abbreviation << " fold " << fold
                              << "; time_zone " << i.utc_offset << ' ' << i.is_dst << ' ' << i.abbreviation << ", wall "
                              << printed_second(wall) - s << ", back " << printed_second(back) - s << ", interval "
                              << to_string(i.begin, Datetime::form::rfc3339, 0) << " to "
                              << to_string(i.end, Datetime::form::rfc3339, 0);
            }
            previous_second = s;
            previous_offset = offset;
            previous_abbreviation = abbreviation;
        } else if (tag == "L") {
            // An L line is a wall reading, given as seconds as if it were UTC, with its kind and
            // two offsets. Subtracting an offset gives the instant: a reading s at +3600 is s -
            // 3600.
            std::int64_t s = 0;
            int kind = 0;
            int earlier = 0;
            int later = 0;
            fields >> s >> kind >> earlier >> later;
            ++readings;
            const time_zone::local_info r = zone->resolve(at_second(s));
            // The kind is compared as a number, so the order of local_kind's enumerators must
            // match the numbers in the file.
            const bool good = static_cast<int>(r.kind) == kind && printed_second(r.earlier) == s - earlier &&
                              printed_second(r.later) == s - later;
            if (!good) {
                ++failures;
                ADD_FAILURE() << name << " reading " << to_string(at_second(s), Datetime::form::iso, 0) << ": zoneinfo "
                              << kind << ' ' << earlier << ' ' << later << "; time_zone " << static_cast<int>(r.kind)
                              << ' ' << s - printed_second(r.earlier) << ' ' << s - printed_second(r.later);
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // Guards against a short or empty file, which would otherwise pass with nothing compared.
    EXPECT_GT(zones, 300);
    std::printf("%ld zone files, %ld instants, %ld wall readings\n", zones, instants, readings);
}

}  // namespace
