// Datetime's whole units, elapsed ticks, epochs and constant expressions:
// floor, ceil and round against the exact value of the double in 128-bit
// integers and std::chrono's calendar for each boundary's fields, and
// against std::chrono::floor and ceil on time points; the epochs against
// Python's fractions (tests/data/epochs_fractions.txt, written by
// tools/epochs_table.py) and ERFA, where it is installed.
#include <gtest/gtest.h>
#if DATETIME_TEST_ERFA
#include <erfa.h>
#endif

#include <Datetime/Datetime.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

#if DATETIME_TEST_ERFA
// The gap to the next double of x's binade, from its exponent: what
// -ffast-math does not fold.
double ulp(double x) {
    int e = 0;
    std::frexp(x, &e);
    return std::ldexp(1.0, e - 53);
}
#endif

bool is_nan(double x) {
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return (b & 0x7fffffffffffffffu) > 0x7ff0000000000000u;
}

std::uint64_t bits_of(const Datetime& d) {
    const double x = d.julian_date();
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// The exact oracle needs 128-bit integers, which 32-bit targets lack.
#ifdef __SIZEOF_INT128__
__extension__ typedef __int128 i128;

// floor(a / b) for b > 0.
i128 floor_div(i128 a, i128 b) { return a / b - ((a % b != 0 && (a < 0)) ? 1 : 0); }

// The exact seconds since 1970-01-01T00:00:00 of a double Julian date of
// years 1 to 9999, as numerator / 2^shift.
struct exact_seconds {
    i128 numerator;
    int shift;
};

exact_seconds seconds_of(double jd) {
    int e = 0;
    const double m = std::frexp(jd, &e);  // jd = m 2^e, 0.5 <= m < 1
    const std::int64_t mantissa = static_cast<std::int64_t>(std::ldexp(m, 53));
    const int shift = 53 - e;  // jd = mantissa / 2^shift, shift > 0 for these years
    // (mantissa / 2^shift - 2440587.5) * 86400 = (2 mantissa - 4881175 2^shift) 43200 / 2^shift
    return {(2 * static_cast<i128>(mantissa) - 4881175 * (static_cast<i128>(1) << shift)) * 43200, shift};
}

// The unit as p / q seconds.
struct unit {
    const char* name;
    std::int64_t p;
    std::int64_t q;
};

// The count of units that floor, ceil and round (half up) give.
i128 count_of(const exact_seconds& s, const unit& u, int how) {
    const i128 num = s.numerator * u.q;
    const i128 den = (static_cast<i128>(1) << s.shift) * u.p;
    if (how == 0) {
        return floor_div(num, den);
    }
    if (how == 1) {
        return -floor_div(-num, den);
    }
    return floor_div(2 * num + den, 2 * den);
}

// The boundary n units after 1970 as a value: a whole second by the six
// fields std::chrono's calendar gives it, else from its milliseconds (the
// units below a second here are whole milliseconds) by from_time_point.
Datetime boundary(i128 n, const unit& u) {
    const i128 ms = n * u.p * 1000 / u.q;
    if (ms % 1000 != 0) {
        return Datetime::from_time_point(
            time_point<system_clock, milliseconds>(milliseconds(static_cast<long long>(ms))));
    }
    const sys_seconds tp{seconds(static_cast<long long>(ms / 1000))};
    const sys_days day = std::chrono::floor<days>(tp);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(tp - day);
    return Datetime(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(time.hours().count()),
                    static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
}

const unit units[] = {{"1 ms", 1, 1000}, {"7 ms", 7, 1000},   {"250 ms", 1, 4},      {"1 s", 1, 1},
                      {"7 s", 7, 1},     {"1 min", 60, 1},    {"15 min", 900, 1},    {"1 h", 3600, 1},
                      {"6 h", 21600, 1}, {"1 day", 86400, 1}, {"7 days", 604800, 1}, {"400 years", 12622780800, 1}};

Datetime apply(const Datetime& d, const unit& u, int how) {
    // Each unit as the duration a user would write.
    switch (u.q == 1000 ? 0 : u.q == 4 ? 1 : 2) {
        case 0:
            return how == 0   ? d.floor(milliseconds(u.p))
                   : how == 1 ? d.ceil(milliseconds(u.p))
                              : d.round(milliseconds(u.p));
        case 1:
            return how == 0   ? d.floor(milliseconds(250))
                   : how == 1 ? d.ceil(milliseconds(250))
                              : d.round(milliseconds(250));
        default:
            return how == 0 ? d.floor(seconds(u.p)) : how == 1 ? d.ceil(seconds(u.p)) : d.round(seconds(u.p));
    }
}

// Random instants of years 1 to 9999, and instants a few doubles from each
// unit's boundaries, where the exact value decides.
std::vector<double> instants() {
    std::mt19937_64 rng(20261226);
    std::uniform_real_distribution<double> any(1721425.5, 5373484.5);
    std::vector<double> out;
    out.reserve(3000 + 1500 * 9);
    for (int i = 0; i < 3000; ++i) {
        out.push_back(any(rng));
    }
    std::uniform_int_distribution<int> day(1721426, 5373484);
    std::uniform_int_distribution<int> second(0, 86399);
    for (int i = 0; i < 1500; ++i) {
        const int s = second(rng);
        double x = Datetime(0, 1, day(rng) - 1721059, s / 3600, s / 60 % 60, s % 60).julian_date();
        for (int k = 0; k < 3; ++k) {
            x = std::nextafter(x, -1e300);
        }
        for (int k = 0; k < 7; ++k) {
            out.push_back(x);
            x = std::nextafter(x, 1e300);
        }
        out.push_back(static_cast<double>(day(rng)));  // noon: half a day, a tie
        out.push_back(static_cast<double>(day(rng)) - 0.5);
    }
    return out;
}

// What floor, ceil and round give: the exact value's boundary, except
// that a boundary's own value stands for it: floor takes the next
// boundary where its value is already at or below x, or the one before
// where the exact one's value is above x, and ceil the other way.
Datetime expected(double x, const unit& u, int how) {
    const i128 n = count_of(seconds_of(x), u, how);
    const Datetime at = boundary(n, u);
    if (how == 0) {
        const Datetime next = boundary(n + 1, u);
        return at.julian_date() > x ? boundary(n - 1, u) : next.julian_date() <= x ? next : at;
    }
    if (how == 1) {
        const Datetime previous = boundary(n - 1, u);
        return at.julian_date() < x ? boundary(n + 1, u) : previous.julian_date() >= x ? previous : at;
    }
    return at;
}

TEST(WholeUnits, MatchTheExactValueAndTheSixFieldConstructor) {
    const std::vector<double> xs = instants();
    for (const unit& u : units) {
        for (int how = 0; how < 3; ++how) {
            int failures = 0;
            for (double x : xs) {
                const Datetime d = Datetime::from_julian_date(x);
                const Datetime want = expected(x, u, how);
                const Datetime got = apply(d, u, how);
                if (bits_of(got) != bits_of(want) && ++failures < 5) {
                    ADD_FAILURE() << u.name << " how " << how << " of " << to_string(d, Datetime::form::iso, 9) << ": "
                                  << to_string(got, Datetime::form::iso, 9) << ", want "
                                  << to_string(want, Datetime::form::iso, 9);
                }
            }
        }
    }
}

// std::chrono::floor and ceil of the nanoseconds to_time_point gives agree
// from 1700 to 2200 but within a double's spacing (40 microseconds) of a
// boundary, where a boundary's own value stands for it; chrono's round
// takes ties to even, this one up.
TEST(WholeUnits, AgreeWithChronoOnTimePoints) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> any(2341972.5, 2524593.5);
    for (int i = 0; i < 20000; ++i) {
        const Datetime d = Datetime::from_julian_date(any(rng));
        const auto tp = d.to_time_point<nanoseconds>();
        const exact_seconds s = seconds_of(d.julian_date());
        const i128 ns = floor_div(s.numerator * 1000000000, static_cast<i128>(1) << s.shift);
        const i128 in_ms = ns - floor_div(ns, 1000000) * 1000000;
        if (in_ms < 50000 || in_ms >= 950000) {
            continue;
        }
        EXPECT_EQ(d.floor(milliseconds(1)).to_time_point<milliseconds>(), std::chrono::floor<milliseconds>(tp));
        EXPECT_EQ(d.ceil(milliseconds(7)).to_time_point<milliseconds>(),
                  time_point_cast<milliseconds>(std::chrono::ceil<duration<long long, std::ratio<7, 1000>>>(tp)));
        EXPECT_EQ(d.ceil(seconds(1)).to_time_point<seconds>(), std::chrono::ceil<seconds>(tp));
        EXPECT_EQ(d.floor(minutes(1)).to_time_point<minutes>(), std::chrono::floor<minutes>(tp));
        EXPECT_EQ(d.floor(hours(24)).to_time_point<days>(), std::chrono::floor<days>(tp));
        EXPECT_EQ(d.round(hours(1)).to_time_point<hours>(), std::chrono::round<hours>(tp));
    }
}

#endif

TEST(WholeUnits, TheCasesThatSendUsersToChrono) {
    const Datetime late = Datetime(2024, 10, 10, 23, 59, 59) + milliseconds(700);
    EXPECT_EQ(late.floor(hours(24)), Datetime(2024, 10, 10, 0, 0, 0));
    EXPECT_EQ(late.to_time_point<days>().time_since_epoch().count(), 20007);  // the printed day, the 11th
    EXPECT_EQ(late.ceil(hours(24)), Datetime(2024, 10, 11, 0, 0, 0));
    EXPECT_EQ(late.floor(minutes(1)), Datetime(2024, 10, 10, 23, 59, 0));
    EXPECT_EQ(late.round(seconds(1)), Datetime(2024, 10, 11, 0, 0, 0));
    EXPECT_EQ(Datetime(2024, 10, 10, 12, 57, 34).floor(minutes(15)), Datetime(2024, 10, 10, 12, 45, 0));
    EXPECT_EQ(Datetime(2000, 1, 1).round(hours(24)), Datetime(2000, 1, 2, 0, 0, 0));  // noon is a half: up
    EXPECT_EQ(Datetime(2024, 10, 10, 12, 0, 0).floor(hours(24 * 7)), Datetime(2024, 10, 10, 0, 0, 0));  // Thursdays
    EXPECT_EQ(Datetime(1969, 12, 31, 12, 0, 0).floor(hours(24 * 7)), Datetime(1969, 12, 25, 0, 0, 0));
    // A six-field value rounds back to itself, bit for bit; floor and ceil
    // go by the side of the second its double lies on.
    const Datetime whole(2024, 2, 29, 13, 14, 15);
    EXPECT_EQ(bits_of(whole.round(seconds(1))), bits_of(whole));
    EXPECT_EQ(bits_of(whole.round(milliseconds(1))), bits_of(whole));
    // Near Julian date 0, where the part of a second is a tiny number.
    EXPECT_EQ(Datetime::from_julian_date(-1e-300).floor(seconds(1)), Datetime(-4713, 11, 24, 11, 59, 59));
    EXPECT_EQ(Datetime::from_julian_date(-1e-300).ceil(seconds(1)), Datetime(-4713, 11, 24, 12, 0, 0));
    EXPECT_EQ(Datetime::from_julian_date(1e-300).ceil(nanoseconds(1)).julian_date(), 1.0 / 86400e9);
    EXPECT_EQ(Datetime::from_julian_date(-1e-300).floor(nanoseconds(1)).julian_date(), -1.0 / 86400e9);
}

// floor(x) <= x <= ceil(x), each its own floor and ceil, and a six-field
// value the floor, ceil and round of itself in every unit that divides it.
TEST(WholeUnits, AreInOrderAndKeepTheirOwnBoundaries) {
    std::mt19937_64 rng(19);
    std::uniform_real_distribution<double> any(1721425.5, 5373484.5);
    std::uniform_int_distribution<int> field(0, 1 << 30);
    for (int i = 0; i < 20000; ++i) {
        const Datetime d = Datetime::from_julian_date(any(rng));
        for (const milliseconds u :
             {milliseconds(1), milliseconds(1000), milliseconds(60000), milliseconds(86400000)}) {
            const Datetime low = d.floor(u);
            const Datetime high = d.ceil(u);
            ASSERT_TRUE(low <= d && d <= high) << to_string(d, Datetime::form::iso, 9);
            ASSERT_EQ(bits_of(low.floor(u)), bits_of(low));
            ASSERT_EQ(bits_of(high.ceil(u)), bits_of(high));
            ASSERT_EQ(bits_of(low.ceil(u)), bits_of(low));
        }
        const int f = field(rng);
        const Datetime whole(1 + f % 9999, 1 + f % 12, 1 + f % 28, f % 24, f / 24 % 60, 0);
        for (const seconds u : {seconds(1), seconds(60)}) {
            ASSERT_EQ(bits_of(whole.floor(u)), bits_of(whole)) << whole;
            ASSERT_EQ(bits_of(whole.ceil(u)), bits_of(whole)) << whole;
            ASSERT_EQ(bits_of(whole.round(u)), bits_of(whole)) << whole;
        }
    }
    EXPECT_EQ(Datetime(2024, 10, 10, 12, 57, 0).floor(minutes(1)), Datetime(2024, 10, 10, 12, 57, 0));
    EXPECT_EQ(Datetime(2024, 10, 10).floor(hours(1)), Datetime(2024, 10, 10, 12, 0, 0));
}

TEST(WholeUnits, RefuseWhatHasNoBoundary) {
    EXPECT_THROW(Datetime(2024, 1, 1).floor(seconds(0)), std::invalid_argument);
    EXPECT_THROW(Datetime(2024, 1, 1).ceil(minutes(-5)), std::invalid_argument);
    EXPECT_THROW(Datetime(2024, 1, 1).round(duration<long long, std::ratio<1000000>>(200000000)),
                 std::invalid_argument);
    EXPECT_THROW(Datetime::from_julian_date(NAN).floor(seconds(1)), std::out_of_range);
    EXPECT_THROW(Datetime::from_julian_date(INFINITY).round(seconds(1)), std::out_of_range);
    EXPECT_THROW(Datetime::from_julian_date(0x1p52).ceil(seconds(1)), std::out_of_range);
}

TEST(Elapsed, CountsWholeTicks) {
    const Datetime off("2024-10-10T08:00:00");
    const Datetime on("2024-10-10T18:35:00");
    EXPECT_EQ(elapsed<seconds>(off, on), seconds(38100));
    EXPECT_NE(duration<double>(elapsed(off, on)).count(), 38100.0);  // the days' double is not whole seconds
    EXPECT_EQ(elapsed<milliseconds>(Datetime("2024-10-10T08:00:00.125Z"), Datetime("2024-10-11T08:00:00.250Z")),
              milliseconds(86400125));
    EXPECT_EQ(elapsed<days>(Datetime(2024, 1, 1), Datetime(2024, 12, 31)), days(365));
    EXPECT_EQ(elapsed<seconds>(on, off), seconds(-38100));
    // A difference beyond the rep throws rather than wraps.
    const Datetime far_back(1700, 1, 1);
    const Datetime far_on(2250, 1, 1);
    EXPECT_THROW(elapsed<duration<std::int32_t>>(far_back, far_on), std::out_of_range);
    EXPECT_THROW(elapsed<duration<std::uint32_t>>(on, off), std::out_of_range);
    EXPECT_EQ(elapsed<duration<std::uint32_t>>(off, on).count(), 38100u);
}

#if DATETIME_TEST_ERFA
// ERFA's value of an epoch, or of the Julian date of one.
double erfa_of(const std::string& kind, double x) {
    if (kind == "epj") {
        return eraEpj(x, 0);
    }
    if (kind == "epb") {
        return eraEpb(x, 0);
    }
    double high = 0;
    double low = 0;
    if (kind == "jd_of_epj") {
        eraEpj2jd(x, &high, &low);
    } else {
        eraEpb2jd(x, &high, &low);
    }
    return high + low;
}
#endif

// The Julian and Besselian epochs and their inverses, bit for bit against
// the exact formulas, and within an ulp of ERFA's.
TEST(Epochs, MatchTheExactFormulas) {
    const std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind('/') + 1) + "data/epochs_fractions.txt");
    ASSERT_TRUE(in) << "no tests/data/epochs_fractions.txt";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string kind;
        std::string input;
        std::string output;
        fields >> kind >> input >> output;
        const double x = std::strtod(input.c_str(), nullptr);
        const double want = std::strtod(output.c_str(), nullptr);
        double got = 0;
        if (kind == "epj") {
            got = Datetime::from_julian_date(x).julian_epoch();
        } else if (kind == "epb") {
            got = Datetime::from_julian_date(x).besselian_epoch();
        } else if (kind == "jd_of_epj") {
            got = Datetime::from_julian_epoch(x).julian_date();
        } else {
            ASSERT_EQ(kind, "jd_of_epb");
            got = Datetime::from_besselian_epoch(x).julian_date();
        }
        ++rows;
        EXPECT_EQ(got, want) << line;
#if DATETIME_TEST_ERFA
        // Within twice ERFA's own roundings: the quotient's (or the product's) and the sum's.
        const double base = kind == "epj" ? 2000 : kind == "epb" ? 1900 : kind == "jd_of_epj" ? 2451545 : 2415020.3;
        if (std::fabs(x) < 1e7) {
            EXPECT_LE(std::fabs(got - erfa_of(kind, x)), 2 * (ulp(want - base) + ulp(want))) << line;
        }
#endif
    }
    EXPECT_GT(rows, 0);
    EXPECT_EQ(Datetime(2000, 1, 1).julian_epoch(), 2000.0);
    EXPECT_EQ(Datetime::from_julian_epoch(2000.0), Datetime(2000, 1, 1));
    EXPECT_TRUE(is_nan(Datetime::from_julian_date(NAN).besselian_epoch()));
    EXPECT_EQ(bits_of(Datetime::from_julian_epoch(INFINITY)), bits_of(Datetime::from_julian_date(INFINITY)));
}

#if DATETIME_TEST_ERFA
// Beyond the exact range the result stays within an ulp.
TEST(Epochs, StayWithinAnUlpBeyond) {
    for (double x : {0x1p100, -0x1p200, 0x1p900, 1e-30, -1e-300}) {
        const double j = Datetime::from_julian_date(x).julian_epoch();
        const double want = eraEpj(x, 0);
        EXPECT_LE(std::fabs(j - want), std::fabs(want) * 0x1p-51) << x;
    }
}
#endif

#if __cplusplus >= 201402L
static_assert(Datetime(2000, 1, 1).julian_date() == 2451545.0, "the day number, at compile time");
static_assert(Datetime(2024, 10, 10, 12, 57, 34) < Datetime(2024, 10, 10, 12, 57, 35), "six fields");
static_assert((Datetime(2451545) + hours(36)).julian_date() == 2451546.5, "a duration's sum");
static_assert(Datetime::from_julian_date(3.5) - Datetime(1) == Datetime::from_julian_date(2.5), "a difference");
#endif

TEST(Constexpr, GivesTheRunTimeBits) {
    constexpr Datetime at_compile_time(2024, 10, 10, 12, 57, 34);
    volatile int second = 34;
    const Datetime at_run_time(2024, 10, 10, 12, 57, second);
    EXPECT_EQ(bits_of(at_compile_time), bits_of(at_run_time));
    constexpr Datetime carried(2024, 14, 0, 25, -1, 61);
    volatile int hour = 25;
    EXPECT_EQ(bits_of(carried), bits_of(Datetime(2024, 14, 0, hour, -1, 61)));
}

}  // namespace
