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
#include <streambuf>

namespace datetime_detail {

// The insertions that define the text form: width and fill before each
// number, so that whatever the stream's flags do to an int, they do here.
inline std::ostream& insert_fields(std::ostream& os, const civil& date, int second) {
    os.width(4);
    os.fill('0');
    if (date.year >= -2147483647 - 1 && date.year <= 2147483647) {
        os << static_cast<int>(date.year);  // as an int, so that hex and octal read as for any int
    } else {
        os << date.year;
    }
    const char separators[5] = {':', ':', 'T', ':', ':'};
    const int numbers[5] = {date.month, date.day, second / 3600, second / 60 % 60, second % 60};
    for (int i = 0; i < 5; ++i) {
        os << separators[i];
        os.width(2);
        os.fill('0');
        os << numbers[i];
    }
    return os;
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
inline char* format(char* end, const civil& date, int second, char separator = ':') {
    const std::uint32_t s = static_cast<std::uint32_t>(second);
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

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_TEXT_OUT_HPP
