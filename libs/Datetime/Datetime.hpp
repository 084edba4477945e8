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
//   Datetime t("2024-10-10T00:05:07");     // reads the ISO 8601 form too
//
// What it promises:
// - Integer fields are taken as they come and carried like a calendar
//   would: (2024, 13, 1) is 1 January 2025, (2024, 3, 0) is 29 February 2024
//   and hour 24 is midnight of the next day. A month above 14 is reduced by a
//   truncating division, so (2024, 15, 1) is 3 March 2025, not 1 March. No
//   int arguments give undefined behaviour, and every date with a month from
//   1 to 12 is exact (1 January -2147483648 holds -784350575245.0).
// - Sums add the stored numbers: Datetime(30) is day number 30, so adding it
//   moves a value 30 days on, and adding Datetime(1, 1, 1) (1721426.0) moves
//   it 1721426 days on. Subtraction is the same on the other sign.
// - Printing gives the civil day and the second of day that the exact value
//   of the double rounds to, a half second up; 23:59:59.5 is 00:00:00 of the
//   next day. This holds for every value of magnitude below 2^52 days, the
//   date being the calendar's; a year of more than four digits is written
//   whole. A value of 2^52 days or more, an infinity or a NaN writes nothing
//   and sets failbit on the stream. Both are decided on the double's bits in
//   integer arithmetic, so they hold under any compiler flags, -ffast-math
//   included.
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
// - Text is outside input and is checked: Datetime(std::string) throws
//   std::invalid_argument for anything but a real date (and time) in the
//   forms it reads.

#ifndef DATETIME_DATETIME_HPP
#define DATETIME_DATETIME_HPP

#include <cstdint>
#include <cstring>
#include <exception>
#include <iomanip>
#include <ios>
#include <locale>
#include <ostream>
#include <stdexcept>
#include <string>

namespace datetime_detail {

// Floor of a / b for b > 0; the built-in division truncates toward zero.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) { return (a >= 0 ? a : a - (b - 1)) / b; }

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
inline civil civil_from_days(std::int64_t n) {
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

struct instant {
    bool valid;        // false: NaN, an infinity or 2^52 days or more
    std::int64_t day;  // day number of the civil day
    int second;        // 0..86399 since its midnight
};

// Splits a Julian date into the civil day it falls on and the second of that
// day that its exact value rounds to, a half second up; a time that rounds
// to a full day is the next day's second 0.
//
// The work is done on the double's bits, in integers, so it is exact for
// every value and no compiler flag can change it: |jd| is m / 2^n with m
// below 2^53. The seconds past the noon of the whole day are the fraction
// times 86400 = 675 * 2^7, so that fraction * 675 (below 2^63) shifted by
// n - 7 bits is the exact count of seconds and the bits shifted out are the
// part of a second. Validity comes from the exponent field alone, for the
// same reason: a NaN test can be optimised away under -ffinite-math-only.
inline instant split(double jd) {
    instant result = {false, 0, 0};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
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
        fraction = 0;  // below 2^-18 of a day, a third of a second: rounds to 0
        n = 70u;
    }
    const std::uint64_t p = fraction * 675u;                      // seconds in units of 2^(7 - n), below 2^63
    const unsigned shift = n > 7u ? n - 7u : 0u;                  // [0, 63]
    std::uint64_t seconds = n > 7u ? p >> shift : p << (7u - n);  // [0, 86399] whole seconds
    const std::uint64_t one = 1ull << shift;
    const std::uint64_t rest = p & (one - 1u);  // the part of a second is rest / one
    const bool negative = (bits >> 63) != 0;
    // Half up: a positive magnitude rounds up from a half, a negative one only past it.
    seconds += (negative ? 2 * rest > one : 2 * rest >= one) ? 1u : 0u;  // [0, 86400]
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t s = 43200 + static_cast<std::int64_t>(seconds);  // since midnight, [43200, 129600]
    if (negative) {
        day = -day;
        s = 43200 - static_cast<std::int64_t>(seconds);  // [-43200, 43200]
    }
    if (s >= 86400) {
        ++day;
        s -= 86400;
    } else if (s < 0) {
        --day;
        s += 86400;
    }
    result.valid = true;
    result.day = day;
    result.second = static_cast<int>(s);
    return result;
}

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
// never change the digits (see text()).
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
    const std::size_t i = 2 * static_cast<std::size_t>(v);
    out[0] = pairs[i];
    out[1] = pairs[i + 1];
}

// Writes the decimal text form so that it ends at end, and returns where it
// begins: the year, of four characters or more (at most a minus sign and 14
// digits below 2^52 days), then 15 more.
inline char* format(char* end, const civil& date, int second) {
    const std::uint32_t s = static_cast<std::uint32_t>(second);
    char* const tail = end - 15;
    tail[0] = ':';
    two_digits(tail + 1, static_cast<std::uint32_t>(date.month));
    tail[3] = ':';
    two_digits(tail + 4, static_cast<std::uint32_t>(date.day));
    tail[6] = 'T';
    two_digits(tail + 7, s / 3600u);
    tail[9] = ':';
    two_digits(tail + 10, s / 60u % 60u);
    tail[12] = ':';
    two_digits(tail + 13, s % 60u);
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
    if (date.year < 0) {
        *--p = '-';  // the fill goes before the sign, as under the default adjustment
    }
    while (tail - p < 4) {
        *--p = '0';
    }
    return p;
}

// A stream buffer over a fixed array, for the text of other flags.
class array_buffer : public std::streambuf {
public:
    array_buffer(char* first, char* last) { setp(first, last); }
    char* end() const { return pptr(); }
};

// The text form for the stream's flags, in [first, returned end); 96
// characters always suffice. Decimal text is formatted here. For other
// flags the standard library formats the numbers on a stream of the classic
// locale that copies the flags, left adjustment made right: a locale's digit
// grouping or zeros after the digits would make another, unreadable
// instant of the text.
inline char* text(char* first, char* last, std::ios_base::fmtflags flags, const civil& date, int second) {
    if (digits_are_plain(flags)) {
        char* const begin = format(last, date, second);
        const std::size_t n = static_cast<std::size_t>(last - begin);
        std::memmove(first, begin, n);
        return first + n;
    }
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

// Hands text to the stream buffer. A stream buffer that throws is reported
// as one insertion reports it: badbit, the exception going on only if
// badbit is among the stream's exceptions(); then -1.
inline std::streamsize put(std::ostream& os, const char* text, std::streamsize n) {
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
    try {
        return os.rdbuf()->sputn(text, n);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            os.setstate(std::ios_base::badbit);
        } catch (const std::ios_base::failure&) {
            std::rethrow_exception(error);
        }
        return -1;
    }
#else
    return os.rdbuf()->sputn(text, n);
#endif
}

// Writes the text form in one call behind one sentry, and leaves the stream
// as one insertion of the text would: fill '0', width used up, badbit where
// the buffer takes only a prefix of the text or throws. A stream whose
// sentry refuses gets the insertions themselves, which write nothing and
// set what their sentries set.
inline std::ostream& write(std::ostream& os, const civil& date, int second) {
    char buffer[96];
    const char* const end = text(buffer, buffer + sizeof buffer, os.flags(), date, second);
    const std::streamsize n = end - buffer;
    os.width(4);  // as the year's insertion has it, should the sentry throw
    os.fill('0');
    {
        const std::ostream::sentry ok(os);
        if (!ok) {
            return insert_fields(os, date, second);
        }
        os.width(0);
        if (put(os, buffer, n) < n) {
            os.setstate(std::ios_base::badbit);
        }
    }
    return os;
}

// Days in a month from 1 to 12, from the calendar itself: month 13 carries
// to January of the next year.
inline std::int64_t days_in_month(int year, int month) {
    return days_from_civil(year, month + 1, 1) - days_from_civil(year, month, 1);
}

// The text in double quotes, with bytes outside printable ASCII, '"' and '\\'
// written as \xNN, so that a message never carries control characters or an
// early NUL.
inline std::string quote(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
            quoted += c;
        } else {
            quoted += "\\x";
            quoted += hex[u >> 4];
            quoted += hex[u & 0xf];
        }
    }
    return quoted + '"';
}

[[noreturn]] inline void reject(const std::string& text, const char* why) {
    throw std::invalid_argument("Datetime: " + quote(text) + ": " + why);
}

// Reads text from the front, throwing std::invalid_argument with the reason
// given at the first thing that is not there. Never reads past the end.
class reader {
public:
    explicit reader(const std::string& text) : text_(text) {}

    bool at_end() const { return i_ == text_.size(); }

    [[noreturn]] void fail(const char* why) const { reject(text_, why); }

    void expect(char c, const char* why) {
        if (at_end() || text_[i_] != c) {
            fail(why);
        }
        ++i_;
    }

    char either(char a, char b, const char* why) {
        if (at_end() || (text_[i_] != a && text_[i_] != b)) {
            fail(why);
        }
        return text_[i_++];
    }

    int two_digits(const char* why) {
        if (text_.size() - i_ < 2 || !digit(i_) || !digit(i_ + 1)) {
            fail(why);
        }
        i_ += 2;
        return (text_[i_ - 2] - '0') * 10 + (text_[i_ - 1] - '0');
    }

    // An optional sign and at least four digits, within the range of int.
    int year() {
        const bool negative = !at_end() && text_[i_] == '-';
        if (!at_end() && (text_[i_] == '-' || text_[i_] == '+')) {
            ++i_;
        }
        const std::size_t first = i_;
        std::int64_t magnitude = 0;
        for (; !at_end() && digit(i_); ++i_) {
            magnitude = magnitude * 10 + (text_[i_] - '0');
            if (magnitude > 2147483648) {
                fail("year does not fit an int");
            }
        }
        if (i_ - first < 4) {
            fail("year needs at least four digits");
        }
        const std::int64_t value = negative ? -magnitude : magnitude;
        if (value > 2147483647) {
            fail("year does not fit an int");
        }
        return static_cast<int>(value);
    }

private:
    bool digit(std::size_t i) const { return text_[i] >= '0' && text_[i] <= '9'; }

    const std::string& text_;
    std::size_t i_ = 0;
};

struct fields {
    int year, month, day, hour, minute, second;
    bool has_time;
};

// Reads [+-]YYYY:MM:DD or [+-]YYYY-MM-DD, optionally followed by THH:MM:SS,
// the whole text and nothing else, and checks that it names a real instant.
inline fields parse(const std::string& text) {
    reader in(text);
    fields f = {0, 0, 0, 12, 0, 0, false};
    f.year = in.year();
    const char separator = in.either(':', '-', "expected ':' or '-' after the year");
    f.month = in.two_digits("month must be two digits");
    in.expect(separator, "expected the year's separator after the month");
    f.day = in.two_digits("day must be two digits");
    if (!in.at_end()) {
        f.has_time = true;
        in.expect('T', "expected 'T' or the end after the day");
        f.hour = in.two_digits("hours must be two digits");
        in.expect(':', "expected ':' after the hours");
        f.minute = in.two_digits("minutes must be two digits");
        in.expect(':', "expected ':' after the minutes");
        f.second = in.two_digits("seconds must be two digits");
        if (!in.at_end()) {
            in.fail("unexpected text after the seconds");
        }
    }
    if (f.month < 1 || f.month > 12) {
        in.fail("month must be 01 to 12");
    }
    if (f.day < 1 || f.day > days_in_month(f.year, f.month)) {
        in.fail("day is not in the month");
    }
    if (f.hour > 23) {
        in.fail("hours must be 00 to 23");
    }
    if (f.minute > 59) {
        in.fail("minutes must be 00 to 59");
    }
    if (f.second > 59) {
        in.fail("seconds must be 00 to 59");
    }
    return f;
}

}  // namespace datetime_detail

class Datetime {
    double julian_days;

    // Noon of day number `days`.
    void init(int days) { julian_days = days; }

    // Noon of the date: its day number.
    void init(int year, int month, int days) {
        julian_days = static_cast<double>(datetime_detail::days_from_civil(year, month, days));
    }

    // The day number plus the time of day as a fraction counted from noon:
    // (hours - 12) / 24 plus minutes / 1440, then seconds / 86400, each term
    // rounded once and their sum once more when added to the day number. The
    // hours are shifted to noon before the division, so 12:00:00 adds exactly
    // 0.0 and the value equals the date-only one bit for bit. The subtraction
    // is done in double so that no int hour can overflow.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order is the interface
    void init(int year, int month, int days, int hours, int minuts, int seconds) {
        init(year, month, days);
        julian_days += ((static_cast<double>(hours) - 12.0) / 24.0 + minuts / 1440.0) + seconds / 86400.0;
    }

public:
    // Day number `days` at noon: Datetime(2451545) is 2000:01:01T12:00:00.
    // Implicit by design: an int is a count of days, so d += 30 moves d on.
    // cppcheck-suppress noExplicitConstructor
    Datetime(int days) { init(days); }  // NOLINT(google-explicit-constructor)

    Datetime(int year, int month, int days) { init(year, month, days); }

    Datetime(int year, int month, int days, int hours, int minuts, int seconds) {
        init(year, month, days, hours, minuts, seconds);
    }

    // Reads "YYYY:MM:DDTHH:MM:SS", as operator<< writes it, and the ISO 8601
    // extended form "YYYY-MM-DDTHH:MM:SS"; either date alone means noon. The
    // year has an optional sign and at least four digits, every other field
    // exactly two. Throws std::invalid_argument, quoting the text and saying
    // what is wrong, for any other text, a date the calendar does not have,
    // a time past 23:59:59, or a year that does not fit an int.
    // Implicit and by value as the interface has it.
    // cppcheck-suppress noExplicitConstructor
    Datetime(std::string text) {  // NOLINT(google-explicit-constructor,performance-unnecessary-value-param)
        const datetime_detail::fields f = datetime_detail::parse(text);
        if (f.has_time) {
            init(f.year, f.month, f.day, f.hour, f.minute, f.second);
        } else {
            init(f.year, f.month, f.day);
        }
    }

    // Writes the value as YYYY:MM:DDTHH:MM:SS; see the promises above. The
    // interface takes a modifiable reference; the value is not changed.
    // cppcheck-suppress constParameter
    friend std::ostream& operator<<(std::ostream& os, Datetime& dt) { return os << static_cast<const Datetime&>(dt); }

    // The same for const values and temporaries, such as the result of a + b.
    friend std::ostream& operator<<(std::ostream& os, const Datetime& dt) {
        const datetime_detail::instant at = datetime_detail::split(dt.julian_days);
        if (!at.valid) {
            os.setstate(std::ios_base::failbit);
            return os;
        }
        const datetime_detail::civil date = datetime_detail::civil_from_days(at.day);
        return datetime_detail::write(os, date, at.second);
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
};

#endif  // DATETIME_DATETIME_HPP
