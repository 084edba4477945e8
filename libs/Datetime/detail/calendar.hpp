// The calendar: day numbers from proleptic Gregorian fields and back, month
// lengths, weekdays, ISO weeks, moving a date by months, and the time of day
// as a fraction of a day from noon. Every algorithm here is exact for all
// the arguments it takes; a change to how fields carry or how a date is
// found goes here.
#ifndef DATETIME_DETAIL_CALENDAR_HPP
#define DATETIME_DETAIL_CALENDAR_HPP

#include <cstdint>

#include "common.hpp"

namespace datetime_detail {

// Day number of year/month/day, for every int month and day and every year
// of magnitude below 2^53 (every int, and every year of a calendar date).
//
// Months are counted from March, so that the leap day ends the year. The
// truncating division that gives `a` is kept on purpose: it is 1 for January
// and February and 0 for March to December, and it also fixes how months
// outside 1..12 carry (a month of 15 gives m = 12, day 3 of March next year).
// The leap-day sums over the years since March -4800 are taken per 400-year
// era with a floor division, so years before -4800 follow the calendar too;
// from March -4800 on this is the classic 32-bit formula, digit for digit.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order, as in the constructors
DATETIME_DETAIL_CONSTEXPR14 std::int64_t days_from_civil_general(std::int64_t year, int month, int day) {
    const std::int64_t a = (14 - static_cast<std::int64_t>(month)) / 12;  // [-178956969, 178956971]
    const std::int64_t y = year + 4800 - a;                               // years since March -4800, |y| < 2^54
    const std::int64_t m = month + 12 * a - 3;                            // [0, 22]; 0 is March, 10 and 11 Jan and Feb
    const std::int64_t era = floor_div(y, 400);                           // 400-year cycles, |era| < 2^46
    const std::int64_t yoe = y - 400 * era;                               // [0, 399]
    // |146097 * era| < 365.25 * 2^54 < 2^62.6, so neither it nor the sum overflows.
    return day + (153 * m + 2) / 5 + 146097 * era + 365 * yoe + yoe / 4 - yoe / 100 - 32045;
}

// The tables of the constexpr functions below, with one definition for
// every translation unit, as common_constants has it.
template <class Unused = void>
struct calendar_constants {
    // Days from 1 March to the first of each month, January first, and in
    // bit 16 whether the month belongs to the March-based year before.
    static constexpr std::uint32_t from_march[12] = {
        1u << 16 | 306, 1u << 16 | 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
};
#if __cplusplus < 201703L
template <class Unused>
constexpr std::uint32_t calendar_constants<Unused>::from_march[12];
#endif

// March-based years below this take the fast path.
const std::uint32_t fast_years = 1u << 23;

// The same for months 1 to 12 and years -4800 (from March) to 8383807, with
// no branch on the sign: y is never negative, so 32-bit unsigned divisions
// are the floors. A table gives, for each month, the days from 1 March to
// its first, (153 * m + 2) / 5, and in bit 16 the `a` that puts January and
// February in the year before. 365 * y + y / 4 is taken as 1461 * y / 4 in
// 64 bits and y / 400 as (y / 100) / 4. Wrapping unsigned conversions send
// every other month and year to the general formula.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order, as in the constructors
DATETIME_DETAIL_CONSTEXPR14 std::int64_t days_from_civil(int year, int month, int day) {
    const std::uint32_t mm = static_cast<std::uint32_t>(month) - 1u;  // [0, 11] on the fast path
    if (mm >= 12u) {
        return days_from_civil_general(year, month, day);
    }
    const std::uint32_t e = calendar_constants<>::from_march[mm];
    const std::uint32_t y = static_cast<std::uint32_t>(year) + 4800u - (e >> 16);  // years since March -4800
    if (y >= fast_years) {
        return days_from_civil_general(year, month, day);
    }
    const std::uint32_t c = y / 100u;                                       // centuries
    const std::uint64_t d = 1461ull * y / 4u - c + c / 4u + (e & 0xffffu);  // below 3.1e9
    return static_cast<std::int64_t>(day) + static_cast<std::int64_t>(d) - 32045;
}

// The same for a year of magnitude below 2^53 and a month from 1 to 12:
// the 32-bit path where the year is an int, as it is for every date within
// 2^31 years.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order
inline std::int64_t days_from_any_year(std::int64_t year, int month, int day) {
    const bool is_int = year >= -2147483647 - 1 && year <= 2147483647;
    return is_int ? days_from_civil(static_cast<int>(year), month, day) : days_from_civil_general(year, month, day);
}

struct civil {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// Calendar date of day number n, for |n| < 2^62. Inverse of days_from_civil
// for months 1..12.
//
// One floor division splits the days since 1 March -4800 into 400-year eras;
// everything after it works on the day of the era, non-negative and below
// 2^18, so 32-bit unsigned divisions are the floors the classic formula needs.
inline civil civil_from_days_general(std::int64_t n) {
    const std::int64_t a = n + 32044;  // days since 1 March -4800
    const std::int64_t era = floor_div(a, 146097);
    const std::uint32_t doe = static_cast<std::uint32_t>(a - 146097 * era);  // [0, 146096]
    const std::uint32_t b = (4u * doe + 3u) / 146097u;                       // [0, 3] centuries completed
    const std::uint32_t c = doe - 146097u * b / 4u;                          // [0, 36524] day of the century
    const std::uint32_t d = (4u * c + 3u) / 1461u;                           // [0, 99] years completed
    const std::uint32_t e = c - 1461u * d / 4u;                              // [0, 365] day from 1 March
    const std::uint32_t m = (5u * e + 2u) / 153u;                            // [0, 11] month from March
    const civil date = {400 * era + static_cast<std::int64_t>(100u * b + d + m / 10u) - 4800,
                        static_cast<int>(m + 3u - 12u * (m / 10u)), static_cast<int>(e - (153u * m + 2u) / 5u + 1u)};
    return date;
}

// The same, for days since 1 March -4800 below 2^30 (years -4800 to about
// 2.9 million), in 32-bit unsigned arithmetic with no loop over eras: Neri
// and Schneider's Euclidean affine form ("Euclidean affine functions and
// their application to calendar algorithms", 2022). Each division by a
// constant that is not a power of two is exact in a multiply and a shift.
inline civil civil_from_days(std::int64_t n) {
    const std::uint64_t a = static_cast<std::uint64_t>(n + 32044);  // days since 1 March -4800
    if (a >= 1u << 30) {
        return civil_from_days_general(n);
    }
    const std::uint32_t n1 = 4u * static_cast<std::uint32_t>(a) + 3u;            // below 2^32
    const std::uint32_t century = n1 / 146097u;                                  // centuries since -4800
    const std::uint32_t n2 = n1 % 146097u / 4u * 4u + 3u;                        // 4 * day of the century + 3
    const std::uint64_t p2 = 2939745ull * n2;                                    // 2939745 / 2^32 is 4 / 1461, nearly
    const std::uint32_t year_of_century = static_cast<std::uint32_t>(p2 >> 32);  // [0, 99]
    const std::uint32_t day_of_year = static_cast<std::uint32_t>(p2) / 2939745u / 4u;  // [0, 365] from 1 March
    const std::uint32_t n3 = 2141u * day_of_year + 197913u;                            // 2141 / 2^16 is 5 / 153
    const std::uint32_t month = n3 >> 16;                                              // [3, 14] from March
    const std::uint32_t january = day_of_year >= 306u ? 1u : 0u;                       // January or February
    const civil date = {static_cast<std::int64_t>(100u * century + year_of_century + january) - 4800,
                        static_cast<int>(month - 12u * january), static_cast<int>((n3 & 0xffffu) / 2141u + 1u)};
    return date;
}

// The Gregorian leap rule, for every year: the built-in remainders of a
// 64-bit year by 4, 100 and 400 never overflow.
inline bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days in a month from 1 to 12 of any year.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order
inline int days_in_month(std::int64_t year, int month) {
    static const unsigned char lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) {
        // cppcheck-suppress negativeIndex ; callers pass 1 to 12, checked where it comes from outside
        return lengths[month - 1];
    }
    return is_leap_year(year) ? 29 : 28;
}

// ISO 8601 weekday of day number n, 1 Monday to 7 Sunday: day 0 was a
// Monday.
inline int weekday_of(std::int64_t n) { return static_cast<int>(n - 7 * floor_div(n, 7)) + 1; }

// Day of the year, from 1, of day number n, for |n| <= 2^52 + 3: the days
// before its month, one more from March in a leap year, and its day.
inline int day_of_year_of(std::int64_t n) {
    static const short before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const civil date = civil_from_days(n);
    return before[date.month - 1] + date.day + (date.month > 2 && is_leap_year(date.year) ? 1 : 0);
}

struct iso_week_date {
    std::int64_t year;
    int week;     // 1..53
    int weekday;  // 1..7
};

// ISO 8601 week date of day number n, for |n| <= 2^52: a week belongs to
// the year of its Thursday, and week 1 is the one holding the year's first
// Thursday, so the week is counted from the Thursday's day of the year.
inline iso_week_date iso_week_of(std::int64_t n) {
    const int wd = weekday_of(n);
    const std::int64_t thursday = n - wd + 4;  // |thursday| <= 2^52 + 3
    const iso_week_date date = {civil_from_days(thursday).year, (day_of_year_of(thursday) - 1) / 7 + 1, wd};
    return date;
}

// Months beyond which no date moves to one that has a day number below
// 2^52: such a day lies within years +-1.24e13, so a move of more than
// 2^50 months (9.4e13 years) leaves that range from anywhere in it.
const std::int64_t max_month_shift = std::int64_t(1) << 50;

// Moves day number n (|n| <= 2^52) by `months` calendar months, the day of
// the month clamped to the last of the new month, and gives the new day
// number in `moved`; false where that is 2^52 or more in magnitude. Shifts
// beyond max_month_shift and years of 2^44 or more, far past it, are turned
// away before they are worked out, so nothing overflows.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a day number, then the months to move it by
inline bool add_months(std::int64_t n, std::int64_t months, std::int64_t& moved) {
    if (months > max_month_shift || months < -max_month_shift) {
        return false;
    }
    const civil date = civil_from_days(n);                                  // |date.year| < 1.3e13
    const std::int64_t total = 12 * date.year + (date.month - 1) + months;  // months since year 0, |total| < 2^51
    const std::int64_t year = floor_div(total, 12);
    if (year >= std::int64_t(1) << 44 || year <= -(std::int64_t(1) << 44)) {
        return false;
    }
    const int month = static_cast<int>(total - 12 * year) + 1;  // [1, 12]
    const int last = days_in_month(year, month);
    const std::int64_t day = days_from_any_year(year, month, date.day < last ? date.day : last);  // |day| < 2^53
    if (day >= std::int64_t(1) << 52 || day <= -(std::int64_t(1) << 52)) {
        return false;
    }
    moved = day;
    return true;
}

// The time of day as a fraction of a day counted from noon: (hours - 12) / 24
// plus minutes / 1440, then seconds / 86400, each term rounded once. The
// hours are shifted to noon before the division, so 12:00:00 is exactly 0.0,
// and in double, so that no int hour can overflow.
DATETIME_DETAIL_CONSTEXPR_SUMS double time_of_day_general(int hours, int minutes, int seconds) {
    return opaque(opaque((static_cast<double>(hours) - 12.0) / 24.0 + minutes / 1440.0) + seconds / 86400.0);
}

// The same doubles as time_of_day_general, bit for bit, for fields in their
// usual range: tables of the three quotients, each the same correctly
// rounded division, folded by the compiler, so that nothing is computed or
// guarded at run time and no flag such as -ffast-math changes them.
#define DATETIME_DETAIL_TEN(f, t) \
    f(t##0), f(t##1), f(t##2), f(t##3), f(t##4), f(t##5), f(t##6), f(t##7), f(t##8), f(t##9)
#define DATETIME_DETAIL_HOUR(i) (((i)-12.0) / 24.0)
#define DATETIME_DETAIL_MINUTE(i) ((i) / 1440.0)
#define DATETIME_DETAIL_SECOND(i) ((i) / 86400.0)
#define DATETIME_DETAIL_SIXTY(f)                                                                                      \
    f(0), f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), DATETIME_DETAIL_TEN(f, 1), DATETIME_DETAIL_TEN(f, 2), \
        DATETIME_DETAIL_TEN(f, 3), DATETIME_DETAIL_TEN(f, 4), DATETIME_DETAIL_TEN(f, 5)
template <class Unused = void>
struct time_of_day_constants {
    static constexpr double hour[24] = {DATETIME_DETAIL_HOUR(0),
                                        DATETIME_DETAIL_HOUR(1),
                                        DATETIME_DETAIL_HOUR(2),
                                        DATETIME_DETAIL_HOUR(3),
                                        DATETIME_DETAIL_HOUR(4),
                                        DATETIME_DETAIL_HOUR(5),
                                        DATETIME_DETAIL_HOUR(6),
                                        DATETIME_DETAIL_HOUR(7),
                                        DATETIME_DETAIL_HOUR(8),
                                        DATETIME_DETAIL_HOUR(9),
                                        DATETIME_DETAIL_TEN(DATETIME_DETAIL_HOUR, 1),
                                        DATETIME_DETAIL_HOUR(20),
                                        DATETIME_DETAIL_HOUR(21),
                                        DATETIME_DETAIL_HOUR(22),
                                        DATETIME_DETAIL_HOUR(23)};
    static constexpr double minute[60] = {DATETIME_DETAIL_SIXTY(DATETIME_DETAIL_MINUTE)};
    static constexpr double second[60] = {DATETIME_DETAIL_SIXTY(DATETIME_DETAIL_SECOND)};
};
#if __cplusplus < 201703L
template <class Unused>
constexpr double time_of_day_constants<Unused>::hour[24];
template <class Unused>
constexpr double time_of_day_constants<Unused>::minute[60];
template <class Unused>
constexpr double time_of_day_constants<Unused>::second[60];
#endif

DATETIME_DETAIL_CONSTEXPR_SUMS double time_of_day(int hours, int minutes, int seconds) {
    if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60) {
        return opaque(opaque(time_of_day_constants<>::hour[hours] + time_of_day_constants<>::minute[minutes]) +
                      time_of_day_constants<>::second[seconds]);
    }
    return time_of_day_general(hours, minutes, seconds);
}
#undef DATETIME_DETAIL_SIXTY
#undef DATETIME_DETAIL_SECOND
#undef DATETIME_DETAIL_MINUTE
#undef DATETIME_DETAIL_HOUR
#undef DATETIME_DETAIL_TEN

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_CALENDAR_HPP
