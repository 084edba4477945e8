// The calendar of the printed day: weekdays, days of the year and ISO weeks
// held against std::chrono and Hinnant's iso_week.h for every day of years
// -10000 to 10000, leap years and month lengths against std::chrono for
// every year it has and by the 400-year rule beyond, and moves by months and
// years against a table and against std::chrono's month arithmetic, clamped.
// Also the modified Julian date, default construction and elapsed.
#include <gtest/gtest.h>

#include <Datetime/Datetime.hpp>
#include <chrono>
#include <climits>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <ratio>
#include <stdexcept>
#include <type_traits>
#include <vector>

#ifdef DATETIME_TEST_ISO_WEEK
#include <date/iso_week.h>
#endif

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Day number of 1970-01-01, the epoch of sys_days.
constexpr long long unix_epoch_day = 2440588;

long long day_number(sys_days d) { return d.time_since_epoch().count() + unix_epoch_day; }

// A value at noon of day number n plus `seconds` from noon.
Datetime at(long long n, double seconds) {
    return Datetime::from_julian_date(static_cast<double>(n) + seconds / 86400.0);
}

const sys_days first_day{std::chrono::year(-10000) / std::chrono::January / 1};
const sys_days last_day{std::chrono::year(10000) / std::chrono::December / 31};

// Noon, 23:59:59 (still the day) and 23:59:59.6, which prints as the next day.
struct probe {
    double seconds_from_noon;
    int day_shift;
};
const probe probes[] = {{0.0, 0}, {43199.0, 0}, {43199.6, 1}};

TEST(Calendar, WeekdayAndDayOfYearMatchChronoForEveryDay) {
    for (sys_days d = first_day; d <= last_day; d += std::chrono::days(1)) {
        for (const probe& p : probes) {
            const sys_days printed = d + std::chrono::days(p.day_shift);
            const year_month_day ymd(printed);
            const int expected_day_of_year =
                static_cast<int>((printed - sys_days{ymd.year() / std::chrono::January / 1}).count()) + 1;
            const Datetime value = at(day_number(d), p.seconds_from_noon);
            ASSERT_EQ(value.weekday(), static_cast<int>(std::chrono::weekday(printed).iso_encoding())) << value;
            ASSERT_EQ(value.day_of_year(), expected_day_of_year) << value;
        }
    }
}

TEST(Calendar, IsoWeekMatchesHinnantsIsoWeekForEveryDay) {
#ifdef DATETIME_TEST_ISO_WEEK
    for (sys_days d = first_day; d <= last_day; d += std::chrono::days(1)) {
        for (const probe& p : probes) {
            const iso_week::year_weeknum_weekday expected(
                date::sys_days(date::days((d + std::chrono::days(p.day_shift)).time_since_epoch().count())));
            const Datetime value = at(day_number(d), p.seconds_from_noon);
            const Datetime::IsoWeek week = value.iso_week();
            ASSERT_EQ(week.year, static_cast<int>(expected.year())) << value;
            ASSERT_EQ(week.week, static_cast<int>(static_cast<unsigned>(expected.weeknum()))) << value;
            ASSERT_EQ(week.weekday, static_cast<int>(static_cast<unsigned>(expected.weekday()))) << value;
        }
    }
#else
    GTEST_SKIP() << "<date/iso_week.h> not found (Debian: libhowardhinnant-date-dev)";
#endif
}

TEST(Calendar, LeapYearsAndMonthLengthsMatchChrono) {
    for (int y = -32767; y <= 32767; ++y) {
        const std::chrono::year year(y);
        ASSERT_EQ(Datetime::is_leap_year(y), year.is_leap()) << y;
        for (unsigned m = 1; m <= 12; ++m) {
            const unsigned expected = static_cast<unsigned>((year / std::chrono::month(m) / std::chrono::last).day());
            ASSERT_EQ(Datetime::days_in_month(y, static_cast<int>(m)), static_cast<int>(expected)) << y << '-' << m;
        }
    }
}

TEST(Calendar, HugeYearsFollowTheFourHundredYearRule) {
    const long long two62 = 1ll << 62;
    const long long years[] = {LLONG_MAX, LLONG_MAX - 7, LLONG_MIN, LLONG_MIN + 8, LLONG_MIN + 208,
                               two62,     -two62,        two62 - 4, two62 + 96,    -two62 + 4,
                               two62 + 1, -two62 - 100,  1ll << 52, -(1ll << 52),  4000000000000ll};
    for (const long long y : years) {
        // A year's leap rule is that of its remainder in [0, 400).
        const long long r = (y % 400 + 400) % 400;
        const std::chrono::year same(static_cast<int>(r));
        EXPECT_EQ(Datetime::is_leap_year(y), same.is_leap()) << y;
        EXPECT_EQ(Datetime::days_in_month(y, 2), same.is_leap() ? 29 : 28) << y;
        EXPECT_EQ(Datetime::days_in_month(y, 12), 31) << y;
    }
}

TEST(Calendar, DaysInMonthRefusesOtherMonths) {
    for (const int m : {0, 13, -1, INT_MIN, INT_MAX}) {
        EXPECT_THROW(static_cast<void>(Datetime::days_in_month(2024, m)), std::out_of_range) << m;
    }
}

struct move_case {
    int year, month, day;
    long long n;
    bool years;  // plus_years, else plus_months
    int to_year, to_month, to_day;
};

// clang-format off
const move_case moves[] = {
    // Every month end of a leap year, a month on.
    {2024, 1, 31, 1, false, 2024, 2, 29},  {2024, 2, 29, 1, false, 2024, 3, 29},
    {2024, 3, 31, 1, false, 2024, 4, 30},  {2024, 4, 30, 1, false, 2024, 5, 30},
    {2024, 5, 31, 1, false, 2024, 6, 30},  {2024, 6, 30, 1, false, 2024, 7, 30},
    {2024, 7, 31, 1, false, 2024, 8, 31},  {2024, 8, 31, 1, false, 2024, 9, 30},
    {2024, 9, 30, 1, false, 2024, 10, 30}, {2024, 10, 31, 1, false, 2024, 11, 30},
    {2024, 11, 30, 1, false, 2024, 12, 30}, {2024, 12, 31, 1, false, 2025, 1, 31},
    // Every month end of a common year, a month back.
    {2023, 1, 31, -1, false, 2022, 12, 31}, {2023, 2, 28, -1, false, 2023, 1, 28},
    {2023, 3, 31, -1, false, 2023, 2, 28},  {2023, 4, 30, -1, false, 2023, 3, 30},
    {2023, 5, 31, -1, false, 2023, 4, 30},  {2023, 6, 30, -1, false, 2023, 5, 30},
    {2023, 7, 31, -1, false, 2023, 6, 30},  {2023, 8, 31, -1, false, 2023, 7, 31},
    {2023, 9, 30, -1, false, 2023, 8, 30},  {2023, 10, 31, -1, false, 2023, 9, 30},
    {2023, 11, 30, -1, false, 2023, 10, 30}, {2023, 12, 31, -1, false, 2023, 11, 30},
    // No move.
    {2024, 2, 29, 0, false, 2024, 2, 29},  {2024, 2, 29, 0, true, 2024, 2, 29},
    // Leap days by years, and month ends further off.
    {2024, 2, 29, 1, true, 2025, 2, 28},   {2024, 2, 29, 4, true, 2028, 2, 29},
    {2024, 2, 29, 76, true, 2100, 2, 28},  {2024, 2, 29, -100, true, 1924, 2, 29},
    {2000, 2, 29, 400, true, 2400, 2, 29}, {2024, 10, 31, 4, false, 2025, 2, 28},
    {2024, 3, 31, -1, false, 2024, 2, 29}, {2024, 8, 31, -18, false, 2023, 2, 28},
    // Whole years as months, ±12·k.
    {2024, 2, 29, 12, false, 2025, 2, 28}, {2024, 2, 29, 48, false, 2028, 2, 29},
    {2024, 2, 29, -1200, false, 1924, 2, 29}, {2000, 2, 29, 4800, false, 2400, 2, 29},
    {2024, 5, 17, -24288, false, 0, 5, 17},
    // Across year 0 and into negative years.
    {1, 3, 31, -2, false, 1, 1, 31},       {1, 3, 31, -3, false, 0, 12, 31},
    {1, 1, 15, -13, false, -1, 12, 15},    {0, 2, 29, 1, true, 1, 2, 28},
    {0, 2, 29, -1, true, -1, 2, 28},       {0, 2, 29, -4, true, -4, 2, 29},
    {-1, 12, 31, 2, false, 0, 2, 29},      {-1, 12, 31, 14, false, 1, 2, 28},
    {-400, 1, 31, 1, false, -400, 2, 29},  {-100, 1, 31, 1, false, -100, 2, 28},
    {-100, 2, 28, 300, true, 200, 2, 28},  {-4713, 11, 24, 4713, true, 0, 11, 24},
    {2024, 2, 29, 1000000, true, 1002024, 2, 29}, {2024, 3, 1, -1000000, true, -997976, 3, 1},
};
// clang-format on

Datetime moved(const Datetime& value, const move_case& c) {
    return c.years ? value.plus_years(c.n) : value.plus_months(c.n);
}

// The days of a move, from std::chrono; a move of whole 400-year cycles,
// beyond the years it has, is 146097 days a cycle.
long long days_between(const move_case& c) {
    const int cycles = (c.to_year - c.year) / 400;
    return 146097ll * cycles + (sys_days{std::chrono::year(c.to_year - 400 * cycles) / c.to_month / c.to_day} -
                                sys_days{std::chrono::year(c.year) / c.month / c.day})
                                   .count();
}

TEST(Calendar, MovesByMonthsAndYearsFollowTheTable) {
    for (const move_case& c : moves) {
        // 13:30 is 1/16 of a day past noon, exact in every binade met here, so
        // the moved value must differ by exactly the days of the move.
        const Datetime value(c.year, c.month, c.day, 13, 30, 0);
        const Datetime result = moved(value, c);
        const Datetime::Fields f = result.fields();
        EXPECT_EQ(f.year, c.to_year) << value << " by " << c.n;
        EXPECT_EQ(f.month, c.to_month) << value << " by " << c.n;
        EXPECT_EQ(f.day, c.to_day) << value << " by " << c.n;
        EXPECT_EQ(result.julian_date() - value.julian_date(), static_cast<double>(days_between(c)))
            << value << " by " << c.n;
    }
}

TEST(Calendar, MovesKeepTheTimeOfDay) {
    for (const move_case& c : moves) {
        for (const int second : {0, 1, 46654, 86399}) {
            const Datetime value(c.year, c.month, c.day, second / 3600, second / 60 % 60, second % 60);
            const Datetime result = moved(value, c);
            // Whole days added to a double that stays in its binade are exact.
            if (std::ilogb(result.julian_date()) == std::ilogb(value.julian_date())) {
                EXPECT_EQ(result.julian_date() - value.julian_date(), static_cast<double>(days_between(c)))
                    << value << " by " << c.n;
            }
            const Datetime::Fields f = result.fields();
            EXPECT_EQ(f.hour * 3600 + f.minute * 60 + f.second, second) << value << " by " << c.n;
            EXPECT_EQ(f.day, c.to_day) << value << " by " << c.n;
        }
    }
}

TEST(Calendar, MovesStartFromThePrintedDay) {
    // 2024-01-30T23:59:59.6 prints as 2024-01-31, whose month on is the 29th
    // of February: 30 days on, to 2024-02-28T23:59:59.6, printed as the 29th.
    const Datetime value = at(day_number(sys_days{std::chrono::year(2024) / 1 / 30}), 43199.6);
    ASSERT_EQ(value.fields().day, 31);
    const Datetime result = value.plus_months(1);
    EXPECT_EQ(result.julian_date() - value.julian_date(), 29.0);
    EXPECT_EQ(to_string(result), "2024:02:29T00:00:00");
}

TEST(Calendar, MovesMatchChronoMonthArithmeticClamped) {
    // Every day of a common and a leap year, and every 307th of years -10000
    // to 10000, each moved -100 to 100 months and years.
    std::vector<sys_days> starts;
    for (sys_days d{std::chrono::year(2023) / 1 / 1}; d <= sys_days{std::chrono::year(2024) / 12 / 31};
         d += std::chrono::days(1)) {
        starts.push_back(d);
    }
    for (sys_days d = first_day; d <= last_day; d += std::chrono::days(307)) {
        starts.push_back(d);
    }
    const auto clamp = [](year_month_day ymd) { return ymd.ok() ? ymd : ymd.year() / ymd.month() / std::chrono::last; };
    for (const sys_days d : starts) {
        const year_month_day ymd(d);
        const Datetime value = at(day_number(d), 5400.0);
        for (int n = -100; n <= 100; ++n) {
            const sys_days by_months{clamp(ymd + std::chrono::months(n))};
            const sys_days by_years{clamp(ymd + std::chrono::years(n))};
            ASSERT_EQ(value.plus_months(n).julian_date() - value.julian_date(),
                      static_cast<double>((by_months - d).count()))
                << value << " by " << n << " months";
            ASSERT_EQ(value.plus_years(n).julian_date() - value.julian_date(),
                      static_cast<double>((by_years - d).count()))
                << value << " by " << n << " years";
        }
    }
}

TEST(Calendar, HugeMovesAcrossTheWholeRange) {
    // The first and the last day that have a date, and a move from one year
    // to the other.
    const double last = 4503599627370495.0;  // 2^52 - 1
    const Datetime low = Datetime::from_julian_date(-last);
    const Datetime high = Datetime::from_julian_date(last);
    const Datetime::Fields from = low.fields();
    const Datetime::Fields to = high.fields();
    const Datetime up = low.plus_years(to.year - from.year - 1);
    EXPECT_EQ(up.fields().year, to.year - 1);
    EXPECT_EQ(up.fields().month, from.month);
    const Datetime down = up.plus_months(-12 * (to.year - from.year - 1));
    EXPECT_EQ(down, low);
    EXPECT_EQ(high.plus_months(0), high);
    EXPECT_EQ(high.plus_months(-1).plus_months(1).fields().day, to.day);
    EXPECT_THROW(static_cast<void>(high.plus_months(1)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(low.plus_months(-1)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(high.plus_years(1)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(low.plus_years(to.year - from.year + 1)), std::out_of_range);
    // 2^52 - 0.5 prints as day 2^52: it has a date, but a move onto that day
    // is refused, n = 0 included.
    const Datetime edge = Datetime::from_julian_date(4503599627370495.5);
    EXPECT_EQ(edge.weekday(), Datetime::from_julian_date(last).plus_months(0).weekday() % 7 + 1);
    EXPECT_THROW(static_cast<void>(edge.plus_months(0)), std::out_of_range);
    const Datetime before = edge.plus_years(-1);
    ASSERT_EQ(before.fields().month, edge.fields().month);
    ASSERT_EQ(before.fields().day, edge.fields().day);
    EXPECT_THROW(static_cast<void>(before.plus_years(1)), std::out_of_range);
}

TEST(Calendar, ValuesWithoutADateAndHugeMovesThrow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const double jd : {nan, infinity, -infinity, 4503599627370496.0, -4503599627370496.0, 1e300}) {
        const Datetime value = Datetime::from_julian_date(jd);
        EXPECT_THROW(static_cast<void>(value.weekday()), std::out_of_range) << jd;
        EXPECT_THROW(static_cast<void>(value.day_of_year()), std::out_of_range) << jd;
        EXPECT_THROW(static_cast<void>(value.iso_week()), std::out_of_range) << jd;
        EXPECT_THROW(static_cast<void>(value.plus_months(0)), std::out_of_range) << jd;
        EXPECT_THROW(static_cast<void>(value.plus_years(0)), std::out_of_range) << jd;
    }
    const Datetime value(2024, 10, 10, 12, 57, 34);
    const long long two62 = 1ll << 62;
    for (const long long n : {LLONG_MAX, LLONG_MIN, LLONG_MAX / 12 + 1, LLONG_MIN / 12 - 1, two62, -two62, 1ll << 50,
                              -(1ll << 50), (1ll << 50) + 1, 1000000000000000ll, -1000000000000000ll}) {
        EXPECT_THROW(static_cast<void>(value.plus_months(n)), std::out_of_range) << n;
        EXPECT_THROW(static_cast<void>(value.plus_years(n)), std::out_of_range) << n;
    }
    // A year beyond 2^52 days is refused, one just inside is not.
    EXPECT_THROW(static_cast<void>(value.plus_years(12400000000000ll)), std::out_of_range);
    EXPECT_EQ(value.plus_years(12000000000000ll).fields().year, 12000000002024ll);
    EXPECT_EQ(value.plus_years(-12000000000000ll).fields().year, -11999999997976ll);
}

TEST(Calendar, DayBoundariesFollowThePrintedText) {
    // Julian date 0 is a Monday, 24 November -4713: day 328 of a common year.
    EXPECT_EQ(Datetime(0).weekday(), 1);
    EXPECT_EQ(Datetime(0).day_of_year(), 328);
    // -0.5 is the midnight that begins day 0; a hair before it is Sunday.
    EXPECT_EQ(Datetime::from_julian_date(-0.5).weekday(), 1);
    EXPECT_EQ(Datetime::from_julian_date(-0.5 - 1e-5).weekday(), 7);
    // 2021-01-03 is a Sunday in week 53 of 2020, 2021-01-04 starts week 1.
    const Datetime::IsoWeek sunday = Datetime(2021, 1, 3).iso_week();
    EXPECT_EQ(sunday.year, 2020);
    EXPECT_EQ(sunday.week, 53);
    EXPECT_EQ(sunday.weekday, 7);
    EXPECT_EQ(Datetime(2021, 1, 4).iso_week().week, 1);
    EXPECT_EQ(Datetime(2024, 12, 31).day_of_year(), 366);
}

TEST(Calendar, ModifiedJulianDate) {
    EXPECT_EQ(Datetime(1858, 11, 17, 0, 0, 0).modified_julian_date(), 0.0);
    EXPECT_EQ(Datetime(2000, 1, 1).modified_julian_date(), 51544.5);
    EXPECT_EQ(Datetime::from_modified_julian_date(0.0), Datetime(1858, 11, 17, 0, 0, 0));
    EXPECT_EQ(Datetime::from_modified_julian_date(60623.25).julian_date(), 2460623.75);
    EXPECT_EQ(Datetime::from_modified_julian_date(60623.25).modified_julian_date(), 60623.25);
}

static_assert(std::regular<Datetime>);

TEST(Calendar, DefaultConstructionHoldsJulianDateZero) {
    const Datetime d;
    EXPECT_EQ(d.julian_date(), 0.0);
    EXPECT_FALSE(std::signbit(d.julian_date()));
    EXPECT_EQ(Datetime{}, Datetime(0));
    std::map<int, Datetime> days;
    days[1] += 30;
    EXPECT_EQ(days[1], Datetime(30));
    EXPECT_EQ(days[2], Datetime(0));
}

template <class T>
concept has_elapsed = requires(T a, T b) {
    elapsed(a, b);
};
static_assert(has_elapsed<Datetime> && !has_elapsed<int> && !has_elapsed<double>);
static_assert(
    std::is_same_v<decltype(elapsed(Datetime(0), Datetime(0))), std::chrono::duration<double, std::ratio<86400>>>);

TEST(Calendar, ElapsedIsADurationOfDays) {
    const Datetime a(2024, 10, 10, 12, 0, 0);
    const Datetime b = a + std::chrono::minutes(90);
    EXPECT_EQ(std::chrono::duration<double>(elapsed(a, b)).count(), 5400.0);
    EXPECT_EQ(std::chrono::duration<double>(elapsed(b, a)).count(), -5400.0);
    EXPECT_EQ(elapsed(Datetime(2024, 1, 1), Datetime(2025, 1, 1)).count(), 366.0);
}

}  // namespace
