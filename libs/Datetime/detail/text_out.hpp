// Text out: the text form YYYY:MM:DDTHH:MM:SS (or ISO 8601 with '-')
// formatted into a buffer, written to a stream as one insertion under the
// stream's flags, or to chars. A change to what text is written goes here.
#ifndef DATETIME_DETAIL_TEXT_OUT_HPP
#define DATETIME_DETAIL_TEXT_OUT_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <ostream>

#include "calendar.hpp"
#include "common.hpp"
#include "split.hpp"
#include "wide.hpp"

namespace datetime_detail {

// True where the stream's flags give the decimal text that format() writes:
// decimal (or no base), no showpos, and any adjustment but internal, which
// puts a year's minus sign before the fill. The locale and left adjustment
// never change the digits (see put_number()).
inline bool digits_are_plain(std::ios_base::fmtflags flags) {
    const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    return (base == std::ios_base::dec || base == 0) && (flags & std::ios_base::showpos) == 0 &&
           (flags & std::ios_base::adjustfield) != std::ios_base::internal;
}

// Two decimal digits of v, 0..99, at out.
inline void write_two_digits(char* out, std::uint32_t v) {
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
inline char* format(char* end, const civil& date, int second_of_day, char separator = ':') {
    const std::uint32_t s = static_cast<std::uint32_t>(second_of_day);
    const std::uint32_t hours = s / 3600u;
    const std::uint32_t minutes_and_seconds = s - 3600u * hours;
    const std::uint32_t minutes = minutes_and_seconds / 60u;
    char* const tail = end - 15;
    tail[0] = separator;
    write_two_digits(tail + 1, static_cast<std::uint32_t>(date.month));
    tail[3] = separator;
    write_two_digits(tail + 4, static_cast<std::uint32_t>(date.day));
    tail[6] = 'T';
    write_two_digits(tail + 7, hours);
    tail[9] = ':';
    write_two_digits(tail + 10, minutes);
    tail[12] = ':';
    write_two_digits(tail + 13, minutes_and_seconds - 60u * minutes);
    if (date.year >= 0 && date.year <= 9999) {
        const std::uint32_t y = static_cast<std::uint32_t>(date.year);
        write_two_digits(tail - 4, y / 100u);
        write_two_digits(tail - 2, y % 100u);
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

// One number of the text form as a stream of the classic locale inserts an
// int (a long long for a year beyond int) under `flags`, at least `width`
// characters with the fill '0', written at p; returns the end. Octal and
// hexadecimal are of the unsigned type of the same width and take no sign;
// showbase adds 0x (0X under uppercase) or a leading 0 to a number that is
// not zero; showpos a '+' to a decimal one. The fill goes before the whole
// number, or under internal adjustment after its sign or 0x, as the
// standard streams pad. No locale: grouped digits would make another,
// unreadable instant of the text.
inline char* put_number(char* p, std::int64_t value, bool is_int, int width, std::ios_base::fmtflags flags) {
    const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
    const unsigned radix = base == std::ios_base::hex ? 16u : base == std::ios_base::oct ? 8u : 10u;
    const char* const symbols = (flags & std::ios_base::uppercase) != 0 ? "0123456789ABCDEFX" : "0123456789abcdefx";
    const bool decimal = radix == 10u;
    std::uint64_t u = static_cast<std::uint64_t>(value);
    if (!decimal && is_int) {
        u = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));  // as unsigned int
    } else if (decimal && value < 0) {
        u = 0 - u;  // the magnitude
    }
    char number[32];
    char* const end = number + sizeof number;
    char* d = end;
    do {
        *--d = symbols[u % radix];
        u /= radix;
    } while (u != 0);
    const bool base_shown = (flags & std::ios_base::showbase) != 0 && value != 0 && !decimal;
    if (base_shown && radix == 8u) {
        *--d = '0';  // a digit, as far as padding goes
    }
    const char* digits = d;
    if (base_shown && radix == 16u) {
        *--d = symbols[16];
        *--d = '0';
    } else if (decimal && (value < 0 || (flags & std::ios_base::showpos) != 0)) {
        *--d = value < 0 ? '-' : '+';
    }
    const std::ptrdiff_t length = end - d;
    const std::ptrdiff_t pad = width > length ? width - length : 0;
    const char* const fill_at = (flags & std::ios_base::adjustfield) == std::ios_base::internal ? digits : d;
    std::memcpy(p, d, static_cast<std::size_t>(fill_at - d));
    p += fill_at - d;
    std::memset(p, '0', static_cast<std::size_t>(pad));
    p += pad;
    std::memcpy(p, fill_at, static_cast<std::size_t>(end - fill_at));
    return p + (end - fill_at);
}

// The text form for flags that are not plain, from first; returns its end.
// 96 characters always suffice. Left adjustment acts as right, so that the
// fill goes before the digits.
inline char* format_with_flags(char* first, std::ios_base::fmtflags flags, const civil& date, int second_of_day) {
    const bool is_int = date.year >= -2147483647 - 1 && date.year <= 2147483647;
    char* p = put_number(first, date.year, is_int, 4, flags);
    const char separators[5] = {':', ':', 'T', ':', ':'};
    const int numbers[5] = {date.month, date.day, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
    for (int i = 0; i < 5; ++i) {
        *p++ = separators[i];
        p = put_number(p, numbers[i], true, 2, flags);
    }
    return p;
}

// Writes the text form with one unformatted write, and leaves the stream as
// one insertion of the text would: fill '0', width used up, badbit where the
// buffer takes only a prefix of the text or throws (the exception going on
// only as exceptions() asks). On a stream that is not good the write's
// sentry writes nothing and sets what an insertion's would.
inline std::ostream& write(std::ostream& os, const civil& date, int second_of_day) {
    char buffer[96];
    const char* begin = buffer;
    const char* end = buffer + sizeof buffer;
    if (digits_are_plain(os.flags())) {
        begin = format(buffer + sizeof buffer, date, second_of_day);
    } else {
        end = format_with_flags(buffer, os.flags(), date, second_of_day);
    }
    os.fill('0');
    os.width(0);
    return os.write(begin, end - begin);
}

// What a value without a calendar date (a NaN, an infinity, 2^52 days or
// more) prints, no_date: the stream stays good, so later output is not lost.
inline std::ostream& write_no_date(std::ostream& os) {
    os.fill('0');
    os.width(0);
    return os << common_constants<>::no_date;
}

// The date and time of the instant at first, and returns where the `tail`
// characters after it go; nullptr where they do not all fit [first, last),
// having written nothing. A four-digit year is written in place.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as the public to_chars, value then form
inline char* write_head(char* first, const char* last, std::int64_t day_number, std::int64_t second_of_day,
                        char separator, std::size_t tail) {
    const civil date = civil_from_days(day_number);
    const int second = static_cast<int>(second_of_day);
    const std::size_t room = static_cast<std::size_t>(last - first);
    char* p = first;
    if (date.year >= 0 && date.year <= 9999) {
        if (room < 19 + tail) {
            return nullptr;  // before first + 19 is formed, which may be past last
        }
        p += 19;
        format(p, date, second, separator);
    } else {
        char head[32];
        char* const end = head + sizeof head;
        const char* const begin = format(end, date, second, separator);
        const std::size_t n = static_cast<std::size_t>(end - begin);
        if (room < n + tail) {
            return nullptr;
        }
        std::memcpy(first, begin, n);
        p = first + n;
    }
    return p;
}

// Writes the text form of a Julian date to [first, last) and returns one
// past it, or nullptr, having written nothing, where it does not fit, the
// value has no calendar date or the separator is neither ':' nor '-' (any
// other would make text that no reader takes back); with zone_z, a 'Z'
// after it.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as the public to_chars, value then separator
inline char* to_chars(char* first, const char* last, double jd, char separator, bool zone_z = false) {
    const instant at = split(jd);
    if (!at.valid || (separator != ':' && separator != '-')) {
        return nullptr;
    }
    char* const p = write_head(first, last, at.day_number, at.second_of_day, separator, zone_z ? 1 : 0);
    if (p == nullptr || !zone_z) {
        return p;
    }
    *p = 'Z';
    return p + 1;
}

// ---- Fractions of a second
//
// A part of a second p / 2^bits has exactly `bits` decimal places, so its
// digits come exactly from multiplying by ten and taking what passes 2^bits;
// what is left decides the rounding. Number is narrow where every product
// stays below 2^64 and fraction_wide otherwise.

// Below 2^1152. The largest use is a part of a second of a subnormal day
// count, 1070 bits (2^-1074 days is 675 * 2^-1067 s, scaled by 8), times
// 10^9 below 2^30: 1100 bits.
typedef wide<36> fraction_wide;

// The most fraction digits a part of a second of 1070 bits has, one per
// bit, as 2^-k has k decimal places, with room to spare.
const unsigned most_fraction_digits = 1072;

// A part of a second as a Number: numerator / 2^bits, or its complement.
template <class Number>
Number part_of_second(const fine_time& t) {
    Number r(t.numerator);
    return t.complement ? difference(Number::power_of_two(t.bits), r) : r;
}

// The instant, then the fraction digits [digits, digits + count) after a
// '.', where count > 0, and 'Z' where zone_z; nullptr where it does not fit.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as the public to_chars, value then form
inline char* write_instant(char* first, const char* last, std::int64_t day_number, std::int64_t second_of_day,
                           char separator, bool zone_z, const char* digits, std::size_t count) {
    char* p =
        write_head(first, last, day_number, second_of_day, separator, (count > 0 ? count + 1 : 0) + (zone_z ? 1 : 0));
    if (p == nullptr) {
        return nullptr;
    }
    if (count > 0) {
        *p++ = '.';
        std::memcpy(p, digits, count);
        p += count;
    }
    if (zone_z) {
        *p++ = 'Z';
    }
    return p;
}

// Adds a second carried by a fraction's rounding, and the day it carries
// into, in a day of day_seconds seconds (86401 for one that ends in a leap
// second).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the day, then the second within it
inline void carry_second(std::int64_t& day_number, std::int64_t& second_of_day, std::int64_t day_seconds) {
    if (++second_of_day >= day_seconds) {
        second_of_day -= day_seconds;
        ++day_number;
    }
}

// The instant t rounded half up at `count` fraction digits, 0 to 9, the
// carry going into t's second, day and year: returns the digits' value,
// below 10^count. p * 10^count stays below 2^(bits + 30), which Number
// holds.
template <class Number>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the instant, then how it is rounded
std::uint32_t round_fraction(fine_time& t, unsigned count, std::int64_t day_seconds) {
    Number r = part_of_second<Number>(t);
    r.multiply(wide_constants<>::powers_of_ten[count]);
    std::uint32_t value = r.take_above(t.bits);
    if (t.bits > 0 && r.bit(t.bits - 1)) {
        ++value;
    }
    if (value == wide_constants<>::powers_of_ten[count]) {
        value = 0;
        carry_second(t.day_number, t.second_of_day, day_seconds);
    }
    return value;
}

// The text of t rounded half up at `count` fraction digits.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): as the public to_chars, value then form
template <class Number>
char* write_rounded(char* first, const char* last, fine_time t, char separator, bool zone_z, unsigned count,
                    std::int64_t day_seconds) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    std::uint32_t value = round_fraction<Number>(t, count, day_seconds);
    // Second 86400 of a day that ends in a leap second is 23:59:59's
    // text with 60 for the seconds.
    const bool leap_second = t.second_of_day == 86400;
    char* p = write_head(first, last, t.day_number, t.second_of_day - (leap_second ? 1 : 0), separator,
                         (count > 0 ? count + 1 : 0) + (zone_z ? 1 : 0));
    if (p == nullptr) {
        return nullptr;
    }
    if (leap_second) {
        p[-2] = '6';
        p[-1] = '0';
    }
    if (count > 0) {
        *p = '.';
        unsigned i = count;
        for (; i >= 2; i -= 2, value /= 100) {
            write_two_digits(p + i - 1, value % 100);
        }
        if (i == 1) {
            p[1] = static_cast<char>('0' + value);
        }
        p += count + 1;
    }
    if (zone_z) {
        *p++ = 'Z';
    }
    return p;
}

// Whether the text of a whole second (day, second), without a fraction,
// reads back as the double of `bits`: such text is the six-field value.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the day, the second, then the double they must give
inline bool whole_second_reads_back(std::int64_t day_number, std::int64_t second_of_day, std::uint64_t bits) {
    if (second_of_day == 86400) {
        ++day_number;
        second_of_day = 0;
    }
    const int s = static_cast<int>(second_of_day);
    const double v = static_cast<double>(day_number) + time_of_day(s / 3600, s / 60 % 60, s % 60);
    std::uint64_t back = 0;
    std::memcpy(&back, &v, sizeof back);
    return back == bits;
}

// The digits of the part of a second r / 2^units, one at a time, up to the
// first count whose text lies within `below` units under the value or
// `above` units over it (the ends too where closed), as write_shortest
// sets out; true in `high` where that is the text above, the one rounded
// half up where both lie within.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): the value, then its bounds below and above
template <class Number>
unsigned shortest_digits(Number r, unsigned units, Number below, Number above, bool closed, char* digits, bool& high) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    const Number one = Number::power_of_two(units);
    unsigned count = 0;
    while (count < most_fraction_digits) {
        r.multiply(10);
        digits[count++] = static_cast<char>('0' + r.take_above(units));
        below.multiply(10);
        above.multiply(10);
        if (r.is_zero()) {
            break;  // the text is the value
        }
        const int to_low = compare(r, below);
        const int to_high = compare(difference(one, r), above);
        const bool low_reads_back = to_low < 0 || (closed && to_low == 0);
        high = (to_high < 0 || (closed && to_high == 0)) && (r.bit(units - 1) || !low_reads_back);
        if (high || low_reads_back) {
            break;
        }
    }
    return count;
}

// Adds one in the last of count decimal digits; true where that carries
// out of them all, which are then zeros.
inline bool round_up(char* digits, unsigned count) {
    unsigned i = count;
    while (i > 0 && digits[i - 1] == '9') {
        digits[--i] = '0';
    }
    if (i == 0) {
        return true;
    }
    ++digits[i - 1];
    return false;
}

// The fewest fraction digits whose text reads back as the double of
// `bits` (-0.0 taken as 0.0), written to digits, and their count, t being
// carried to the second they follow: of the two texts of that many digits
// either side of the value, the one rounded half up where it reads back,
// else the other; none where a whole second reads back. Without digits the text reads back where its six-field value is
// the double. With digits it reads back where it lies within half an ulp
// of the value, the ends included where the significand is even (ties go
// to even), since the reader gives the nearest double.
//
// In units of 2^-(bits + 3) s the value's part of a second is 8p, below
// 2^(bits + 3), and half an ulp of 2^e days is 675 * 2^(e + 6) s, that is
// 675 * 2^(e + bits + 9) units, an integer since e + bits + 9 >= 2 for
// every double (split_exact's shift is n - 7 with e = -n, or 0 for n <= 7).
// Toward zero from a power of two the ulp below is half as wide. After
// each digit both the value and the half ulps are ten times larger: the
// text that stops at the lower digits lies 8p' units (what is left) below
// the value, the one above (2^(bits + 3) - 8p') above it. Once half an ulp
// is 2^(bits + 3) units both lie within, so the loop ends by then, at
// most bits + 3 digits: while it runs every number stays below
// 2^(bits + 7), which Number holds.
template <class Number>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the instant, then the double it must read back as
unsigned shortest_fraction(fine_time& t, std::uint64_t bits, unsigned ulp_exponent, char* digits) {
    Number r = part_of_second<Number>(t);
    const bool exact = r.is_zero();
    const bool up = !exact && r.bit(t.bits - 1);
    const unsigned units = t.bits + 3u;
    r.shift_left(3);
    const Number one = Number::power_of_two(units);
    // From 1 day in magnitude on, a six-field value is within half an ulp
    // and 2^-52.5 (the roundings of its time of day) of its whole second,
    // so within two ulps: a whole second farther than that on both sides
    // cannot read back, and is not tried.
    Number two_ulps(675);
    two_ulps.shift_left(ulp_exponent + 2u);
    const bool near =
        (bits >> 52 & 0x7ffu) < 1023u || compare(r, two_ulps) <= 0 || compare(difference(one, r), two_ulps) <= 0;
    for (int tried = 0; near && tried < (exact ? 1 : 2); ++tried) {
        const bool later = (tried == 0) == up;  // the whole second rounded half up first
        if (whole_second_reads_back(t.day_number, t.second_of_day + (later ? 1 : 0), bits)) {
            if (later) {
                carry_second(t.day_number, t.second_of_day, 86400);
            }
            return 0;
        }
    }
    const bool at_power_of_two = (bits & 0xfffffffffffffu) == 0 && (bits >> 52 & 0x7ffu) > 1u;
    const bool negative = (bits >> 63) != 0;
    Number below(675);
    below.shift_left(ulp_exponent - (at_power_of_two && !negative ? 1u : 0u));
    Number above(675);
    above.shift_left(ulp_exponent - (at_power_of_two && negative ? 1u : 0u));
    bool high = false;
    const unsigned count = shortest_digits(r, units, below, above, (bits & 1u) == 0, digits, high);
    if (high && round_up(digits, count)) {
        carry_second(t.day_number, t.second_of_day, 86400);
    }
    return count;
}

// The shortest digits of t, as shortest_fraction gives them, and the
// exponent of their ulp that it takes: the part of a second of a Julian
// date of `bits` (-0.0 as 0.0), below 2^58 in 64 bits and wider beyond.
// Returns their count, up to most_fraction_digits; t's second carried.
inline unsigned shortest_fraction(fine_time& t, std::uint64_t bits, char* digits) {
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    const unsigned ulp_exponent = (biased != 0 ? biased : 1u) + t.bits + 9u - 1075u;  // e + bits + 9, at least 2
    return t.bits <= 57u ? shortest_fraction<narrow>(t, bits, ulp_exponent, digits)
                         : shortest_fraction<fraction_wide>(t, bits, ulp_exponent, digits);
}

// The fraction digits of the Julian date jd split as t, rounded half up at
// `fraction_digits`, 0 to 9, or the fewest that read back (-1), written to
// digits (most_fraction_digits of room); returns their count, t being
// carried to the second they follow. For the writers that place the second
// themselves: patterns and zoned text.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the instant, then how it is rounded
inline unsigned fraction_of(fine_time& t, double jd, int fraction_digits, char* digits) {
    if (fraction_digits >= 0) {
        const unsigned count = static_cast<unsigned>(fraction_digits);
        std::uint32_t value =
            t.bits <= 34u ? round_fraction<narrow>(t, count, 86400) : round_fraction<fraction_wide>(t, count, 86400);
        for (unsigned i = count; i > 0; --i, value /= 10) {
            digits[i - 1] = static_cast<char>('0' + value % 10);
        }
        return count;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    return shortest_fraction(t, bits == 1ull << 63 ? 0 : bits, digits);
}

// The text of a Julian date with `fraction_digits` digits, 0 to 9, or the
// shortest that reads back (-1); nullptr, having written nothing, where it
// does not fit, the value has no calendar date or the count is another.
// Most values since 1842 (2^20 to 2^30 days) have a part of a second of 32
// bits, which one 64-bit word holds through every step; others take as
// many limbs as they need.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): as the public to_chars, value then form
inline char* to_chars(char* first, const char* last, double jd, char separator, bool zone_z, int fraction_digits) {
    if (fraction_digits < -1 || fraction_digits > 9) {
        return nullptr;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    if (bits == 1ull << 63) {
        bits = 0;  // -0.0 reads back as 0.0
    }
    if (fraction_digits == 0) {
        return to_chars(first, last, jd, separator, zone_z);  // the printed second, as operator<< rounds it
    }
    const fine_time t = split_fine(jd);
    if (!t.valid) {
        return nullptr;
    }
    if (fraction_digits > 0) {
        const unsigned count = static_cast<unsigned>(fraction_digits);
        return t.bits <= 34u ? write_rounded<narrow>(first, last, t, separator, zone_z, count, 86400)
                             : write_rounded<fraction_wide>(first, last, t, separator, zone_z, count, 86400);
    }
    fine_time rounded = t;
    char digits[most_fraction_digits];
    const unsigned count = shortest_fraction(rounded, bits, digits);
    return write_instant(first, last, rounded.day_number, rounded.second_of_day, separator, zone_z, digits, count);
}

// The text of an exact instant with `fraction_digits`, 0 to 9, in a day of
// day_seconds seconds: 86401 for one that ends in a leap second, whose
// second 86400 prints as 23:59:60.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): as to_chars
inline char* write_exact(char* first, const char* last, const exact_time& t, char separator, bool zone_z,
                         int fraction_digits, std::int64_t day_seconds) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    if (!t.valid || fraction_digits < 0 || fraction_digits > 9) {
        return nullptr;
    }
    const fine_time fine = {t.valid, t.day_number, t.second_of_day, t.rest, t.shift, false};
    const unsigned count = static_cast<unsigned>(fraction_digits);
    return fine.bits <= 34u ? write_rounded<narrow>(first, last, fine, separator, zone_z, count, day_seconds)
                            : write_rounded<fraction_wide>(first, last, fine, separator, zone_z, count, day_seconds);
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_TEXT_OUT_HPP
