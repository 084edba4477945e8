// Datetime: an instant held as a Julian date, built from proleptic Gregorian
// calendar fields and written as YYYY:MM:DDTHH:MM:SS.
//
// A Datetime is one double: the Julian date, in days. A whole number is noon
// of a civil day, the day number of that day (2451545 is 1 January 2000, and
// 0 is 24 November -4713, i.e. 4714 BC); the fraction is the part of a day
// since that noon, so N - 0.5 is the midnight that begins day N. Years are
// astronomical: year 0 precedes year 1. The calendar is Gregorian throughout,
// with no switch to the Julian calendar in 1582.
//
//   Datetime d(2024, 10, 10, 12, 57, 34);  // holds 2460594.039976852
//   std::cout << d;                        // 2024:10:10T12:57:34
//   Datetime noon(2000, 1, 1);             // holds 2451545.0 exactly
//   d += Datetime(30);                     // 2024:11:09T12:57:34
//   d += std::chrono::minutes(90);         // 2024:11:09T14:27:34
//   to_string(d, '-');                     // "2024-11-09T14:27:34"
//   d.fields().hour;                       // 14
//   Datetime t("2024-10-10T14:57:34+02:00");  // == Datetime(2024, 10, 10, 12, 57, 34)
//   d.julian_date() - 2400000.5;           // the modified Julian date, 60623.60247...
//   d.to_time_point<std::chrono::seconds>();  // 1731162454 s since 1970
//
// What it promises:
// - Integer fields are taken as they come and carried like a calendar
//   would: (2024, 13, 1) is 1 January 2025, (2024, 3, 0) is 29 February 2024
//   and hour 24 is midnight of the next day. A month above 14 is reduced by a
//   truncating division, so (2024, 15, 1) is 3 March 2025, not 1 March. No
//   int arguments give undefined behaviour, and every date with a month from
//   1 to 12 is exact (1 January -2147483648 holds -784350575245.0). Integer
//   day counts of any type convert to the same day number (the nearest
//   double beyond 2^53); floating-point ones do not compile, since they
//   would be truncated to whole days (use from_julian_date or a std::chrono
//   duration).
// - Sums add the stored numbers: Datetime(30) is day number 30, so adding it
//   moves a value 30 days on, and adding Datetime(1, 1, 1) (1721426.0) moves
//   it 1721426 days on. Subtraction is the same on the other sign. A
//   std::chrono duration adds its length in days. Comparison and std::hash
//   are those of the stored numbers.
// - Printing gives the civil day and the second of day that the exact value
//   of the double rounds to, a half second up; 23:59:59.5 is 00:00:00 of the
//   next day. This holds for every value of magnitude below 2^52 days, the
//   date being the calendar's; a year of more than four digits is written
//   whole. A value of 2^52 days or more, an infinity or a NaN has no
//   calendar date: it prints "not-a-date", which no reader takes, and the
//   stream stays good. Both are decided on the double's bits in integer
//   arithmetic, so they hold under any compiler flags, -ffast-math
//   included. fields(), to_chars, to_string, the formatters and
//   to_time_point round the same way, from the same split.
// - The stream's base, showbase, uppercase, showpos and internal adjustment
//   apply to the numbers as to any int, and the fill character is left as
//   '0'. The zero fill always goes before the digits (left adjustment acts
//   as right) and digits are never grouped, whatever the stream's locale,
//   so that no setting turns the text into another instant or into text no
//   reader takes back. Under the default adjustment the fill goes before a
//   minus sign: year -1 prints as 00-1. The text is formatted here, without
//   allocating, and handed to the stream buffer in one call: where the
//   buffer takes only a prefix of it or throws, badbit is set (and the
//   exception goes on only as exceptions() asks), as for one insertion.
// - A double resolves about 40 microseconds at today's Julian dates and the
//   printed second is the nearest to what it holds, so a value built from
//   six fields prints back those fields for every year within about
//   +-10 million; far beyond, the nearest second the double still holds.
// - Text is outside input and is checked. The string constructor,
//   from_chars and operator>> read the text form, ISO 8601 and RFC 3339
//   (2024-10-10T12:57:34.250+02:00), and what a default stream writes for
//   years -999 to -1 (00-1:01:01T12:00:00), so everything operator<< writes
//   on a default stream for a year that fits an int reads back.
// - Without exceptions (-fno-exceptions) the throwing points, the string
//   constructor, to_string, fields() and to_time_point, write the message
//   they would have thrown to stderr and call std::abort(); everything else
//   reports as it does with them.

#ifndef DATETIME_DATETIME_HPP
#define DATETIME_DATETIME_HPP

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iomanip>
#include <ios>
#include <istream>
#include <locale>
#include <ostream>
#include <ratio>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <type_traits>

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#define DATETIME_DETAIL_EXCEPTIONS 1
#define DATETIME_DETAIL_THROW(error) throw error
#else
#include <cstdio>
#define DATETIME_DETAIL_EXCEPTIONS 0
#define DATETIME_DETAIL_THROW(error) ::datetime_detail::abort_with(error)
#endif
#if __cplusplus >= 201402L
#define DATETIME_DETAIL_CONSTEXPR14 constexpr
#else
#define DATETIME_DETAIL_CONSTEXPR14 inline
#endif

namespace datetime_detail {

#if !DATETIME_DETAIL_EXCEPTIONS
// Without exceptions a throwing point ends the program, and says why first:
// the message the exception would have carried goes to stderr.
[[noreturn]] inline void abort_with(const std::exception& error) {
    std::fputs(error.what(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}
#endif

// ---------------------------------------------------------------------------
// Calendar arithmetic: day numbers from calendar fields and back.

// Floor of a / b for b > 0, for every a; the built-in division truncates
// toward zero.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Day number of year/month/day, for every int argument.
//
// Months are counted from March, so that the leap day ends the year. The
// truncating division that gives `a` is kept on purpose: it is 1 for January
// and February and 0 for March to December, and it also fixes how months
// outside 1..12 carry (a month of 15 gives m = 12, day 3 of March next year).
// The leap-day sums over the years since March -4800 are taken per 400-year
// era with a floor division, so years before -4800 follow the calendar too;
// from March -4800 on this is the classic 32-bit formula, digit for digit.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order, as in the constructors
inline std::int64_t days_from_civil_general(int year, int month, int days) {
    const std::int64_t a = (14 - static_cast<std::int64_t>(month)) / 12;  // [-178956969, 178956971]
    const std::int64_t y = static_cast<std::int64_t>(year) + 4800 - a;    // years since March -4800, |y| < 2^32
    const std::int64_t m = month + 12 * a - 3;                            // [0, 22]; 0 is March, 10 and 11 Jan and Feb
    const std::int64_t era = floor_div(y, 400);                           // 400-year cycles of 146097 days
    const std::int64_t yoe = y - 400 * era;                               // [0, 399]
    return days + (153 * m + 2) / 5 + 146097 * era + 365 * yoe + yoe / 4 - yoe / 100 - 32045;
}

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
inline std::int64_t days_from_civil(int year, int month, int days) {
    static const std::uint32_t from_march[12] = {
        1u << 16 | 306, 1u << 16 | 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};
    const std::uint32_t mm = static_cast<std::uint32_t>(month) - 1u;  // [0, 11] on the fast path
    if (mm >= 12u) {
        return days_from_civil_general(year, month, days);
    }
    const std::uint32_t e = from_march[mm];
    const std::uint32_t y = static_cast<std::uint32_t>(year) + 4800u - (e >> 16);  // years since March -4800
    if (y >= fast_years) {
        return days_from_civil_general(year, month, days);
    }
    const std::uint32_t c = y / 100u;                                       // centuries
    const std::uint64_t d = 1461ull * y / 4u - c + c / 4u + (e & 0xffffu);  // below 3.1e9
    return static_cast<std::int64_t>(days) + static_cast<std::int64_t>(d) - 32045;
}

struct civil {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// Calendar date of day number n, for |n| < 2^52. Inverse of days_from_civil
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

// Days in a month from 1 to 12 of any int year: the Gregorian leap rule for
// February.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order
inline int days_in_month(int year, int month) {
    static const unsigned char lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month != 2) {
        return lengths[month - 1];
    }
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
}

// The time of day as a fraction of a day counted from noon: (hours - 12) / 24
// plus minutes / 1440, then seconds / 86400, each term rounded once. The
// hours are shifted to noon before the division, so 12:00:00 is exactly 0.0,
// and in double, so that no int hour can overflow.
inline double time_of_day_general(int hours, int minutes, int seconds) {
    return ((static_cast<double>(hours) - 12.0) / 24.0 + minutes / 1440.0) + seconds / 86400.0;
}

// The three quotients for fields in their usual range, each the same
// correctly rounded division, made once.
struct quotients {
    double hours[24];
    double minutes[60];
    double seconds[60];
    quotients() : hours(), minutes(), seconds() {
        for (int i = 0; i < 60; ++i) {
            if (i < 24) {
                hours[i] = (static_cast<double>(i) - 12.0) / 24.0;
            }
            minutes[i] = i / 1440.0;
            seconds[i] = i / 86400.0;
        }
    }
};

// The same doubles as time_of_day_general, bit for bit: the table holds the
// quotients and the two sums are the same.
inline double time_of_day(int hours, int minutes, int seconds) {
    if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60) {
        static const quotients q;
        return (q.hours[hours] + q.minutes[minutes]) + q.seconds[seconds];
    }
    return time_of_day_general(hours, minutes, seconds);
}

// ---------------------------------------------------------------------------
// The instant: a stored Julian date split exactly into its civil day and time
// of day, and rounded from there to seconds or to the ticks of a
// std::chrono duration. Printing, fields() and to_time_point all start here.

struct exact_time {
    bool valid;           // false: NaN, an infinity or 2^52 days or more
    std::int64_t day;     // day number of the civil day, |day| <= 2^52
    std::int64_t second;  // whole seconds since its midnight, [0, 86399]
    std::uint64_t rest;   // plus rest / 2^shift of a second, [0, 1)
    unsigned shift;       // [0, 63]
};

// The day and time of day of a Julian date, with nothing rounded.
//
// The work is done on the double's bits, in integers, so it is exact for
// every value and no compiler flag can change it: |jd| is m / 2^n with m
// below 2^53. The seconds past the noon of the whole day are the fraction
// times 86400 = 675 * 2^7, so fraction * 675 (below 2^63) shifted right by
// n - 7 bits is the count of whole seconds and the bits shifted out are the
// part of a second. Validity comes from the exponent field alone, for the
// same reason: a NaN test can be optimised away under -ffinite-math-only.
inline exact_time split_exact(double jd) {
    exact_time result = {false, 0, 0, 0, 0};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    if ((bits >> 52) - 1043u < 10u) {
        // 2^20 <= jd < 2^30 (years -1842 to 2.9 million): jd has no bits
        // below 2^-32, so jd * 2^32 is an integer below 2^62 and converts
        // exactly; half a day added makes it count from midnight.
        const std::uint64_t fixed =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(jd * 4294967296.0)) + (1ull << 31);
        const std::uint64_t p = (fixed & 0xffffffffu) * 86400u;  // seconds since midnight in units of 2^-32, below 2^49
        result.valid = true;
        result.day = static_cast<std::int64_t>(fixed >> 32);
        result.second = static_cast<std::int64_t>(p >> 32);
        result.rest = p & 0xffffffffu;
        result.shift = 32;
        return result;
    }
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (biased >= 1075u) {  // |jd| >= 2^52, an infinity or a NaN
        return result;
    }
    std::uint64_t m = bits & 0xfffffffffffffu;
    unsigned n = 1074u;  // subnormal
    if (biased != 0) {
        m |= 1ull << 52;
        n = 1075u - biased;  // [1, 1074]
    }
    const std::uint64_t whole = n < 53u ? m >> n : 0;               // whole days, below 2^52
    std::uint64_t fraction = n < 53u ? m & ((1ull << n) - 1u) : m;  // of a day, in units of 2^-n; below 2^53
    if (n > 70u) {
        fraction = 0;  // below 2^-18 of a day, a third of a second
        n = 70u;
    }
    const std::uint64_t p = fraction * 675u;                            // seconds in units of 2^(7 - n), below 2^63
    const unsigned shift = n > 7u ? n - 7u : 0u;                        // [0, 63]
    const std::uint64_t seconds = n > 7u ? p >> shift : p << (7u - n);  // [0, 86399]
    const std::uint64_t one = 1ull << shift;
    std::uint64_t rest = p & (one - 1u);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t second = 43200 + static_cast<std::int64_t>(seconds);  // since midnight, [43200, 129599]
    if ((bits >> 63) != 0) {
        // Noon minus the magnitude's time, as a whole second and a rest >= 0.
        day = -day;
        second = 43200 - static_cast<std::int64_t>(seconds) - (rest != 0 ? 1 : 0);  // [-43200, 43200]
        rest = rest != 0 ? one - rest : 0;
    }
    if (second >= 86400) {
        ++day;
        second -= 86400;
    } else if (second < 0) {
        --day;
        second += 86400;
    }
    result.valid = true;
    result.day = day;
    result.second = second;
    result.rest = rest;
    result.shift = shift;
    return result;
}

// True when the part of a second is a half or more: a half rounds up.
inline bool rounds_up(const exact_time& t) { return 2 * t.rest >= 1ull << t.shift; }

struct instant {
    bool valid;        // false: NaN, an infinity or 2^52 days or more
    std::int64_t day;  // day number of the civil day
    int second;        // 0..86399 since its midnight
};

// The civil day and the second of that day that a Julian date's exact value
// rounds to, a half second up; a time that rounds to a full day is the next
// day's second 0.
inline instant split(double jd) {
    const exact_time t = split_exact(jd);
    instant result = {t.valid, t.day, static_cast<int>(t.second)};
    if (t.valid && rounds_up(t) && ++result.second == 86400) {
        ++result.day;
        result.second = 0;
    }
    return result;
}

// The high and low 64 bits of a * b.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a * b commutes; the results are named
inline void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t a0 = a & 0xffffffffu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t middle = (a0 * b0 >> 32) + (a0 * b1 & 0xffffffffu) + (a1 * b0 & 0xffffffffu);  // < 3 * 2^32
    low = middle << 32 | (a0 * b0 & 0xffffffffu);
    high = a1 * b1 + (a0 * b1 >> 32) + (a1 * b0 >> 32) + (middle >> 32);
}

// high * 2^64 + low shifted right by `shift` bits, 1 to 127, where the
// result fits 64 bits; for the rounding, `half` says whether the top bit
// shifted out is set and `below` whether any bit under it is.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the number's two halves, in order
inline std::uint64_t shift_right(std::uint64_t high, std::uint64_t low, unsigned shift, bool& half, bool& below) {
    const unsigned h = shift - 1u;  // the half's bit, [0, 126]
    half = ((h < 64u ? low >> h : high >> (h - 64u)) & 1u) != 0;
    below = h < 64u ? (low & ((1ull << h) - 1u)) != 0 : low != 0 || (high & ((1ull << (h - 64u)) - 1u)) != 0;
    return shift < 64u ? high << (64u - shift) | low >> shift : high >> (shift - 64u);
}

// q * per + r, for 0 <= r <= per < 2^63, as a sign and a magnitude; false
// where it lies outside [-below, above], below <= 2^63. Each bound is turned
// into a bound on q before anything is multiplied, so nothing wraps.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): q * per + r, in the order written
inline bool scaled_within(std::int64_t q, std::uint64_t per, std::uint64_t r, std::uint64_t below, std::uint64_t above,
                          bool& negative, std::uint64_t& magnitude) {
    if (q >= 0) {
        const std::uint64_t u = static_cast<std::uint64_t>(q);
        if (r > above || u > (above - r) / per) {
            return false;
        }
        negative = false;
        magnitude = u * per + r;
        return true;
    }
    const std::uint64_t u = static_cast<std::uint64_t>(-(q + 1)) + 1u;  // >= 1, and the value r - u * per <= 0
    if (u > (below + r) / per) {                                        // below + r < 2^64
        return false;
    }
    magnitude = u * per - r;
    negative = magnitude != 0;
    return true;
}

// The ticks of Period since 1970-01-01T00:00:00 (Julian date 2440587.5)
// for jd, as a sign and a magnitude; false where jd prints nothing or they
// fall outside [-below, above]. A period is a second divided by a whole
// number or a whole number of seconds below 2^46. A second or coarser gives
// the tick that holds the printed second, so that days are the printed
// date; a finer period the nearest tick of the exact value, a half tick up.
//
// A tick of N seconds: floor(S / N) of the printed second S = days * 86400
// + s. With 86400 / N = a / b in lowest terms and g = N / b, days = whole *
// b + r0 makes it whole * a + (r0 * a + s / g) / b, the last term in [0, a)
// as r0 * a + s / g < a * b = 86400 * N / g^2 < 2^63.
template <class Period>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the bounds below, then above, as in [-below, above]
bool ticks_since_epoch(double jd, std::uint64_t below, std::uint64_t above, bool& negative, std::uint64_t& magnitude,
                       std::true_type /*coarse*/) {
    static_assert(Period::num < 1ll << 46, "a tick below 2^46 seconds");
    const instant at = split(jd);
    if (!at.valid) {
        return false;
    }
    typedef std::ratio_divide<std::ratio<86400>, Period> per_day;
    const std::int64_t a = per_day::num;
    const std::int64_t b = per_day::den;
    const std::int64_t days = at.day - 2440588;  // |days| < 2^53
    const std::int64_t whole = floor_div(days, b);
    const std::int64_t r0 = days - whole * b;                                // [0, b)
    const std::int64_t part = (r0 * a + at.second / (Period::num / b)) / b;  // [0, a)
    return scaled_within(whole, static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(part), below, above, negative,
                         magnitude);
}

template <class Period>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the bounds below, then above, as in [-below, above]
bool ticks_since_epoch(double jd, std::uint64_t below, std::uint64_t above, bool& negative, std::uint64_t& magnitude,
                       std::false_type /*coarse*/) {
    static_assert(Period::num == 1, "a period of 1/N or N seconds");
    static_assert(Period::den <= 9223372036854775807 / 86400, "ticks of a day fit 64 bits");
    // Ticks of 1/D second: days * 86400 * D, then second * D plus the rest of
    // the second in ticks, rounded: [0, 86400 * D] in all.
    const std::uint64_t per_second = static_cast<std::uint64_t>(Period::den);
    const exact_time t = split_exact(jd);
    if (!t.valid) {
        return false;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool half = false;
    bool rest = false;
    std::uint64_t r = 43200 * per_second;
    if (biased < 1005u) {
        // Below 2^-18 days split_exact keeps only noon of day 0. |jd| is
        // m / 2^n days, x = m * 675 / 2^s seconds with s = n - 7 in
        // [64, 1067], and x * D (below 2^110) is rounded half up after noon
        // and half down before it, so that the tick goes up on a half. From
        // s = 128 on, x * D is below a half: the tick is noon's.
        const std::uint64_t m = (bits & 0xfffffffffffffu) | (biased != 0 ? 1ull << 52 : 0);
        const unsigned s = (biased != 0 ? 1075u - biased : 1074u) - 7u;
        if (s < 128u) {
            multiply(m * 675u, per_second, high, low);
            const bool before = (bits >> 63) != 0;
            const std::uint64_t whole = shift_right(high, low, s, half, rest);
            const std::uint64_t part = whole + (half && (rest || !before) ? 1u : 0u);  // below D / 3
            r = before ? r - part : r + part;
        }
    } else {
        // rest / 2^shift of a second, exact: in ticks, below 2^shift * D.
        multiply(t.rest, per_second, high, low);
        const std::uint64_t part = t.shift == 0 ? 0 : shift_right(high, low, t.shift, half, rest) + (half ? 1u : 0u);
        r = static_cast<std::uint64_t>(t.second) * per_second + part;
    }
    return scaled_within(t.day - 2440588, 86400 * per_second, r, below, above, negative, magnitude);
}

template <class Period>
bool ticks_since_epoch(double jd, std::uint64_t below, std::uint64_t above, bool& negative, std::uint64_t& magnitude) {
    return ticks_since_epoch<Period>(jd, below, above, negative, magnitude,
                                     std::integral_constant<bool, Period::den == 1>());
}

// w + rem / den, for 0 < w < 2^53 or 0 < rem < den < 2^48, extended by long
// division to 53 significant bits m * 2^exponent, 15 bits a step so that
// rem << 15 stays below 2^63, and rounded to nearest even on what is left.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): w + rem / den, in the order written
inline std::uint64_t extend(std::uint64_t w, std::uint64_t rem, std::uint64_t den, int& exponent) {
    unsigned q = 53;  // the quotient times 2^q lies in [2^52, 2^53)
    for (std::uint64_t v = w; v != 0; v >>= 1) {
        --q;
    }
    if (w == 0) {
        for (q = 52; (rem << (q - 52)) < den; ++q) {
        }
    }
    std::uint64_t bits = 0;
    for (unsigned left = q; left > 0;) {
        const unsigned step = left < 15u ? left : 15u;
        rem <<= step;
        bits = bits << step | rem / den;
        rem %= den;
        left -= step;
    }
    std::uint64_t m = (w != 0 ? w << q : 0) + bits;  // below 2^53
    if (2 * rem > den || (2 * rem == den && (m & 1u) != 0)) {
        ++m;
    }
    exponent = -static_cast<int>(q);
    return m;
}

// The double nearest to +-(high * 2^64 + low) / den, ties to even, for a
// numerator below 2^128 and 2 <= den < 2^48. The quotient is taken 16 bits
// at a time, so that rem << 16 stays below 2^64. A quotient of 2^53 or more
// keeps its top 53 bits, rounded on the bits under them and the remainder;
// a smaller one is extended.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the numerator's two halves, in order
inline double nearest(bool negative, std::uint64_t high, std::uint64_t low, std::uint64_t den) {
    const std::uint64_t qh = high / den;
    std::uint64_t rem = high % den;
    std::uint64_t w = 0;
    for (unsigned i = 4; i-- > 0;) {
        rem = rem << 16 | (low >> (16u * i) & 0xffffu);
        w = w << 16 | rem / den;
        rem %= den;
    }
    std::uint64_t m = 0;
    int exponent = 0;
    if (qh != 0 || w >> 53 != 0) {
        unsigned length = qh != 0 ? 64u : 0u;  // of the quotient in bits, [54, 127]
        for (std::uint64_t v = qh != 0 ? qh : w; v != 0; v >>= 1) {
            ++length;
        }
        bool half = false;
        bool below = false;
        m = shift_right(qh, w, length - 53u, half, below);
        if (half && (below || rem != 0 || (m & 1u) != 0)) {
            ++m;
        }
        exponent = static_cast<int>(length) - 53;
    } else {
        if (w == 0 && rem == 0) {
            return 0.0;
        }
        m = extend(w, rem, den, exponent);
    }
    const double magnitude = std::ldexp(static_cast<double>(m), exponent);
    return negative ? -magnitude : magnitude;
}

// The Julian date nearest to `count` ticks of Period since the Unix epoch,
// ties to even, for an integer count of up to 64 bits, signed or unsigned.
// A tick is A / B days in lowest terms, and count * A / B + 2440587.5 is
// (2 * count * A + 4881175 * B) / 2B: a numerator below 2^127 + 2^70 in
// magnitude over 2B below 2^48, taken whole in two 64-bit halves.
template <class Period, class Rep>
double julian_date_from_ticks(Rep count) {
    typedef std::ratio_divide<Period, std::ratio<86400>> days_per_tick;
    static_assert(days_per_tick::den < (1ll << 47) && days_per_tick::num < (1ll << 62) / days_per_tick::den,
                  "ticks of a nanosecond or coarser");
    const std::uint64_t a = static_cast<std::uint64_t>(days_per_tick::num);
    const std::uint64_t b = static_cast<std::uint64_t>(days_per_tick::den);
    const bool before = std::is_signed<Rep>::value && static_cast<std::int64_t>(count) < 0;
    const std::uint64_t u =
        before ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(count)) : static_cast<std::uint64_t>(count);
    std::uint64_t th = 0;
    std::uint64_t tl = 0;
    multiply(u, 2 * a, th, tl);  // 2 * |count| * A, below 2^127
    std::uint64_t eh = 0;
    std::uint64_t el = 0;
    multiply(4881175, b, eh, el);  // the epoch, below 2^70
    if (!before) {
        const std::uint64_t nl = tl + el;
        return nearest(false, th + eh + (nl < tl ? 1u : 0u), nl, 2 * b);
    }
    if (th > eh || (th == eh && tl > el)) {
        return nearest(true, th - eh - (tl < el ? 1u : 0u), tl - el, 2 * b);
    }
    return nearest(false, eh - th - (el < tl ? 1u : 0u), el - tl, 2 * b);
}

// ---------------------------------------------------------------------------
// Text out: the text form, formatted into a buffer and written to a stream
// or to chars, and the format options the std::format and fmt adapters take.

// The insertions that define the text form: width and fill before each
// number, so that whatever the stream's flags do to an int, they do here.
inline std::ostream& insert_fields(std::ostream& os, const civil& date, int second) {
    os << std::setw(4) << std::setfill('0');
    if (date.year >= -2147483647 - 1 && date.year <= 2147483647) {
        os << static_cast<int>(date.year);  // as an int, so that hex and octal read as for any int
    } else {
        os << date.year;
    }
    return os << ':' << std::setw(2) << std::setfill('0') << date.month << ':' << std::setw(2) << std::setfill('0')
              << date.day << 'T' << std::setw(2) << std::setfill('0') << second / 3600 << ':' << std::setw(2)
              << std::setfill('0') << second / 60 % 60 << ':' << std::setw(2) << std::setfill('0') << second % 60;
}

// True where the stream's flags give the decimal text that format() writes:
// decimal (or no base), no showpos, and any adjustment but internal, which
// puts a year's minus sign before the fill. The locale and left adjustment
// never change the digits (see format_with_flags()).
inline bool digits_are_plain(std::ios_base::fmtflags flags) {
    const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    return (base == std::ios_base::dec || base == 0) && (flags & std::ios_base::showpos) == 0 &&
           (flags & std::ios_base::adjustfield) != std::ios_base::internal;
}

// Two decimal digits of v, 0..99, at out.
inline void two_digits(char* out, std::uint32_t v) {
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    std::memcpy(out, pairs + 2 * static_cast<std::size_t>(v), 2);  // one 16-bit move
}

// Writes the decimal text form so that it ends at end, and returns where it
// begins: the year, of four characters or more (at most a minus sign and 14
// digits below 2^52 days), then 15 more. The date's fields are separated by
// `separator`; '-' gives ISO 8601, which writes a year below 0 as a sign and
// at least four digits (-0001) where the text form fills before the sign
// (00-1).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the separator has a default, the second none
inline char* format(char* end, const civil& date, int second, char separator = ':') {
    const std::uint32_t s = static_cast<std::uint32_t>(second);
    const std::uint32_t hours = s / 3600u;
    const std::uint32_t minutes_and_seconds = s - 3600u * hours;
    const std::uint32_t minutes = minutes_and_seconds / 60u;
    char* const tail = end - 15;
    tail[0] = separator;
    two_digits(tail + 1, static_cast<std::uint32_t>(date.month));
    tail[3] = separator;
    two_digits(tail + 4, static_cast<std::uint32_t>(date.day));
    tail[6] = 'T';
    two_digits(tail + 7, hours);
    tail[9] = ':';
    two_digits(tail + 10, minutes);
    tail[12] = ':';
    two_digits(tail + 13, minutes_and_seconds - 60u * minutes);
    if (date.year >= 0 && date.year <= 9999) {
        const std::uint32_t y = static_cast<std::uint32_t>(date.year);
        two_digits(tail - 4, y / 100u);
        two_digits(tail - 2, y % 100u);
        return tail - 4;
    }
    char* p = tail;
    std::uint64_t v = date.year < 0 ? 0 - static_cast<std::uint64_t>(date.year) : static_cast<std::uint64_t>(date.year);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const bool iso = separator == '-';
    if (date.year < 0 && !iso) {
        *--p = '-';  // the fill goes before the sign, as under the default adjustment
    }
    while (tail - p < 4) {
        *--p = '0';
    }
    if (date.year < 0 && iso) {
        *--p = '-';
    }
    return p;
}

// A stream buffer over a fixed array, for the text of other flags.
class array_buffer : public std::streambuf {
public:
    array_buffer(char* first, char* last) { setp(first, last); }
    char* end() const { return pptr(); }
};

// The text form for flags that are not plain, in [first, returned end); 96
// characters always suffice. The standard library formats the numbers on a
// stream of the classic locale that copies the flags, left adjustment made
// right: a locale's digit grouping or zeros after the digits would make
// another, unreadable instant of the text.
inline char* format_with_flags(char* first, char* last, std::ios_base::fmtflags flags, const civil& date, int second) {
    array_buffer buffer(first, last);
    std::ostream scratch(&buffer);
    scratch.imbue(std::locale::classic());
    if ((flags & std::ios_base::adjustfield) == std::ios_base::left) {
        flags = (flags & ~std::ios_base::adjustfield) | std::ios_base::right;
    }
    scratch.flags(flags & ~std::ios_base::unitbuf);
    insert_fields(scratch, date, second);
    return buffer.end();
}

// Writes the text form with one unformatted write, and leaves the stream as
// one insertion of the text would: fill '0', width used up, badbit where the
// buffer takes only a prefix of the text or throws (the exception going on
// only as exceptions() asks). A stream that is not good gets the insertions
// themselves, which write nothing and set what their sentries set.
inline std::ostream& write(std::ostream& os, const civil& date, int second) {
    char buffer[96];
    const char* begin = buffer;
    const char* end = buffer + sizeof buffer;
    if (digits_are_plain(os.flags())) {
        begin = format(buffer + sizeof buffer, date, second);
    } else {
        end = format_with_flags(buffer, buffer + sizeof buffer, os.flags(), date, second);
    }
    os.fill('0');
    if (!os.good()) {
        return insert_fields(os, date, second);
    }
    os.width(0);
    return os.write(begin, end - begin);
}

// What a value without a calendar date (a NaN, an infinity, 2^52 days or
// more) prints: plainly not a date, and read back by no reader, which names
// it in its message. The stream stays good, so later output is not lost.
const char no_date[] = "not-a-date";

inline std::ostream& write_no_date(std::ostream& os) {
    os.fill('0');
    os.width(0);
    return os << no_date;
}

// Writes the text form of a Julian date to [first, last) and returns one
// past it, or nullptr, having written nothing, where it does not fit, the
// value has no calendar date or the separator is neither ':' nor '-' (any
// other would make text that no reader takes back).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as the public to_chars, value then separator
inline char* to_chars(char* first, const char* last, double jd, char separator) {
    const instant at = split(jd);
    if (!at.valid || (separator != ':' && separator != '-')) {
        return nullptr;
    }
    const civil date = civil_from_days(at.day);
    if (date.year >= 0 && date.year <= 9999) {  // 19 characters, written in place
        if (last - first < 19) {
            return nullptr;
        }
        format(first + 19, date, at.second, separator);
        return first + 19;
    }
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    const char* const begin = format(end, date, at.second, separator);
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (last - first < static_cast<std::ptrdiff_t>(n)) {
        return nullptr;
    }
    std::memcpy(first, begin, n);
    return first + n;
}

// The options of a std::format or fmt replacement field for a Datetime,
// [[fill]align][width][iso], as the adapters need them: they check the
// options here, tell the parse context of a width taken from an argument,
// and leave fill, alignment and width to the library's own string
// formatter. The fill is one UTF-8 code point but '{' and '}'; the width is
// a number from 1 to 4096 or an argument, {}, {N} or {name} (fmt only).
struct format_options {
    enum width_source { no_width, fixed_width, next_argument, numbered_argument, named_argument };
    width_source width_from;
    std::size_t number;  // fixed_width: 1 to 4096; numbered_argument: N, below 2^31
    const char* name;    // named_argument: [name, name_end)
    const char* name_end;
    bool iso;
};

DATETIME_DETAIL_CONSTEXPR14 bool is_align(char c) { return c == '<' || c == '>' || c == '^'; }

// The bytes of the UTF-8 sequence that c begins, as fmt takes a fill: 1 for
// ASCII and for a byte that begins none.
DATETIME_DETAIL_CONSTEXPR14 std::ptrdiff_t utf8_length(char c) {
    return (static_cast<unsigned char>(c) & 0xF8u) == 0xF0u   ? 4
           : (static_cast<unsigned char>(c) & 0xF0u) == 0xE0u ? 3
           : (static_cast<unsigned char>(c) & 0xE0u) == 0xC0u ? 2
                                                              : 1;
}

DATETIME_DETAIL_CONSTEXPR14 bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first character of an argument's name, and the rest, as fmt takes them.
DATETIME_DETAIL_CONSTEXPR14 bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Reads the decimal number that begins at p, of no leading zero, and
// leaves p after it; false where it is over limit. v <= limit < 2^31 before
// each step, so v * 10 + 9 stays below 2^35.
DATETIME_DETAIL_CONSTEXPR14 bool read_decimal(const char*& p, const char* last, std::uint64_t limit,
                                              std::size_t& value) {
    if (*p == '0') {
        ++p;
        value = 0;
        return p == last || !is_digit(*p);
    }
    std::uint64_t v = 0;
    for (; p != last && is_digit(*p); ++p) {
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        if (v > limit) {
            return false;
        }
    }
    value = static_cast<std::size_t>(v);
    return true;
}

// Reads [[fill]align] from [p, last) and leaves p after it; false for a
// fill of '{' or '}'.
DATETIME_DETAIL_CONSTEXPR14 bool read_fill_and_align(const char*& p, const char* last) {
    const std::ptrdiff_t fill = p == last ? 0 : utf8_length(*p);
    if (last - p > fill && is_align(p[fill])) {
        if (*p == '{' || *p == '}') {
            return false;
        }
        p += fill + 1;
    } else if (p != last && is_align(*p)) {
        ++p;
    }
    return true;
}

// Reads the argument of a width, {}, {N} or {name}, from [p, last), p being
// past its '{', and leaves p after its '}'; false for anything else.
DATETIME_DETAIL_CONSTEXPR14 bool read_width_argument(const char*& p, const char* last, format_options& options) {
    if (p != last && *p == '}') {
        options.width_from = format_options::next_argument;
    } else if (p != last && is_digit(*p)) {
        options.width_from = format_options::numbered_argument;
        if (!read_decimal(p, last, 2147483646, options.number)) {
            return false;
        }
    } else if (p != last && is_name_start(*p)) {
        options.width_from = format_options::named_argument;
        options.name = p;
        while (p != last && (is_name_start(*p) || is_digit(*p))) {
            ++p;
        }
        options.name_end = p;
    } else {
        return false;
    }
    if (p == last || *p != '}') {
        return false;
    }
    ++p;
    return true;
}

// Reads format options from [p, last), up to its closing '}' or the end,
// leaving p there; false for options that are not these. constexpr from
// C++14, so that the adapters check them at compile time.
DATETIME_DETAIL_CONSTEXPR14 bool read_format_options(const char*& p, const char* last, format_options& options) {
    options.width_from = format_options::no_width;
    options.number = 0;
    options.name = nullptr;
    options.name_end = nullptr;
    options.iso = false;
    if (!read_fill_and_align(p, last)) {
        return false;
    }
    if (p != last && *p == '0') {
        return false;  // zero padding is for numbers
    }
    if (p != last && is_digit(*p)) {
        options.width_from = format_options::fixed_width;
        if (!read_decimal(p, last, 4096, options.number)) {
            return false;
        }
    } else if (p != last && *p == '{') {
        ++p;
        if (!read_width_argument(p, last, options)) {
            return false;
        }
    }
    if (last - p >= 3 && p[0] == 'i' && p[1] == 's' && p[2] == 'o') {
        options.iso = true;
        p += 3;
    }
    return p == last || *p == '}';
}

// ---------------------------------------------------------------------------
// Text in: one reader for the string constructor, from_chars and operator>>,
// over a source of characters that it takes one at a time and never reads
// past, so that a stream gives up only the characters of the value.

#if DATETIME_DETAIL_EXCEPTIONS
// Reports the exception being handled, which a stream buffer threw while
// a value was read, as the standard streams do: badbit, the exception going
// on only if badbit is among the stream's exceptions().
inline void report_buffer_exception(std::ios& stream) {
    const std::exception_ptr error = std::current_exception();
    try {
        stream.setstate(std::ios_base::badbit);
    } catch (const std::ios_base::failure&) {
        std::rethrow_exception(error);
    }
}
#endif

// Characters of [first, last).
class char_source {
public:
    char_source(const char* first, const char* last) : p_(first), last_(last) {}
    int peek() const { return p_ == last_ ? -1 : static_cast<unsigned char>(*p_); }
    void next() { ++p_; }
    const char* position() const { return p_; }
    bool at_end() const { return p_ == last_; }

private:
    const char* p_;
    const char* last_;
};

// Characters of a stream buffer; remembers reaching its end.
class stream_source {
public:
    explicit stream_source(std::streambuf& buffer) : buffer_(buffer) {}
    int peek() {
        typedef std::char_traits<char> traits;
        const traits::int_type c = buffer_.sgetc();
        if (traits::eq_int_type(c, traits::eof())) {
            reached_end_ = true;
            return -1;
        }
        return static_cast<unsigned char>(traits::to_char_type(c));
    }
    void next() { buffer_.sbumpc(); }
    bool reached_end() const { return reached_end_; }

private:
    std::streambuf& buffer_;
    bool reached_end_ = false;
};

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

struct parsed {
    int year, month, day, hour, minute, second;
    bool has_time;
    double fraction;  // of a second, [0, 1)
    bool has_zone;
    int offset;  // minutes east of the zero meridian
};

template <class Source>
bool take(Source& in, char c) {
    if (in.peek() != static_cast<unsigned char>(c)) {
        return false;
    }
    in.next();
    return true;
}

template <class Source>
bool two_digits(Source& in, int& value) {
    const int tens = in.peek();
    if (!is_digit(tens)) {
        return false;
    }
    in.next();
    const int ones = in.peek();
    if (!is_digit(ones)) {
        return false;
    }
    in.next();
    value = (tens - '0') * 10 + (ones - '0');
    return true;
}

// A year: an optional sign and at least four digits, within the range of
// int; or, for -999 to -1, the four characters a default stream writes
// with the fill before the sign (00-1, 0-44, -123), followed by ':'.
template <class Source>
const char* read_year(Source& in, int& year) {
    const int sign = in.peek();
    if (sign == '-' || sign == '+') {
        in.next();
    }
    const int first = in.peek();
    std::int64_t magnitude = 0;
    int digits = 0;
    for (int c = first; is_digit(c); c = in.peek()) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648) {
            return "year does not fit an int";
        }
        ++digits;
        in.next();
    }
    const bool filled_sign = sign == '-' && digits == 3 && first != '0';                                   // -123
    const bool filled_zeros = sign != '-' && sign != '+' && digits >= 1 && digits <= 2 && magnitude == 0;  // 00-1
    if (filled_zeros && take(in, '-')) {
        const int lead = in.peek();
        int more = 0;
        for (int c = lead; is_digit(c) && digits + 1 + more < 4; c = in.peek()) {
            magnitude = magnitude * 10 + (c - '0');
            ++more;
            in.next();
        }
        if (digits + 1 + more != 4 || lead == '0' || in.peek() != ':') {
            return "year needs at least four digits";
        }
        year = static_cast<int>(-magnitude);
        return nullptr;
    }
    if (digits < 4 && !(filled_sign && in.peek() == ':')) {
        return "year needs at least four digits";
    }
    const std::int64_t value = sign == '-' ? -magnitude : magnitude;
    if (value > 2147483647) {
        return "year does not fit an int";
    }
    year = static_cast<int>(value);
    return nullptr;
}

// HH:MM:SS after the 'T'.
template <class Source>
const char* read_time(Source& in, parsed& f) {
    if (!two_digits(in, f.hour)) {
        return "hours must be two digits";
    }
    if (!take(in, ':')) {
        return "expected ':' after the hours";
    }
    if (!two_digits(in, f.minute)) {
        return "minutes must be two digits";
    }
    if (!take(in, ':')) {
        return "expected ':' after the minutes";
    }
    if (!two_digits(in, f.second)) {
        return "seconds must be two digits";
    }
    return nullptr;
}

// The digits of a fraction of a second after the '.'. The first 18 are
// kept, below 10^18 and so exact in 64 bits; later ones are below the
// double's resolution.
template <class Source>
const char* read_fraction(Source& in, parsed& f) {
    std::uint64_t digits = 0;
    std::uint64_t scale = 1;
    int count = 0;
    for (int c = in.peek(); is_digit(c); c = in.peek(), ++count) {
        if (count < 18) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            scale *= 10;
        }
        in.next();
    }
    if (count == 0) {
        return "fraction of a second needs a digit after the '.'";
    }
    f.fraction = static_cast<double>(digits) / static_cast<double>(scale);
    return nullptr;
}

// HH:MM after the sign of an offset.
template <class Source>
const char* read_offset(Source& in, parsed& f, bool negative) {
    int hours = 0;
    int minutes = 0;
    if (!two_digits(in, hours) || !take(in, ':') || !two_digits(in, minutes)) {
        return "offset must be +HH:MM or -HH:MM";
    }
    if (hours > 23 || minutes > 59) {
        return "offset must be within 23:59 of the zero meridian";
    }
    f.offset = (negative ? -1 : 1) * (hours * 60 + minutes);
    return nullptr;
}

// Reads [+-]YYYY:MM:DD or [+-]YYYY-MM-DD, then optionally T (or t) and
// HH:MM:SS, a fraction of a second of any length and Z, z or an offset
// +HH:MM or -HH:MM; returns the reason where the text is not that. A tail
// once started must be complete. The fields are checked by check().
template <class Source>
const char* read(Source& in, parsed& f) {
    const parsed start = {0, 0, 0, 12, 0, 0, false, 0.0, false, 0};
    f = start;
    if (const char* why = read_year(in, f.year)) {
        return why;
    }
    const int separator = in.peek();
    if (separator != ':' && separator != '-') {
        return "expected ':' or '-' after the year";
    }
    in.next();
    if (!two_digits(in, f.month)) {
        return "month must be two digits";
    }
    if (!take(in, static_cast<char>(separator))) {
        return "expected the year's separator after the month";
    }
    if (!two_digits(in, f.day)) {
        return "day must be two digits";
    }
    if (!take(in, 'T') && !take(in, 't')) {
        return nullptr;
    }
    f.has_time = true;
    if (const char* why = read_time(in, f)) {
        return why;
    }
    if (take(in, '.')) {
        if (const char* why = read_fraction(in, f)) {
            return why;
        }
    }
    if (take(in, 'Z') || take(in, 'z')) {
        f.has_zone = true;
        return nullptr;
    }
    const int sign = in.peek();
    if (sign != '+' && sign != '-') {
        return nullptr;
    }
    in.next();
    f.has_zone = true;
    return read_offset(in, f, sign == '-');
}

// The reason the fields read are not an instant, or nullptr.
inline const char* check(const parsed& f) {
    if (f.month < 1 || f.month > 12) {
        return "month must be 01 to 12";
    }
    if (f.day < 1 || f.day > days_in_month(f.year, f.month)) {
        return "day is not in the month";
    }
    if (f.hour > 23) {
        return "hours must be 00 to 23";
    }
    if (f.minute > 59) {
        return "minutes must be 00 to 59";
    }
    if (f.second == 60) {
        return "leap second 60 cannot be represented";
    }
    if (f.second > 59) {
        return "seconds must be 00 to 59";
    }
    return nullptr;
}

// The Julian date of checked fields. Without a fraction it is the six-field
// constructor's value bit for bit (or the three-field one's for a date
// alone), an offset being taken off the fields first, so that 14:57:34+02:00
// equals 12:57:34Z; with a fraction, the day number plus the seconds from
// noon over 86400, within half an ulp or so of the instant.
inline double julian_date_of(const parsed& f) {
    if (!f.has_time) {
        return static_cast<double>(days_from_civil(f.year, f.month, f.day));
    }
    if (f.offset == 0 && f.fraction <= 0) {  // fraction is in [0, 1): no fraction, or zeros
        return static_cast<double>(days_from_civil(f.year, f.month, f.day)) + time_of_day(f.hour, f.minute, f.second);
    }
    int t = f.hour * 3600 + f.minute * 60 + f.second - f.offset * 60;  // (-86400, 172800)
    const int carry = t < 0 ? -1 : t >= 86400 ? 1 : 0;
    t -= carry * 86400;
    const double day = static_cast<double>(days_from_civil(f.year, f.month, f.day + carry));
    if (f.fraction <= 0) {
        return day + time_of_day(t / 3600, t / 60 % 60, t % 60);
    }
    return day + (static_cast<double>(t - 43200) + f.fraction) / 86400.0;
}

// The text in double quotes, with bytes outside printable ASCII, '"' and '\\'
// written as \xNN, so that a message never carries control characters or an
// early NUL.
// Beyond the first 64 bytes only the length is given, so that a message
// stays short whatever the input.
inline std::string quote(const char* text, std::size_t n) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (std::size_t i = 0; i < n && i < 64; ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\') {
            quoted += text[i];
        } else {
            quoted += "\\x";
            quoted += hex[u >> 4];
            quoted += hex[u & 0xf];
        }
    }
    quoted += '"';
    if (n > 64) {
        quoted += "... (" + std::to_string(n) + " bytes)";
    }
    return quoted;
}

// The forms a program writes most, YYYY:MM:DDTHH:MM:SS and
// YYYY-MM-DDTHH:MM:SS with a four-digit year and nothing after the seconds
// that could continue the value, read in one pass over 19 characters with
// every digit and separator checked at once; false leaves the text to
// read(), which takes the same text to the same fields.
inline bool read_common(const char* p, const char* last, parsed& f) {
    if (last - p < 19) {
        return false;
    }
    if (last - p > 19) {
        const char next = p[19];
        if (next == '.' || next == 'Z' || next == 'z' || next == '+' || next == '-') {
            return false;
        }
    }
    const auto digit = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0'; };
    const auto not_digit = [&digit](int i) { return static_cast<unsigned>(digit(i) > 9u); };  // below '0' wraps
    const auto differs = [p](int i, char c) { return static_cast<unsigned>(p[i] != c); };
    const char separator = p[4];
    const unsigned wrong = static_cast<unsigned>(separator != ':' && separator != '-') | differs(7, separator) |
                           differs(10, 'T') | differs(13, ':') | differs(16, ':') | not_digit(0) | not_digit(1) |
                           not_digit(2) | not_digit(3) | not_digit(5) | not_digit(6) | not_digit(8) | not_digit(9) |
                           not_digit(11) | not_digit(12) | not_digit(14) | not_digit(15) | not_digit(17) |
                           not_digit(18);
    if (wrong != 0) {
        return false;
    }
    const auto two = [&digit](int i) { return static_cast<int>(digit(i) * 10u + digit(i + 1)); };
    const parsed common = {two(0) * 100 + two(2), two(5), two(8), two(11), two(14), two(17), true, 0.0, false, 0};
    f = common;
    return true;
}

// Reads the whole of text, throwing std::invalid_argument that quotes it and
// says what is wrong.
inline double julian_date_of_text(const char* text, std::size_t n) {
    parsed f;
    if (read_common(text, text + n, f) && n == 19 && check(f) == nullptr) {
        return julian_date_of(f);
    }
    char_source in(text, text + n);
    const char* why = read(in, f);
    if (why == nullptr && !in.at_end()) {
        why = f.has_zone   ? "unexpected text after the offset"
              : f.has_time ? "unexpected text after the seconds"
                           : "expected 'T' or the end after the day";
    }
    if (why == nullptr) {
        why = check(f);
    }
    if (why != nullptr && n == sizeof no_date - 1 && std::memcmp(text, no_date, n) == 0) {
        why = "the text of a value that has no calendar date";
    }
    if (why != nullptr) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: " + quote(text, n) + ": " + why));
    }
    return julian_date_of(f);
}

}  // namespace datetime_detail

class Datetime {
    double julian_days;

    // The characters of a char array before its first NUL.
    static std::size_t length(const char* text, std::size_t n) {
        const void* const nul = std::memchr(text, 0, n);
        return nul == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    }

    // Noon of day number `days`.
    void init(int days) { julian_days = days; }

    // Noon of the date: its day number.
    void init(int year, int month, int days) {
        julian_days = static_cast<double>(datetime_detail::days_from_civil(year, month, days));
    }

    // The day number plus the time of day as a fraction counted from noon;
    // 12:00:00 adds exactly 0.0, so the value equals the date-only one bit
    // for bit.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order is the interface
    void init(int year, int month, int days, int hours, int minuts, int seconds) {
        init(year, month, days);
        julian_days += datetime_detail::time_of_day(hours, minuts, seconds);
    }

public:
    // Day number `days` at noon: Datetime(2451545) is 2000:01:01T12:00:00.
    // Implicit by design: an int is a count of days, so d += 30 moves d on.
    // cppcheck-suppress noExplicitConstructor
    Datetime(int days) { init(days); }  // NOLINT(google-explicit-constructor)

    // A day count of any other integer type is the same day number, held as
    // the nearest double, not cut to int: Datetime(5000000000LL).
    template <class Integer, typename std::enable_if<
                                 std::is_integral<Integer>::value && !std::is_same<Integer, int>::value, int>::type = 0>
    // cppcheck-suppress noExplicitConstructor
    Datetime(Integer days) : julian_days(static_cast<double>(days)) {}  // NOLINT(google-explicit-constructor)

    Datetime(int year, int month, int days) { init(year, month, days); }

    Datetime(int year, int month, int days, int hours, int minuts, int seconds) {
        init(year, month, days, hours, minuts, seconds);
    }

    // Reads the whole text: "YYYY:MM:DDTHH:MM:SS" as operator<< writes it,
    // the ISO 8601 extended form "YYYY-MM-DDTHH:MM:SS", RFC 3339 (a fraction
    // of a second, Z or an offset, a lower-case t), and the text a default
    // stream writes for years -999 to -1 ("00-1:01:01T12:00:00"); a date
    // alone means noon. Throws std::invalid_argument, quoting the text and
    // saying what is wrong, for any other text, a date the calendar does
    // not have, a time past 23:59:59, a leap second or a year that does not
    // fit an int. Implicit and by value as the interface has it.
    // cppcheck-suppress [noExplicitConstructor,passedByValue]
    Datetime(std::string text)  // NOLINT(google-explicit-constructor,performance-unnecessary-value-param)
        : julian_days(datetime_detail::julian_date_of_text(text.data(), text.size())) {}

    // The same for a string literal or other char array, up to its first
    // NUL, without allocating: Datetime d = "2024-10-10T12:57:34".
    template <std::size_t N>
    // cppcheck-suppress noExplicitConstructor
    Datetime(const char (&text)[N])  // NOLINT(google-explicit-constructor,*-avoid-c-arrays)
        : julian_days(datetime_detail::julian_date_of_text(text, length(text, N))) {}

    // A floating-point number of days would be truncated to whole days: use
    // from_julian_date, or add a std::chrono duration.
    template <class Float, typename std::enable_if<std::is_floating_point<Float>::value, int>::type = 0>
    Datetime(Float) = delete;  // NOLINT(google-explicit-constructor)

    // Writes the value as YYYY:MM:DDTHH:MM:SS; see the promises above. The
    // interface takes a modifiable reference; the value is not changed.
    // cppcheck-suppress constParameter
    friend std::ostream& operator<<(std::ostream& os, Datetime& dt) { return os << static_cast<const Datetime&>(dt); }

    // The same for const values and temporaries, such as the result of a + b.
    friend std::ostream& operator<<(std::ostream& os, const Datetime& dt) {
        const datetime_detail::instant at = datetime_detail::split(dt.julian_days);
        if (!at.valid) {
            return datetime_detail::write_no_date(os);
        }
        return datetime_detail::write(os, datetime_detail::civil_from_days(at.day), at.second);
    }

    Datetime& operator+=(const Datetime& r) {
        julian_days += r.julian_days;
        return *this;
    }

    Datetime operator+(const Datetime& r) const {
        Datetime sum(*this);
        return sum += r;
    }

    Datetime& operator-=(const Datetime& r) {
        julian_days -= r.julian_days;
        return *this;
    }

    Datetime operator-(const Datetime& r) const {
        Datetime difference(*this);
        return difference -= r;
    }

    // The stored number, the Julian date in days; and a value holding
    // exactly the given one.
    double julian_date() const { return julian_days; }

    static Datetime from_julian_date(double julian_date) {
        Datetime value(0);
        value.julian_days = julian_date;
        return value;
    }

    // Moves the value by a duration, converted to days as a double:
    // d += std::chrono::minutes(90).
    template <class Rep, class Period>
    Datetime& operator+=(const std::chrono::duration<Rep, Period>& d) {
        julian_days += std::chrono::duration_cast<std::chrono::duration<double, std::ratio<86400>>>(d).count();
        return *this;
    }

    template <class Rep, class Period>
    Datetime& operator-=(const std::chrono::duration<Rep, Period>& d) {
        julian_days -= std::chrono::duration_cast<std::chrono::duration<double, std::ratio<86400>>>(d).count();
        return *this;
    }

    template <class Rep, class Period>
    Datetime operator+(const std::chrono::duration<Rep, Period>& d) const {
        Datetime sum(*this);
        return sum += d;
    }

    template <class Rep, class Period>
    Datetime operator-(const std::chrono::duration<Rep, Period>& d) const {
        Datetime difference(*this);
        return difference -= d;
    }

    template <class Rep, class Period>
    friend Datetime operator+(const std::chrono::duration<Rep, Period>& d, const Datetime& dt) {
        return dt + d;
    }

    // The fields that operator<< prints, from the same rounding and carry.
    struct Fields {
        long long year;                        // cppcheck-suppress unusedStructMember
        int month, day, hour, minute, second;  // cppcheck-suppress unusedStructMember
    };

    // Throws std::out_of_range for a value that has no calendar date: not finite,
    // or 2^52 days or more.
    Fields fields() const {
        const datetime_detail::instant at = datetime_detail::split(julian_days);
        if (!at.valid) {
            DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value has no calendar date"));
        }
        const datetime_detail::civil date = datetime_detail::civil_from_days(at.day);
        const Fields f = {date.year, date.month, date.day, at.second / 3600, at.second / 60 % 60, at.second % 60};
        return f;
    }

    // Equality and order of the stored numbers. Equality is spelled as two
    // orderings, the same for every double (NaN included), so that a user's
    // -Wfloat-equal does not fire in this header.
    friend bool operator==(const Datetime& a, const Datetime& b) {
        return a.julian_days <= b.julian_days && a.julian_days >= b.julian_days;
    }
    friend bool operator!=(const Datetime& a, const Datetime& b) { return !(a == b); }
    friend bool operator<(const Datetime& a, const Datetime& b) { return a.julian_days < b.julian_days; }
    friend bool operator<=(const Datetime& a, const Datetime& b) { return a.julian_days <= b.julian_days; }
    friend bool operator>(const Datetime& a, const Datetime& b) { return a.julian_days > b.julian_days; }
    friend bool operator>=(const Datetime& a, const Datetime& b) { return a.julian_days >= b.julian_days; }

    // The instant of a system_clock time point (the Unix epoch is Julian
    // date 2440587.5): the nearest double, ties to even, for every integer
    // count of up to 64 bits, signed or unsigned, of ticks of a nanosecond
    // or coarser. Such counts stay below 2^126 days, so the double is always
    // finite and nothing throws.
    template <class Duration>
    static Datetime from_time_point(const std::chrono::time_point<std::chrono::system_clock, Duration>& tp) {
        typedef typename Duration::rep rep;
        static_assert(std::is_integral<rep>::value && sizeof(rep) <= 8, "integer ticks of up to 64 bits");
        return from_julian_date(
            datetime_detail::julian_date_from_ticks<typename Duration::period>(tp.time_since_epoch().count()));
    }

    // For a tick of a second or longer, the tick of Duration that holds the
    // second operator<< prints (its floor, counted from 1970): seconds are
    // the printed second, days the printed date, and 10:30 is hour 10. For a
    // finer tick, the nearest one to the exact value, a half tick up. The
    // default is the platform's system_clock duration: nanoseconds on
    // libstdc++, which hold only about +-292 years around 1970, microseconds
    // on libc++. Throws std::out_of_range exactly where that count does not
    // fit Duration's rep, or the value prints nothing.
    template <class Duration = std::chrono::system_clock::duration>
    std::chrono::time_point<std::chrono::system_clock, Duration> to_time_point() const {
        typedef typename Duration::rep rep;
        static_assert(std::is_integral<rep>::value && !std::is_same<rep, bool>::value && sizeof(rep) <= 8,
                      "integer ticks of up to 64 bits");
        // The rep's range from its width, in two's complement.
        const unsigned width = 8u * sizeof(rep);
        const bool is_signed = std::is_signed<rep>::value;
        const std::uint64_t above = is_signed ? (1ull << (width - 1u)) - 1u : ~0ull >> (64u - width);
        const std::uint64_t below = is_signed ? 1ull << (width - 1u) : 0u;
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!datetime_detail::ticks_since_epoch<typename Duration::period>(julian_days, below, above, negative,
                                                                           magnitude)) {
            DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value does not fit the time point's duration"));
        }
        const rep count =
            negative ? static_cast<rep>(-static_cast<std::int64_t>(magnitude - 1u) - 1) : static_cast<rep>(magnitude);
        return std::chrono::time_point<std::chrono::system_clock, Duration>(Duration(count));
    }

    static Datetime now() { return from_time_point(std::chrono::system_clock::now()); }

    // Reads one value as the string constructor does, after skipping white
    // space under skipws, taking only the characters that continue it: a
    // following ',' or space stays in the stream. Text that is not a value
    // sets failbit and leaves `value` as it was; reaching the end of the
    // input sets eofbit, as reading a number does.
    // A stream buffer that throws anything, std::ios_base::failure too and
    // even while white space is skipped, sets badbit, the exception going on
    // only if badbit is in exceptions(), as the standard extractors do.
    friend std::istream& operator>>(std::istream& is, Datetime& value) {
        std::ios_base::iostate state = std::ios_base::goodbit;
#if DATETIME_DETAIL_EXCEPTIONS
        try {
#endif
            const std::istream::sentry ok(is);
            if (!ok) {
                return is;
            }
            datetime_detail::stream_source in(*is.rdbuf());
            datetime_detail::parsed f;
            if (datetime_detail::read(in, f) == nullptr && datetime_detail::check(f) == nullptr) {
                value.julian_days = datetime_detail::julian_date_of(f);
            } else {
                state |= std::ios_base::failbit;
            }
            if (in.reached_end()) {
                state |= std::ios_base::eofbit;
            }
#if DATETIME_DETAIL_EXCEPTIONS
        } catch (...) {
            if ((is.rdstate() & is.exceptions()) != 0) {
                throw;  // the sentry's own setstate, as exceptions() asked
            }
            datetime_detail::report_buffer_exception(is);
            return is;
        }
#endif
        is.setstate(state);
        return is;
    }

    // Writes the text form to [first, last) without allocating and returns
    // one past it; nullptr, having written nothing, where it does not fit,
    // the value has no calendar date or date_separator is neither ':' nor
    // '-'. 32 characters always suffice. The digits are decimal, as a
    // default stream writes them; a date_separator of '-' gives ISO 8601,
    // 2024-10-10T12:57:34, with a year below 0 as a sign and at least four
    // digits (-0001-01-01T12:00:00), which the reader takes back.
    // to_chars, to_string and from_chars are found for a Datetime argument
    // only, so that to_string(42) does not quietly print day 42.
    friend char* to_chars(char* first, char* last, const Datetime& value, char date_separator = ':') {
        return datetime_detail::to_chars(first, last, value.julian_days, date_separator);
    }

    // The same as a string; empty for a value that has no calendar date.
    // Throws std::invalid_argument for a date_separator other than ':' or
    // '-'.
    friend std::string to_string(const Datetime& value, char date_separator = ':') {
        if (date_separator != ':' && date_separator != '-') {
            DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the date separator must be ':' or '-'"));
        }
        char buffer[32];
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, date_separator);
        return end == nullptr ? std::string() : std::string(buffer, static_cast<std::size_t>(end - buffer));
    }

    // Reads one value at first without allocating and returns one past it,
    // or nullptr with `value` unchanged where the text there is not a value
    // (a tail once started, such as "T" or "+02", must be complete). No
    // pointer is formed beyond last, so an empty range may be two nullptrs.
    // A pointer rather than std::from_chars_result, which C++11 does not
    // have.
    friend const char* from_chars(const char* first, const char* last, Datetime& value) {
        datetime_detail::parsed f;
        const char* end = nullptr;
        if (datetime_detail::read_common(first, last, f)) {
            end = first + 19;
        } else {
            datetime_detail::char_source in(first, last);
            if (datetime_detail::read(in, f) != nullptr) {
                return nullptr;
            }
            end = in.position();
        }
        if (datetime_detail::check(f) != nullptr) {
            return nullptr;
        }
        value.julian_days = datetime_detail::julian_date_of(f);
        return end;
    }
};

// Equal values hash equally, 0.0 and -0.0 among them.
namespace std {
template <>
struct hash<Datetime> {
    std::size_t operator()(const Datetime& value) const noexcept {
        const double jd = value.julian_date();
        return std::hash<double>()(jd <= 0 && jd >= 0 ? 0.0 : jd);
    }
};
}  // namespace std

#undef DATETIME_DETAIL_EXCEPTIONS
#undef DATETIME_DETAIL_THROW
#undef DATETIME_DETAIL_CONSTEXPR14

#endif  // DATETIME_DATETIME_HPP
