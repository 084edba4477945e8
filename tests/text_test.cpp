/*
 * Checks the text that streaming a Datetime produces: its date and time fields, padding and
 * rounding, and what the insertion does to the stream. Many rows start from a raw Julian date,
 * which holding() turns into a value bit for bit and text() streams, so printing is tested apart
 * from the constructors. Other rows build their values from fields or sums and expect the matching
 * fields back. The later tests write to a stream of their own, because they look at its state,
 * exceptions, fill, width or flushes afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iomanip>
#include <ios>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

struct PrintRow {
    double julian_days;
    const char* text;
};

// A whole Julian date is a noon, so the rows print 12:00:00 except the last, which has a fraction.
// Years are zero-padded to four places with the sign counted in and the zeros placed before it:
// year -1 prints as 00-1, while -4713 and 10000 already fill the width and keep their digits.
TEST(Text, WholeDaysPrintTheirDateAtNoon) {
    const PrintRow rows[] = {
        {2451545.0, "2000:01:01T12:00:00"},
        {2440588.0, "1970:01:01T12:00:00"},
        {2460005.0, "2023:03:01T12:00:00"},
        {1721426.0, "0001:01:01T12:00:00"},
        {1721060.0, "0000:01:01T12:00:00"},
        {5373485.0, "10000:01:01T12:00:00"},
        {0.0, "-4713:11:24T12:00:00"},
        {-32044.0, "-4800:03:01T12:00:00"},
        {1720695.0, "00-1:01:01T12:00:00"},
        {-32045.0, "-4800:02:29T12:00:00"},
        {-784350575245.0, "-2147483648:01:01T12:00:00"},
        {4182020.039976852, "6737:11:18T12:57:34"},
    };
    // Seventeen significant digits identify a double exactly, so a failure message names the very
    // value that was printed.
    for (const PrintRow& row : rows) {
        EXPECT_EQ(text(holding(row.julian_days)), row.text) << std::setprecision(17) << row.julian_days;
    }
}

TEST(Text, DateAndTimePrintsItsOwnFields) {
    struct Row {
        Datetime value;
        const char* text;
    };
    const Row rows[] = {
        {Datetime(2024, 10, 10, 12, 57, 34), "2024:10:10T12:57:34"},
        {Datetime(2000, 1, 1, 0, 0, 0), "2000:01:01T00:00:00"},
        {Datetime(2024, 10, 10, 0, 5, 7), "2024:10:10T00:05:07"},
        {Datetime(2000, 1, 1, 11, 59, 59), "2000:01:01T11:59:59"},
        {Datetime(2000, 1, 1, 23, 59, 59), "2000:01:01T23:59:59"},
        {Datetime(2000, 1, 1, 13, 0, 0), "2000:01:01T13:00:00"},  // holds just below 13:00
        {Datetime(2000, 1, 1, 24, 0, 0), "2000:01:02T00:00:00"},
        {Datetime(2000, 12, 31, 23, 59, 59), "2000:12:31T23:59:59"},
        {Datetime(1, 1, 1), "0001:01:01T12:00:00"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text(row.value), row.text);
    }
    // Bits, not ==: under -ffast-math a comparison of a sum may be rearranged.
    EXPECT_EQ(bits_of(stored(Datetime(2000, 1, 1, 13, 0, 0))), bits_of(2451545.0416666665));
    // The bound is computed in long double because in double 2451545 + 1/24 rounds to the stored
    // number itself, and a strict less-than would fail. The value still prints as 13:00:00 since
    // the text rounds to the nearest second.
    EXPECT_LT(static_cast<long double>(stored(Datetime(2000, 1, 1, 13, 0, 0))), 2451545.0L + 1.0L / 24);
}

// Stored values a little either side of whole seconds, half seconds and midnight.
TEST(Text, TimeOfDayRoundsToTheNearestSecond) {
    const double midnight = 2451544.5;  // begins 1 January 2000
    const double second = 1 / 86400.0;
    const double tie = std::ldexp(1.0, -8);  // 337.5 s, a half second a double holds exactly
    // The tie is 5 min 37.5 s after midnight: exactly there the text goes up to 00:05:38, and one
    // double lower it gives 00:05:37. Rounding up within the last half second of a day has to move
    // the date too, never print 24:00:00.
    const PrintRow rows[] = {
        {midnight + 0.4 * second, "2000:01:01T00:00:00"},
        {midnight + 0.6 * second, "2000:01:01T00:00:01"},
        {midnight + tie, "2000:01:01T00:05:38"},
        {std::nextafter(midnight + tie, 0.0), "2000:01:01T00:05:37"},
        {midnight + 1 - 0.6 * second, "2000:01:01T23:59:59"},
        {midnight + 1 - 0.4 * second, "2000:01:02T00:00:00"},
        {std::nextafter(midnight + 1, 0.0), "2000:01:02T00:00:00"},
        {2451910.5 - 0.1 * second, "2001:01:01T00:00:00"},  // the carry crosses a year
        {std::nextafter(midnight, 0.0), "2000:01:01T00:00:00"},
        // Near 0 the fraction of the day has the most bits.
        {-0.5 + tie, "-4713:11:24T00:05:38"},
        {std::nextafter(-0.5 + tie, -1.0), "-4713:11:24T00:05:37"},
    };
    for (const PrintRow& row : rows) {
        EXPECT_EQ(text(holding(row.julian_days)), row.text) << std::setprecision(17) << row.julian_days;
    }
}

TEST(Text, SumsPrintTheirTrueSecond) {
    // Adding 1721426, the day number of 1 January of year 1, leaves the time of day intact: both
    // the old value and the sum lie between 2^21 and 2^22, where doubles have the same spacing, so
    // no bit of the fraction is lost.
    Datetime d(2024, 10, 10, 12, 57, 34);
    d += Datetime(1, 1, 1);
    EXPECT_EQ(text(d), "6737:11:18T12:57:34");
    EXPECT_EQ(text(Datetime(2024, 2, 28, 23, 59, 59) + Datetime(1)), "2024:02:29T23:59:59");
}

TEST(Text, ValuesWithoutACalendarDayPrintNotADate) {
    // From 2^52 on, doubles are at least one day apart and can no longer hold a half day. That
    // magnitude is the first to print as not-a-date, on both sides of zero.
    const double limit = std::ldexp(1.0, 52);
    const double rows[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        limit,
        -limit,
        std::numeric_limits<double>::max(),
    };
    for (const double jd : rows) {
        std::ostringstream os;
        os << holding(jd);
        EXPECT_EQ(os.str(), "not-a-date") << jd;
        // The placeholder is ordinary output and must not set failbit, or later insertions into
        // the same stream would be dropped.
        EXPECT_TRUE(os.good()) << jd;
    }
    // Just inside the limit doubles are half a day apart, so the neighbour of 2^52 is 2^52 - 0.5,
    // a midnight, and 2^52 - 1 is the noon before it.
    const PrintRow largest[] = {
        {std::nextafter(limit, 0.0), "12330436971736:05:30T00:00:00"},
        {std::nextafter(-limit, 0.0), "-12330436981161:05:22T00:00:00"},
        {limit - 1, "12330436971736:05:29T12:00:00"},
        {1 - limit, "-12330436981161:05:22T12:00:00"},
    };
    for (const PrintRow& row : largest) {
        std::ostringstream os;
        os << holding(row.julian_days);
        EXPECT_TRUE(os.good()) << row.julian_days;
        EXPECT_EQ(os.str(), row.text);
    }
}

TEST(Text, AValueWithoutADateThrowsNothingWhereFailbitWould) {
    std::ostringstream os;
    // With this mask a stream that set failbit or badbit would throw, so the test also catches an
    // error state that is set only for a moment.
    os.exceptions(std::ios_base::failbit | std::ios_base::badbit);
    EXPECT_NO_THROW(os << Datetime(2000, 1, 1) << ' ' << holding(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(os.str(), "2000:01:01T12:00:00 not-a-date");
}

TEST(Text, StreamKeepsFillZeroAndUsesUpTheWidth) {
    std::ostringstream os;
    // The 7 comes out as 007 because the zero fill outlasts the date, and the 5 comes out bare
    // because no width is left over.
    os << Datetime(2000, 1, 1) << std::setw(3) << 7 << ' ' << 5;
    EXPECT_EQ(os.str(), "2000:01:01T12:00:00007 5");
    EXPECT_EQ(os.fill(), '0');
    EXPECT_EQ(os.width(), 0);
}

TEST(Text, InsertionsChainAndConstValuesPrint) {
    std::ostringstream os;
    const Datetime a(2000, 1, 1);
    Datetime b(1970, 1, 1);
    os << a << '\n' << b << '\n' << a + Datetime(1) << '\n';
    EXPECT_EQ(os.str(), "2000:01:01T12:00:00\n1970:01:01T12:00:00\n2000:01:02T12:00:00\n");
}

// The stream's base, showbase, uppercase, showpos and internal adjustment
// apply to every number; years an int holds print as an int, the others as
// a 64-bit integer. Left adjustment and the locale never change the digits.
// The text is flushed once it is all written on a unitbuf stream.
TEST(Text, UnitbufStreamsAreFlushedAfterTheText) {
    // Records the whole buffer at every flush. A unitbuf stream may also flush between parts of
    // the text, so only the last snapshot has to be complete.
    struct Flushes : std::stringbuf {
        std::vector<std::string> seen;
        int sync() override {
            seen.push_back(str());
            return 0;
        }
    };
    for (const std::ios_base::fmtflags flags : {std::ios_base::dec, std::ios_base::hex}) {
        Flushes buffer;
        std::ostream os(&buffer);
        os.flags(flags | std::ios_base::unitbuf);
        os << Datetime(2000, 1, 1);
        // back() on an empty vector is undefined, so the test must stop here if nothing was
        // flushed. In hex the year 2000 is 7d0 and the hour 12 is c, padded to 07d0 and 0c.
        ASSERT_FALSE(buffer.seen.empty());
        EXPECT_EQ(buffer.seen.back(), flags == std::ios_base::dec ? "2000:01:01T12:00:00" : "07d0:01:01T0c:00:00");
    }
}

}  // namespace
