// The time scales at their edges, against exact integers written here: the
// 64 x 64 product and the sticky bits of the exact sums (unsigned __int128),
// and the UTC text around every step of TAI - UTC from 1960 to 2030, whose
// readings and nearest TAI doubles come from the published offsets (USNO
// tai-utc.dat for the 1960s, the built-in table after) in __int128
// rationals, with std::chrono for the calendar.
#include <gtest/gtest.h>

#include <Datetime/scales.hpp>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

__extension__ using i128 = __int128;
__extension__ using u128 = unsigned __int128;

double jd(const Datetime& d) { return d.julian_date(); }
Datetime at(double julian_date) { return Datetime::from_julian_date(julian_date); }

// ---- The exact arithmetic's parts

TEST(ScalesExact, TheProductOfTwoWordsIsExact) {
    const std::uint64_t edges[] = {0,
                                   1,
                                   0xffffffffull,
                                   0x100000000ull,
                                   0x1ffffffffull,
                                   0xfffffffeffffffffull,
                                   0xffffffff00000000ull,
                                   0x8000000080000000ull,
                                   ~0ull};
    std::vector<std::uint64_t> values(std::begin(edges), std::end(edges));
    std::mt19937_64 random(20);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(random() >> (random() % 64));
    }
    for (const std::uint64_t a : values) {
        for (const std::uint64_t b : values) {
            const datetime_detail::scale::u128 p = datetime_detail::scale::multiply(a, b);
            const u128 expected = static_cast<u128>(a) * b;
            ASSERT_TRUE(p.hi == static_cast<std::uint64_t>(expected >> 64) &&
                        p.lo == static_cast<std::uint64_t>(expected))
                << a << " * " << b;
        }
    }
}

// Whether y is the double nearest to x + dut1 seconds, ties to even, for x
// and y in [2^21, 2^22) (multiples of 2^-31 days) and dut1 = M 2^q: times
// 86400 * 2^(31 - q) every term is an integer, and half an ulp of y,
// 2^-32 days, is 43200 * 2^-q.
bool is_nearest_sum(double x, double y, double dut1) {
    int q = 0;
    const double m = std::frexp(dut1, &q);
    const auto mantissa = static_cast<i128>(std::ldexp(m, 53));
    q -= 53;
    const auto X = static_cast<i128>(std::ldexp(x, 31));
    const auto Y = static_cast<i128>(std::ldexp(y, 31));
    const i128 scale = static_cast<i128>(1) << -q;
    const i128 diff = (Y - X) * 86400 * scale - mantissa * (static_cast<i128>(1) << 31);
    const i128 half = 43200 * scale;
    const i128 magnitude = diff < 0 ? -diff : diff;
    const bool even = (std::bit_cast<std::uint64_t>(y) & 1u) == 0;
    return magnitude < half || (magnitude == half && even);
}

// DUT1 sums a bit far below half an ulp away from a double: DUT1 = M 2^q s
// is c = M / (675 * 2^(7 - q)) days, and with M = 675 (u 2^j + 1), j = -27 -
// q, c is u units of 2^-34 days and 2^-(34 + j) more. With u = 4 mod 8 the
// sum lies that bit above (or, negative, below) the midpoint between two
// doubles, which only the sum's sticky bit sees; u and u + 8 give both
// parities of the double below.
TEST(ScalesExact, Ut1SumsSeeTheLastBitBelowTheHalf) {
    const double xs[] = {2451545.0, 2437300.5, 2460000.25, 2441317.5 + 1.0 / 1024};
    for (const double x : xs) {
        for (const int j : {26, 27, 30, 40}) {
            const std::uint64_t low = (1ull << (52 - j)) / 675 + 1;  // M of 53 bits from here to twice it
            for (std::uint64_t u = low + (12 - low % 8) % 8; u < low + 16 && u < 2 * low - 1; u += 8) {
                const std::uint64_t big_m = 675 * ((u << j) + 1);
                for (const double dut1 : {std::ldexp(static_cast<double>(big_m), -27 - j),
                                          -std::ldexp(static_cast<double>(big_m), -27 - j)}) {
                    const double ut1 = jd(ut1_from_utc(at(x), dut1));
                    ASSERT_TRUE(is_nearest_sum(x, ut1, dut1)) << std::hexfloat << x << " + " << dut1 << ": " << ut1;
                }
            }
        }
    }
}

// ---- The UTC text around the steps

// A stretch of UTC with one rule for TAI - UTC: from the midnight of day
// number `day` (its Julian date at noon), A + D * R units of 10^-7 s, D
// the days since that midnight, of the UTC reading.
struct stretch {
    std::int64_t day;
    i128 a;
    i128 r;
};

const i128 units_per_day = 864000000000;  // K, 10^-7 s in a day
const std::int64_t mjd_origin = 2400001;  // the day number of MJD 0's day

// USNO tai-utc.dat for the 1960s (MJD of the start, a in 10^-7 s, c, r in
// 10^-7 s per day), then the built-in table's whole seconds.
const std::vector<stretch>& stretches() {
    static const std::vector<stretch> all = [] {
        struct row {
            std::int64_t mjd;
            std::int64_t a, c, r;
        };
        const row rows[] = {
            {36934, 14178180, 37300, 12960}, {37300, 14228180, 37300, 12960}, {37512, 13728180, 37300, 12960},
            {37665, 18458580, 37665, 11232}, {38334, 19458580, 37665, 11232}, {38395, 32401300, 38761, 12960},
            {38486, 33401300, 38761, 12960}, {38639, 34401300, 38761, 12960}, {38761, 35401300, 38761, 12960},
            {38820, 36401300, 38761, 12960}, {38942, 37401300, 38761, 12960}, {39004, 38401300, 38761, 12960},
            {39126, 43131700, 39126, 25920}, {39887, 42131700, 39126, 25920}};
        std::vector<stretch> v;
        for (const row& w : rows) {
            // cppcheck-suppress useStlAlgorithm
            v.push_back({w.mjd + mjd_origin, w.a + static_cast<i128>(w.mjd - w.c) * w.r, w.r});
        }
        for (const leap_second_table::entry& e : leap_second_table::built_in().entries()) {
            // cppcheck-suppress useStlAlgorithm
            v.push_back({static_cast<std::int64_t>(std::floor(jd(e.utc))) + 1,
                         static_cast<i128>(e.tai_minus_utc) * 10000000, 0});
        }
        return v;
    }();
    return all;
}

i128 floor_div(i128 n, i128 d) { return n / d - (n % d != 0 && (n < 0) != (d < 0) ? 1 : 0); }

// n / d rounded to the nearest integer, ties to even, d > 0.
i128 nearest(i128 n, i128 d) {
    const i128 q = floor_div(n, d);
    const i128 twice = 2 * (n - q * d);
    return twice > d || (twice == d && q % 2 != 0) ? q + 1 : q;
}

// The midnight of day number `day` in units of 2^-31 days.
i128 midnight31(std::int64_t day) { return static_cast<i128>(2 * day - 1) << 30; }

// The TAI double of s's reading u / 10^n s after its midnight: T = U (K + R)
// / K + A / 10^7 s, in units of 2^-31 days over 86400 K 10^n = 2^21 675 *
// 52734375 * 10^n, and K = 2^14 * 52734375.
double tai_of(const stretch& s, i128 u, int n) {
    i128 power = 1;
    for (int i = 0; i < n; ++i) {
        power *= 10;
    }
    const i128 numerator = (u * (units_per_day + s.r) + s.a * 86400 * power) << 10;
    const i128 units = midnight31(s.day) + nearest(numerator, 675 * static_cast<i128>(52734375) * power);
    return std::ldexp(static_cast<double>(static_cast<std::int64_t>(units)), -31);
}

// The stretch whose first instant's TAI double is at or before TAI t,
// counting from the first.
std::size_t stretch_at(double t) {
    std::size_t i = 0;
    while (i + 1 < stretches().size() && t >= tai_of(stretches()[i + 1], 0, 0)) {
        ++i;
    }
    return i;
}

std::string text_of(std::int64_t day, i128 units, int n) {
    i128 power = 1;
    for (int i = 0; i < n; ++i) {
        power *= 10;
    }
    const auto whole = static_cast<std::int64_t>(units / power);
    const auto part = static_cast<std::int64_t>(units % power);
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day - 2440588}}};
    const std::int64_t h = whole >= 86400 ? 23 : whole / 3600;
    const std::int64_t m = whole >= 86400 ? 59 : whole / 60 % 60;
    const std::int64_t sec = whole - h * 3600 - m * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<long long>(h),
                  static_cast<long long>(m), static_cast<long long>(sec));
    std::string out = text;
    if (n > 0) {
        std::snprintf(text, sizeof text, ".%0*lld", n, static_cast<long long>(part));
        out += text;
    }
    return out + "Z";
}

// utc_string's text of TAI t at n digits, rounded half up from the exact
// reading, and the TAI double nearest to the instant that text names. The
// reading is t less the offset of the stretch found, a midnight where it
// comes out below it (the double nearest the stretch's first instant can
// lie below that instant); a day that ends in a step is as long as the step
// makes it, a reading past 86400 s its 23:59:60.x, and a rounding that
// reaches its end names the next midnight, the nearest reading that exists.
struct expected_text {
    std::string text;
    double tai;
};

expected_text expected_at(double t, int n) {
    const std::size_t i = stretch_at(t);
    const stretch& s = stretches()[i];
    i128 power = 1;
    for (int k = 0; k < n; ++k) {
        power *= 10;
    }
    // U = (T 10^7 - A) 86400 / (K + R) s, T = (t - midnight) 86400 s, in
    // units of 10^-n s rounded half up.
    const i128 t_units = static_cast<i128>(std::ldexp(t, 31)) - midnight31(s.day);  // 2^-31 days
    const i128 numerator = (t_units * 675 * 10000000 - (s.a << 24)) * 86400;        // over 2^24 (K + R)
    const i128 denominator = (units_per_day + s.r) << 24;
    i128 u = numerator < 0 ? 0 : floor_div(2 * numerator * power + denominator, 2 * denominator);
    if (i + 1 < stretches().size()) {
        const stretch& next = stretches()[i + 1];
        const std::int64_t last = next.day - 1;
        const i128 before = last - s.day;
        const i128 step = next.a - (s.a + (next.day - s.day) * s.r);  // 10^-7 s
        const i128 in_last = u - before * 86400 * power;
        if (in_last >= 0 && in_last * 10000000 >= (units_per_day + step) * power) {
            return {text_of(next.day, 0, n), tai_of(next, 0, 0)};
        }
        if (in_last >= 0) {
            return {text_of(last, in_last, n), tai_of(s, u, n)};
        }
    }
    const auto days = static_cast<std::int64_t>(u / (86400 * power));
    return {text_of(s.day + days, u - static_cast<i128>(days) * 86400 * power, n), tai_of(s, u, n)};
}

std::string check_text(double t) {
    for (int n = 0; n <= 9; ++n) {
        const expected_text e = expected_at(t, n);
        const std::string got = utc_string(tai_datetime(at(t)), n);
        char where[64];
        std::snprintf(where, sizeof where, "%.17g at %d digits: ", t, n);
        if (got != e.text) {
            return where + got + ", expected " + e.text + "\n";
        }
        const double back = jd(tai_from_utc_string(got).datetime());
        if (back != e.tai) {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g, expected %.17g\n", back, e.tai);
            return where + got + " reads as " + text;
        }
    }
    return "";
}

// TAI doubles around each step: the three on either side of where it
// begins and of where it ends (the next stretch's first instant), and
// `per_step` more within 0.2 s and 1.1 s of its end, and as many over 1960
// to 2030, the same ones on every run.
std::string check_steps(int per_step, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<double> instants;
    for (std::size_t i = 1; i < stretches().size(); ++i) {
        const stretch& s = stretches()[i - 1];
        const double end = tai_of(stretches()[i], 0, 0);
        const double begin = tai_of(s, static_cast<i128>(stretches()[i].day - s.day) * 86400, 0);
        for (int k = -3; k <= 3; ++k) {
            instants.push_back(std::ldexp(std::ldexp(begin, 31) + k, -31));
            instants.push_back(std::ldexp(std::ldexp(end, 31) + k, -31));
        }
        for (int k = 0; k < per_step; ++k) {
            const std::int64_t reach = k % 2 == 0 ? 5000 : 27000;  // in 2^-31 days (40 microseconds)
            const std::int64_t offset =
                static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * reach + 1)) - reach;
            instants.push_back(std::ldexp(std::ldexp(end, 31) + static_cast<double>(offset), -31));
            instants.push_back(std::uniform_real_distribution<double>(2436934.5 + 1e-3, 2462502.5)(random));
        }
    }
    for (const double t : instants) {
        std::string failure = check_text(t);
        if (!failure.empty()) {
            return failure;
        }
    }
    return "";
}

TEST(ScalesText, TheCasesFoundAtTheEdges) {
    struct row {
        double tai;
        int digits;
        const char* text;
    };
    const row rows[] = {
        {2443509.500185185, 9, "1977-12-31T23:59:59.999993682Z"},  // the last 20 microseconds before a leap second
        {2438334.5000310787, 1, "1963-11-01T00:00:00.0Z"},         // no 23:59:60.1 in a step of 0.1 s
        {2437300.500016462, 3, "1961-01-01T00:00:00.000Z"},        // nor 23:59:60.005 in one of 0.005 s
        {2437300.500016439, 6, "1960-12-31T23:59:60.002492Z"},     // inside that step
    };
    for (const row& r : rows) {
        EXPECT_EQ(utc_string(tai_datetime(at(r.tai)), r.digits), r.text);
        EXPECT_EQ(check_text(r.tai), "");
    }
    // A second of 60 up to the end of a positive step, and only there.
    for (const char* text : {"1960-12-31T23:59:60.0049999Z", "1963-10-31T23:59:60.09Z", "1971-12-31T23:59:60.1077579Z",
                             "1971-12-31T23:59:60Z"}) {
        EXPECT_NO_THROW(tai_from_utc_string(text)) << text;
    }
    for (const char* text : {"1960-12-31T23:59:60.005Z", "1963-10-31T23:59:60.1Z", "1971-12-31T23:59:60.107758Z",
                             "1961-07-31T23:59:60Z", "1968-01-31T23:59:60Z", "1964-03-31T23:59:60.5Z"}) {
        EXPECT_THROW(tai_from_utc_string(text), std::invalid_argument) << text;
    }
    // The reading named, 1.7 microseconds before the midnight whose double
    // its UTC double would round to.
    EXPECT_EQ(jd(tai_from_utc_string("1977-12-31T23:59:59.999983098Z").datetime()), 2443509.500185185);
    EXPECT_EQ(jd(tai_from_utc_string("1977-12-31T23:59:59.999983098Z").datetime()),
              expected_at(2443509.500185185, 9).tai);
}

// Texts of the last and first 30 microseconds of the days beside each
// step, of 5 to 9 digits, where the UTC double of the text can be the
// midnight's: each reads to the TAI double nearest to its own instant.
TEST(ScalesText, TextsBesideEachMidnightOfAStepReadToTheirOwnInstant) {
    for (std::size_t i = 1; i < stretches().size(); ++i) {
        const stretch& s = stretches()[i - 1];
        const stretch& next = stretches()[i];
        i128 power = 100000;
        for (int n = 5; n <= 9; ++n, power *= 10) {
            for (i128 before = 1; before * 1000000 <= 30 * power; before = before * 3 / 2 + 1) {
                const i128 u = static_cast<i128>(next.day - s.day) * 86400 * power - before;
                const std::string text = text_of(next.day - 1, 86400 * power - before, n);
                EXPECT_EQ(jd(tai_from_utc_string(text).datetime()), tai_of(s, u, n)) << text;
                const std::string after = text_of(next.day, before, n);
                EXPECT_EQ(jd(tai_from_utc_string(after).datetime()), tai_of(next, before, n)) << after;
            }
        }
    }
}

// Texts of 12 and 20 digits just below and just above the reading of the
// midpoint between two TAI doubles, in every stretch: they share their
// first nine digits and more, and read to the double on their own side.
TEST(ScalesText, LongFractionsReadToTheSideOfTheMidpointTheyAreOn) {
    for (std::size_t i = 0; i < stretches().size(); ++i) {
        const stretch& s = stretches()[i];
        const i128 start = static_cast<i128>(std::ldexp(tai_of(s, 0, 0), 31));
        for (const i128 k : {3, 12345, 987654}) {
            // The midpoint above t, in 2^-32 days since the midnight, and its
            // reading (T 10^7 - A) 86400 / (K + R) s in 10^-12 s, floor.
            const i128 mid = 2 * (start + k - midnight31(s.day)) + 1;
            const i128 numerator = (mid * 675 * 10000000 - (s.a << 25)) * 86400;
            const i128 denominator = (units_per_day + s.r) << 25;
            const i128 power = 1000000000000;
            const i128 below = numerator / denominator * power + numerator % denominator * power / denominator;
            const auto days = static_cast<std::int64_t>(below / (86400 * power));
            const i128 of_day = below - static_cast<i128>(days) * 86400 * power;
            const double t = std::ldexp(static_cast<double>(static_cast<std::int64_t>(start + k)), -31);
            // The next eight digits of the midpoint's reading, floor.
            const i128 next8 = numerator % denominator * power % denominator * 100000000 / denominator;
            char tail[16];
            const std::string low = text_of(s.day + days, of_day, 12);
            const std::string high = text_of(s.day + days, of_day + 1, 12);
            EXPECT_EQ(jd(tai_from_utc_string(low).datetime()), t) << low;
            EXPECT_EQ(jd(tai_from_utc_string(high).datetime()), std::nextafter(t, 1e300)) << high;
            std::snprintf(tail, sizeof tail, "%08lldZ", static_cast<long long>(next8));
            const std::string low20 = low.substr(0, low.size() - 1) + tail;
            EXPECT_EQ(jd(tai_from_utc_string(low20).datetime()), t) << low20;
            std::snprintf(tail, sizeof tail, "%08lldZ", static_cast<long long>(next8 + 1));
            if (next8 < 99999999) {
                const std::string high20 = low.substr(0, low.size() - 1) + tail;
                EXPECT_EQ(jd(tai_from_utc_string(high20).datetime()), std::nextafter(t, 1e300)) << high20;
            }
        }
    }
}

// TAI doubles of 1960 whose drift offset is exact, with readings of a short
// binary fraction (613/1024 s, 85/128 s, ...): each lies on a midpoint of
// some count of digits, and rounds up there (found with Python's fractions).
TEST(ScalesText, AnExactReadingOnAMidpointRoundsUp) {
    for (const std::int64_t units : {5233279261496480ll, 5233285661496576ll, 5233292061496672ll, 5233298461496768ll,
                                     5233304861496864ll, 5233311261496960ll}) {
        EXPECT_EQ(check_text(std::ldexp(static_cast<double>(units), -31)), "");
    }
}

TEST(ScalesText, AroundEveryStepEachTextNamesAReadingThatReadsBack) { EXPECT_EQ(check_steps(40, 1), ""); }

TEST(ScalesSweep, AroundEveryStepEachTextNamesAReadingThatReadsBack) { EXPECT_EQ(check_steps(20000, 2), ""); }

// ---- Round trips at the negative steps

// Every UTC double converts to TAI or TT and back to itself, but at a
// negative step: there the readings skipped come back the step's size
// later, after the midnight, and the last UTC double before them comes
// back as the midnight where it converts to the midnight's own double.
TEST(ScalesRoundTrip, AroundEveryStepOnlyTheSkippedReadingsAndTheLastBeforeThemMove) {
    int steps = 0;
    for (std::size_t i = 1; i < stretches().size(); ++i) {
        const stretch& s = stretches()[i - 1];
        const stretch& next = stretches()[i];
        const i128 step = next.a - (s.a + (next.day - s.day) * s.r);
        steps += step < 0 ? 1 : 0;
        const double midnight = static_cast<double>(next.day) - 0.5;
        for (const bool tt : {false, true}) {
            const auto there = [tt](double u) { return jd(tt ? tt_from_utc(at(u)) : tai_from_utc(at(u))); };
            const auto back = [tt](double t) { return jd(tt ? utc_from_tt(at(t)) : utc_from_tai(at(t))); };
            int moved_to_midnight = 0;
            for (double u = midnight - 0.2 / 86400; u < midnight + 0.01 / 86400; u = std::nextafter(u, 1e300)) {
                const double round_trip = back(there(u));
                const i128 units = static_cast<i128>(std::ldexp(u, 31)) - midnight31(next.day);  // 2^-31 days
                const bool skipped = step < 0 && units < 0 && units * 675 * 10000000 >= step * (1 << 24);
                if (skipped) {
                    const double later = u - static_cast<double>(step) / 1e7 / 86400;
                    ASSERT_GE(round_trip, midnight) << std::hexfloat << u;
                    ASSERT_LE(std::fabs(round_trip - later), 1e-9) << std::hexfloat << u;
                } else if (round_trip != u) {
                    ASSERT_LT(step, 0) << std::hexfloat << u;
                    ASSERT_EQ(round_trip, midnight) << std::hexfloat << u;
                    ASSERT_EQ(there(u), there(midnight)) << std::hexfloat << u;
                    ++moved_to_midnight;
                }
            }
            EXPECT_LE(moved_to_midnight, 1) << "the step at " << next.day << (tt ? " in TT" : " in TAI");
        }
    }
    EXPECT_EQ(steps, 2);
}

}  // namespace
