// std::chrono time points in and out. Whole ranges are held against
// std::chrono's own calendar and floor, and against exact 128-bit
// arithmetic on the double's significand and exponent: the nearest double
// for every count, the right tick for every double, and the exact edges of
// each duration's range.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <ratio>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "exact.hpp"
#include "oracle.hpp"

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;
using std::chrono::system_clock;
using std::chrono::weeks;
using std::chrono::years;

template <class Rep, class Period = std::ratio<1>>
using ticks = std::chrono::duration<Rep, Period>;

template <class Duration>
auto count_of(const Datetime& value) {
    return value.to_time_point<Duration>().time_since_epoch().count();
}

// Every day of the years within +-10,000 at a second that moves through the
// day, as std::chrono's sys_seconds: to and from time points of seconds
// agree with std::chrono's calendar and round-trip, and coarser ticks are
// std::chrono's floor of that second, days its date.
TEST(Clock, WholeSecondsRoundTripThroughStdChrono) {
    const std::int64_t first = chrono_day_number(-10000, 1, 1);
    const std::int64_t last = chrono_day_number(10000, 12, 31);
    const std::string failure = in_parallel(first, last + 1, [](std::int64_t a, std::int64_t b) {
        for (std::int64_t n = a; n < b; ++n) {
            const int s = static_cast<int>((n * 7919) % 86400);
            const Civil c = chrono_date(n);
            const sys_seconds tp = sys_days(days(n - 2440588)) + seconds(s);
            const Datetime built(static_cast<int>(c.year), c.month, c.day, s / 3600, s / 60 % 60, s % 60);
            const Datetime from = Datetime::from_time_point(tp);
            const std::chrono::year_month_day date{built.to_time_point<days>()};
            if (built.to_time_point<seconds>() != tp || from.to_time_point<seconds>() != tp ||
                text(from) != text(built) || built.to_time_point<days>() != std::chrono::floor<days>(tp) ||
                static_cast<int>(date.year()) != built.fields().year ||
                static_cast<unsigned>(date.month()) != static_cast<unsigned>(built.fields().month) ||
                static_cast<unsigned>(date.day()) != static_cast<unsigned>(built.fields().day) ||
                built.to_time_point<hours>() != std::chrono::floor<hours>(tp) ||
                built.to_time_point<minutes>() != std::chrono::floor<minutes>(tp) ||
                built.to_time_point<weeks>() != std::chrono::floor<weeks>(tp) ||
                built.to_time_point<years>() != std::chrono::floor<years>(tp)) {
                return "day " + std::to_string(n) + " second " + std::to_string(s) + ": " + text(built) + " / " +
                       text(from);
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

TEST(Clock, CoarseTicksHoldThePrintedSecond) {
    EXPECT_EQ(Datetime(2024, 10, 10, 10, 30, 0).to_time_point<hours>(), sys_days(days(20006)) + hours(10));
    EXPECT_EQ(Datetime(2024, 10, 10, 18, 0, 0).to_time_point<days>(), sys_days(days(20006)));
    EXPECT_EQ(Datetime(1969, 12, 31, 18, 0, 0).to_time_point<days>(), sys_days(days(-1)));
    EXPECT_EQ(count_of<hours>(Datetime(1969, 12, 31, 23, 59, 59)), -1);
    // 23:59:59.6 prints as the next day's 00:00:00, and is in that day.
    EXPECT_EQ(count_of<days>(Datetime::from_julian_date(2440588.5 - 0.4 / 86400)), 1);
    EXPECT_EQ(count_of<minutes>(Datetime::from_julian_date(2440587.5 - 0.4 / 86400)), 0);
}

TEST(Clock, NowIsBetweenTwoReadingsOfTheSystemClock) {
    const Datetime before = Datetime::from_time_point(system_clock::now());
    const Datetime now = Datetime::now();
    const Datetime after = Datetime::from_time_point(system_clock::now());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    static_assert(std::is_same_v<decltype(now.to_time_point()), system_clock::time_point>);
}

#ifdef __SIZEOF_INT128__
using exact::int128;

std::string decimal(int128 v) {
    const bool minus = v < 0;
    std::string digits;
    do {
        const int digit = static_cast<int>(v % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        v /= 10;
    } while (v != 0);
    return minus ? "-" + digits : digits;
}

std::string hex(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}

// Doubles in order as integers, -0.0 and 0.0 alike.
std::int64_t key(double x) {
    const auto b = std::bit_cast<std::int64_t>(x);
    return b >= 0 ? b : -(b & std::numeric_limits<std::int64_t>::max());
}

double from_key(std::int64_t k) { return k >= 0 ? std::bit_cast<double>(k) : -std::bit_cast<double>(-k); }

// Exact ticks of Duration for |jd| < 2^52. A second or coarser: the floor of
// the second exact::instant prints. Finer (1/D second): jd = m / 2^k with
// k >= 1 and the epoch 2440587.5 days = 210866760000 s, so the nearest tick,
// a half up, is floor((m * 86400 * D + 2^(k-1)) / 2^k) - 210866760000 * D;
// from k = 110 on, |m * 86400 * D| < 2^(k-1) and the first term is 0.
template <class Duration>
int128 exact_ticks(double jd) {
    using Period = typename Duration::period;
    if constexpr (Period::den == 1) {
        const exact::Instant at = exact::instant(jd);
        return exact::floor_div((static_cast<int128>(at.day) - 2440588) * 86400 + at.second, Period::num);
    } else {
        static_assert(Period::num == 1 && Period::den <= 1000000000);
        int e = 0;
        const double f = std::frexp(jd, &e);
        const int k = 53 - e;
        const int128 m = static_cast<std::int64_t>(std::ldexp(f, 53));
        const int128 first = k < 110 ? exact::floor_div(m * 86400 * Period::den + (static_cast<int128>(1) << (k - 1)),
                                                        static_cast<int128>(1) << k)
                                     : 0;
        return first - static_cast<int128>(210866760000) * Period::den;
    }
}

// The count to_time_point<Duration> must give, or nothing where it must throw.
template <class Duration>
std::optional<int128> expected_count(double jd) {
    using limits = std::numeric_limits<typename Duration::rep>;
    if (!(std::fabs(jd) < 0x1p52)) {
        return std::nullopt;
    }
    const int128 t = exact_ticks<Duration>(jd);
    if (t < static_cast<int128>(limits::min()) || t > static_cast<int128>(limits::max())) {
        return std::nullopt;
    }
    return t;
}

template <class Duration>
std::string wrong_ticks(double jd) {
    const std::optional<int128> expected = expected_count<Duration>(jd);
    try {
        const int128 got = count_of<Duration>(holding(jd));
        if (expected == got) {
            return "";
        }
        return hex(jd) + " gives " + decimal(got) + (expected ? " not " + decimal(*expected) : ", not a throw");
    } catch (const std::out_of_range&) {
        return expected ? hex(jd) + " throws, not " + decimal(*expected) : "";
    }
}

// The last double from `fits` towards `fails` that still fits, for a
// property that holds up to a point between them.
template <class Duration>
double edge(double fits, double fails) {
    std::int64_t good = key(fits);
    std::int64_t bad = key(fails);
    while (static_cast<int128>(good) - bad > 1 || static_cast<int128>(bad) - good > 1) {
        const auto mid = static_cast<std::int64_t>((static_cast<int128>(good) + bad) / 2);
        (expected_count<Duration>(from_key(mid)) ? good : bad) = mid;
    }
    return from_key(good);
}

// The rep and period of Duration, for messages: typeid is not there under
// -fno-rtti.
template <class Duration>
std::string name_of() {
    using rep = typename Duration::rep;
    const std::string sign = std::is_signed<rep>::value ? "int" : "uint";
    return sign + std::to_string(sizeof(rep) * 8) + " ticks of " + std::to_string(Duration::period::num) + "/" +
           std::to_string(Duration::period::den) + " s";
}

// The first and last doubles whose count Duration holds, and four either
// side of each; random doubles of every exponent, subnormals included, and
// random values between the edges.
template <class Duration>
void check_ticks_over_the_range() {
    SCOPED_TRACE(name_of<Duration>());
    const double epoch = 2440587.5;
    for (const double end : {edge<Duration>(epoch, 0x1p52), edge<Duration>(epoch, -0x1p52)}) {
        for (int step = -4; step <= 4; ++step) {
            ASSERT_EQ(wrong_ticks<Duration>(from_key(key(end) + step)), "");
        }
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> between(edge<Duration>(epoch, -0x1p52), edge<Duration>(epoch, 0x1p52));
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t exponent = 1074 - random() % 1075;
        ASSERT_EQ(wrong_ticks<Duration>(std::bit_cast<double>((random() & 0x800fffffffffffffu) | exponent << 52)), "");
        const double v = between(random);
        ASSERT_EQ(wrong_ticks<Duration>(v), "");
        ASSERT_EQ(wrong_ticks<Duration>(std::round(v * 172800) / 172800), "");  // near half a second
    }
}

TEST(Clock, ToTimePointGivesTheExactTickUpToEachEndOfTheRep) {
    check_ticks_over_the_range<nanoseconds>();
    check_ticks_over_the_range<microseconds>();
    check_ticks_over_the_range<milliseconds>();
    check_ticks_over_the_range<ticks<std::int32_t, std::milli>>();
    check_ticks_over_the_range<ticks<std::uint64_t, std::nano>>();
    check_ticks_over_the_range<ticks<std::uint16_t, std::micro>>();
    check_ticks_over_the_range<ticks<std::int8_t, std::milli>>();
    check_ticks_over_the_range<ticks<std::int64_t, std::ratio<1, 2>>>();
    check_ticks_over_the_range<ticks<std::int64_t, std::ratio<1, 10000000>>>();
    check_ticks_over_the_range<ticks<std::int64_t, std::ratio<1, 1048576>>>();
    check_ticks_over_the_range<seconds>();
    check_ticks_over_the_range<minutes>();
    check_ticks_over_the_range<hours>();
    check_ticks_over_the_range<days>();
    check_ticks_over_the_range<weeks>();
    check_ticks_over_the_range<years>();
    check_ticks_over_the_range<ticks<std::int32_t>>();
    check_ticks_over_the_range<ticks<std::uint16_t>>();
    check_ticks_over_the_range<ticks<std::int8_t, std::ratio<86400>>>();
    check_ticks_over_the_range<ticks<std::uint32_t, std::ratio<3600>>>();
    check_ticks_over_the_range<ticks<std::int64_t, std::ratio<86400>>>();
    check_ticks_over_the_range<ticks<std::uint64_t, std::ratio<604800>>>();
    check_ticks_over_the_range<ticks<std::int16_t, std::ratio<31556952>>>();
}

TEST(Clock, ToTimePointNamedValues) {
    EXPECT_EQ(Datetime(2262, 4, 11, 0, 0, 0).to_time_point<nanoseconds>(), sys_days(std::chrono::year(2262) / 4 / 11));
    EXPECT_EQ(Datetime(1677, 9, 22, 12, 0, 0).to_time_point<nanoseconds>(),
              sys_days(std::chrono::year(1677) / 9 / 22) + hours(12));
    EXPECT_EQ(count_of<seconds>(Datetime::from_julian_date(106751993607887.5)), 9223372036854720000);
    EXPECT_THROW(Datetime(2262, 4, 12).to_time_point<nanoseconds>(), std::out_of_range);
    EXPECT_THROW(Datetime(2100, 1, 1).to_time_point<ticks<std::int32_t>>(), std::out_of_range);
    EXPECT_EQ(count_of<ticks<std::int32_t>>(Datetime(2000, 1, 1)), 946728000);
    // Tick 0 of an unsigned rep fits, one tick before it does not.
    using unsigned_seconds = ticks<std::uint64_t>;
    using unsigned_nanoseconds = ticks<std::uint64_t, std::nano>;
    EXPECT_EQ(count_of<unsigned_seconds>(Datetime::from_julian_date(2440587.5 - 0.4 / 86400)), 0u);
    EXPECT_THROW(count_of<unsigned_seconds>(Datetime::from_julian_date(2440587.5 - 1.0 / 86400)), std::out_of_range);
    EXPECT_EQ(count_of<unsigned_nanoseconds>(Datetime::from_julian_date(2440587.5)), 0u);
    EXPECT_THROW(count_of<unsigned_nanoseconds>(Datetime::from_julian_date(std::nextafter(2440587.5, 0.0))),
                 std::out_of_range);
    // 1/256 of a day is 337.5 s: the half goes up on both sides of the epoch.
    EXPECT_EQ(count_of<seconds>(Datetime::from_julian_date(2440587.5 + 1.0 / 256)), 338);
    EXPECT_EQ(count_of<seconds>(Datetime::from_julian_date(2440587.5 - 1.0 / 256)), -337);
    using half_seconds = ticks<std::int64_t, std::ratio<1, 2>>;
    EXPECT_EQ(count_of<half_seconds>(Datetime::from_julian_date(2440587.5 - 1.0 / 512)), -337);
}

// A count of days or weeks of 64 bits reaches far beyond 2^52 days, but a
// value of 2^52 days or more has no calendar date, so no printed second to
// count: the count is there up to the last value below 2^52 days and
// std::out_of_range from 2^52 on, on both sides, wide as the rep is.
TEST(Clock, ToTimePointEndsWhereTheCalendarEnds) {
    using wide_days = ticks<std::int64_t, std::ratio<86400>>;
    using wide_weeks = ticks<std::int64_t, std::ratio<604800>>;
    const double edge = std::ldexp(1.0, 52);
    const std::int64_t day_of_1970 = 2440588;
    // 2^52 - 0.5 is the midnight that begins day 2^52; -2^52 + 0.5 begins day -2^52 + 1.
    EXPECT_EQ(count_of<wide_days>(Datetime::from_julian_date(std::nextafter(edge, 0.0))), (1ll << 52) - day_of_1970);
    EXPECT_EQ(count_of<wide_days>(Datetime::from_julian_date(std::nextafter(-edge, 0.0))),
              -(1ll << 52) + 1 - day_of_1970);
    EXPECT_EQ(count_of<wide_weeks>(Datetime::from_julian_date(std::nextafter(edge, 0.0))),
              std::chrono::floor<wide_weeks>(wide_days((1ll << 52) - day_of_1970)).count());
    for (const double jd : {edge, -edge, std::nextafter(edge, HUGE_VAL), 1e300, HUGE_VAL}) {
        EXPECT_THROW(count_of<wide_days>(Datetime::from_julian_date(jd)), std::out_of_range) << jd;
        EXPECT_THROW(count_of<wide_weeks>(Datetime::from_julian_date(jd)), std::out_of_range) << jd;
        EXPECT_EQ(text(Datetime::from_julian_date(jd)), "not-a-date");
    }
}

// Below 2^-18 days the second's rest goes below 2^-63: noon of day 0 and a
// fraction that still counts, down to subnormals. Exact half ticks of
// 2^-20 s are (2j + 1) / 2^28 days.
TEST(Clock, ToTimePointKeepsTheFractionOfTinyValues) {
    EXPECT_EQ(count_of<microseconds>(Datetime::from_julian_date(1e-6)), -210866760000000000 + 86400);
    EXPECT_EQ(count_of<microseconds>(Datetime::from_julian_date(-1e-6)), -210866760000000000 - 86400);
    const auto tiny = [](double jd) {
        return wrong_ticks<microseconds>(jd) + wrong_ticks<milliseconds>(jd) +
               wrong_ticks<ticks<std::int64_t, std::ratio<1, 10000000>>>(jd) +
               wrong_ticks<ticks<std::int64_t, std::ratio<1, 1048576>>>(jd) + wrong_ticks<seconds>(jd) +
               wrong_ticks<days>(jd);
    };
    for (int e = -18; e >= -1074; --e) {
        for (const double jd :
             {std::ldexp(1.0, e), std::nextafter(std::ldexp(1.0, e), 0.0), std::nextafter(std::ldexp(1.0, e), 1.0)}) {
            ASSERT_EQ(tiny(jd) + tiny(-jd), "");
        }
    }
    for (int c = -6; c <= 6; ++c) {  // the doubles either side of half a tick
        for (const double per_second : {1e3, 1e6, 1e7, 1048576.0}) {
            const double jd = (c + 0.5) / per_second / 86400;
            for (int step = -3; step <= 3; ++step) {
                ASSERT_EQ(tiny(from_key(key(jd) + step)), "");
            }
        }
    }
    for (int j = 256; j < 512; ++j) {
        ASSERT_EQ(tiny(std::ldexp(2 * j + 1, -28)) + tiny(-std::ldexp(2 * j + 1, -28)), "");
    }
}

// The double nearest to the instant, ties to even, checked exactly: in
// units where jd and both neighbours are whole numbers, its distance to the
// instant (2 * count * A + 4881175 * B) / 2B, a tick being A / B days, is no
// more than either neighbour's, and even where equal.
template <class Duration>
std::string not_nearest(typename Duration::rep count) {
    using per_tick = std::ratio_divide<typename Duration::period, std::ratio<86400>>;
    const double jd = Datetime::from_time_point(std::chrono::sys_time<Duration>(Duration(count))).julian_date();
    const int128 n = 2 * static_cast<int128>(count) * per_tick::num + static_cast<int128>(4881175) * per_tick::den;
    if (n == 0 || !std::isfinite(jd)) {
        return n == 0 && bits_of(jd) == 0 ? "" : decimal(count) + " ticks give " + hex(jd);
    }
    int e = 0;
    std::frexp(jd, &e);
    const int s = 54 - e;  // jd and its neighbours are whole multiples of 2^-s
    const auto distance = [&](double x) {
        const int128 d = s >= 0 ? static_cast<int128>(std::ldexp(x, s)) * 2 * per_tick::den - (n << s)
                                : static_cast<int128>(x) * 2 * per_tick::den - n;
        return d < 0 ? -d : d;
    };
    const int128 d = distance(jd);
    const int128 below = distance(std::nextafter(jd, -INFINITY));
    const int128 above = distance(std::nextafter(jd, INFINITY));
    if (d > below || d > above || ((d == below || d == above) && (bits_of(jd) & 1) != 0)) {
        return decimal(count) + " ticks give " + hex(jd);
    }
    return "";
}

// Both ends of the rep and a few counts in from each, zero, the counts
// either side of 2^52 days, and random counts of every magnitude.
template <class Duration>
void check_nearest_over_the_range() {
    SCOPED_TRACE(name_of<Duration>());
    using rep = typename Duration::rep;
    using limits = std::numeric_limits<rep>;
    using per_tick = std::ratio_divide<typename Duration::period, std::ratio<86400>>;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(not_nearest<Duration>(static_cast<rep>(limits::min() + static_cast<rep>(i))), "");
        ASSERT_EQ(not_nearest<Duration>(static_cast<rep>(limits::max() - static_cast<rep>(i))), "");
        ASSERT_EQ(not_nearest<Duration>(static_cast<rep>(i)), "");
        ASSERT_EQ(not_nearest<Duration>(static_cast<rep>(-i)), "");
    }
    for (const int128 days_out : {static_cast<int128>(1) << 52, -(static_cast<int128>(1) << 52)}) {
        const int128 c = (days_out - 2440587) * per_tick::den / per_tick::num;
        for (int i = -3; i <= 3; ++i) {
            if (c + i >= limits::min() && c + i <= limits::max()) {
                ASSERT_EQ(not_nearest<Duration>(static_cast<rep>(c + i)), "");
            }
        }
    }
    std::mt19937_64 random(8);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t r = random() >> (random() % 64);
        ASSERT_EQ(not_nearest<Duration>(static_cast<rep>(random() % 2 != 0 ? r : 0 - r)), "");
    }
}

TEST(Clock, FromTimePointGivesTheNearestDoubleForEveryCount) {
    check_nearest_over_the_range<nanoseconds>();
    check_nearest_over_the_range<microseconds>();
    check_nearest_over_the_range<milliseconds>();
    check_nearest_over_the_range<seconds>();
    check_nearest_over_the_range<minutes>();
    check_nearest_over_the_range<hours>();
    check_nearest_over_the_range<days>();
    check_nearest_over_the_range<weeks>();
    check_nearest_over_the_range<years>();
    check_nearest_over_the_range<ticks<std::uint64_t>>();
    check_nearest_over_the_range<ticks<std::uint64_t, std::nano>>();
    check_nearest_over_the_range<ticks<std::int16_t, std::milli>>();
    check_nearest_over_the_range<ticks<std::int8_t, std::ratio<86400>>>();
    check_nearest_over_the_range<ticks<std::uint32_t, std::ratio<3600>>>();
    check_nearest_over_the_range<ticks<std::int64_t, std::ratio<86400>>>();
    check_nearest_over_the_range<ticks<std::int64_t, std::ratio<604800>>>();
    check_nearest_over_the_range<ticks<std::uint64_t, std::ratio<31556952>>>();
    check_nearest_over_the_range<ticks<std::int64_t, std::ratio<2, 3>>>();
}

TEST(Clock, FromTimePointNamedValues) {
    EXPECT_EQ(Datetime::from_time_point(sys_days(days(0))).julian_date(), 2440587.5);
    EXPECT_EQ(Datetime::from_time_point(sys_days(days(10957)) + hours(12)).julian_date(), 2451545.0);
    EXPECT_EQ(Datetime::from_time_point(std::chrono::sys_time<ticks<std::uint64_t>>()).julian_date(), 2440587.5);
    // The largest unsigned count is far ahead, not a second before 1970.
    const Datetime far =
        Datetime::from_time_point(std::chrono::sys_time<ticks<std::uint64_t>>(ticks<std::uint64_t>(UINT64_MAX)));
    EXPECT_GT(far.julian_date(), 2e14);
    EXPECT_EQ(text(Datetime::from_time_point(std::chrono::sys_time<nanoseconds>(nanoseconds::min()))),
              "1677:09:21T00:12:43");
}
#else
TEST(Clock, ExactChecksNeedA128BitInteger) {
    GTEST_SKIP() << "no 128-bit integer on this target: the nearest-double and nearest-tick checks are left out";
}
#endif

}  // namespace
