// Text out: the text form YYYY:MM:DDTHH:MM:SS (or ISO 8601 with '-')
// formatted into a buffer, written to a stream as one insertion under the
// stream's flags, or to chars. A change to what text is written goes here.
#ifndef DATETIME_DETAIL_TEXT_OUT_HPP
#define DATETIME_DETAIL_TEXT_OUT_HPP

#include <Datetime/detail/calendar.hpp>
#include <Datetime/detail/common.hpp>
#include <Datetime/detail/split.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <ostream>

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
    const civil date = civil_from_days(at.day_number);
    if (date.year >= 0 && date.year <= 9999) {  // 19 characters, written in place
        if (last - first < 19) {
            return nullptr;
        }
        format(first + 19, date, at.second_of_day, separator);
        return first + 19;
    }
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    const char* const begin = format(end, date, at.second_of_day, separator);
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (last - first < static_cast<std::ptrdiff_t>(n)) {
        return nullptr;
    }
    std::memcpy(first, begin, n);
    return first + n;
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_TEXT_OUT_HPP
