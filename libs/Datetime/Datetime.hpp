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
//   to_string(Datetime("2024-10-10T12:57:34.25Z"), Datetime::form::rfc3339, 3);
//                                          // "2024-10-10T12:57:34.250Z"
//   d.weekday();                           // 6, Saturday
//   Datetime(2024, 1, 31).plus_months(1);  // 2024:02:29T12:00:00
//   d.fields().hour;                       // 14
//   Datetime t("2024-10-10T14:57:34+02:00");  // == Datetime(2024, 10, 10, 12, 57, 34)
//   d + std::chrono::milliseconds(n);      // n steps of 1 ms, one rounding
//   d.julian_date() - 2400000.5;           // the modified Julian date, 60623.60247...
//   d.to_time_point<std::chrono::seconds>();  // 1731162454 s since 1970
//   d.floor(std::chrono::hours(24));       // 2024:11:09T00:00:00
//   elapsed<std::chrono::seconds>(t, d);   // 2597400 s, whole ticks
//   Datetime(2000, 1, 1).julian_epoch();   // 2000.0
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
//   duration), nor do bool and the character types, which are no counts.
// - Sums add the stored numbers: Datetime(30) is day number 30, so adding it
//   moves a value 30 days on, and adding Datetime(1, 1, 1) (1721426.0) moves
//   it 1721426 days on. Subtraction is the same on the other sign. A
//   std::chrono duration adds its length in days. Each sum is rounded to a
//   double, so that steps of a duration drift where one product does not.
//   Comparison and std::hash are those of the stored numbers.
// - Printing gives the civil day and the second of day that the exact value
//   of the double rounds to, a half second up; 23:59:59.5 is 00:00:00 of the
//   next day. This holds for every value of magnitude below 2^52 days, the
//   date being the calendar's; a year of more than four digits is written
//   whole. A value of 2^52 days or more, an infinity or a NaN has no
//   calendar date: it prints "not-a-date", which no reader takes, and the
//   stream stays good; to_string and the formatters write the same text,
//   and to_chars writes nothing. Both are decided on the double's bits in integer
//   arithmetic, so they hold under any compiler flags, -ffast-math
//   included. fields(), to_chars, to_string, the formatters and
//   to_time_point round the same way, from the same split. With fraction
//   digits the exact value is rounded half up at the last digit instead;
//   Datetime::shortest gives the fewest digits that read back.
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
// - Text is outside input and is checked. The string constructors (a
//   literal's and std::string_view's explicit), from_chars and operator>> read the text form, ISO 8601 and RFC 3339
//   (2024-10-10T12:57:34.250+02:00), and what a default stream writes for
//   years -999 to -1 (00-1:01:01T12:00:00), so everything operator<< writes
//   on a default stream for a year that fits an int reads back. A text
//   with a fraction of any length reads to the double nearest to its
//   instant, ties to even; one without, to the six-field value.
// - Without exceptions (-fno-exceptions) the throwing points, the string
//   constructor, to_string, fields(), to_time_point and the calendar
//   members (weekday() to plus_years()), write the message they would have
//   thrown to stderr and call std::abort(); everything else reports as it
//   does with them.

#ifndef DATETIME_DATETIME_HPP
#define DATETIME_DATETIME_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <ratio>
#include <stdexcept>
#include <string>

#include "detail/calendar.hpp"
#include "detail/chrono.hpp"
#include "detail/common.hpp"
#include "detail/pattern.hpp"
#include "detail/split.hpp"
#include "detail/text_in.hpp"
#include "detail/text_out.hpp"
#include "detail/whole_units.hpp"
#if __cplusplus >= 201703L
#include <string_view>
#endif
#include <type_traits>

// Datetime::shortest, in a class template so that the definition a use by
// reference needs before C++17 (std::max(n, Datetime::shortest)) may stand
// in a header. A base's namespace joins the argument-dependent lookup of
// every call with a Datetime argument, so this one declares no functions.
namespace datetime_constants {

template <class Unused = void>
struct text_constants {
    static constexpr int shortest = -1;
};
#if __cplusplus < 201703L
template <class Unused>
constexpr int text_constants<Unused>::shortest;
#endif

}  // namespace datetime_constants

namespace datetime_detail {

// bool and the character types are integers to the language but not day
// counts: Datetime(true) would be day 1 and Datetime('A') day 65.
template <class T>
struct is_character_or_bool
    : std::integral_constant<bool, std::is_same<T, bool>::value || std::is_same<T, char>::value ||
                                       std::is_same<T, signed char>::value || std::is_same<T, unsigned char>::value ||
                                       std::is_same<T, wchar_t>::value || std::is_same<T, char16_t>::value ||
#if defined(__cpp_char8_t)
                                       std::is_same<T, char8_t>::value ||
#endif
                                       std::is_same<T, char32_t>::value> {
};

}  // namespace datetime_detail

class Datetime : private datetime_constants::text_constants<> {
    double julian_days;

    // The day and second that operator<< prints; throws std::out_of_range
    // for a value that has no calendar date.
    datetime_detail::instant printed() const;

public:
    // ---- Building a value

    // Julian date 0, noon of 24 November -4713, as Datetime(0): so that
    // `Datetime d;` declares a value and containers such as std::map can
    // make one. With copying and == it makes Datetime std::regular.
    constexpr Datetime() noexcept : julian_days(0.0) {}

    // Day number `days` at noon: Datetime(2451545) is 2000:01:01T12:00:00.
    // Implicit by design: an int is a count of days, so d += 30 moves d on.
    // cppcheck-suppress noExplicitConstructor
    constexpr Datetime(int days) noexcept : julian_days(days) {}  // NOLINT(google-explicit-constructor)

    // A day count of any other integer type is the same day number, held as
    // the nearest double, not cut to int: Datetime(5000000000LL).
    template <class Integer,
              typename std::enable_if<std::is_integral<Integer>::value && !std::is_same<Integer, int>::value &&
                                          !datetime_detail::is_character_or_bool<Integer>::value,
                                      int>::type = 0>
    // cppcheck-suppress noExplicitConstructor
    constexpr Datetime(Integer days) noexcept  // NOLINT(google-explicit-constructor)
        : julian_days(static_cast<double>(days)) {}

    // bool and a character are no day count: Datetime(true), d += true and
    // Datetime c = 'A' do not compile, where they would be days 1 and 65.
    template <class Character,
              typename std::enable_if<datetime_detail::is_character_or_bool<Character>::value, int>::type = 0>
    Datetime(Character) = delete;  // NOLINT(google-explicit-constructor)

    // Noon of year/month/day, its day number; fields carry as the calendar
    // does. constexpr from C++14, as are the six-field constructor,
    // from_julian_date, julian_date(), the comparisons and the sums:
    // static_assert(Datetime(2000, 1, 1).julian_date() == 2451545.0).
    DATETIME_DETAIL_CONSTEXPR14 Datetime(int year, int month, int days) noexcept
        : julian_days(static_cast<double>(datetime_detail::days_from_civil(year, month, days))) {}

    // The instant of the date and time of day: the day number plus the time
    // of day as a fraction counted from noon; 12:00:00 adds exactly 0.0, so
    // the value equals the date-only one bit for bit.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order is the interface
    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime(int year, int month, int days, int hours, int minuts, int seconds) noexcept
        : julian_days(static_cast<double>(datetime_detail::days_from_civil(year, month, days)) +
                      datetime_detail::time_of_day(hours, minuts, seconds)) {}

    // Reads the whole text: "YYYY:MM:DDTHH:MM:SS" as operator<< writes it,
    // the ISO 8601 extended form "YYYY-MM-DDTHH:MM:SS" and basic form
    // "YYYYMMDDTHHMMSS", RFC 3339 (a fraction of a second, Z or an offset, a
    // lower-case t, or one space before the time), and the text a default
    // stream writes for years -999 to -1 ("00-1:01:01T12:00:00"); a date
    // alone means noon. Throws std::invalid_argument, quoting the text (its
    // first 64 bytes) and saying what is wrong, for any other text, a date
    // the calendar does not have, a time past 23:59:59, a leap second or a
    // year that does not fit an int. Implicit and by value as the interface
    // has it.
    // cppcheck-suppress [noExplicitConstructor,passedByValue]
    Datetime(std::string text)  // NOLINT(google-explicit-constructor,performance-unnecessary-value-param)
        : julian_days(datetime_detail::julian_date_of_text(text.data(), text.size())) {}

    // The same for a string literal or other char array, up to its first
    // NUL, without allocating: Datetime d("2024-10-10T12:57:34"). Explicit,
    // so that d += "2000-01-01" (2451545 days) and d == "yesterday" (which
    // would throw) do not compile.
    template <std::size_t N>
    explicit Datetime(const char (&text)[N])  // NOLINT(*-avoid-c-arrays)
        : julian_days(datetime_detail::julian_date_of_text(text, datetime_detail::length_before_nul(text, N))) {}

#if __cplusplus >= 201703L
    // The same for the whole of a std::string_view, without allocating, and
    // explicit as a literal is. A template, so that a const char*, which
    // converts to both, still takes the std::string constructor alone.
    template <class View, typename std::enable_if<std::is_same<View, std::string_view>::value, int>::type = 0>
    explicit Datetime(View text) : julian_days(datetime_detail::julian_date_of_text(text.data(), text.size())) {}
#endif

    // A floating-point number of days would be truncated to whole days: use
    // from_julian_date, or add a std::chrono duration.
    template <class Float, typename std::enable_if<std::is_floating_point<Float>::value, int>::type = 0>
    Datetime(Float) = delete;  // NOLINT(google-explicit-constructor)

    // A value holding exactly the given Julian date.
    static DATETIME_DETAIL_CONSTEXPR14 Datetime from_julian_date(double julian_date) noexcept {
        Datetime value;
        value.julian_days = julian_date;
        return value;
    }

    // A value holding the modified Julian date plus 2400000.5, rounded once:
    // MJD 0 is midnight beginning 17 November 1858.
    static Datetime from_modified_julian_date(double mjd) noexcept { return from_julian_date(mjd + 2400000.5); }

    // The instant of a system_clock time point (the Unix epoch is Julian
    // date 2440587.5): the nearest double, ties to even, for every integer
    // count of up to 64 bits, signed or unsigned, of ticks of a nanosecond
    // or coarser. Such counts stay below 2^126 days, so the double is always
    // finite and nothing throws.
    template <class Duration>
    static Datetime from_time_point(const std::chrono::time_point<std::chrono::system_clock, Duration>& tp) noexcept;

    // The system clock's instant.
    static Datetime now() noexcept { return from_time_point(std::chrono::system_clock::now()); }

    // ---- Text out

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
        return datetime_detail::write(os, datetime_detail::civil_from_days(at.day_number), at.second_of_day);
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
    friend char* to_chars(char* first, char* last, const Datetime& value, char date_separator = ':') noexcept {
        return datetime_detail::to_chars(first, last, value.julian_days, date_separator);
    }

    // The same as a string; "not-a-date", as operator<< writes it, for a
    // value that has no calendar date. Throws std::invalid_argument for a
    // date_separator other than ':' or '-'.
    friend std::string to_string(const Datetime& value, char date_separator = ':') {
        if (date_separator != ':' && date_separator != '-') {
            DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the date separator must be ':' or '-'"));
        }
        char buffer[32];
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, date_separator);
        return end == nullptr ? std::string(datetime_detail::common_constants<>::no_date)
                              : std::string(buffer, static_cast<std::size_t>(end - buffer));
    }

    // The forms of text with a fraction of a second: text is
    // YYYY:MM:DDTHH:MM:SS as operator<< writes it, iso YYYY-MM-DDTHH:MM:SS
    // and rfc3339 the iso form followed by Z.
    enum class form { text, iso, rfc3339 };

    // As a count of fraction digits, -1: the fewest that read back. A static
    // constexpr int.
    using datetime_constants::text_constants<>::shortest;

    // Writes the value in form f with fraction_digits digits after the
    // second: 0 to 9 give the exact value of the double rounded half up at
    // that digit, carrying into the second, the day and the year
    // (23:59:59.9996 at 3 digits is 00:00:00.000 of the next day), and 0
    // writes no '.'. Datetime::shortest gives the fewest digits whose text
    // reads back as the same double, bit for bit (-0.0 as 0.0), for every
    // value whose year fits an int: of the two texts of that many digits
    // either side of the value, the one rounded half up where it reads
    // back, else the other. A whole second may need a ".0" there, since a
    // text without a fraction reads as the six-field value. Returns one past
    // the text, or nullptr, having written nothing, where it does not fit,
    // the value has no calendar date or the count is another. The longest
    // text of a year that fits an int is 341 characters (319 digits, near
    // Julian date 0); 32 + fraction_digits always suffice for 0 to 9.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the value, then how it is written
    friend char* to_chars(char* first, char* last, const Datetime& value, form f, int fraction_digits) noexcept {
        return datetime_detail::to_chars(first, last, value.julian_days, f == form::text ? ':' : '-',
                                         f == form::rfc3339, fraction_digits);
    }

    // The same as a string; "not-a-date" for a value that has no calendar
    // date. Throws std::invalid_argument for a count other than 0 to 9 or
    // Datetime::shortest.
    friend std::string to_string(const Datetime& value, form f, int fraction_digits) {
        if (fraction_digits < shortest || fraction_digits > 9) {
            DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the fraction digits must be 0 to 9 or shortest"));
        }
        char buffer[352];  // the longest text of any double is 341 characters
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, f, fraction_digits);
        return end == nullptr ? std::string(datetime_detail::common_constants<>::no_date)
                              : std::string(buffer, static_cast<std::size_t>(end - buffer));
    }

    // ---- Text by a pattern
    //
    // strftime-like patterns of literal text and directives: %Y (at least
    // four digits, a sign below year 0: -0044), %y, %m, %d, %e, %j, %H, %I,
    // %p, %M, %S (whole seconds), %E<n>S (the second with n = 1 to 9 fraction
    // digits), %E*S (with the fewest digits that read back), %a, %A, %b, %B
    // (English names, whatever the locale), %G, %V, %u (the ISO week date),
    // %w (0 Sunday), %z (+0000), %Ez (+00:00), %Z (UTC), %s (seconds since
    // 1970), %F (%Y-%m-%d), %T (%H:%M:%S), %R (%H:%M), %n, %t and %%. Any
    // other directive makes a bad pattern, never a guess.
    //
    //   to_string(d, "%a, %d %b %Y %H:%M:%S GMT");  // "Thu, 10 Oct 2024 12:57:34 GMT"
    //   to_string(d, "%Y-%m-%dT%H:%M:%E3SZ");       // "2024-10-10T12:57:34.250Z"
    //   Datetime::parse("10/Oct/2024:12:57:34 +0000", "%d/%b/%Y:%H:%M:%S %z");
    //
    // The value is rounded once, before any field is taken: to the second, a
    // half up, or half up at the n-th digit where the pattern has %E<n>S, or
    // to the fewest digits with %E*S, so that 23:59:59.9996 under
    // "%a %d %b %Y %H:%M:%E3S" is the next day's weekday, date and
    // 00:00:00.000. Fraction directives of two precisions make a bad pattern.

    // Writes the text of the pattern to [first, last) without allocating and
    // returns one past it; nullptr, having written nothing, where it does
    // not fit, the pattern is bad or null, or the value has no calendar date.
    friend char* to_chars(char* first, char* last, const Datetime& value, const char* pattern) noexcept {
        std::size_t needed = 0;
        return pattern == nullptr ? nullptr
                                  : datetime_detail::write_pattern(first, last, value.julian_days, pattern,
                                                                   pattern + std::strlen(pattern), 0, "UTC", 3, needed);
    }

    // The same as a string; "not-a-date" for a value that has no calendar
    // date. Throws std::invalid_argument, quoting the pattern and naming the
    // byte, for a bad pattern.
    friend std::string to_string(const Datetime& value, const char* pattern) {
        return datetime_detail::pattern_text(
            value.julian_days, pattern, pattern == nullptr ? nullptr : pattern + std::strlen(pattern), 0, "UTC", 3);
    }

    friend std::string to_string(const Datetime& value, const std::string& pattern) {
        return datetime_detail::pattern_text(value.julian_days, pattern.data(), pattern.data() + pattern.size(), 0,
                                             "UTC", 3);
    }

    // The fields that operator<< prints, from the same rounding and carry.
    struct Fields {
        long long year;                        // cppcheck-suppress unusedStructMember
        int month, day, hour, minute, second;  // cppcheck-suppress unusedStructMember
    };

    // Throws std::out_of_range for a value that has no calendar date: not
    // finite, or 2^52 days or more.
    Fields fields() const;

    // ---- The calendar of the printed day
    //
    // Each of these works on the civil date that operator<< prints, rounded
    // as the text is (23:59:59.6 belongs to the next day), and throws
    // std::out_of_range, as fields() does, for a value that has no calendar
    // date: not finite, or 2^52 days or more.

    // ISO 8601 weekday: 1 Monday to 7 Sunday.
    int weekday() const { return datetime_detail::weekday_of(printed().day_number); }

    // Day of the year: 1 for 1 January to 365, or 366 in a leap year.
    int day_of_year() const { return datetime_detail::day_of_year_of(printed().day_number); }

    // An ISO 8601 week date: the week-numbering year, which is that of the
    // week's Thursday and so differs from the calendar year for a few days
    // around 1 January, the week 1 to 53 and the weekday 1 (Monday) to 7.
    struct IsoWeek {
        long long year;  // cppcheck-suppress unusedStructMember
        int week;        // cppcheck-suppress unusedStructMember
        int weekday;     // cppcheck-suppress unusedStructMember
    };

    IsoWeek iso_week() const;

    // Whether an astronomical year is a Gregorian leap year (divisible by 4,
    // and by 400 if by 100), for every long long.
    static bool is_leap_year(long long year) noexcept { return datetime_detail::is_leap_year(year); }

    // Days in month 1 to 12 of any year; throws std::out_of_range for
    // another month.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order
    static int days_in_month(long long year, int month);

    // The value moved by the whole number of days that takes the printed
    // date n calendar months on (back for n < 0), the day clamped to the
    // last of the new month: 2024-01-31 plus 1 month is 2024-02-29. The days
    // are added in one addition, so the time of day stays as far as the
    // double holds it. Throws std::out_of_range where the value has no
    // calendar date or the new date's day number would be 2^52 or more in
    // magnitude, for every n.
    Datetime plus_months(long long n) const;

    // The same for n calendar years: 2024-02-29 plus 1 year is 2025-02-28.
    Datetime plus_years(long long n) const;

    // ---- Text in

    // Reads one value as the string constructor does, after skipping white
    // space under skipws, taking only the characters that continue it: a
    // following ',' or space stays in the stream. Text that is not a value
    // sets failbit and leaves `value` as it was; reaching the end of the
    // input sets eofbit, as reading a number does. A stream buffer that
    // throws anything, std::ios_base::failure too and even while white space
    // is skipped, sets badbit, the exception going on only if badbit is in
    // exceptions(), as the standard extractors do.
    friend std::istream& operator>>(std::istream& is, Datetime& value) {
        return datetime_detail::extract(is, value.julian_days);
    }

    // Reads one value at first without allocating and returns one past it,
    // or nullptr with `value` unchanged where the text there is not a value
    // (a tail once started, such as "T" or "+02", must be complete). No
    // pointer is formed beyond last, so an empty range may be two nullptrs.
    // A pointer rather than std::from_chars_result, which C++11 does not
    // have.
    friend const char* from_chars(const char* first, const char* last, Datetime& value) noexcept {
        return datetime_detail::from_chars(first, last, value.julian_days);
    }

    // Reads the whole text by a pattern of the directives above. Literal
    // text matches itself, and a space, %n or %t any run of white space,
    // none included. Names are read in either case, in full or abbreviated
    // (%a %A %b %B), and %p takes AM or PM with %I. Numbers take one or two
    // digits (%j up to three, %e a leading space), %Y and %G an optional sign
    // and digits, four where another number follows at once (%Y%m%d), %y
    // 69-99 as 1969-1999 and 00-68 as 2000-2068; %S, %E<n>S and %E*S a
    // fraction of any length after '.' or ','; %s a sign, digits and a
    // fraction; %z and %Ez Z, +hh, +hhmm or +hh:mm; %Z UTC, GMT or Z. The
    // pattern must name a whole date: %Y (or %y) with %m and %d (or %F) or
    // with %j, %G %V and a weekday, or %s; without a time of day the value
    // is noon. Every field is checked, against the date too (a weekday name
    // that is not the date's), and a field read twice must agree. The value
    // is the one the string constructor gives for the same instant in
    // RFC 3339: the nearest double with a fraction, the six-field value
    // without. Throws std::invalid_argument, quoting the text (its first 64
    // bytes) and saying at which byte what was expected, or quoting the
    // pattern where it is bad.
    static Datetime parse(const std::string& text, const char* pattern);

    // Reads a value by the pattern at first without allocating and returns
    // one past it, or nullptr with `value` unchanged where the text there is
    // not one, or the pattern is bad or null.
    friend const char* from_chars(const char* first, const char* last, Datetime& value, const char* pattern) noexcept {
        return datetime_detail::from_chars(first, last, value.julian_days, pattern);
    }

    // ---- Arithmetic

    // Adds the stored numbers: Datetime(30) moves a value 30 days on.
    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime& operator+=(const Datetime& r) noexcept {
        julian_days = datetime_detail::opaque(julian_days + r.julian_days);
        return *this;
    }

    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime operator+(const Datetime& r) const noexcept {
        Datetime sum(*this);
        return sum += r;
    }

    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime& operator-=(const Datetime& r) noexcept {
        julian_days = datetime_detail::opaque(julian_days - r.julian_days);
        return *this;
    }

    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime operator-(const Datetime& r) const noexcept {
        Datetime difference(*this);
        return difference -= r;
    }

    // Moves the value by a duration, converted to days as a double:
    // d += std::chrono::minutes(90). Each step rounds the sum to a double,
    // so a million steps of 1 ms end seconds off: add n * step once. Each
    // sum is opaque, so that -ffast-math drifts as other flags do rather than
    // folding a loop of steps. A user's number type as the rep may throw; an
    // arithmetic one cannot.
    template <class Rep, class Period>
    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime& operator+=(const std::chrono::duration<Rep, Period>& d) noexcept(
        std::is_arithmetic<Rep>::value) {
        julian_days = datetime_detail::opaque(
            julian_days + std::chrono::duration_cast<std::chrono::duration<double, std::ratio<86400>>>(d).count());
        return *this;
    }

    template <class Rep, class Period>
    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime& operator-=(const std::chrono::duration<Rep, Period>& d) noexcept(
        std::is_arithmetic<Rep>::value) {
        julian_days = datetime_detail::opaque(
            julian_days - std::chrono::duration_cast<std::chrono::duration<double, std::ratio<86400>>>(d).count());
        return *this;
    }

    template <class Rep, class Period>
    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime operator+(const std::chrono::duration<Rep, Period>& d) const
        noexcept(std::is_arithmetic<Rep>::value) {
        Datetime sum(*this);
        return sum += d;
    }

    template <class Rep, class Period>
    DATETIME_DETAIL_CONSTEXPR_SUMS Datetime operator-(const std::chrono::duration<Rep, Period>& d) const
        noexcept(std::is_arithmetic<Rep>::value) {
        Datetime difference(*this);
        return difference -= d;
    }

    template <class Rep, class Period>
    friend DATETIME_DETAIL_CONSTEXPR_SUMS Datetime operator+(
        const std::chrono::duration<Rep, Period>& d, const Datetime& dt) noexcept(std::is_arithmetic<Rep>::value) {
        return dt + d;
    }

    // ---- Numbers, order and the clock

    // The stored number, the Julian date in days.
    constexpr double julian_date() const noexcept { return julian_days; }

    // The modified Julian date, julian_date() - 2400000.5, rounded once.
    double modified_julian_date() const noexcept { return julian_days - 2400000.5; }

    // to - from, the difference of the stored numbers, as a std::chrono
    // duration of days: std::chrono::duration<double>(elapsed(a, b)) is
    // seconds. Found for Datetime arguments only, as to_string is.
    friend std::chrono::duration<double, std::ratio<86400>> elapsed(const Datetime& from, const Datetime& to) noexcept {
        return std::chrono::duration<double, std::ratio<86400>>(to.julian_days - from.julian_days);
    }

    // Equality and order of the stored numbers. Equality is spelled as two
    // orderings, the same for every double (NaN included), so that a user's
    // -Wfloat-equal does not fire in this header.
    friend constexpr bool operator==(const Datetime& a, const Datetime& b) noexcept {
        return a.julian_days <= b.julian_days && a.julian_days >= b.julian_days;
    }
    friend constexpr bool operator!=(const Datetime& a, const Datetime& b) noexcept { return !(a == b); }
    friend constexpr bool operator<(const Datetime& a, const Datetime& b) noexcept {
        return a.julian_days < b.julian_days;
    }
    friend constexpr bool operator<=(const Datetime& a, const Datetime& b) noexcept {
        return a.julian_days <= b.julian_days;
    }
    friend constexpr bool operator>(const Datetime& a, const Datetime& b) noexcept {
        return a.julian_days > b.julian_days;
    }
    friend constexpr bool operator>=(const Datetime& a, const Datetime& b) noexcept {
        return a.julian_days >= b.julian_days;
    }

    // For a tick of whole seconds, the tick of Duration that holds the
    // second operator<< prints (its floor, counted from 1970): seconds are
    // the printed second, days the printed date, and 10:30 is hour 10. For a
    // tick of 1/N of a second, the nearest one to the exact value, a half
    // tick up; other periods do not compile. The
    // default is the platform's system_clock duration: nanoseconds on
    // libstdc++, which hold only about +-292 years around 1970, microseconds
    // on libc++. Throws std::out_of_range exactly where that count does not
    // fit Duration's rep, or the value has no calendar date (2^52 days or
    // more, not finite), however wide the rep: there is no printed second.
    template <class Duration = std::chrono::system_clock::duration>
    std::chrono::time_point<std::chrono::system_clock, Duration> to_time_point() const;

    // The boundary of whole units of a std::chrono duration at or below
    // (floor), at or above (ceil) or nearest to (round, a half up where
    // std::chrono::round takes the even one) the exact value of the double,
    // the units counted from 1970-01-01T00:00:00 as std::chrono counts them
    // on the system clock: floor of 23:59:59.7 to std::chrono::hours(24) is
    // that day's midnight, where to_time_point<days>() is the printed
    // date, the next day's. A boundary at a whole second is the value the
    // six-field constructor gives its fields, bit for bit, a finer one the
    // nearest double; that value, which may lie an ulp either side of the
    // boundary, stands for it: floor gives the last boundary whose value is
    // at or below this one, ceil the first at or above it, so that
    // floor(x) <= x <= ceil(x) and a boundary's value is its own floor,
    // ceil and round. The unit is the duration itself, count and all
    // (std::chrono::minutes(15)), of whole ticks of a nanosecond or
    // coarser; std::invalid_argument for one that is not positive or is
    // 10^14 s or more, std::out_of_range for a value that has no calendar
    // date.
    //   Datetime(2024, 10, 10, 12, 57, 34).floor(std::chrono::minutes(15));  // 2024:10:10T12:45:00
    //   Datetime(2024, 10, 10, 12, 57, 34).round(std::chrono::hours(1));     // 2024:10:10T13:00:00
    template <class Rep, class Period>
    Datetime floor(const std::chrono::duration<Rep, Period>& unit) const;
    template <class Rep, class Period>
    Datetime ceil(const std::chrono::duration<Rep, Period>& unit) const;
    template <class Rep, class Period>
    Datetime round(const std::chrono::duration<Rep, Period>& unit) const;

    // The Julian epoch, 2000 + (JD - 2451545) / 365.25, and the Besselian
    // epoch, 1900 + (JD - 2415020.31352) / 365.242198781, of the stored
    // Julian date in whatever scale it counts (TT by convention): the
    // double nearest to the exact value of the formula, its decimal
    // constants taken exactly, ties to even, on integers. The same holds
    // for the inverses below, each the Datetime holding that Julian date.
    // Exact for every value from 2^-22 days (2^-50 for the Julian epochs)
    // to 2^87 days in magnitude and 0; beyond, within an ulp.
    //   Datetime(2000, 1, 1).julian_epoch();      // 2000.0
    //   Datetime::from_besselian_epoch(1950.0);   // JD 2433282.42345905
    double julian_epoch() const noexcept { return datetime_detail::affine_nearest(julian_days, 4, -6884180, 1461); }
    double besselian_epoch() const noexcept {
        return datetime_detail::affine_nearest(julian_days, 1000000000, -1721060135836100, 365242198781);
    }
    static Datetime from_julian_epoch(double epoch) noexcept {
        return from_julian_date(datetime_detail::affine_nearest(epoch, 1461, 6884180, 4));
    }
    static Datetime from_besselian_epoch(double epoch) noexcept {
        return from_julian_date(datetime_detail::affine_nearest(epoch, 365242198781, 1721060135836100, 1000000000));
    }
};

// to.to_time_point<Duration>() - from.to_time_point<Duration>(): whole
// ticks, so that a flight between two whole-second texts lasts a whole
// number of seconds: elapsed<std::chrono::seconds>(a, b). Declared here
// rather than found by argument-dependent lookup, which before C++20 does
// not take explicit template arguments. Throws std::out_of_range where
// to_time_point does or the difference does not fit Duration's rep.
template <class Duration>
Duration elapsed(const Datetime& from, const Datetime& to);

// Equal values hash equally, 0.0 and -0.0 among them.
namespace std {
template <>
struct hash<Datetime> {
    std::size_t operator()(const Datetime& value) const noexcept { return datetime_detail::hash(value.julian_date()); }
};
}  // namespace std

// ---------------------------------------------------------------------------
// Definitions of the members declared above.

inline datetime_detail::instant Datetime::printed() const {
    const datetime_detail::instant at = datetime_detail::split(julian_days);
    if (!at.valid) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value has no calendar date"));
    }
    return at;
}

inline Datetime Datetime::parse(const std::string& text, const char* pattern) {
    return from_julian_date(datetime_detail::julian_date_by_pattern(text.data(), text.size(), pattern));
}

inline Datetime::Fields Datetime::fields() const {
    const datetime_detail::instant at = printed();
    const datetime_detail::civil date = datetime_detail::civil_from_days(at.day_number);
    const Fields f = {
        date.year, date.month, date.day, at.second_of_day / 3600, at.second_of_day / 60 % 60, at.second_of_day % 60};
    return f;
}

inline Datetime::IsoWeek Datetime::iso_week() const {
    const datetime_detail::iso_week_date date = datetime_detail::iso_week_of(printed().day_number);
    const IsoWeek week = {date.year, date.week, date.weekday};
    return week;
}

inline int Datetime::days_in_month(long long year, int month) {
    if (month < 1 || month > 12) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the month must be 1 to 12"));
    }
    return datetime_detail::days_in_month(year, month);
}

inline Datetime Datetime::plus_months(long long n) const {
    const std::int64_t from = printed().day_number;
    std::int64_t to = 0;
    if (!datetime_detail::add_months(from, n, to)) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the moved date has no day number below 2^52"));
    }
    // |to - from| < 2^53, exact as a double, so the sum is rounded once.
    return from_julian_date(julian_days + static_cast<double>(to - from));
}

inline Datetime Datetime::plus_years(long long n) const {
    // A move of more years than add_months takes in months (9.4e13) leaves
    // every day number below 2^52; 12 * n is formed only within it.
    const long long most = datetime_detail::max_month_shift / 12;
    if (n > most || n < -most) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the moved date has no day number below 2^52"));
    }
    return plus_months(12 * n);
}

template <class Rep, class Period>
Datetime Datetime::floor(const std::chrono::duration<Rep, Period>& unit) const {
    return from_julian_date(datetime_detail::boundary_of(julian_days, unit, datetime_detail::to_unit::floor));
}

template <class Rep, class Period>
Datetime Datetime::ceil(const std::chrono::duration<Rep, Period>& unit) const {
    return from_julian_date(datetime_detail::boundary_of(julian_days, unit, datetime_detail::to_unit::ceil));
}

template <class Rep, class Period>
Datetime Datetime::round(const std::chrono::duration<Rep, Period>& unit) const {
    return from_julian_date(datetime_detail::boundary_of(julian_days, unit, datetime_detail::to_unit::round));
}

template <class Duration>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the interval's ends, in order
Duration elapsed(const Datetime& from, const Datetime& to) {
    typedef typename Duration::rep rep;
    const rep a = from.to_time_point<Duration>().time_since_epoch().count();
    const rep b = to.to_time_point<Duration>().time_since_epoch().count();
    // b - a where it fits the rep, told before it is formed.
    const bool fits = std::is_signed<rep>::value ? (a < 0 ? b <= std::numeric_limits<rep>::max() + a
                                                          : b >= std::numeric_limits<rep>::min() + a)
                                                 : b >= a;
    if (!fits) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the difference does not fit the duration's rep"));
    }
    return Duration(static_cast<rep>(b - a));
}

template <class Duration>
Datetime Datetime::from_time_point(const std::chrono::time_point<std::chrono::system_clock, Duration>& tp) noexcept {
    typedef typename Duration::rep rep;
    static_assert(std::is_integral<rep>::value && !std::is_same<rep, bool>::value && sizeof(rep) <= 8,
                  "integer ticks of up to 64 bits");
    return from_julian_date(
        datetime_detail::julian_date_from_ticks<typename Duration::period>(tp.time_since_epoch().count()));
}

template <class Duration>
std::chrono::time_point<std::chrono::system_clock, Duration> Datetime::to_time_point() const {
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

#endif  // DATETIME_DATETIME_HPP
