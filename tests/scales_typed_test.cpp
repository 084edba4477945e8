// The typed time scales: what the types allow, the conversions bit for bit
// against the untyped functions, the text with the scale's name, GPS weeks
// against the text of the instant and exact integers, and the Earth
// rotation angle and GMST against ERFA.
#include <erfa.h>
#include <gtest/gtest.h>

#include <Datetime/scales.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace {

using namespace std::chrono;

// One double each, copied as one, and made from or turned into a Datetime
// only when asked.
template <class T>
constexpr bool one_double() {
    // is_constructible accepts explicit constructors while is_convertible looks for implicit
    // conversions, so asking for the first and refusing the second pins the constructor from
    // Datetime as present and explicit. The refused conversion to double keeps a typed value from
    // slipping into plain arithmetic and losing its scale.
    return sizeof(T) == sizeof(double) && std::is_trivially_copyable<T>::value &&
           std::is_constructible<T, const Datetime&>::value && !std::is_convertible<Datetime, T>::value &&
           !std::is_convertible<T, Datetime>::value && !std::is_convertible<T, double>::value;
}
static_assert(one_double<tai_datetime>() && one_double<tt_datetime>() && one_double<gps_datetime>() &&
                  one_double<tdb_datetime>() && one_double<ut1_datetime>(),
              "one double, explicit both ways");
// Even the explicit spelling tt_datetime(tai) must not compile. A change of scale has to go
// through to_tt, or visibly through datetime().
static_assert(!std::is_convertible<tai_datetime, tt_datetime>::value &&
                  !std::is_constructible<tt_datetime, tai_datetime>::value,
              "no scale for another");
// Three arguments mean noon, not midnight: 2451545.0 is 2000-01-01 12:00. The julian_epoch check
// further down gets 2000.0 for the same reason.
static_assert(tai_datetime(Datetime(2000, 1, 1)).julian_date() == 2451545.0, "constexpr as Datetime's");

// Comparing representations is stricter than ==, which takes 0.0 and -0.0 as equal and a NaN as
// unequal to itself. memcpy reads the bytes without breaking the aliasing rules.
std::uint64_t bits(double x) {
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// On the bits, which -ffast-math does not fold.
bool is_nan(double x) { return (bits(x) & 0x7fffffffffffffffu) > 0x7ff0000000000000u; }

// UTC instants from 1960 to 2100, with the days of the leap seconds and
// their last seconds among them.
std::vector<Datetime> utc_instants(int n, unsigned seed) {
    // A fixed seed gives the same instants on every run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> any(2436934.5, 2488069.5);
    std::vector<Datetime> out;
    out.reserve(static_cast<std::size_t>(n) + 3 * leap_second_table::built_in().entries().size());
    for (int i = 0; i < n; ++i) {
        out.push_back(Datetime::from_julian_date(any(rng)));
    }
    for (const leap_second_table::entry& e : leap_second_table::built_in().entries()) {
        out.push_back(e.utc);
        out.push_back(e.utc - seconds(1));
        // The largest double below the instant where the table's entry begins. Doubles of this
        // size are 2^-31 day apart, about 40 microseconds, so this comes far closer to the step
        // than the whole second above.
        out.push_back(Datetime::from_julian_date(std::nextafter(e.utc.julian_date(), 0.0)));
    }
    return out;
}

// Each typed conversion gives the untyped function's bits.
void check_conversions(const std::vector<Datetime>& utcs) {
    // Nonzero and negative, so that a dropped dut1 or a wrong sign changes the bits compared
    // below.
    const double dut1 = -0.1234;
    // ASSERT_EQ returns from the function it stands in, so it needs this helper to return void and
    // ends the sweep at the first instant that differs. Each reverse conversion starts from the
    // typed result of the forward one, and its untyped twin gets the same double through
    // datetime().
    for (const Datetime& u : utcs) {
        const tai_datetime tai = to_tai(u);
        ASSERT_EQ(bits(tai.julian_date()), bits(tai_from_utc(u).julian_date()));
        const Datetime t = tai.datetime();
        const tt_datetime tt = to_tt(tai);
        ASSERT_EQ(bits(tt.julian_date()), bits(tt_from_tai(t).julian_date()));
        ASSERT_EQ(bits(to_tt(u).julian_date()), bits(tt_from_utc(u).julian_date()));
        ASSERT_EQ(bits(to_tai(tt).julian_date()), bits(tai_from_tt(tt.datetime()).julian_date()));
        const gps_datetime gps = to_gps(tai);
        ASSERT_EQ(bits(gps.julian_date()), bits(gps_from_tai(t).julian_date()));
        // The expected value goes from UTC to TAI and then to GPS, so the one-step overload must
        // round exactly as the two steps do.
        ASSERT_EQ(bits(to_gps(u).julian_date()), bits(gps_from_tai(tai_from_utc(u)).julian_date()));
        ASSERT_EQ(bits(to_tai(gps).julian_date()), bits(tai_from_gps(gps.datetime()).julian_date()));
        ASSERT_EQ(bits(to_utc(tai).julian_date()), bits(utc_from_tai(t).julian_date()));
        ASSERT_EQ(bits(to_utc(tt).julian_date()), bits(utc_from_tt(tt.datetime()).julian_date()));
        const tdb_datetime tdb = to_tdb(tt);
        ASSERT_EQ(bits(tdb.julian_date()), bits(tdb_from_tt(tt.datetime()).julian_date()));
        ASSERT_EQ(bits(to_tt(tdb).julian_date()), bits(tt_from_tdb(tdb.datetime()).julian_date()));
        const ut1_datetime ut1 = to_ut1(u, dut1);
        ASSERT_EQ(bits(ut1.julian_date()), bits(ut1_from_utc(u, dut1).julian_date()));
        ASSERT_EQ(bits(to_utc(ut1, dut1).julian_date()), bits(utc_from_ut1(ut1.datetime(), dut1).julian_date()));
    }
}

TEST(Typed, ConversionsGiveTheUntypedBits) { check_conversions(utc_instants(20000, 1)); }

// Its own suite name lets a --gtest_filter pattern leave out the long run and keep the quick one.
// The other seed draws different instants.
TEST(TypedSweep, ConversionsGiveTheUntypedBitsOnAMillionInstants) { check_conversions(utc_instants(1000000, 2)); }

TEST(Typed, ConversionsTakeTheTableGiven) {
    // The single data row sets TAI-UTC to 10 s, while the built-in table gives 37 s for 2024. A
    // conversion that ignored its table argument would be 27 s off. The list carries no hash line,
    // so it is read with hash_line::optional.
    std::istringstream list("#$ 3000000000\n#@ 4000000000\n2272060800 10\n");
    const leap_second_table only_1972 = leap_second_table::read(list, leap_second_table::hash_line::optional);
    const Datetime u(2024, 10, 10, 12, 57, 34);
    EXPECT_EQ(to_tai(u, only_1972).datetime(), u + seconds(10));
    EXPECT_EQ(to_utc(to_tai(u, only_1972), only_1972), u);
    EXPECT_EQ(to_tt(u, only_1972), to_tt(to_tai(u, only_1972)));
    EXPECT_EQ(to_gps(u, only_1972).datetime(), gps_from_tai(tai_from_utc(u, only_1972)));
    EXPECT_EQ(to_utc(to_tt(u, only_1972), only_1972), u);
}

TEST(Typed, TextNamesTheScale) {
    const Datetime utc(2024, 10, 10, 12, 57, 34);
    const tt_datetime tt = to_tt(utc);
    std::ostringstream out;
    // From 12:57:34 UTC, TAI is 37 s ahead (12:58:11), TT another 32.184 s (12:58:43.184) and GPS
    // 19 s behind TAI (12:57:52). The stream form shows whole seconds and colons in the date,
    // whereas to_string below writes hyphens and the digits asked for.
    out << tt << ", " << to_tai(utc) << ", " << to_gps(utc) << ", " << to_tdb(tt) << ", " << to_ut1(utc, 0.25);
    EXPECT_EQ(out.str(),
              "2024:10:10T12:58:43 TT, 2024:10:10T12:58:11 TAI, 2024:10:10T12:57:52 GPS, "
              "2024:10:10T12:58:43 TDB, 2024:10:10T12:57:34 UT1");
    EXPECT_EQ(to_string(tt, 3), "2024-10-10T12:58:43.184 TT");
    EXPECT_EQ(to_string(to_tai(utc), 0), "2024-10-10T12:58:11 TAI");
    EXPECT_EQ(to_string(to_ut1(utc, 0.25), 2), "2024-10-10T12:57:34.25 UT1");
    EXPECT_EQ(to_string(to_gps(utc), Datetime::shortest),
              to_string(to_gps(utc).datetime(), Datetime::form::iso, Datetime::shortest) + " GPS");
    EXPECT_EQ(to_string(tt_datetime::from_julian_date(NAN), 3), "not-a-date TT");
    EXPECT_THROW(to_string(tt, 10), std::invalid_argument);
    // Only UTC's text says Z.
    EXPECT_EQ(utc_string(to_tai(utc), 3), "2024-10-10T12:57:34.000Z");
    const tai_datetime leap = tai_from_utc_string("2016-12-31T23:59:60.5Z");
    EXPECT_EQ(utc_string(leap, 1), "2016-12-31T23:59:60.5Z");
    // TAI-UTC is still 36 s during the leap second, so 23:59:60.5 plus 36 s is 00:00:36.5 on the
    // next day. TAI counts straight through, which is why the text with second 60 can be recovered
    // from the value.
    EXPECT_EQ(to_string(leap, 1), "2017-01-01T00:00:36.5 TAI");
}

TEST(Typed, ArithmeticOrderAndHashWithinAScale) {
    const tai_datetime a = to_tai(Datetime(2024, 10, 10, 12, 57, 34));
    const Datetime plain = a.datetime();
    EXPECT_EQ(bits((a + minutes(90)).julian_date()), bits((plain + minutes(90)).julian_date()));
    EXPECT_EQ(bits((minutes(90) + a).julian_date()), bits((plain + minutes(90)).julian_date()));
    EXPECT_EQ(bits((a - milliseconds(1)).julian_date()), bits((plain - milliseconds(1)).julian_date()));
    tai_datetime b = a;
    b += hours(2);
    b -= minutes(30);
    EXPECT_EQ(b.datetime(), plain + hours(2) - minutes(30));
    EXPECT_EQ(duration<double>(b - a).count(), duration<double>(elapsed(plain, b.datetime())).count());
    EXPECT_EQ(elapsed(a, b), b - a);
    EXPECT_EQ(elapsed<seconds>(a, b), seconds(5400));
    EXPECT_TRUE(a < b && b > a && a <= a && a >= a && a != b && a == tai_datetime(plain));
    EXPECT_EQ(std::hash<tai_datetime>()(a), std::hash<Datetime>()(plain));
    // The two zeros compare equal but differ in their sign bit. Equal keys must hash alike, or an
    // unordered container could hold both.
    EXPECT_EQ(std::hash<tt_datetime>()(tt_datetime::from_julian_date(0.0)),
              std::hash<tt_datetime>()(tt_datetime::from_julian_date(-0.0)));
    std::unordered_set<tai_datetime> set = {a, b, a};
    EXPECT_EQ(set.size(), 2u);
    // Whole units and epochs, counted in the value's own scale.
    const tt_datetime tt = to_tt(a);
    EXPECT_EQ(tt.floor(seconds(1)).datetime(), tt.datetime().floor(seconds(1)));
    // tt reads 12:58:43.184, so the day ends at midnight TT and not at midnight UTC. The rounding
    // below goes up to 12:59:00, as 43.184 s is past the half minute.
    EXPECT_EQ(tt.ceil(hours(24)).datetime(), Datetime(2024, 10, 11, 0, 0, 0));
    EXPECT_EQ(tt.round(minutes(1)).datetime(), Datetime(2024, 10, 10, 12, 59, 0));
    EXPECT_EQ(tt_datetime(Datetime(2000, 1, 1)).julian_epoch(), 2000.0);
    EXPECT_EQ(tt_datetime::from_besselian_epoch(1950.0).julian_date(),
              Datetime::from_besselian_epoch(1950.0).julian_date());
    EXPECT_EQ(tt_datetime::from_julian_epoch(2024.5).besselian_epoch(),
              Datetime::from_julian_epoch(2024.5).besselian_epoch());
    EXPECT_EQ(tt.modified_julian_date(), tt.datetime().modified_julian_date());
}

// ---- GPS weeks

// The week and second that the text of the instant at that many digits
// names, by std::chrono's calendar and strtod.
gps_week_time from_text(const gps_datetime& g, int digits) {
    // Rounding to the digits happens here, before the date is read, so a carry past midnight
    // already shows in the day and can move the instant into the next week. The fixed offsets
    // below need a four-digit year.
    const std::string text = to_string(g.datetime(), Datetime::form::iso, digits);  // YYYY-MM-DDTHH:MM:SS[.f]
    const int year = std::stoi(text.substr(0, 4));
    const unsigned month = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const unsigned day = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    const long long of_day =
        std::stoll(text.substr(11, 2)) * 3600 + std::stoll(text.substr(14, 2)) * 60 + std::stoll(text.substr(17, 2));
    const long long days_since =
        (sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month), std::chrono::day(day))) -
         sys_days(1980y / 1 / 6))
            .count();
    // Division of integers truncates toward zero, so days before the epoch need their own branch
    // to round down. For -1 it gives -(7 / 7) = -1, for -7 -(13 / 7) = -1, and for -8 -(14 / 7) =
    // -2. The day within the week then stays from 0 to 6.
    const long long week = days_since >= 0 ? days_since / 7 : -((-days_since + 6) / 7);
    // The fraction is joined on as text, from character 19 where the whole seconds end, so that
    // strtod rounds the full decimal once. Adding a parsed fraction to the whole seconds would
    // round a second time.
    const std::string second =
        std::to_string((days_since - 7 * week) * 86400 + of_day) + (text.size() > 19 ? text.substr(19) : "");
    return {week, std::strtod(second.c_str(), nullptr)};
}

TEST(GpsWeek, IsWhatTheTextNames) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> any(2444244.5 - 3000, 2488069.5);  // 1971 to 2100
    std::vector<gps_datetime> values;
    values.reserve(4000 + 8 * 6);
    for (int i = 0; i < 4000; ++i) {
        values.push_back(gps_datetime::from_julian_date(any(rng)));
    }
    // The last doubles of weeks and the first of the next.
    for (long long w : {0ll, 1ll, 1023ll, 1024ll, 1357ll, 2048ll, 2335ll, -1ll}) {
        const double start = 2444244.5 + 7.0 * static_cast<double>(w);
        double x = start;
        for (int k = 0; k < 3; ++k) {
            x = std::nextafter(x, 0.0);
        }
        // Starting three doubles early, k = 3 is the boundary itself and two more follow. The
        // early ones lie about 121, 80 and 40 microseconds before it, so whether they round into
        // the new week depends on the digits.
        for (int k = 0; k < 6; ++k, x = std::nextafter(x, 1e300)) {
            values.push_back(gps_datetime::from_julian_date(x));
        }
    }
    for (const gps_datetime& g : values) {
        for (int digits = 0; digits <= 9; ++digits) {
            const gps_week_time got = gps_week(g, digits);
            const gps_week_time want = from_text(g, digits);
            ASSERT_EQ(got.week, want.week) << to_string(g, 9) << " at " << digits;
            ASSERT_EQ(bits(got.second_of_week), bits(want.second_of_week)) << to_string(g, 9) << " at " << digits;
        }
    }
}

TEST(GpsWeek, TheBoundaryTheDoubleRouteMisses) {
    // GPS was 14 s ahead of UTC, so this is midnight at the start of 2006-01-08, which is 9499
    // days or exactly 1357 weeks after 1980-01-06.
    const gps_datetime g = to_gps(Datetime(2006, 1, 7, 23, 59, 46));
    const gps_week_time w = gps_week(g, 0);
    EXPECT_EQ(w.week, 1357);
    EXPECT_EQ(w.second_of_week, 0.0);
    EXPECT_EQ(w.week % 1024, 333);  // the 10-bit broadcast week
    // What the obvious arithmetic on the double gives.
    const double weeks = (g.julian_date() - 2444244.5) / 7.0;
    EXPECT_EQ(static_cast<long long>(weeks), 1356);
    // The double is 40 microseconds short of the week: so its text at 6 digits.
    EXPECT_EQ(to_string(g, 6), "2006-01-07T23:59:59.999960 GPS");
    EXPECT_EQ(gps_week(g, 6).week, 1356);
    // Six full days are 518400 s, and 86399.99996 s of the seventh make 604799.99996.
    EXPECT_EQ(gps_week(g, 6).second_of_week, 604799.99996);
    EXPECT_THROW(gps_week(g, 10), std::invalid_argument);
    EXPECT_THROW(gps_week(g, -1), std::invalid_argument);
    EXPECT_THROW(gps_week(gps_datetime::from_julian_date(NAN), 3), std::out_of_range);
}

// The nearest double to (day - 1/2) + s / 86400, checked on exact
// integers: twice the distance to the exact value is at most an ulp.
TEST(GpsWeek, FromTheWeekIsTheNearestDouble) {
    // Scaled by 172800, the day number takes about 39 bits and is then shifted by at least 32
    // more, which 64 bits cannot hold.
    __extension__ typedef __int128 i128;
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<long long> week(-300, 6000);
    std::uniform_int_distribution<long long> ms(0, 604799999);
    std::uniform_real_distribution<double> any(0, 604800);
    for (int i = 0; i < 20000; ++i) {
        const long long w = week(rng);
        // Even rounds use whole milliseconds, odd rounds arbitrary doubles.
        const double s = i % 2 == 0 ? static_cast<double>(ms(rng)) / 1000 : any(rng);
        const double r = from_gps_week(w, s).julian_date();
        int es = 0;
        int er = 0;
        // frexp leaves a fraction of at most 53 significant bits, so scaling by 2^53 gives an
        // integer with nothing lost.
        const i128 ms_ = static_cast<i128>(std::ldexp(std::frexp(s, &es), 53));
        const i128 mr = static_cast<i128>(std::ldexp(std::frexp(r, &er), 53));
        const int ks = 53 - es;  // s = ms_ / 2^ks
        const int kr = 53 - er;  // r = mr / 2^kr, ulp 2^-kr
        // The common exponent is at least ks and kr + 1, so no shift count below is negative.
        const int k = (ks > kr + 1 ? ks : kr + 1);
        const i128 day = 2444245 + 7 * static_cast<i128>(w);
        // The factor 172800 clears both denominators: day - 1/2 becomes 172800 * day - 86400, and
        // s / 86400 becomes 2 * s.
        const i128 exact = ((172800 * day - 86400) << k) + ((2 * ms_) << (k - ks));  // times 172800 2^k
        const i128 have = (172800 * mr) << (k - kr);
        const i128 distance = have > exact ? have - exact : exact - have;
        ASSERT_LE(2 * distance, static_cast<i128>(172800) << (k - kr)) << w << ' ' << s;
        // Whole seconds keep the result off the week's end, where an s just short of 604800 would
        // round into week w + 1.
        EXPECT_EQ(gps_week(from_gps_week(w, std::floor(s)), 0).week, w);
    }
    EXPECT_EQ(from_gps_week(1357, 0.0).datetime(), Datetime(2006, 1, 8, 0, 0, 0));
    EXPECT_EQ(gps_week(to_gps(Datetime(2006, 1, 7, 23, 59, 46)), 3).week, 1357);
    EXPECT_EQ(from_gps_week(0, 0.0).datetime(), Datetime(1980, 1, 6, 0, 0, 0));
    // The second need not lie within the week: a day before week 1, which starts on 1980-01-13, is
    // the 12th.
    EXPECT_EQ(from_gps_week(1, -86400.0).datetime(), Datetime(1980, 1, 12, 0, 0, 0));
    EXPECT_THROW(from_gps_week(1ll << 41, 0.0), std::out_of_range);
    // NaN passes through here, whereas gps_week throws on it, having no week number to return.
    EXPECT_TRUE(is_nan(from_gps_week(5, NAN).julian_date()));
}

// ---- The Earth's rotation

double angle_between(double a, double b) {
    // The shorter way round the circle. Angles of 0.1 and 2 pi - 0.1 differ by 0.2, so results on
    // either side of zero do not count as nearly a full turn apart.
    const double d = std::fmod(std::fabs(a - b), 2 * M_PI);
    return d < M_PI ? d : 2 * M_PI - d;
}

TEST(EarthRotation, MatchesErfaFrom1600To2200) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> any(2305447.5, 2524593.5);
    for (int i = 0; i < 100000; ++i) {
        const Datetime u = Datetime::from_julian_date(any(rng));
        const ut1_datetime ut1(u);
        // A fixed TT-UT1 serves for all these years, since gmst and ERFA are handed the same pair
        // of dates.
        const tt_datetime tt = tt_datetime::from_julian_date(u.julian_date() + 69.184 / 86400);
        const double era = earth_rotation_angle(ut1);
        const double st = gmst(ut1, tt);
        // The upper bound is strict, and easy to break: adding 2 pi to a tiny negative angle
        // rounds to 2 pi itself.
        ASSERT_TRUE(era >= 0 && era < 2 * M_PI && st >= 0 && st < 2 * M_PI) << era << ' ' << st;
        ASSERT_LE(angle_between(era, eraEra00(ut1.julian_date(), 0)), 1e-12) << u;
        ASSERT_LE(angle_between(st, eraGmst06(ut1.julian_date(), 0, tt.julian_date(), 0)), 1e-12) << u;
    }
    EXPECT_TRUE(is_nan(earth_rotation_angle(ut1_datetime::from_julian_date(INFINITY))));
    EXPECT_TRUE(is_nan(gmst(ut1_datetime::from_julian_date(2451545.0), tt_datetime::from_julian_date(NAN))));
    // Far outside, still an angle of the circle.
    for (double jd : {-1e300, -1e15, 1e9, 1e15, 1e300}) {
        const double far = gmst(ut1_datetime::from_julian_date(jd), tt_datetime::from_julian_date(jd));
        EXPECT_TRUE(far >= 0 && far < 2 * M_PI) << jd << ' ' << far;
        const double era = earth_rotation_angle(ut1_datetime::from_julian_date(jd));
        EXPECT_TRUE(era >= 0 && era < 2 * M_PI) << jd << ' ' << era;
    }
}

}  // namespace
