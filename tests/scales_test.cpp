// The time scales against ERFA, exact integer arithmetic written here, the
// system's leap-seconds.list and Python's fractions and hashlib (whose
// outputs are in the tables below).
#include <erfa.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <Datetime/scales.hpp>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "oracle.hpp"
#include "support.hpp"

namespace {

// How many doubles lie from a to b (same sign).
std::int64_t ulps(double a, double b) {
    return static_cast<std::int64_t>(bits_of(b)) - static_cast<std::int64_t>(bits_of(a));
}

// The ulp of a positive double below 2^1023, exactly; by the bits, as the
// tests also build with -ffast-math.
double ulp(double v) { return std::bit_cast<double>(bits_of(v) + 1) - v; }

bool is_nan(double v) { return (bits_of(v) & 0x7fffffffffffffffull) > 0x7ff0000000000000ull; }

bool is_finite(double v) { return (bits_of(v) & 0x7ff0000000000000ull) != 0x7ff0000000000000ull; }

const double jd_1960 = 2436934.5;

// A signed integer of 128 bits, for exact products in the tests.
__extension__ using wide = __int128;

// Whether y is the double nearest to x + n / den days, in exact integers:
// x and y in [2^20, 2^30) have no bits below 2^-32 days, so with X = x 2^32
// and Y = y 2^32, (y - z) 2^32 den = (Y - X) den - n 2^32, which must be
// below half an ulp of y (2^(e + 32) units) times den. For offsets of up to
// a day and den up to 2^27 every term stays below 2^60.
bool is_nearest(double x, double y, std::int64_t n, std::int64_t den) {
    const auto X = static_cast<std::int64_t>(std::ldexp(x, 32));
    const auto Y = static_cast<std::int64_t>(std::ldexp(y, 32));
    const std::int64_t diff = (Y - X) * den - n * (std::int64_t{1} << 32);
    const int e = static_cast<int>((bits_of(y) >> 52) & 0x7ff) - 1075;
    const std::int64_t ulp_den = (std::int64_t{1} << (e + 32)) * den;
    return 2 * (diff < 0 ? -diff : diff) < ulp_den;
}

// ERFA's TAI - UTC at a UTC reading, from its own table.
double erfa_dat(double utc) {
    int y = 0;
    int m = 0;
    int d = 0;
    double fd = 0;
    eraJd2cal(utc, 0.0, &y, &m, &d, &fd);
    double dat = 0;
    eraDat(y, m, d, fd, &dat);
    return dat;
}

// The UTC days whose end is a step of TAI - UTC by ERFA's table, as day
// numbers: a day's end by its own row against the next day's start.
const std::vector<std::int64_t>& step_days() {
    static const std::vector<std::int64_t> days = [] {
        std::vector<std::int64_t> v;
        for (std::int64_t day = 2436935; day < 2462503; ++day) {  // 1960 to 2030
            const Datetime noon(day);
            const Datetime next(day + 1);
            const Datetime::Fields f = noon.fields();
            const Datetime::Fields g = next.fields();
            double end = 0;
            double start = 0;
            eraDat(static_cast<int>(f.year), f.month, f.day, 1.0, &end);
            eraDat(static_cast<int>(g.year), g.month, g.day, 0.0, &start);
            if (std::fabs(end - start) > 1e-9) {
                v.push_back(day);
            }
        }
        return v;
    }();
    return days;
}

bool on_step_day(double julian_date) {
    const auto day = static_cast<std::int64_t>(std::floor(julian_date + 0.5));
    return std::binary_search(step_days().begin(), step_days().end(), day);
}

// Instant i of n pseudo-random Julian dates in [low, high), the same ones on
// every run; the day's first and last seconds are favoured.
double instant(std::int64_t i, double low, double high) {
    std::mt19937_64 random(static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ull);
    const double days = std::floor(std::uniform_real_distribution<double>(low, high)(random) + 0.5);
    double fraction = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    if (i % 8 == 0) {
        fraction = fraction * 2e-4;  // just after midnight
    } else if (i % 8 == 1) {
        fraction = 1 - fraction * 2e-4;  // just before it
    }
    return days - 0.5 + fraction;
}

std::string describe(const char* what, double x, double got, double expected) {
    std::ostringstream os;
    os.precision(17);
    os << what << " at " << x << ": " << got << ", ERFA " << expected << "\n";
    return os.str();
}

// The ERFA checks of one sweep over [first, last) of n instants.
std::string check_utc(std::int64_t first, std::int64_t last) {
    for (std::int64_t i = first; i < last; ++i) {
        const double x = instant(i, jd_1960 + 1, 2488069.5);  // 1960 to 2100
        double a1 = 0;
        double a2 = 0;
        if (!on_step_day(x)) {
            eraUtctai(2400000.5, x - 2400000.5, &a1, &a2);
            const double tai = stored(tai_from_utc(holding(x)));
            if (std::llabs(ulps(a1 + a2, tai)) > 1) {
                return describe("tai_from_utc", x, tai, a1 + a2);
            }
            double b1 = 0;
            double b2 = 0;
            eraTaitt(a1, a2, &b1, &b2);
            const double tt = stored(tt_from_utc(holding(x)));
            if (std::llabs(ulps(b1 + b2, tt)) > 1) {
                return describe("tt_from_utc", x, tt, b1 + b2);
            }
            if (stored(utc_from_tai(holding(tai))) != x || stored(utc_from_tt(holding(tt))) != x) {
                return describe("round trip", x, stored(utc_from_tai(holding(tai))), x);
            }
        }
        // x read as TAI and as TT.
        eraTaiutc(2400000.5, x - 2400000.5, &a1, &a2);
        const double utc = stored(utc_from_tai(holding(x)));
        if (!on_step_day(a1 + a2) && !on_step_day(utc) && std::llabs(ulps(a1 + a2, utc)) > 1) {
            return describe("utc_from_tai", x, utc, a1 + a2);
        }
        double b1 = 0;
        double b2 = 0;
        eraTttai(2400000.5, x - 2400000.5, &b1, &b2);
        eraTaiutc(b1, b2, &a1, &a2);
        const double from_tt = stored(utc_from_tt(holding(x)));
        if (!on_step_day(a1 + a2) && !on_step_day(from_tt) && std::llabs(ulps(a1 + a2, from_tt)) > 1) {
            return describe("utc_from_tt", x, from_tt, a1 + a2);
        }
    }
    return "";
}

std::string check_tt(std::int64_t first, std::int64_t last) {
    for (std::int64_t i = first; i < last; ++i) {
        const double x = instant(i, jd_1960, 2488069.5);
        double a1 = 0;
        double a2 = 0;
        eraTaitt(2400000.5, x - 2400000.5, &a1, &a2);
        if (std::llabs(ulps(a1 + a2, stored(tt_from_tai(holding(x))))) > 1) {
            return describe("tt_from_tai", x, stored(tt_from_tai(holding(x))), a1 + a2);
        }
        eraTttai(2400000.5, x - 2400000.5, &a1, &a2);
        if (std::llabs(ulps(a1 + a2, stored(tai_from_tt(holding(x))))) > 1) {
            return describe("tai_from_tt", x, stored(tai_from_tt(holding(x))), a1 + a2);
        }
        // GPS time and the exact sums by the integers above.
        if (!is_nearest(x, stored(gps_from_tai(holding(x))), -19, 86400) ||
            !is_nearest(x, stored(tai_from_gps(holding(x))), 19, 86400) ||
            !is_nearest(x, stored(tt_from_tai(holding(x))), 32184, 86400000) ||
            !is_nearest(x, stored(tai_from_tt(holding(x))), -32184, 86400000)) {
            return describe("an exact sum", x, 0, 0);
        }
        if (stored(tai_from_gps(gps_from_tai(holding(x)))) != x || stored(tai_from_tt(tt_from_tai(holding(x)))) != x) {
            return describe("round trip", x, 0, 0);
        }
    }
    return "";
}

// TDB within half an ulp plus 3 microseconds of TT plus ERFA's full series,
// at the geocentre, from 1600 to 2200, as the README promises; TT back from
// TDB to the same. All in double, with no extended precision: the result y
// and the input x are within a factor of 2, so y - x is exact, and its
// product by 86400 (about 2 ms) errs by under 1e-18 s, far inside the
// 1e-12 s allowed for it. The half ulp (20 microseconds) hides most of an
// error in the series, so the series' own sum is held to the 3 microseconds
// too.
std::string check_tdb(std::int64_t first, std::int64_t last) {
    const auto within = [](double y, double x, double seconds) {
        return std::fabs((y - x) * 86400 - seconds) <= ulp(y) * 86400 / 2 + 3e-6 + 1e-12;
    };
    for (std::int64_t i = first; i < last; ++i) {
        const double x = instant(i, 2305447.5, 2524593.5);
        const double series = eraDtdb(2400000.5, x - 2400000.5, 0.0, 0.0, 0.0, 0.0);
        if (std::fabs(datetime_detail::scale::tdb_minus_tt(x) - series) > 3e-6) {
            return describe("the series", x, datetime_detail::scale::tdb_minus_tt(x), series);
        }
        const double tdb = stored(tdb_from_tt(holding(x)));
        if (!within(tdb, x, series)) {
            return describe("tdb_from_tt", x, tdb, x + series / 86400);
        }
        // x read as TDB: TT = x - series(TT).
        const double tt = stored(tt_from_tdb(holding(x)));
        const double back = eraDtdb(2400000.5, tt - 2400000.5, 0.0, 0.0, 0.0, 0.0);
        if (!within(tt, x, -back)) {
            return describe("tt_from_tdb", x, tt, x - back / 86400);
        }
    }
    return "";
}

// ---- SHA-1

std::string hex(const datetime_detail::scale::sha1_digest& d) {
    char digits[41];
    std::snprintf(digits, sizeof digits, "%08x%08x%08x%08x%08x", d.word[0], d.word[1], d.word[2], d.word[3], d.word[4]);
    return digits;
}

// FIPS 180-4's examples (the one-block and two-block messages, and a
// million 'a's), and lengths about the padding's block boundaries with
// digests from Python's hashlib.
TEST(Sha1, GivesTheDigestsOfFipsAndHashlib) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
        {std::string(56, 'y'), "8902d391f35bbaf08469aee6ab763e4048f3f6ba"},
        {std::string(63, 'z'), "5576b79ef97c211956483848efaaef0c5cae045f"},
        {std::string(64, 'w'), "1b99473f051a8c8707d34003503898b8fc3ed0e8"},
        {std::string(65, 'v'), "beab4b5f281fb0af6d6711455d63e5e276510713"},
        {std::string(119, 'u'), "f2eb105a872eabf20a58cd5a04403795973dea75"},
        {std::string(120, 't'), "e6f30d1fb8fc5f0c23c22abf5ca5f49ccd817a5a"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(datetime_detail::scale::sha1(c.message.data(), c.message.size())), c.digest)
            << c.message.size() << " bytes";
    }
}

// ---- TAI - UTC

// ERFA's eraDat on every day from 1960 to 2030, at four times of day: the
// same whole seconds from 1972, and the same rate and steps before.
TEST(TaiMinusUtc, IsErfasOnEveryDayFrom1960To2030) {
    int checked = 0;
    for (std::int64_t day = 2436935; day < 2462868; ++day) {
        const Datetime::Fields f = Datetime(day).fields();
        for (const double fd : {0.0, 0.25, 0.5, 0.75}) {
            double expected = 0;
            ASSERT_GE(eraDat(static_cast<int>(f.year), f.month, f.day, fd, &expected), 0);
            const double got = tai_minus_utc(holding(static_cast<double>(day) - 0.5 + fd));
            if (day >= 2441318) {
                ASSERT_EQ(got, expected) << f.year << '-' << f.month << '-' << f.day;
            } else {
                ASSERT_NEAR(got, expected, 1e-12) << f.year << '-' << f.month << '-' << f.day << " + " << fd;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(TaiMinusUtc, KnowsTheStepsThatErfaKnows) {
    // 27 leap seconds and the 11 steps of 1961 to 1972.
    EXPECT_EQ(step_days().size(), 38u);
    EXPECT_EQ(tai_minus_utc(Datetime(2017, 1, 1, 0, 0, 0)), 37.0);
    EXPECT_EQ(tai_minus_utc(Datetime(2016, 12, 31, 23, 59, 59)), 36.0);
    EXPECT_EQ(tai_minus_utc(Datetime(1972, 1, 1, 0, 0, 0)), 10.0);
    // Past the table's expiry, the last offset.
    EXPECT_EQ(tai_minus_utc(Datetime(2100, 1, 1)), 37.0);
}

// ---- The sweeps

// One million instants from 1960 to 2100, as UTC, TAI and TT, against ERFA
// to within an ulp of its two-part result rounded once; off the 38 step
// days, where ERFA stretches the day.
TEST(ScalesSweep, UtcAgreesWithErfaOverAMillionInstants) { EXPECT_EQ(in_parallel(0, 1000000, check_utc), ""); }

TEST(ScalesSweep, TtAndGpsAreExactSumsOverAMillionInstants) { EXPECT_EQ(in_parallel(0, 1000000, check_tt), ""); }

TEST(ScalesSweep, TdbAgreesWithErfasSeriesOverAMillionInstants) { EXPECT_EQ(in_parallel(0, 1000000, check_tdb), ""); }

// The quick suite's share of the sweeps: the same checks on fewer instants.
TEST(Scales, UtcAgreesWithErfa) { EXPECT_EQ(in_parallel(0, 100000, check_utc), ""); }

TEST(Scales, TtAndGpsAreExactSums) { EXPECT_EQ(in_parallel(0, 100000, check_tt), ""); }

TEST(Scales, TdbAgreesWithErfasSeries) { EXPECT_EQ(in_parallel(0, 20000, check_tdb), ""); }

// After 1972 TAI is UTC plus whole seconds: on every day, step days
// included, at instants across the day, the exact nearest sum by eraDat's
// offset, and back.
TEST(Scales, UtcIsTheExactSumOnEveryDayFrom1972) {
    for (std::int64_t day = 2441318; day < 2462868; ++day) {
        for (const double fd : {0.0, 1.0 / 3, 0.7071, 0.99999}) {
            const double x = static_cast<double>(day) - 0.5 + fd;
            const auto k = static_cast<std::int64_t>(erfa_dat(x));
            const double tai = stored(tai_from_utc(holding(x)));
            ASSERT_TRUE(is_nearest(x, tai, k, 86400)) << day << " + " << fd;
            ASSERT_TRUE(is_nearest(x, stored(tt_from_utc(holding(x))), k * 1000 + 32184, 86400000)) << day;
            ASSERT_EQ(stored(utc_from_tai(holding(tai))), x) << day << " + " << fd;
        }
    }
}

// On the step days of 1960 to 1972 the definition: UTC plus eraDat's offset
// at the reading, and back, except within a negative step, whose TAI also
// belongs to the day after.
TEST(Scales, UtcFollowsTheDefinitionOnTheStepDaysOf1961To1972) {
    for (const std::int64_t day : step_days()) {
        if (day >= 2441318) {
            break;
        }
        for (int i = 0; i <= 1000; ++i) {
            const double x = static_cast<double>(day) - 0.5 + i / 1000.0 * (1 - 1e-9);
            const double next = erfa_dat(static_cast<double>(day) + 0.5);
            const double here = erfa_dat(x);
            const long double expected = static_cast<long double>(x) + static_cast<long double>(here) / 86400;
            const double tai = stored(tai_from_utc(holding(x)));
            ASSERT_LE(std::fabs(static_cast<long double>(tai) - expected), static_cast<long double>(ulp(tai)))
                << day << " + " << i;
            const bool overlapped = next < here && (static_cast<double>(day) + 0.5 - x) * 86400 <= here - next;
            if (!overlapped) {
                ASSERT_EQ(stored(utc_from_tai(holding(tai))), x) << day << " + " << i;
            }
        }
    }
}

// Inside a positive step (every leap second, and 1961 to 1972's) UTC is the
// last double before the step, and the text is the step's reading.
TEST(Scales, InsideAPositiveStepUtcIsTheLastDoubleBefore) {
    int steps = 0;
    for (const std::int64_t day : step_days()) {
        const double midnight = static_cast<double>(day) + 0.5;
        const double before = erfa_dat(midnight - 1e-6);
        const double after = erfa_dat(midnight);
        if (after < before) {
            continue;
        }
        ++steps;
        // TAI across the step, from just inside its start to just inside its end.
        for (int i = 1; i < 100; ++i) {
            const double seconds = before + (after - before) * i / 100.0;
            const double tai = midnight + seconds / 86400;
            if (tai - midnight < before / 86400 + 1e-9 || tai - midnight > after / 86400 - 1e-9) {
                continue;
            }
            ASSERT_EQ(stored(utc_from_tai(holding(tai))), std::nextafter(midnight, 0.0)) << day << " + " << i;
            ASSERT_NE(utc_string(tai_datetime(holding(tai)), 9).find("T23:59:60."), std::string::npos)
                << utc_string(tai_datetime(holding(tai)), 9);
        }
    }
    EXPECT_EQ(steps, 36);  // two of the 38 are negative
}

// ---- Leap seconds as text

TEST(Scales, EveryLeapSecondReadsAndWritesWithSixty) {
    const std::vector<leap_second_table::entry>& entries = leap_second_table::built_in().entries();
    ASSERT_EQ(entries.size(), 28u);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const Datetime::Fields f = (entries[i].utc - Datetime(1)).fields();  // the day before, 12:00
        char date[32];
        std::snprintf(date, sizeof date, "%04lld-%02d-%02d", f.year, f.month, f.day);
        const std::string reading = std::string(date) + "T23:59:60.5Z";
        const Datetime tai = tai_from_utc_string(reading).datetime();
        EXPECT_EQ(utc_string(tai_datetime(tai), 1), reading);
        EXPECT_EQ(utc_string(tai_from_utc_string(std::string(date) + "T23:59:60.25Z"), 0),
                  std::string(date) + "T23:59:60Z");
        EXPECT_EQ(utc_string(tai_from_utc_string(std::string(date) + "T23:59:60.75Z"), 0),
                  to_string(entries[i].utc, Datetime::form::rfc3339, 0));
        // 23:59:60.5 is the new offset less half a second after the next
        // midnight, rounded once.
        const Datetime::Fields g = entries[i].utc.fields();
        char tai_text[96];
        std::snprintf(tai_text, sizeof tai_text, "%04lld-%02d-%02dT00:00:%02d.5Z", g.year, g.month, g.day,
                      entries[i].tai_minus_utc - 1);
        EXPECT_EQ(stored(tai), stored(Datetime(std::string(tai_text)))) << reading;
        EXPECT_EQ(stored(utc_from_tai(tai)), std::nextafter(stored(entries[i].utc), 0.0)) << reading;
    }
    // An offset and the basic form name the same instant.
    EXPECT_EQ(stored(tai_from_utc_string("2017-01-01T00:59:60.5+01:00").datetime()),
              stored(tai_from_utc_string("2016-12-31T23:59:60.5Z").datetime()));
    EXPECT_EQ(stored(tai_from_utc_string("20161231T235960.5Z").datetime()),
              stored(tai_from_utc_string("2016-12-31T23:59:60.5Z").datetime()));
}

TEST(Scales, TextRoundsHalfUpAndCarriesPastSixty) {
    EXPECT_EQ(utc_string(tai_from_utc_string("2016-12-31T23:59:60.99999Z"), 3), "2017-01-01T00:00:00.000Z");
    EXPECT_EQ(utc_string(tai_from_utc_string("2016-12-31T23:59:60.99999Z"), 4), "2017-01-01T00:00:00.0000Z");
    EXPECT_EQ(utc_string(tai_from_utc_string("2016-12-31T23:59:59.9999Z"), 2), "2016-12-31T23:59:60.00Z");
    EXPECT_EQ(utc_string(tai_from_utc_string("2024-10-10T12:57:34.25Z"), 2), "2024-10-10T12:57:34.25Z");
    EXPECT_EQ(utc_string(to_tai(Datetime(2024, 10, 10, 12, 57, 34)), 0), "2024-10-10T12:57:34Z");
    // Six fields hold their time to about 20 microseconds, and so does the TAI double.
    EXPECT_EQ(utc_string(to_tai(Datetime(1965, 6, 1, 6, 0, 0)), 3), "1965-06-01T06:00:00.000Z");
    EXPECT_THROW(utc_string(to_tai(Datetime(2024, 1, 1)), 10), std::invalid_argument);
    EXPECT_THROW(utc_string(to_tai(Datetime(2024, 1, 1)), -1), std::invalid_argument);
}

TEST(Scales, SixtyOnAnotherDayIsRefused) {
    for (const char* reading : {"2016-12-30T23:59:60Z", "2016-12-31T23:58:60Z", "2016-12-31T22:59:60Z",
                                "2017-01-01T00:59:60.5Z", "1971-12-31T23:59:60.2Z", "2016-12-31T23:59:60.5+01:00"}) {
        try {
            tai_from_utc_string(reading);
            ADD_FAILURE() << reading << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("second 60 is only in a leap second"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(reading), std::string::npos) << e.what();
        }
    }
    // Other faults keep the reader's own message.
    EXPECT_THROW(tai_from_utc_string("2016-12-31T24:59:60Z"), std::invalid_argument);
    EXPECT_EQ(stored(tai_from_utc_string("2024-10-10T14:57:34+02:00").datetime()),
              stored(tai_from_utc(Datetime(2024, 10, 10, 12, 57, 34))));
}

// ---- Before 1960 and without a date

TEST(Scales, UtcBefore1960Throws) {
    const Datetime before(1959, 12, 31, 23, 59, 59);
    const Datetime nan = holding(std::nan(""));
    const Datetime infinite = holding(std::numeric_limits<double>::infinity());
    for (const Datetime& d : {before, nan, infinite, holding(-std::numeric_limits<double>::infinity())}) {
        EXPECT_THROW(tai_from_utc(d), std::out_of_range);
        EXPECT_THROW(tt_from_utc(d), std::out_of_range);
        EXPECT_THROW(tai_minus_utc(d), std::out_of_range);
    }
    // The TAI of 1960-01-01 is 1.4178180 s after its UTC midnight.
    const double first = stored(tai_from_utc(Datetime(1960, 1, 1, 0, 0, 0)));
    EXPECT_EQ(stored(utc_from_tai(holding(first))), stored(Datetime(1960, 1, 1, 0, 0, 0)));
    for (const Datetime& d : {holding(std::nextafter(first, 0.0)), nan, infinite, holding(0.0)}) {
        EXPECT_THROW(utc_from_tai(d), std::out_of_range);
        EXPECT_THROW(utc_string(tai_datetime(d), 3), std::out_of_range);
    }
    EXPECT_THROW(utc_from_tt(holding(first)), std::out_of_range);  // TT is 32.184 s later
    EXPECT_NO_THROW(utc_from_tt(tt_from_utc(Datetime(1960, 1, 1, 0, 0, 0))));
}

// UT1 - UTC is added to a UTC reading, and taken from a UT1 one to give
// UTC: either UTC must have an offset, from 1960-01-01 on.
TEST(Scales, Ut1TakesAndGivesUtcFrom1960Only) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {stored(Datetime(1950, 1, 1)), std::nextafter(jd_1960, 0.0), nan, inf, -inf}) {
        EXPECT_THROW(ut1_from_utc(holding(x), 0.25), std::out_of_range) << x;
        EXPECT_THROW(utc_from_ut1(holding(x), 0.25), std::out_of_range) << x;
    }
    // 0.5 s after the first midnight in UT1 is 0.4 s before it in UTC for
    // a DUT1 of 0.9 s, and 0.1 s after it for 0.4 s.
    const Datetime ut1 = holding(jd_1960 + 0.5 / 86400);
    EXPECT_THROW(utc_from_ut1(ut1, 0.9), std::out_of_range);
    EXPECT_TRUE(is_nearest(stored(ut1), stored(utc_from_ut1(ut1, 0.4)), -4, 864000));
    // A UT1 before 1960 from a UTC after it is a UT1 like any other.
    EXPECT_LT(stored(ut1_from_utc(holding(jd_1960), -0.5)), jd_1960);
}

// From 1960 to 1972 TAI - UTC is a + (MJD - c) r (USNO tai-utc.dat, a and r
// below in units of 10^-7 s): the double nearest to it, in exact integers,
// on every day at times across it, so that no compiler flag moves it.
TEST(TaiMinusUtc, IsTheNearestDoubleToTheDriftFrom1960To1972) {
    struct Row {
        int year, month;
        std::int64_t a, mjd, rate;
    };
    const Row rows[] = {
        {1960, 1, 14178180, 37300, 12960}, {1961, 1, 14228180, 37300, 12960},  {1961, 8, 13728180, 37300, 12960},
        {1962, 1, 18458580, 37665, 11232}, {1963, 11, 19458580, 37665, 11232}, {1964, 1, 32401300, 38761, 12960},
        {1964, 4, 33401300, 38761, 12960}, {1964, 9, 34401300, 38761, 12960},  {1965, 1, 35401300, 38761, 12960},
        {1965, 3, 36401300, 38761, 12960}, {1965, 7, 37401300, 38761, 12960},  {1965, 9, 38401300, 38761, 12960},
        {1966, 1, 43131700, 39126, 25920}, {1968, 2, 42131700, 39126, 25920},
    };
    const wide den = wide{10000000} << 31;
    std::size_t row = 0;
    for (double day_start = jd_1960; day_start < stored(Datetime(1972, 1, 1, 0, 0, 0)); day_start += 1) {
        while (row + 1 < std::size(rows) &&
               day_start >= stored(Datetime(rows[row + 1].year, rows[row + 1].month, 1, 0, 0, 0))) {
            ++row;
        }
        const Row& r = rows[row];
        for (const double fd : {0.0, 0.1, 0.25, 1.0 / 3, 0.5, 0.7071, 0.9, 0.999999}) {
            const double x = day_start + fd;
            // x is a multiple of 2^-31 days; MJD - c = (x - 2400000.5 - c) days.
            const auto x31 = static_cast<std::int64_t>(std::ldexp(x, 31));
            const wide numerator = wide{r.a} * (std::int64_t{1} << 31) +
                                   wide{x31 - (2 * (2400000 + r.mjd) + 1) * (std::int64_t{1} << 30)} * r.rate;
            const double got = tai_minus_utc(holding(x));
            int exponent = 0;
            const double fraction = std::frexp(got, &exponent);
            const auto m = static_cast<std::int64_t>(std::ldexp(fraction, 53));
            const int shift = 53 - exponent;  // got = m / 2^shift
            const wide error = m * den - (numerator << shift);
            ASSERT_LE(2 * (error < 0 ? -error : error), den) << std::setprecision(17) << x << " " << got;
        }
    }
}

// ---- Exact sums at every magnitude

// tt_from_tai, tai_from_tt, gps_from_tai and tai_from_gps of doubles from
// subnormal to the largest, where x and the offset cancel near Julian date
// 0 and where the offset is below half an ulp; the bits are those of
// Python's Fraction sums rounded by float().
TEST(Scales, FixedOffsetsAreExactAtEveryMagnitude) {
    struct Case {
        std::uint64_t x, tt, from_tt, gps, from_gps;
    };
    const Case cases[] = {
        {0x0000000000000000, 0x3f3869835158b828, 0xbf3869835158b828, 0xbf2cd2de3ef50061, 0x3f2cd2de3ef50061},
        {0x8000000000000000, 0x3f3869835158b828, 0xbf3869835158b828, 0xbf2cd2de3ef50061, 0x3f2cd2de3ef50061},
        {0x0000000000000001, 0x3f3869835158b828, 0xbf3869835158b828, 0xbf2cd2de3ef50061, 0x3f2cd2de3ef50061},
        {0x8000000000000001, 0x3f3869835158b828, 0xbf3869835158b828, 0xbf2cd2de3ef50061, 0x3f2cd2de3ef50061},
        {0x01a56e1fc2f8f359, 0x3f3869835158b828, 0xbf3869835158b828, 0xbf2cd2de3ef50061, 0x3f2cd2de3ef50061},
        {0x0010000000000000, 0x3f3869835158b828, 0xbf3869835158b828, 0xbf2cd2de3ef50061, 0x3f2cd2de3ef50061},
        {0x3f3869835158b828, 0x3f4869835158b828, 0x3b9797cc39ffd60f, 0x3f24002863bc6fef, 0x3f43697938699c2c},
        {0x3f3869835158b827, 0x3f4869835158b827, 0xbbef43419e300150, 0x3f24002863bc6fed, 0x3f43697938699c2c},
        {0x3f3869835158b829, 0x3f4869835158b828, 0x3bf05e5f30e7ff58, 0x3f24002863bc6ff1, 0x3f43697938699c2d},
        {0xbf3869835158b828, 0xbb9797cc39ffd60f, 0xbf4869835158b828, 0xbf43697938699c2c, 0xbf24002863bc6fef},
        {0x3f2cd2de3ef50061, 0x3f43697938699c2c, 0xbf24002863bc6fef, 0xbba722833944a55b, 0x3f3cd2de3ef50061},
        {0x3f2cd2de3ef50062, 0x3f43697938699c2c, 0xbf24002863bc6fee, 0x3bdd1baf98d76b55, 0x3f3cd2de3ef50062},
        {0xbf2cd2de3ef50061, 0x3f24002863bc6fef, 0xbf43697938699c2c, 0xbf3cd2de3ef50061, 0x3ba722833944a55b},
        {0x3ddb7cdfd9d7bdbb, 0x3f386983bf4c378f, 0xbf386982e36538c1, 0xbf2cd2dd630e0192, 0x3f2cd2df1adbff30},
        {0xbddb7cdfd9d7bdbb, 0x3f386982e36538c1, 0xbf386983bf4c378f, 0xbf2cd2df1adbff30, 0x3f2cd2dd630e0192},
        {0x3ff0000000000000, 0x3ff001869835158c, 0x3feffcf2cf95d4e9, 0x3feffe32d21c10b0, 0x3ff000e696f1f7a8},
        {0xbff0000000000000, 0xbfeffcf2cf95d4e9, 0xbff001869835158c, 0xbff000e696f1f7a8, 0xbfeffe32d21c10b0},
        {0x3fe0000000000000, 0x3fe0030d306a2b17, 0x3fdff9e59f2ba9d2, 0x3fdffc65a4382160, 0x3fe001cd2de3ef50},
        {0x4330000000000000, 0x4330000000000000, 0x4330000000000000, 0x4330000000000000, 0x4330000000000000},
        {0x432fffffffffffff, 0x432fffffffffffff, 0x432fffffffffffff, 0x432fffffffffffff, 0x432fffffffffffff},
        {0x4340000000000000, 0x4340000000000000, 0x4340000000000000, 0x4340000000000000, 0x4340000000000000},
        {0xc340000000000000, 0xc340000000000000, 0xc340000000000000, 0xc340000000000000, 0xc340000000000000},
        {0x7e37e43c8800759c, 0x7e37e43c8800759c, 0x7e37e43c8800759c, 0x7e37e43c8800759c, 0x7e37e43c8800759c},
        {0xfe37e43c8800759c, 0xfe37e43c8800759c, 0xfe37e43c8800759c, 0xfe37e43c8800759c, 0xfe37e43c8800759c},
        {0x7fefffffffffffff, 0x7fefffffffffffff, 0x7fefffffffffffff, 0x7fefffffffffffff, 0x7fefffffffffffff},
        {0x4142b42c80000000, 0x4142b42c800c34c2, 0x4142b42c7ff3cb3e, 0x4142b42c7ff8cb48, 0x4142b42c800734b8},
        {0x4142c5d9051df624, 0x4142c5d9052a2ae6, 0x4142c5d90511c162, 0x4142c5d90516c16c, 0x4142c5d905252adc},
        {0xc142c5d9051df624, 0xc142c5d90511c162, 0xc142c5d9052a2ae6, 0xc142c5d905252adc, 0xc142c5d90516c16c},
        {0x41d0000000000000, 0x41d000000000061a, 0x41cffffffffff3cb, 0x41cffffffffff8cb, 0x41d000000000039a},
        {0x41cfffffffffffff, 0x41d000000000061a, 0x41cffffffffff3ca, 0x41cffffffffff8ca, 0x41d000000000039a},
        {0x4150000000000000, 0x4150000000061a61, 0x414ffffffff3cb3e, 0x414ffffffff8cb48, 0x4150000000039a5c},
        {0x414fffffffffffff, 0x4150000000061a60, 0x414ffffffff3cb3d, 0x414ffffffff8cb47, 0x4150000000039a5b},
    };
    for (const Case& c : cases) {
        const Datetime x = holding(std::bit_cast<double>(c.x));
        EXPECT_EQ(bits_of(stored(tt_from_tai(x))), c.tt) << std::hex << c.x;
        EXPECT_EQ(bits_of(stored(tai_from_tt(x))), c.from_tt) << std::hex << c.x;
        EXPECT_EQ(bits_of(stored(gps_from_tai(x))), c.gps) << std::hex << c.x;
        EXPECT_EQ(bits_of(stored(tai_from_gps(x))), c.from_gps) << std::hex << c.x;
    }
    EXPECT_TRUE(is_nan(stored(tt_from_tai(holding(std::nan(""))))));
    EXPECT_EQ(bits_of(stored(gps_from_tai(holding(std::numeric_limits<double>::infinity())))),
              bits_of(std::numeric_limits<double>::infinity()));
}

// The sums are monotonic over doubles of every magnitude, and where x
// dominates they move by at most an ulp from x plus the offset.
TEST(Scales, FixedOffsetsAreMonotonic) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const double a = std::bit_cast<double>(random() >> 1);
        if (!is_finite(a)) {
            continue;
        }
        const double b = std::bit_cast<double>(bits_of(a) + 1);
        ASSERT_LE(stored(tt_from_tai(holding(a))), stored(tt_from_tai(holding(b)))) << a;
        ASSERT_LE(stored(tai_from_tt(holding(a))), stored(tai_from_tt(holding(b)))) << a;
        ASSERT_LE(stored(gps_from_tai(holding(-b))), stored(gps_from_tai(holding(-a)))) << a;
    }
}

// ---- UT1

TEST(Scales, Ut1IsUtcPlusDut1Exactly) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        const double x = instant(i, jd_1960, 2488069.5);
        // A DUT1 of whole microseconds, k / 10^6 s, taken as its double.
        const auto k = static_cast<std::int64_t>(random() % 1999999) - 999999;
        const double dut1 = static_cast<double>(k) / 1e6;
        const double ut1 = stored(ut1_from_utc(holding(x), dut1));
        // Within half an ulp of the sum in long double, which errs by 2^-43 days.
        ASSERT_LE(std::fabs(static_cast<long double>(ut1) -
                            (static_cast<long double>(x) + static_cast<long double>(dut1) / 86400)),
                  static_cast<long double>(ulp(ut1)) * 0.5000001L)
            << x << " " << dut1;
        ASSERT_EQ(stored(utc_from_ut1(holding(ut1), dut1)), x) << x << " " << dut1;
    }
    EXPECT_EQ(stored(ut1_from_utc(Datetime(2024, 1, 1), 0.0)), stored(Datetime(2024, 1, 1)));
    EXPECT_THROW(ut1_from_utc(Datetime(2024, 1, 1), 1.0), std::invalid_argument);
    EXPECT_THROW(ut1_from_utc(Datetime(2024, 1, 1), std::nan("")), std::invalid_argument);
}

// ---- The table

// The path from_system reads, for messages.
std::string system_list_path() {
    const char* const tzdir = std::getenv("TZDIR");
    return std::string(tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo") + "/leap-seconds.list";
}

std::string day_of(const Datetime& d) { return to_string(d, '-').substr(0, 10); }

// Where two tables contradict each other: an entry they both have that
// differs, or a leap second one lacks before the other's expiry. "" where
// they agree; either may be the newer.
std::string contradiction(const leap_second_table& a, const leap_second_table& b) {
    const std::vector<leap_second_table::entry>& x = a.entries();
    const std::vector<leap_second_table::entry>& y = b.entries();
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (stored(x[i].utc) != stored(y[i].utc) || x[i].tai_minus_utc != y[i].tai_minus_utc) {
            return "entry " + std::to_string(i) + ": " + day_of(x[i].utc) + " " + std::to_string(x[i].tai_minus_utc) +
                   " s against " + day_of(y[i].utc) + " " + std::to_string(y[i].tai_minus_utc) + " s";
        }
    }
    const auto lacks = [](const leap_second_table& longer, std::size_t i, const leap_second_table& shorter) {
        const Datetime step = longer.entries()[i].utc;
        return shorter.expired(step)
                   ? std::string()
                   : "a step on " + day_of(step) + " that a table valid until " + day_of(shorter.expires()) + " lacks";
    };
    return x.size() > y.size() ? lacks(a, y.size(), b) : y.size() > x.size() ? lacks(b, x.size(), a) : "";
}

// What to do where the system's list is newer than the built-in table.
std::string update_note(const leap_second_table& system, const leap_second_table& built_in) {
    if (system.entries().size() <= built_in.entries().size() && !(built_in.expires() < system.expires())) {
        return "";
    }
    return system_list_path() + " is newer than the built-in table: it has " + std::to_string(system.entries().size()) +
           " entries (built-in " + std::to_string(built_in.entries().size()) + ") and expires " +
           day_of(system.expires()) + " (built-in " + day_of(built_in.expires()) +
           "). Update the built-in table: python3 tools/update_leap_seconds.py " + system_list_path();
}

// The system's list and the built-in table agree on every entry they share
// and contradict nothing, whichever is newer; a newer system list is
// reported with what to update, as tzdata may be newer than the library.
TEST(LeapSecondTable, BuiltInAgreesWithTheSystemList) {
    std::optional<leap_second_table> system;
    try {
        system = leap_second_table::from_system();
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what() << " (Debian: tzdata)";
    }
    EXPECT_EQ(contradiction(*system, leap_second_table::built_in()), "");
    const std::string note = update_note(*system, leap_second_table::built_in());
    if (!note.empty()) {
        std::cout << "[   NOTE   ] " << note << '\n';
    }
}

// A list in the published form from (NTP time, TAI - UTC) rows and an
// expiry, with its #h line: SHA-1 by the list's own rule, the #@ number and
// each row's two numbers concatenated.
std::string hashed_list(const std::vector<std::pair<std::int64_t, int>>& rows, std::int64_t expiry) {
    std::string list = "#@\t" + std::to_string(expiry) + "\n";
    std::string numbers = std::to_string(expiry);
    for (const auto& [time, offset] : rows) {
        list += std::to_string(time) + "\t" + std::to_string(offset) + "\n";
        numbers += std::to_string(time) + std::to_string(offset);
    }
    const std::string digest = hex(datetime_detail::scale::sha1(numbers.data(), numbers.size()));
    list += "#h";
    for (std::size_t i = 0; i < digest.size(); i += 8) {
        list += " " + digest.substr(i, 8);
    }
    return list + "\n";
}

std::int64_t ntp_of(const Datetime& utc_midnight) { return (std::llround(stored(utc_midnight)) - 2415021) * 86400; }

std::vector<std::pair<std::int64_t, int>> built_in_rows() {
    const std::vector<leap_second_table::entry>& entries = leap_second_table::built_in().entries();
    std::vector<std::pair<std::int64_t, int>> rows(entries.size());
    std::transform(entries.begin(), entries.end(), rows.begin(), [](const leap_second_table::entry& e) {
        return std::pair{ntp_of(e.utc), e.tai_minus_utc};
    });
    return rows;
}

leap_second_table read_text(const std::string& text) {
    std::istringstream in(text);
    return leap_second_table::read(in);
}

// The comparison above on lists made for it: the newer ones agree and are
// reported, an older one agrees silently, and each kind of disagreement is
// found.
TEST(LeapSecondTable, TheSystemListComparisonFindsWhatContradicts) {
    const leap_second_table& built_in = leap_second_table::built_in();
    const std::int64_t expiry = ntp_of(built_in.expires());
    const std::int64_t day = 86400;
    const std::int64_t year = day * 365;
    const auto plus = [](std::vector<std::pair<std::int64_t, int>> rows, std::int64_t time, int offset) {
        rows.emplace_back(time, offset);
        return rows;
    };
    const std::vector<std::pair<std::int64_t, int>> rows = built_in_rows();
    const int last = rows.back().second;
    std::vector<std::pair<std::int64_t, int>> shifted = rows;
    shifted[20].first += day * 181;
    struct Case {
        const char* what;
        std::string list;
        bool contradicts;
        bool newer;
    };
    const Case cases[] = {
        {"the same list", hashed_list(rows, expiry), false, false},
        {"a later expiry", hashed_list(rows, expiry + year), false, true},
        {"a leap second after the expiry", hashed_list(plus(rows, expiry + day * 3, last + 1), expiry + year), false,
         true},
        {"a negative leap second after it", hashed_list(plus(rows, expiry + day * 3, last - 1), expiry + year), false,
         true},
        {"an older list", hashed_list({rows.begin(), rows.end() - 1}, rows.back().first), false, false},
        {"a leap second before the expiry", hashed_list(plus(rows, expiry - day * 3, last + 1), expiry + year), true,
         true},
        {"a leap second moved", hashed_list(shifted, expiry), true, false},
        {"a list that lacks one it should have", hashed_list({rows.begin(), rows.end() - 1}, rows.back().first + day),
         true, false},
    };
    for (const Case& c : cases) {
        const leap_second_table system = read_text(c.list);
        EXPECT_EQ(!contradiction(system, built_in).empty(), c.contradicts) << c.what;
        EXPECT_EQ(!contradiction(built_in, system).empty(), c.contradicts) << c.what;
        EXPECT_EQ(!update_note(system, built_in).empty(), c.newer) << c.what;
    }
}

TEST(LeapSecondTable, BuiltInMatchesErfa) {
    const leap_second_table& t = leap_second_table::built_in();
    for (std::size_t i = 0; i < t.entries().size(); ++i) {
        const leap_second_table::entry& e = t.entries()[i];
        EXPECT_EQ(erfa_dat(stored(e.utc)), e.tai_minus_utc) << to_string(e.utc, '-');
        if (i > 0) {
            EXPECT_EQ(erfa_dat(stored(e.utc) - 1e-5), e.tai_minus_utc - 1) << to_string(e.utc, '-');
        }
    }
}

// A table is stale from its expiry's midnight on, and for no date at all.
TEST(LeapSecondTable, ExpiredFromTheExpiryOn) {
    const leap_second_table& t = leap_second_table::built_in();
    const double e = stored(t.expires());
    struct Case {
        double utc;
        bool expired;
    };
    const Case cases[] = {
        {e, true},
        {std::nextafter(e, 0.0), false},
        {std::nextafter(e, 1e300), true},
        {stored(Datetime(2024, 10, 10, 12, 0, 0)), false},
        {stored(t.entries().back().utc), false},
        {stored(Datetime(2100, 1, 1)), true},
        {std::numeric_limits<double>::infinity(), true},
        {-std::numeric_limits<double>::infinity(), false},
        {std::nan(""), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.expired(holding(c.utc)), c.expired) << std::setprecision(17) << c.utc;
    }
    const leap_second_table short_one = read_text(hashed_list({{2272060800, 10}}, 2287785600));
    EXPECT_EQ(to_string(short_one.expires(), '-'), "1972-07-01T00:00:00");
    EXPECT_FALSE(short_one.expired(Datetime(1972, 6, 30, 23, 59, 59)));
    EXPECT_TRUE(short_one.expired(Datetime(1972, 7, 1, 0, 0, 0)));
}

// The index helpers are the conversions' own, not the table's interface.
template <class T>
constexpr bool exposes_index_at_utc = requires(const T& t) {
    t.index_at_utc(0.0);
};
template <class T>
constexpr bool exposes_index_at_double = requires(const T& t) {
    t.index_at_double(0.0, false);
};
template <class T>
constexpr bool exposes_day = requires(const T& t) {
    t.day(std::size_t{0});
};
static_assert(!exposes_index_at_utc<leap_second_table> && !exposes_index_at_double<leap_second_table> &&
              !exposes_day<leap_second_table>);

// Moving a table copies it: the table moved from converts as before, with
// every entry (an empty one would be read before its first element).
TEST(LeapSecondTable, AMovedFromTableConvertsAsBefore) {
    leap_second_table source = read_text(hashed_list(built_in_rows(), ntp_of(leap_second_table::built_in().expires())));
    // The moves are the test: NOLINTNEXTLINE(performance-move-const-arg)
    const leap_second_table moved(std::move(source));
    leap_second_table assigned = leap_second_table::built_in();
    // NOLINTNEXTLINE(bugprone-use-after-move,performance-move-const-arg)
    assigned = std::move(source);  // cppcheck-suppress accessMoved
    // NOLINTNEXTLINE(bugprone-use-after-move)
    const leap_second_table* const tables[] = {&source, &moved, &assigned};
    for (const leap_second_table* t : tables) {
        ASSERT_EQ(t->entries().size(), leap_second_table::built_in().entries().size());
        EXPECT_EQ(tai_minus_utc(Datetime(2024, 1, 1), *t), 37.0);
        EXPECT_EQ(tai_minus_utc(Datetime(1972, 1, 1, 0, 0, 0), *t), 10.0);
        const Datetime tai = tai_from_utc_string("2016-12-31T23:59:60.5Z", *t).datetime();
        EXPECT_EQ(utc_string(tai_datetime(tai), 1, *t), "2016-12-31T23:59:60.5Z");
        EXPECT_EQ(stored(utc_from_tt(tt_from_utc(Datetime(2024, 1, 1), *t), *t)), stored(Datetime(2024, 1, 1)));
    }
}

// A short list in the file's form, its hash computed by Python's hashlib
// over "3960835200" "3991593600" and the entries' numbers.
const char* const short_list =
    "# a comment\n"
    "#$\t3960835200\n"
    "#@\t3991593600\n"
    "2272060800\t10\t# 1 Jan 1972\n"
    "2287785600\t11\t# 1 Jul 1972\n"
    "2303683200\t12\n"
    "#h\t%s\n";

std::string list_with_hash(const std::string& hash) {
    char list[512];
    std::snprintf(list, sizeof list, short_list, hash.c_str());
    return list;
}

std::string short_hash() {
    const std::string numbers =
        "396083520039915936002272060800102287785600112303683200"
        "12";
    return hex(datetime_detail::scale::sha1(numbers.data(), numbers.size()));
}

// A hash's words as a list writes them, apart and without leading zeros.
std::string spaced(const std::string& hash) {
    std::string words;
    for (std::size_t i = 0; i < 5; ++i) {
        std::string word = hash.substr(8 * i, 8);
        word.erase(0, std::min(word.find_first_not_of('0'), word.size() - 1));
        words += (i > 0 ? " " : "") + word;
    }
    return words;
}

// The message of what read() throws for text, or "" where it reads.
std::string refusal(const std::string& text,
                    leap_second_table::hash_line hash = leap_second_table::hash_line::required) {
    std::istringstream in(text);
    try {
        (void)leap_second_table::read(in, hash);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "";
}

// With its hash a list reads either way; without one it reads only where
// the caller asks for that, since a list cut short lacks its last line.
TEST(LeapSecondTable, ReadsAListWithItsHashOrUncheckedWithout) {
    const std::string without = std::string(short_list).substr(0, std::string(short_list).find("#h"));
    for (const auto& [list, hash] :
         {std::pair{list_with_hash(spaced(short_hash())), leap_second_table::hash_line::required},
          std::pair{list_with_hash(spaced(short_hash())), leap_second_table::hash_line::optional},
          std::pair{without, leap_second_table::hash_line::optional}}) {
        std::istringstream in(list);
        const leap_second_table t = leap_second_table::read(in, hash);
        ASSERT_EQ(t.entries().size(), 3u);
        EXPECT_EQ(to_string(t.entries()[2].utc, '-'), "1973-01-01T00:00:00");
        EXPECT_EQ(t.entries()[2].tai_minus_utc, 12);
        EXPECT_EQ(to_string(t.expires(), '-'), "2026-06-28T00:00:00");
        // Past its last entry the table keeps 12 s.
        EXPECT_EQ(tai_minus_utc(Datetime(2024, 1, 1), t), 12.0);
    }
    EXPECT_EQ(refusal(without), "Datetime: leap-seconds list, line 6: no #h hash line: the list may be cut short");
    // Unchecked means the hash may be missing, not wrong.
    std::string wrong = short_hash();
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    EXPECT_NE(
        refusal(list_with_hash(spaced(wrong)), leap_second_table::hash_line::optional).find("line 7: the #h hash"),
        std::string::npos);
}

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// tzdata 2026f's leap-seconds.list, beside this file.
std::string list_2026f() {
    const std::string here = __FILE__;
    std::string list = file_text(here.substr(0, here.rfind('/') + 1) + "data/leap-seconds-2026f.list");
    EXPECT_EQ(list.size(), 5065u) << "tests/data/leap-seconds-2026f.list";
    return list;
}

// A list cut short on a line boundary is a valid shorter list but for its
// #h line, the last: tzdata's list cut at 3765 bytes holds one entry and at
// 4727 bytes 27, and each is refused unless read unchecked. So is the list
// cut at every other line, the system's too.
TEST(LeapSecondTable, RefusesAListCutShort) {
    const std::string full = list_2026f();
    ASSERT_EQ(full.size(), 5065u);
    struct Case {
        std::size_t bytes;
        std::size_t entries;
        int offset;
    };
    for (const Case& c : {Case{3765, 1, 10}, Case{4727, 27, 36}}) {
        const std::string cut = full.substr(0, c.bytes);
        ASSERT_EQ(cut.back(), '\n');
        std::istringstream in(cut);
        const leap_second_table unchecked = leap_second_table::read(in, leap_second_table::hash_line::optional);
        EXPECT_EQ(unchecked.entries().size(), c.entries);
        EXPECT_EQ(tai_minus_utc(Datetime(2030, 1, 1), unchecked), c.offset);
        EXPECT_NE(refusal(cut).find("no #h hash line: the list may be cut short"), std::string::npos) << refusal(cut);
    }
    std::vector<std::string> lists = {full};
    const std::string system = file_text(system_list_path());
    if (!system.empty()) {
        lists.push_back(system);
    }
    for (const std::string& list : lists) {
        EXPECT_EQ(refusal(list), "");
        for (std::size_t end = list.find('\n'); end + 1 < list.size(); end = list.find('\n', end + 1)) {
            ASSERT_NE(refusal(list.substr(0, end + 1)), "") << end + 1 << " bytes";
        }
    }
}

// Each broken list throws std::invalid_argument naming the line and the
// fault; none has a #h line, and the fault on a line comes first.
TEST(LeapSecondTable, RefusesBrokenLists) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string head = "#@\t3991593600\n2272060800\t10\n";
    const Case cases[] = {
        {head + "2303683200\t11\n2287785600\t12\n", "line 4: the entries are out of order"},
        {head + "2287785600\t12\n", "line 3: a step of 2 s"},
        {"2272060800\t10\n2287785600\t11\n", "line 2: no #@ expiry line"},
        {head + "2287785600\tten\n", "line 3: expected TAI - UTC in whole seconds"},
        {head + "22877856x0\t11\n", "line 3: expected TAI - UTC in whole seconds"},
        {head + "x2287785600\t11\n", "line 3: expected an NTP time"},
        {head + "2287785600\n", "line 3: the line ends after the time"},
        {head + "2287785600\t11\t# 1 Jul 1972\n#h\t1 2 3 4 5\n", "line 4: the #h hash is not the SHA-1"},
        {head + "#h\t1 2 3 4\n", "line 3: the hash must be five hexadecimal words"},
        {"#@\t3991593600\n2287785600\t10\n", "line 2: the first entry must be 10 s on 1972-01-01"},
        {"#@\t3991593600\n2272060800\t11\n", "line 2: the first entry must be 10 s on 1972-01-01"},
        {head + "2287785601\t11\n", "line 3: the time is not a UTC midnight"},
        {head + "2287785600\t11 x\n", "line 3: unexpected text after TAI - UTC"},
        {"#@\t2272060800\n2272060800\t10\n", "line 1: the expiry is not after the last entry"},
        {head + "#@\t3991593600\n", "line 3: a second expiry line"},
        {"#@\t3991593600\n", "line 1: no entries"},
        {"", "the list is empty"},
    };
    for (const Case& c : cases) {
        for (const leap_second_table::hash_line hash :
             {leap_second_table::hash_line::required, leap_second_table::hash_line::optional}) {
            const std::string message = refusal(c.text, hash);
            EXPECT_NE(message.find(c.message), std::string::npos) << message << "\nfor\n" << c.text;
        }
    }
    // The right hash reads, a wrong one does not.
    EXPECT_EQ(refusal(list_with_hash(spaced(short_hash()))), "");
    std::string wrong = short_hash();
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    EXPECT_NE(refusal(list_with_hash(spaced(wrong))), "");
}

// A stream buffer that gives text and then, at its end, fails (throws what
// fail() throws) or, where fail() returns, gives 16 MiB of 'x' as one line.
class Source : public std::streambuf {
public:
    Source(std::string text, std::function<void()> fail) : text_(std::move(text)), fail_(std::move(fail)) {}
    std::size_t taken() const { return taken_; }

protected:
    int_type underflow() override {
        if (gptr() != nullptr && gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        if (next_ < text_.size()) {
            const std::size_t n = std::min<std::size_t>(64, text_.size() - next_);
            chunk_.assign(text_, next_, n);
            next_ += n;
        } else if (fail_ && taken_ < text_.size() + (std::size_t{1} << 24)) {
            fail_();
            chunk_.assign(64, 'x');
        } else {
            return traits_type::eof();
        }
        taken_ += chunk_.size();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string text_;
    std::function<void()> fail_;
    std::string chunk_;
    std::size_t next_ = 0;
    std::size_t taken_ = 0;
};

// A stream that fails is not at its end: the list it was giving is not
// read as a shorter one, whether the buffer fails after tzdata's first
// entry, runs out of memory at once, or the stream was failed before.
TEST(LeapSecondTable, AStreamThatFailsIsAnErrorNamingTheLine) {
    const std::string full = list_2026f();
    const std::function<void()> breaks = [] { throw std::runtime_error("the disk went away"); };
    const std::function<void()> exhausted = [] { throw std::bad_alloc(); };
    struct Case {
        std::string text;
        std::function<void()> fail;
        const char* message;
    };
    const Case cases[] = {
        {full.substr(0, 3765), breaks, "line 87: reading failed before the end of the list"},
        {full.substr(0, 3760), breaks, "line 86: reading failed before the end of the list"},
        {"", exhausted, "line 1: reading failed before the end of the list"},
    };
    for (const Case& c : cases) {
        for (const leap_second_table::hash_line hash :
             {leap_second_table::hash_line::required, leap_second_table::hash_line::optional}) {
            Source source(c.text, c.fail);
            std::istream in(&source);
            try {
                (void)leap_second_table::read(in, hash);
                ADD_FAILURE() << c.message << ": read";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
    }
    std::istringstream failed(full);
    failed.setstate(std::ios::failbit);
    try {
        (void)leap_second_table::read(failed);
        ADD_FAILURE() << "a failed stream was read";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("line 1: reading failed"), std::string::npos) << e.what();
    }
}

// Lines up to 4096 characters ('\r' included) read, longer ones do not,
// and the reader of a 16 MiB line stops at the limit: CRLF line ends, a last line
// without one and comments at the limit read; the message of a 10 MB line
// stays short.
TEST(LeapSecondTable, ReadsCrlfAnUnendedLineAndLinesUpTo4096Characters) {
    std::string comment = "#";
    comment.resize(4096, 'x');
    const std::string at_limit =
        comment + "\n#@ 3991593600\n" + comment + "\n2272060800 10" + std::string(4096 - 13, ' ') + "\n2287785600 11\n";
    for (const std::string& list : {std::string("#@ 3991593600\r\n2272060800 10\r\n2287785600\t11 # Jul\r\n"),
                                    std::string("#@ 3991593600\n2272060800 10\n2287785600\t11"), at_limit}) {
        std::istringstream in(list);
        const leap_second_table t = leap_second_table::read(in, leap_second_table::hash_line::optional);
        ASSERT_EQ(t.entries().size(), 2u);
        EXPECT_EQ(t.entries()[1].tai_minus_utc, 11);
    }
    const std::string too_long = "line 2: the line is longer than 4096 characters";
    EXPECT_NE(refusal("#@ 3991593600\n" + comment + "x\n2272060800 10\n").find(too_long), std::string::npos);
    EXPECT_NE(refusal("#@ 3991593600\n" + comment + "\r\n2272060800 10\n").find(too_long), std::string::npos);
    for (const char digit : {'1', 'x', '#'}) {
        std::string list = "#@ 3991593600\n";
        list.resize(list.size() + 10000000, digit);
        list += " 10\n";
        const std::string message = refusal(list);
        EXPECT_LT(message.size(), 300u);
        EXPECT_NE(message.find(too_long), std::string::npos) << message;
    }
    Source long_line("#@ 3991593600\n", [] {});
    std::istream in(&long_line);
    EXPECT_THROW((void)leap_second_table::read(in), std::invalid_argument);
    EXPECT_LT(long_line.taken(), 14u + 4096 + 64 + 1);
}

// Sets TZDIR for the life of the object, then puts it back.
class Tzdir {
public:
    explicit Tzdir(const char* value) {
        if (const char* old = std::getenv("TZDIR")) {
            old_ = old;
        }
        if (value == nullptr) {
            ::unsetenv("TZDIR");
        } else {
            ::setenv("TZDIR", value, 1);
        }
    }
    Tzdir(const Tzdir&) = delete;
    Tzdir& operator=(const Tzdir&) = delete;
    ~Tzdir() {
        if (old_) {
            ::setenv("TZDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TZDIR");
        }
    }

private:
    std::optional<std::string> old_;
};

// from_system reads $TZDIR/leap-seconds.list, or the system's where TZDIR is
// unset or empty, with read()'s checks, and names the path it could not read.
TEST(LeapSecondTable, FromSystemReadsTzdirsListOrNamesThePathItTried) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("datetime-tzdir-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "cut");
    std::filesystem::create_directories(dir / "directory" / "leap-seconds.list");
    const std::int64_t ntp_2029 = ntp_of(Datetime(2029, 1, 1, 0, 0, 0));
    std::vector<std::pair<std::int64_t, int>> rows = built_in_rows();
    rows.emplace_back(ntp_2029, rows.back().second + 1);
    std::ofstream(dir / "leap-seconds.list") << hashed_list(rows, ntp_2029 + std::int64_t{86400} * 180);
    std::ofstream(dir / "cut" / "leap-seconds.list") << list_2026f().substr(0, 4727);
    const std::string missing = (dir / "none").string();
    {
        const Tzdir tzdir(dir.c_str());
        const leap_second_table t = leap_second_table::from_system();
        EXPECT_EQ(t.entries().size(), rows.size());
        EXPECT_EQ(tai_minus_utc(Datetime(2029, 1, 1, 0, 0, 0), t), rows.back().second);
        EXPECT_EQ(contradiction(t, leap_second_table::built_in()), "");
        EXPECT_NE(update_note(t, leap_second_table::built_in()), "");
    }
    struct Case {
        std::string tzdir;
        std::string message;
    };
    const Case cases[] = {
        {missing, "Datetime: cannot open the leap-seconds list " + missing + "/leap-seconds.list"},
        {(dir / "cut").string(),
         "Datetime: leap-seconds list " + (dir / "cut").string() + "/leap-seconds.list, line 112: no #h hash line"},
        {(dir / "directory").string(), "/directory/leap-seconds.list, line 1: reading failed"},
    };
    for (const Case& c : cases) {
        const Tzdir tzdir(c.tzdir.c_str());
        try {
            (void)leap_second_table::from_system();
            ADD_FAILURE() << c.tzdir << ": read";
        } catch (const std::runtime_error& e) {  // no file
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(c.tzdir, missing) << e.what();
        } catch (const std::invalid_argument& e) {  // a file that is not a list
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(c.tzdir, missing) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
    // Unset or empty, the system's own list.
    const std::string system = file_text("/usr/share/zoneinfo/leap-seconds.list");
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        const Tzdir tzdir(value);
        if (system.empty()) {
            EXPECT_THROW((void)leap_second_table::from_system(), std::runtime_error);
        } else {
            EXPECT_EQ(contradiction(leap_second_table::from_system(), read_text(system)), "");
            EXPECT_EQ(stored(leap_second_table::from_system().expires()), stored(read_text(system).expires()));
        }
    }
}

// A newer list with a leap second at the end of 2027 moves the
// conversions after it, and only those.
TEST(LeapSecondTable, ANewerListTakesItsLeapSeconds) {
    const std::int64_t ntp_2028 = ntp_of(Datetime(2028, 1, 1, 0, 0, 0));
    std::vector<std::pair<std::int64_t, int>> rows = built_in_rows();
    rows.emplace_back(ntp_2028, 38);
    const leap_second_table newer = read_text(hashed_list(rows, ntp_2028 + 86400ll * 365));
    EXPECT_EQ(tai_minus_utc(Datetime(2027, 12, 31, 23, 59, 59), newer), 37.0);
    EXPECT_EQ(tai_minus_utc(Datetime(2028, 1, 1, 0, 0, 0), newer), 38.0);
    EXPECT_EQ(tai_minus_utc(Datetime(2028, 1, 1, 0, 0, 0)), 37.0);
    const Datetime tai = tai_from_utc_string("2027-12-31T23:59:60.25Z", newer).datetime();
    EXPECT_EQ(utc_string(tai_datetime(tai), 2, newer), "2027-12-31T23:59:60.25Z");
    EXPECT_THROW(tai_from_utc_string("2027-12-31T23:59:60.25Z"), std::invalid_argument);
    EXPECT_EQ(stored(utc_from_tai(tai_from_utc(Datetime(2030, 5, 5, 5, 5, 5), newer), newer)),
              stored(Datetime(2030, 5, 5, 5, 5, 5)));
    EXPECT_TRUE(is_nearest(stored(Datetime(2030, 5, 5)), stored(tai_from_utc(Datetime(2030, 5, 5), newer)), 38, 86400));
}

}  // namespace
