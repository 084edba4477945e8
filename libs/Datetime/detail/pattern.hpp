// Text by a pattern: strftime-like directives, written from one rounding of
// the value and read with every field checked. The scan of a pattern is
// constexpr from C++14, so that the formatter adapters reject a bad one at
// compile time; writing and reading are built on the text form's split,
// fraction writer and exact reader. A new directive goes here.
#ifndef DATETIME_DETAIL_PATTERN_HPP
#define DATETIME_DETAIL_PATTERN_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "calendar.hpp"
#include "common.hpp"
#include "split.hpp"
#include "text_in.hpp"
#include "text_out.hpp"

namespace datetime_detail {

// ---- The elements of a pattern

enum class directive : unsigned char {
    literal,              // one byte of text, itself
    year,                 // %Y  at least four digits, a sign below 0
    year_of_century,      // %y  00-99
    month,                // %m  01-12
    day,                  // %d  01-31
    day_padded,           // %e  " 1"-"31"
    day_of_year,          // %j  001-366
    hour,                 // %H  00-23
    hour12,               // %I  01-12
    am_pm,                // %p  AM, PM
    minute,               // %M  00-59
    second,               // %S  00-59, whole
    second_digits,        // %E<n>S  the second with n fraction digits
    second_shortest,      // %E*S    the second with the fewest digits that read back
    weekday_abbreviated,  // %a  Mon
    weekday_name,         // %A  Monday
    month_abbreviated,    // %b  Jan
    month_name,           // %B  January
    iso_year,             // %G  as %Y, of the ISO week
    iso_week,             // %V  01-53
    iso_weekday,          // %u  1-7, Monday 1
    weekday_from_sunday,  // %w  0-6, Sunday 0
    offset,               // %z  +0000
    offset_colon,         // %Ez +00:00
    zone_name,            // %Z  UTC
    unix_seconds,         // %s  seconds since 1970-01-01T00:00:00Z
    date,                 // %F  %Y-%m-%d
    time,                 // %T  %H:%M:%S
    hour_minute,          // %R  %H:%M
    newline,              // %n
    tab,                  // %t
    percent,              // %%
    not_a_directive,      // '%' and what follows it, which is none of these
    lone_percent          // '%' at the end
};

struct pattern_element {
    directive what;
    int digits;  // second_digits: 1 to 9
};

// The directive of each letter after a '%', 'A' to 'z' (and the signs
// between the cases), but %E, which a letter or '*' follows: one load in
// place of a switch, for every call that writes or reads a pattern.
template <class Unused = void>
struct pattern_letters {
    static constexpr directive directive_of['z' - 'A' + 1] = {
        directive::weekday_name,     // A
        directive::month_name,       // B
        directive::not_a_directive,  // C
        directive::not_a_directive,  // D
        directive::not_a_directive,  // E
        directive::date,             // F
        directive::iso_year,         // G
        directive::hour,             // H
        directive::hour12,           // I
        directive::not_a_directive,  // J
        directive::not_a_directive,  // K
        directive::not_a_directive,  // L
        directive::minute,           // M
        directive::not_a_directive,  // N
        directive::not_a_directive,  // O
        directive::not_a_directive,  // P
        directive::not_a_directive,  // Q
        directive::hour_minute,      // R
        directive::second,           // S
        directive::time,             // T
        directive::not_a_directive,  // U
        directive::iso_week,         // V
        directive::not_a_directive,  // W
        directive::not_a_directive,  // X
        directive::year,             // Y
        directive::zone_name,        // Z
        // the six signs between Z and a
        directive::not_a_directive, directive::not_a_directive, directive::not_a_directive, directive::not_a_directive,
        directive::not_a_directive, directive::not_a_directive,
        directive::weekday_abbreviated,  // a
        directive::month_abbreviated,    // b
        directive::not_a_directive,      // c
        directive::day,                  // d
        directive::day_padded,           // e
        directive::not_a_directive,      // f
        directive::not_a_directive,      // g
        directive::not_a_directive,      // h
        directive::not_a_directive,      // i
        directive::day_of_year,          // j
        directive::not_a_directive,      // k
        directive::not_a_directive,      // l
        directive::month,                // m
        directive::newline,              // n
        directive::not_a_directive,      // o
        directive::am_pm,                // p
        directive::not_a_directive,      // q
        directive::not_a_directive,      // r
        directive::unix_seconds,         // s
        directive::tab,                  // t
        directive::iso_weekday,          // u
        directive::not_a_directive,      // v
        directive::weekday_from_sunday,  // w
        directive::not_a_directive,      // x
        directive::year_of_century,      // y
        directive::offset,               // z
    };
};
#if __cplusplus < 201703L
template <class Unused>
constexpr directive pattern_letters<Unused>::directive_of['z' - 'A' + 1];
#endif

// Reads the element at p, before last, and leaves p after it.
DATETIME_DETAIL_CONSTEXPR14 pattern_element next_element(const char*& p, const char* last) {
    pattern_element e = {directive::literal, 0};
    if (*p != '%') {
        ++p;
        return e;
    }
    if (++p == last) {
        e.what = directive::lone_percent;
        return e;
    }
    const char c = *p++;
    if (c >= 'A' && c <= 'z' && c != 'E') {
        e.what = pattern_letters<>::directive_of[c - 'A'];
    } else if (c == '%') {
        e.what = directive::percent;
    } else if (c == 'E') {
        if (p != last && *p == 'z') {
            ++p;
            e.what = directive::offset_colon;
        } else if (last - p >= 2 && p[1] == 'S' && (*p == '*' || (*p >= '1' && *p <= '9'))) {
            e.what = *p == '*' ? directive::second_shortest : directive::second_digits;
            e.digits = *p == '*' ? 0 : *p - '0';
            p += 2;
        } else {
            e.what = directive::not_a_directive;
        }
    } else {
        e.what = directive::not_a_directive;
    }
    return e;
}

// The fields a pattern names, as bits: what reading needs to find a date.
enum pattern_field : unsigned {
    names_year = 1u << 0,         // %Y %y %F
    names_month = 1u << 1,        // %m %b %B %F
    names_day = 1u << 2,          // %d %e %F
    names_day_of_year = 1u << 3,  // %j
    names_iso_year = 1u << 4,     // %G
    names_iso_week = 1u << 5,     // %V
    names_weekday = 1u << 6,      // %u %w %a %A
    names_hour = 1u << 7,         // %H %T %R
    names_hour12 = 1u << 8,       // %I
    names_am_pm = 1u << 9,        // %p
    names_minute = 1u << 10,      // %M %T %R
    names_second = 1u << 11,      // %S %E<n>S %E*S %T
    names_unix = 1u << 12         // %s
};

// The precision of a pattern without a fraction directive, and of %E*S.
const int no_fraction = 0;
const int shortest_fraction_digits = -1;

// Why a pattern naming these fields cannot be read, or nullptr: it must
// name a whole date, %I and %p go together, and minutes and seconds need an
// hour.
DATETIME_DETAIL_CONSTEXPR14 const char* unreadable(unsigned n) {
    const bool whole_date = (n & names_unix) != 0 ||
                            ((n & names_year) != 0 && (n & names_month) != 0 && (n & names_day) != 0) ||
                            ((n & names_year) != 0 && (n & names_day_of_year) != 0) ||
                            ((n & names_iso_year) != 0 && (n & names_iso_week) != 0 && (n & names_weekday) != 0);
    if (!whole_date) {
        return "the pattern names no whole date (%Y with %m and %d, or with %j; %G %V %u; or %s)";
    }
    if (((n & names_hour12) != 0) != ((n & names_am_pm) != 0)) {
        return "%I and %p go together";
    }
    if ((n & (names_minute | names_second)) != 0 && (n & (names_hour | names_hour12 | names_unix)) == 0) {
        return "minutes and seconds need an hour";
    }
    return nullptr;
}

// What one scan of a pattern finds: whether it is good, the one precision
// its fraction directives share, the fields it names, and the length of the
// text it writes, as characters that do not depend on the value plus counts
// of the directives whose length does.
struct pattern_summary {
    const char* error;     // why the pattern is bad, or nullptr
    std::size_t error_at;  // the byte of the pattern where
    int precision;         // no_fraction, 1 to 9, or shortest_fraction_digits
    unsigned named;        // pattern_field bits
    std::size_t fixed;     // characters whose count does not depend on the value
    unsigned years, iso_years, unix_seconds, weekday_names, month_names, shortest_seconds, offsets, colon_offsets,
        zone_names;
};

DATETIME_DETAIL_CONSTEXPR14 void bad_pattern(pattern_summary& s, const char* why, std::size_t at) {
    if (s.error == nullptr) {
        s.error = why;
        s.error_at = at;
    }
}

// Scans [first, last). A pattern is bad where it holds anything but the
// directives above and literal bytes, or fraction directives of two
// precisions (one rounding serves them all). For reading it must also name a
// whole date (%Y or %y with a month and a day, or with %j; %G %V and a
// weekday; or %s), %I and %p go together, and minutes and seconds need an
// hour; a formatter's pattern ends at a '}' and may hold no '{'.
DATETIME_DETAIL_CONSTEXPR14 pattern_summary scan_pattern(const char* first, const char* last, bool reading,
                                                         bool in_braces = false) {
    pattern_summary s = {nullptr, 0, no_fraction, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool has_precision = false;
    for (const char* p = first; p != last && s.error == nullptr;) {
        const char* const at = p;
        if (in_braces && (*p == '{' || *p == '}')) {
            bad_pattern(s, "a pattern in a format string holds no '{' or '}'", static_cast<std::size_t>(at - first));
            break;
        }
        const pattern_element e = next_element(p, last);
        int precision = no_fraction;
        switch (e.what) {
            case directive::literal:
            case directive::newline:
            case directive::tab:
            case directive::percent:
                s.fixed += 1;
                break;
            case directive::year:
                ++s.years;
                s.named |= names_year;
                break;
            case directive::year_of_century:
                s.fixed += 2;
                s.named |= names_year;
                break;
            case directive::month:
                s.fixed += 2;
                s.named |= names_month;
                break;
            case directive::day:
            case directive::day_padded:
                s.fixed += 2;
                s.named |= names_day;
                break;
            case directive::day_of_year:
                s.fixed += 3;
                s.named |= names_day_of_year;
                break;
            case directive::hour:
                s.fixed += 2;
                s.named |= names_hour;
                break;
            case directive::hour12:
                s.fixed += 2;
                s.named |= names_hour12;
                break;
            case directive::am_pm:
                s.fixed += 2;
                s.named |= names_am_pm;
                break;
            case directive::minute:
                s.fixed += 2;
                s.named |= names_minute;
                break;
            case directive::second:
                s.fixed += 2;
                s.named |= names_second;
                break;
            case directive::second_digits:
                s.fixed += 3 + static_cast<std::size_t>(e.digits);
                s.named |= names_second;
                precision = e.digits;
                break;
            case directive::second_shortest:
                s.fixed += 2;
                ++s.shortest_seconds;
                s.named |= names_second;
                precision = shortest_fraction_digits;
                break;
            case directive::weekday_abbreviated:
                s.fixed += 3;
                s.named |= names_weekday;
                break;
            case directive::weekday_name:
                ++s.weekday_names;
                s.named |= names_weekday;
                break;
            case directive::month_abbreviated:
                s.fixed += 3;
                s.named |= names_month;
                break;
            case directive::month_name:
                ++s.month_names;
                s.named |= names_month;
                break;
            case directive::iso_year:
                ++s.iso_years;
                s.named |= names_iso_year;
                break;
            case directive::iso_week:
                s.fixed += 2;
                s.named |= names_iso_week;
                break;
            case directive::iso_weekday:
            case directive::weekday_from_sunday:
                s.fixed += 1;
                s.named |= names_weekday;
                break;
            case directive::offset:
                s.fixed += 5;
                ++s.offsets;
                break;
            case directive::offset_colon:
                s.fixed += 6;
                ++s.colon_offsets;
                break;
            case directive::zone_name:
                ++s.zone_names;
                break;
            case directive::unix_seconds:
                ++s.unix_seconds;
                s.named |= names_unix;
                break;
            case directive::date:
                s.fixed += 6;
                ++s.years;
                s.named |= names_year | names_month | names_day;
                break;
            case directive::time:
                s.fixed += 8;
                s.named |= names_hour | names_minute | names_second;
                break;
            case directive::hour_minute:
                s.fixed += 5;
                s.named |= names_hour | names_minute;
                break;
            case directive::not_a_directive:
                bad_pattern(s, "not a directive of these patterns", static_cast<std::size_t>(at - first));
                break;
            case directive::lone_percent:
                bad_pattern(s, "a '%' ends the pattern", static_cast<std::size_t>(at - first));
                break;
        }
        if (precision != no_fraction) {
            if (has_precision && precision != s.precision) {
                bad_pattern(s, "fraction directives of two precisions", static_cast<std::size_t>(at - first));
            }
            has_precision = true;
            s.precision = precision;
        }
    }
    if (s.error != nullptr || !reading) {
        return s;
    }
    if (const char* why = unreadable(s.named)) {
        bad_pattern(s, why, static_cast<std::size_t>(last - first));
    }
    return s;
}

// English names, whatever the locale, as HTTP and mail need them.
template <class Unused = void>
struct pattern_constants {
    static constexpr char weekday_names[7][10] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
    static constexpr char month_names[12][10] = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
};
#if __cplusplus < 201703L
template <class Unused>
constexpr char pattern_constants<Unused>::weekday_names[7][10];
template <class Unused>
constexpr char pattern_constants<Unused>::month_names[12][10];
#endif

// ---- Writing

// The instant a pattern writes, rounded once, and what its fields need.
struct pattern_instant {
    std::int64_t day_number;
    std::int64_t second_of_day;
    civil date;
    const char* digits;  // the fraction digits of %E<n>S or %E*S
    unsigned digit_count;
    int offset;        // seconds east of UTC of the zone the fields are in
    const char* zone;  // its abbreviation
    std::size_t zone_length;
};

// The characters of a year written as ISO 8601 writes it: at least four
// digits, and a sign below year 0.
inline std::size_t year_length(std::int64_t year) {
    std::uint64_t v = year < 0 ? 0 - static_cast<std::uint64_t>(year) : static_cast<std::uint64_t>(year);
    std::size_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return (n < 4 ? 4 : n) + (year < 0 ? 1 : 0);
}

inline char* put_year(char* p, std::int64_t year) {
    if (year >= 0 && year <= 9999) {
        const std::uint32_t y = static_cast<std::uint32_t>(year);
        write_two_digits(p, y / 100u);
        write_two_digits(p + 2, y % 100u);
        return p + 4;
    }
    const std::size_t n = year_length(year);
    std::uint64_t v = year < 0 ? 0 - static_cast<std::uint64_t>(year) : static_cast<std::uint64_t>(year);
    char* d = p + n;
    while (d != p) {
        *--d = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    if (year < 0) {
        *p = '-';
    }
    return p + n;
}

// Seconds since 1970-01-01T00:00:00 of a day number and second of day, as
// 100 h + r with r in [0, 99]: |day| <= 2^52 + 1, so 864 * day and h fit 64
// bits where the seconds themselves need 69. The second of day may lie a
// zone's offset outside [0, 86400).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the day, then the second within it
inline void unix_hundreds(std::int64_t day_number, std::int64_t second_of_day, std::int64_t& h, int& r) {
    const std::int64_t hundreds = floor_div(second_of_day, 100);
    h = (day_number - 2440588) * 864 + hundreds;
    r = static_cast<int>(second_of_day - 100 * hundreds);
}

// Writes the seconds, with a sign where negative, or counts them where p is
// nullptr; returns the characters.
inline std::size_t put_unix_seconds(char* p, std::int64_t day_number, std::int64_t second_of_day) {
    std::int64_t h = 0;
    int r = 0;
    unix_hundreds(day_number, second_of_day, h, r);
    const bool negative = h < 0;
    std::uint64_t high = static_cast<std::uint64_t>(h);
    if (negative) {  // -(100 h + r) = 100 (-h - 1) + (100 - r), or 100 (-h) for r = 0
        high = r == 0 ? 0 - high : 0 - high - 1u;
        r = r == 0 ? 0 : 100 - r;
    }
    char digits[24];
    char* const end = digits + sizeof digits;
    char* d = end - 2;
    write_two_digits(d, static_cast<std::uint32_t>(r));
    for (; high != 0; high /= 10) {
        *--d = static_cast<char>('0' + high % 10);
    }
    while (*d == '0' && d < end - 1) {
        ++d;  // no leading zeros: 5 is "5"
    }
    if (negative) {
        *--d = '-';
    }
    const std::size_t n = static_cast<std::size_t>(end - d);
    if (p != nullptr) {
        std::memcpy(p, d, n);
    }
    return n;
}

// +hhmm or +hh:mm, and the seconds where the offset has them (+hhmmss,
// +hh:mm:ss, as local mean times do).
inline char* put_offset(char* p, int offset, bool colon) {
    *p++ = offset < 0 ? '-' : '+';
    const std::uint32_t magnitude = static_cast<std::uint32_t>(offset < 0 ? -offset : offset);
    write_two_digits(p, magnitude / 3600u);
    p += 2;
    if (colon) {
        *p++ = ':';
    }
    write_two_digits(p, magnitude / 60u % 60u);
    p += 2;
    if (magnitude % 60u != 0) {
        if (colon) {
            *p++ = ':';
        }
        write_two_digits(p, magnitude % 60u);
        p += 2;
    }
    return p;
}

inline char* put_text(char* p, const char* text, std::size_t n) {
    std::memcpy(p, text, n);
    return p + n;
}

inline char* put_second(char* p, const pattern_instant& t, bool with_digits) {
    write_two_digits(p, static_cast<std::uint32_t>(t.second_of_day % 60));
    p += 2;
    if (with_digits && t.digit_count > 0) {
        *p++ = '.';
        p = put_text(p, t.digits, t.digit_count);
    }
    return p;
}

inline char* put_hour_minute(char* p, const pattern_instant& t) {
    const std::uint32_t s = static_cast<std::uint32_t>(t.second_of_day);
    write_two_digits(p, s / 3600u);
    p[2] = ':';
    write_two_digits(p + 3, s / 60u % 60u);
    return p + 5;
}

// Writes one directive of the instant at p, which has room for it.
inline char* put_directive(char* p, pattern_element e, const pattern_instant& t) {
    const std::uint32_t s = static_cast<std::uint32_t>(t.second_of_day);
    switch (e.what) {
        case directive::year:
            return put_year(p, t.date.year);
        case directive::year_of_century:
            write_two_digits(p, static_cast<std::uint32_t>(t.date.year - 100 * floor_div(t.date.year, 100)));
            return p + 2;
        case directive::month:
            write_two_digits(p, static_cast<std::uint32_t>(t.date.month));
            return p + 2;
        case directive::day:
            write_two_digits(p, static_cast<std::uint32_t>(t.date.day));
            return p + 2;
        case directive::day_padded:
            write_two_digits(p, static_cast<std::uint32_t>(t.date.day));
            p[0] = p[0] == '0' ? ' ' : p[0];
            return p + 2;
        case directive::day_of_year: {
            const std::uint32_t n = static_cast<std::uint32_t>(day_of_year_of(t.day_number));
            p[0] = static_cast<char>('0' + n / 100u);
            write_two_digits(p + 1, n % 100u);
            return p + 3;
        }
        case directive::hour:
            write_two_digits(p, s / 3600u);
            return p + 2;
        case directive::hour12:
            write_two_digits(p, (s / 3600u + 11u) % 12u + 1u);
            return p + 2;
        case directive::am_pm:
            return put_text(p, s < 43200u ? "AM" : "PM", 2);
        case directive::minute:
            write_two_digits(p, s / 60u % 60u);
            return p + 2;
        case directive::second:
            return put_second(p, t, false);
        case directive::second_digits:
        case directive::second_shortest:
            return put_second(p, t, true);
        case directive::weekday_abbreviated:
            return put_text(p, pattern_constants<>::weekday_names[weekday_of(t.day_number) - 1], 3);
        case directive::weekday_name: {
            const char* const name = pattern_constants<>::weekday_names[weekday_of(t.day_number) - 1];
            return put_text(p, name, std::strlen(name));
        }
        case directive::month_abbreviated:
            return put_text(p, pattern_constants<>::month_names[t.date.month - 1], 3);
        case directive::month_name: {
            const char* const name = pattern_constants<>::month_names[t.date.month - 1];
            return put_text(p, name, std::strlen(name));
        }
        case directive::iso_year:
            return put_year(p, iso_week_of(t.day_number).year);
        case directive::iso_week:
            write_two_digits(p, static_cast<std::uint32_t>(iso_week_of(t.day_number).week));
            return p + 2;
        case directive::iso_weekday:
            *p = static_cast<char>('0' + weekday_of(t.day_number));
            return p + 1;
        case directive::weekday_from_sunday:
            *p = static_cast<char>('0' + weekday_of(t.day_number) % 7);
            return p + 1;
        case directive::offset:
            return put_offset(p, t.offset, false);
        case directive::offset_colon:
            return put_offset(p, t.offset, true);
        case directive::zone_name:
            return put_text(p, t.zone, t.zone_length);
        case directive::unix_seconds:
            return p + put_unix_seconds(p, t.day_number, t.second_of_day - t.offset);
        case directive::date:
            p = put_year(p, t.date.year);
            p[0] = '-';
            write_two_digits(p + 1, static_cast<std::uint32_t>(t.date.month));
            p[3] = '-';
            write_two_digits(p + 4, static_cast<std::uint32_t>(t.date.day));
            return p + 6;
        case directive::time:
            p = put_hour_minute(p, t);
            *p++ = ':';
            return put_second(p, t, false);
        case directive::hour_minute:
            return put_hour_minute(p, t);
        case directive::newline:
            *p = '\n';
            return p + 1;
        case directive::tab:
            *p = '\t';
            return p + 1;
        case directive::percent:
            *p = '%';
            return p + 1;
        case directive::literal:
        case directive::not_a_directive:
        case directive::lone_percent:
            break;
    }
    return p;
}

// The length of the text of a good pattern for the instant.
inline std::size_t pattern_length(const pattern_summary& s, const pattern_instant& t) {
    std::size_t n = s.fixed;
    if (s.years != 0) {
        n += s.years * year_length(t.date.year);
    }
    if (s.iso_years != 0) {
        n += s.iso_years * year_length(iso_week_of(t.day_number).year);
    }
    if (s.unix_seconds != 0) {
        n += s.unix_seconds * put_unix_seconds(nullptr, t.day_number, t.second_of_day - t.offset);
    }
    if (s.weekday_names != 0) {
        n += s.weekday_names * std::strlen(pattern_constants<>::weekday_names[weekday_of(t.day_number) - 1]);
    }
    if (s.month_names != 0) {
        n += s.month_names * std::strlen(pattern_constants<>::month_names[t.date.month - 1]);
    }
    n += static_cast<std::size_t>(s.shortest_seconds) * (t.digit_count > 0 ? t.digit_count + 1 : 0);
    if (t.offset % 60 != 0) {
        n += s.offsets * 2 + s.colon_offsets * 3;
    }
    return n + s.zone_names * t.zone_length;
}

// The instant's day and second moved by the zone's offset, and its date.
inline void place(pattern_instant& t) {
    t.second_of_day += t.offset;  // a few days at most, within what civil_from_days takes
    const std::int64_t days = floor_div(t.second_of_day, 86400);
    t.day_number += days;
    t.second_of_day -= days * 86400;
    t.date = civil_from_days(t.day_number);
}

// Writes the elements of [pattern, pattern_end) from out. With `checked`, a
// pattern the scan has found good, whose text's length is known to fit;
// without, for the patterns most programs write, in one pass that checks
// the pattern on the way: nullptr where it has a fraction directive or a bad
// element, or a directive starts past `full`, all of which the checked pass
// takes. A pattern of up to 64 bytes, a directive writing at most 64
// characters (a zone's name at most 64 here), leaves 64 + 64 characters
// after `full` enough.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): the room, then the pattern
inline char* write_elements(char* out, const char* full, const char* pattern, const char* pattern_end,
                            const pattern_instant& t, bool checked) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    for (const char* p = pattern; p != pattern_end;) {
        if (*p != '%') {
            *out++ = *p++;
            continue;
        }
        if (!checked && out > full) {
            return nullptr;
        }
        const pattern_element e = next_element(p, pattern_end);
        if (!checked && (e.what == directive::second_digits || e.what == directive::second_shortest ||
                         e.what == directive::not_a_directive || e.what == directive::lone_percent)) {
            return nullptr;
        }
        out = put_directive(out, e, t);
    }
    return out;
}

// Writes the text of the pattern [pattern, pattern_end) for the instant jd
// in a zone `offset` seconds east of UTC called `zone`, to [first, last),
// and returns one past it; nullptr, having written nothing, where the
// pattern is bad (then needed is 0), the value has no calendar date (0
// too) or the text does not fit (needed is its length). The value is
// rounded once, before any field is taken: to the second, a half up, or
// half up at the digits of the pattern's fraction directives, or to the
// fewest digits that read back as jd; the fields are those of the rounded
// instant plus the offset, whole seconds, which leave the digits as they
// are.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): the buffer, the value, the pattern, then its zone
inline char* write_pattern(char* first, const char* last, double jd, const char* pattern, const char* pattern_end,
                           int offset, const char* zone, std::size_t zone_length, std::size_t& needed) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    needed = 0;
    const instant whole = split(jd);
    if (whole.valid && zone_length <= 64 && pattern_end - pattern <= 64) {
        pattern_instant w = {whole.day_number, whole.second_of_day, civil(), nullptr, 0, offset, zone, zone_length};
        place(w);
        char staged[256] = {};  // written before it is read, which g++ -O2 does not see
        const char* const end = write_elements(staged, staged + 128, pattern, pattern_end, w, false);
        if (end != nullptr) {
            needed = static_cast<std::size_t>(end - staged);
            if (static_cast<std::size_t>(last - first) < needed) {
                return nullptr;
            }
            std::memcpy(first, staged, needed);
            return first + needed;
        }
    }
    const pattern_summary s = scan_pattern(pattern, pattern_end, false);
    fine_time fine = split_fine(jd);
    if (s.error != nullptr || !fine.valid) {
        return nullptr;
    }
    pattern_instant t = {whole.day_number, whole.second_of_day, civil(), nullptr, 0, offset, zone, zone_length};
    char digits[most_fraction_digits];
    if (s.precision != no_fraction) {
        t.digit_count = fraction_of(fine, jd, s.precision == shortest_fraction_digits ? -1 : s.precision, digits);
        t.day_number = fine.day_number;
        t.second_of_day = fine.second_of_day;
        t.digits = digits;
    }
    place(t);
    needed = pattern_length(s, t);
    if (static_cast<std::size_t>(last - first) < needed) {
        return nullptr;
    }
    return write_elements(first, last, pattern, pattern_end, t, true);
}

// The quoted pattern, the byte and what is wrong with it.
[[noreturn]] DATETIME_DETAIL_RARE inline void pattern_error(const char* pattern, const char* pattern_end,
                                                            const pattern_summary& s) {
    DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the pattern " +
                                                quote(pattern, static_cast<std::size_t>(pattern_end - pattern)) +
                                                ": at byte " + std::to_string(s.error_at) + ": " + s.error));
}

// The text of a pattern as a string; throws std::invalid_argument for a bad
// pattern, and gives "not-a-date" for a value without a calendar date.
DATETIME_DETAIL_OUT_OF_LINE inline std::string pattern_text(double jd, const char* pattern, const char* pattern_end,
                                                            int offset, const char* zone, std::size_t zone_length) {
    if (pattern == nullptr) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the pattern is a null pointer"));
    }
    char buffer[128];
    std::size_t needed = 0;
    const char* end =
        write_pattern(buffer, buffer + sizeof buffer, jd, pattern, pattern_end, offset, zone, zone_length, needed);
    if (end != nullptr) {
        return std::string(buffer, static_cast<std::size_t>(end - buffer));
    }
    if (needed == 0) {
        const pattern_summary s = scan_pattern(pattern, pattern_end, false);
        if (s.error != nullptr) {
            pattern_error(pattern, pattern_end, s);
        }
        return std::string(common_constants<>::no_date);
    }
    std::string written(needed, '\0');
    char* const out = &written[0];  // NOLINT(readability-container-data-pointer): data() is const before C++17
    write_pattern(out, out + needed, jd, pattern, pattern_end, offset, zone, zone_length, needed);
    return written;
}

// ---- Reading

// The fields read, each with the byte of the text it was read at, so that a
// field read twice (%F and %Y, %s and %H) must agree and a check names
// where the field stands.
enum read_slot {
    slot_year,
    slot_month,
    slot_day,
    slot_day_of_year,
    slot_iso_year,
    slot_iso_week,
    slot_weekday,  // 1 Monday to 7 Sunday
    slot_hour,
    slot_hour12,
    slot_pm,
    slot_minute,
    slot_second,
    slot_offset,  // minutes east
    slot_unix,    // seconds, the floor where a fraction follows
    slot_count
};

struct read_state {
    std::int64_t value[slot_count];
    const char* where[slot_count];  // nullptr: not read
    parsed f;                       // the fraction, where one was read
    const char* fraction_at;
};

// What went wrong reading, and where.
struct read_failure {
    const char* why;
    const char* at;
};

inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline int lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Whether [p, last) begins with the word, in either case.
inline bool starts_with_word(const char* p, const char* last, const char* word, std::size_t n) {
    if (static_cast<std::size_t>(last - p) < n) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(static_cast<unsigned char>(p[i])) != lower(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// The index of the name or its three-letter abbreviation at p, the full
// name taken where it is there; -1 where neither is. The abbreviations
// differ, so one comparison of three letters finds the only candidate; a
// byte matches a letter in either case where they agree but for bit 0x20,
// which only the letter's two cases do.
inline int read_name(const char*& p, const char* last, const char (*names)[10], int count) {
    if (last - p < 3) {
        return -1;
    }
    const int a = p[0] | 0x20;
    const int b = p[1] | 0x20;
    const int c = p[2] | 0x20;
    for (int i = 0; i < count; ++i) {
        if (a == (names[i][0] | 0x20) && b == (names[i][1] | 0x20) && c == (names[i][2] | 0x20)) {
            const int next = last - p > 3 ? p[3] | 0x20 : 0;  // only a letter goes on to the full name
            const std::size_t n = next >= 'a' && next <= 'z' ? std::strlen(names[i]) : 3;
            p += starts_with_word(p, last, names[i], n) ? n : 3;
            return i;
        }
    }
    return -1;
}

// Reads 1 to `most` digits at p; false where there is none.
inline bool read_digits(const char*& p, const char* last, int most, std::int64_t& value) {
    const char* const start = p;
    const char* const stop = last - p > most ? p + most : last;
    std::int64_t v = 0;
    while (p != stop && is_digit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
    }
    value = v;
    return p != start;
}

// A year: an optional sign and digits, within int, or one year beyond for
// an ISO year (slack 1: 31 December 2147483647 is in week 1 of 2147483648);
// `most` digits where the pattern goes on with a number.
inline const char* read_year(const char*& p, const char* last, int most, std::int64_t& year, std::int64_t slack) {
    const bool negative = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) {
        ++p;
    }
    std::int64_t v = 0;
    const char* const start = p;
    while (p != last && p - start < most && is_digit(static_cast<unsigned char>(*p))) {
        v = v * 10 + (*p++ - '0');
        if (v > 2147483648 + slack) {
            return "the year does not fit an int";
        }
    }
    if (p == start) {
        return "expected a year";
    }
    year = negative ? -v : v;
    return year > 2147483647 + slack || year < -2147483648 - slack ? "the year does not fit an int" : nullptr;
}

// Z, z, +hh, +hhmm or +hh:mm (or -), up to 23:59, in minutes east.
inline const char* read_offset(const char*& p, const char* last, std::int64_t& minutes) {
    if (p != last && (*p == 'Z' || *p == 'z')) {
        ++p;
        minutes = 0;
        return nullptr;
    }
    if (p == last || (*p != '+' && *p != '-')) {
        return "expected an offset: Z, +hh, +hhmm or +hh:mm";
    }
    const bool negative = *p++ == '-';
    std::int64_t hours = 0;
    std::int64_t mins = 0;
    const char* const start = p;
    if (!read_digits(p, last, 2, hours) || p - start != 2) {
        return "an offset's hours are two digits";
    }
    if (p != last && *p == ':') {
        ++p;
        const char* const m = p;
        if (!read_digits(p, last, 2, mins) || p - m != 2) {
            return "an offset's minutes are two digits";
        }
    } else if (last - p >= 2 && is_digit(static_cast<unsigned char>(p[0])) &&
               is_digit(static_cast<unsigned char>(p[1]))) {
        read_digits(p, last, 2, mins);
    }
    if (hours > 23 || mins > 59) {
        return "an offset is within 23:59 of UTC";
    }
    minutes = (negative ? -1 : 1) * (hours * 60 + mins);
    return nullptr;
}

// Records a field, which must agree with the same field read before.
inline bool record(read_state& r, read_slot slot, std::int64_t value, const char* at) {
    if (r.where[slot] != nullptr && r.value[slot] != value) {
        return false;
    }
    r.value[slot] = value;
    r.where[slot] = at;
    return true;
}

// Whether a fraction equals the one already read.
inline bool same_fraction(const parsed& a, const fraction_digits& a_digits, const parsed& b,
                          const fraction_digits& b_digits) {
    if (a.fraction_length != b.fraction_length) {
        return false;
    }
    if (a.fraction_length <= 9) {
        return a.fraction == b.fraction;
    }
    return std::memcmp(a_digits.digit, b_digits.digit, static_cast<std::size_t>(a.fraction_length)) == 0;
}

// The ten's complement of a fraction's significant digits, 10^length - F,
// for the part of a second after a negative count of whole seconds.
inline void complement(parsed& f, fraction_digits& digits) {
    const int length = f.fraction_length;
    if (length == 0) {
        return;
    }
    if (length <= 9) {
        f.fraction = wide_constants<>::powers_of_ten[length] - f.fraction;
        return;
    }
    for (int i = 0; i < length; ++i) {
        digits.digit[i] = static_cast<unsigned char>(i + 1 == length ? 10 - digits.digit[i] : 9 - digits.digit[i]);
    }
}

// Reads a fraction after '.' or ',' where a digit follows, into the state
// or, where one was read before, checks that it is the same.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): the text, the state, then how the seconds were signed
inline const char* take_fraction(const char*& p, const char* last, read_state& r, fraction_digits& kept,
                                 fraction_digits& scratch, bool negative_seconds, bool& nonzero) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    if (last - p < 2 || (*p != '.' && *p != ',') || !is_digit(static_cast<unsigned char>(p[1]))) {
        return nullptr;
    }
    const char* const at = p;
    ++p;
    char_source in(p, last);
    parsed f = r.f;
    read_fraction(in, f, r.fraction_at == nullptr ? kept : scratch);
    p = in.position();
    nonzero = f.fraction_length > 0;
    if (negative_seconds) {
        complement(f, r.fraction_at == nullptr ? kept : scratch);
    }
    if (r.fraction_at == nullptr) {
        r.f = f;
        r.fraction_at = at;
        return nullptr;
    }
    return same_fraction(r.f, kept, f, scratch) ? nullptr : "the fraction disagrees with the one read before";
}

// Whether the element after p in the pattern starts with a digit, so that a
// year before it takes four digits: %Y%m%d.
inline bool number_follows(const char* p, const char* last) {
    if (p == last) {
        return false;
    }
    if (*p != '%') {
        return is_digit(static_cast<unsigned char>(*p));
    }
    const pattern_element e = next_element(p, last);
    switch (e.what) {
        case directive::year:
        case directive::year_of_century:
        case directive::month:
        case directive::day:
        case directive::day_of_year:
        case directive::hour:
        case directive::hour12:
        case directive::minute:
        case directive::second:
        case directive::second_digits:
        case directive::second_shortest:
        case directive::iso_year:
        case directive::iso_week:
        case directive::iso_weekday:
        case directive::weekday_from_sunday:
        case directive::unix_seconds:
        case directive::date:
        case directive::time:
        case directive::hour_minute:
            return true;
        default:
            return false;
    }
}

// Reads a number of 1 to `most` digits, from `least` to `greatest`, into a slot.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): the text, then the field and its bounds
inline read_failure read_field(const char*& p, const char* last, read_state& r, read_slot slot, int most,
                               std::int64_t least, std::int64_t greatest, const char* expected,
                               const char* out_of_range) {
    // NOLINTEND(bugprone-easily-swappable-parameters)
    const char* const at = p;
    std::int64_t v = 0;
    if (!read_digits(p, last, most, v)) {
        return read_failure{expected, at};
    }
    if (v < least || v > greatest) {
        return read_failure{out_of_range, at};
    }
    if (!record(r, slot, v, at)) {
        return read_failure{"the field disagrees with one read before", at};
    }
    return read_failure{nullptr, nullptr};
}

inline read_failure read_element(const char*& p, const char* last, pattern_element e, const char* rest,
                                 const char* pattern_end, read_state& r, fraction_digits& kept,
                                 fraction_digits& scratch);

// Reads the elements of a sub-pattern, a literal, as %F, %T and %R are.
template <std::size_t N>
read_failure read_elements(const char*& p, const char* last, const char (&pattern)[N], read_state& r,
                           fraction_digits& kept, fraction_digits& scratch) {
    const char* const pattern_end = pattern + (N - 1);
    for (const char* q = pattern; q != pattern_end;) {
        const char* const literal = q;
        const pattern_element e = next_element(q, pattern_end);
        if (e.what == directive::literal) {
            if (p == last || *p != *literal) {
                return read_failure{"expected the pattern's text", p};
            }
            ++p;
            continue;
        }
        const read_failure failed = read_element(p, last, e, q, pattern_end, r, kept, scratch);
        if (failed.why != nullptr) {
            return failed;
        }
    }
    return read_failure{nullptr, nullptr};
}

// Reads one directive at p; rest is the pattern after it.
// NOLINTBEGIN(readability-function-cognitive-complexity): one case per directive
inline read_failure read_element(const char*& p, const char* last, pattern_element e, const char* rest,
                                 const char* pattern_end, read_state& r, fraction_digits& kept,
                                 fraction_digits& scratch) {
    // NOLINTEND(readability-function-cognitive-complexity)
    const char* const at = p;
    const read_failure ok = {nullptr, nullptr};
    switch (e.what) {
        case directive::year:
        case directive::iso_year: {
            std::int64_t year = 0;
            if (const char* why = read_year(p, last, number_follows(rest, pattern_end) ? 4 : 1000, year,
                                            e.what == directive::iso_year ? 1 : 0)) {
                return read_failure{why, at};
            }
            if (!record(r, e.what == directive::year ? slot_year : slot_iso_year, year, at)) {
                return read_failure{"the year disagrees with one read before", at};
            }
            return ok;
        }
        case directive::year_of_century: {
            std::int64_t yy = 0;
            if (!read_digits(p, last, 2, yy)) {
                return read_failure{"expected a year of two digits (%y)", at};
            }
            if (!record(r, slot_year, yy < 69 ? 2000 + yy : 1900 + yy, at)) {
                return read_failure{"the year disagrees with one read before", at};
            }
            return ok;
        }
        case directive::month:
            return read_field(p, last, r, slot_month, 2, 1, 12, "expected a month (%m)", "the month must be 1 to 12");
        case directive::day_padded:
            if (p != last && *p == ' ') {
                ++p;
            }
            return read_field(p, last, r, slot_day, 2, 1, 31, "expected a day of the month (%e)",
                              "the day must be 1 to 31");
        case directive::day:
            return read_field(p, last, r, slot_day, 2, 1, 31, "expected a day of the month (%d)",
                              "the day must be 1 to 31");
        case directive::day_of_year:
            return read_field(p, last, r, slot_day_of_year, 3, 1, 366, "expected a day of the year (%j)",
                              "the day of the year must be 1 to 366");
        case directive::hour:
            return read_field(p, last, r, slot_hour, 2, 0, 23, "expected an hour (%H)", "the hour must be 0 to 23");
        case directive::hour12:
            return read_field(p, last, r, slot_hour12, 2, 1, 12, "expected an hour of a 12-hour clock (%I)",
                              "the hour of a 12-hour clock must be 1 to 12");
        case directive::minute:
            return read_field(p, last, r, slot_minute, 2, 0, 59, "expected minutes (%M)",
                              "the minutes must be 0 to 59");
        case directive::second:
        case directive::second_digits:
        case directive::second_shortest: {
            const read_failure failed =
                read_field(p, last, r, slot_second, 2, 0, 60, "expected seconds (%S)", "the seconds must be 0 to 59");
            if (failed.why != nullptr) {
                return failed;
            }
            if (r.value[slot_second] == 60) {
                return read_failure{"leap second 60 cannot be represented", at};
            }
            const char* const fraction_at = p;
            bool nonzero = false;
            if (const char* why = take_fraction(p, last, r, kept, scratch, false, nonzero)) {
                return read_failure{why, fraction_at};
            }
            return ok;
        }
        case directive::am_pm: {
            const bool am = starts_with_word(p, last, "AM", 2);
            if (!am && !starts_with_word(p, last, "PM", 2)) {
                return read_failure{"expected AM or PM (%p)", at};
            }
            p += 2;
            if (!record(r, slot_pm, am ? 0 : 1, at)) {
                return read_failure{"AM or PM disagrees with one read before", at};
            }
            return ok;
        }
        case directive::weekday_abbreviated:
        case directive::weekday_name: {
            const int i = read_name(p, last, pattern_constants<>::weekday_names, 7);
            if (i < 0) {
                return read_failure{"expected a weekday's name (%a, %A)", at};
            }
            if (!record(r, slot_weekday, i + 1, at)) {
                return read_failure{"the weekday disagrees with one read before", at};
            }
            return ok;
        }
        case directive::month_abbreviated:
        case directive::month_name: {
            const int i = read_name(p, last, pattern_constants<>::month_names, 12);
            if (i < 0) {
                return read_failure{"expected a month's name (%b, %B)", at};
            }
            if (!record(r, slot_month, i + 1, at)) {
                return read_failure{"the month disagrees with one read before", at};
            }
            return ok;
        }
        case directive::iso_week:
            return read_field(p, last, r, slot_iso_week, 2, 1, 53, "expected an ISO week (%V)",
                              "the ISO week must be 1 to 53");
        case directive::iso_weekday:
            return read_field(p, last, r, slot_weekday, 1, 1, 7, "expected a weekday, 1 to 7 (%u)",
                              "the weekday must be 1 (Monday) to 7 (Sunday)");
        case directive::weekday_from_sunday: {
            std::int64_t w = 0;
            if (!read_digits(p, last, 1, w)) {
                return read_failure{"expected a weekday, 0 to 6 (%w)", at};
            }
            if (w > 6) {
                return read_failure{"the weekday must be 0 (Sunday) to 6 (Saturday)", at};
            }
            if (!record(r, slot_weekday, w == 0 ? 7 : w, at)) {
                return read_failure{"the weekday disagrees with one read before", at};
            }
            return ok;
        }
        case directive::offset:
        case directive::offset_colon: {
            std::int64_t minutes = 0;
            if (const char* why = read_offset(p, last, minutes)) {
                return read_failure{why, at};
            }
            if (!record(r, slot_offset, minutes, at)) {
                return read_failure{"the offset disagrees with one read before", at};
            }
            return ok;
        }
        case directive::zone_name: {
            const std::size_t n = starts_with_word(p, last, "UTC", 3) || starts_with_word(p, last, "GMT", 3) ? 3
                                  : starts_with_word(p, last, "Z", 1)                                        ? 1
                                                                                                             : 0;
            if (n == 0) {
                return read_failure{"expected UTC, GMT or Z (%Z)", at};
            }
            p += n;
            if (!record(r, slot_offset, 0, at)) {
                return read_failure{"the zone disagrees with the offset read before", at};
            }
            return ok;
        }
        case directive::unix_seconds: {
            const bool negative = p != last && *p == '-';
            if (p != last && (*p == '-' || *p == '+')) {
                ++p;
            }
            std::int64_t v = 0;
            // 18 digits: beyond every second of an int year (below 7e16).
            if (!read_digits(p, last, 18, v)) {
                return read_failure{"expected seconds since 1970 (%s)", at};
            }
            if ((p != last && is_digit(static_cast<unsigned char>(*p))) || v > 70000000000000000) {
                return read_failure{"the year does not fit an int", at};
            }
            const char* const fraction_at = p;
            bool nonzero = false;
            if (const char* why = take_fraction(p, last, r, kept, scratch, negative, nonzero)) {
                return read_failure{why, fraction_at};
            }
            // A negative count with a fraction is the whole second before it
            // plus the complement, so that the part of a second is >= 0.
            const std::int64_t whole = negative ? -v - (nonzero ? 1 : 0) : v;
            if (!record(r, slot_unix, whole, at)) {
                return read_failure{"the seconds disagree with a count read before", at};
            }
            return ok;
        }
        case directive::date:
            return read_elements(p, last, "%Y-%m-%d", r, kept, scratch);
        case directive::time:
            return read_elements(p, last, "%H:%M:%S", r, kept, scratch);
        case directive::hour_minute:
            return read_elements(p, last, "%H:%M", r, kept, scratch);
        case directive::newline:
        case directive::tab:
            while (p != last && is_space(static_cast<unsigned char>(*p))) {
                ++p;
            }
            return ok;
        case directive::percent:
            if (p == last || *p != '%') {
                return read_failure{"expected '%'", at};
            }
            ++p;
            return ok;
        case directive::literal:
        case directive::not_a_directive:
        case directive::lone_percent:
            break;
    }
    return ok;
}

// Throws std::invalid_argument quoting the text and saying at which byte
// what went wrong.
[[noreturn]] DATETIME_DETAIL_RARE inline void pattern_reading_error(const char* text, std::size_t n,
                                                                    const read_failure& failed) {
    DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: " + quote(text, n) + ": at byte " +
                                                std::to_string(failed.at - text) + ": " + failed.why));
}

// Reads text at [first, last) by a pattern into jd and leaves `end` after
// it; returns what is wrong instead, and where, a bad pattern too (which
// parse has told apart before, to quote it).
// NOLINTBEGIN(readability-function-cognitive-complexity,bugprone-easily-swappable-parameters): the date from
// each set of fields, then each check; the text, then the pattern
inline read_failure read_pattern(const char* first, const char* last, const char* pattern, const char* pattern_end,
                                 const char*& end, double& jd) {
    // NOLINTEND(readability-function-cognitive-complexity,bugprone-easily-swappable-parameters)
    read_state r = {};
    const parsed start = {0, 0, 0, 12, 0, 0, false, false, false, 0, 0, 0};
    r.f = start;
    fraction_digits kept;
    fraction_digits scratch;
    const char* p = first;
    int precision = no_fraction;
    for (const char* q = pattern; q != pattern_end;) {
        const char* const literal = q;
        const pattern_element e = next_element(q, pattern_end);
        if (e.what == directive::literal) {
            if (*literal == ' ') {
                while (p != last && is_space(static_cast<unsigned char>(*p))) {
                    ++p;
                }
            } else if (p == last || *p != *literal) {
                return read_failure{"expected the pattern's text", p};
            } else {
                ++p;
            }
            continue;
        }
        // The checks of scan_pattern, made on the way, so that from_chars
        // goes over the pattern once.
        if (e.what == directive::not_a_directive || e.what == directive::lone_percent) {
            return read_failure{"not a directive of these patterns", p};
        }
        if (e.what == directive::second_digits || e.what == directive::second_shortest) {
            const int digits = e.what == directive::second_digits ? e.digits : shortest_fraction_digits;
            if (precision != no_fraction && digits != precision) {
                return read_failure{"fraction directives of two precisions", p};
            }
            precision = digits;
        }
        const read_failure failed = read_element(p, last, e, q, pattern_end, r, kept, scratch);
        if (failed.why != nullptr) {
            return failed;
        }
    }
    // Every directive read has recorded its field: the fields the pattern names.
    static const unsigned named_by_slot[slot_count] = {
        names_year,     names_month,   names_day,  names_day_of_year, names_iso_year,
        names_iso_week, names_weekday, names_hour, names_hour12,      names_am_pm,
        names_minute,   names_second,  0,          names_unix};
    unsigned named = 0;
    for (int slot = 0; slot != slot_count; ++slot) {
        named |= r.where[slot] != nullptr ? named_by_slot[slot] : 0u;
    }
    if (const char* why = unreadable(named)) {
        return read_failure{why, first};
    }
    const std::int64_t offset = r.where[slot_offset] != nullptr ? r.value[slot_offset] : 0;
    std::int64_t day_number = 0;
    std::int64_t second_of_day = -1;               // from %s only
    const char* date_at = r.where[slot_iso_week];  // where a week date is read; the other sources below
    if (r.where[slot_unix] != nullptr) {
        const std::int64_t local = r.value[slot_unix] + offset * 60;
        day_number = floor_div(local, 86400) + 2440588;
        second_of_day = local - (day_number - 2440588) * 86400;
        date_at = r.where[slot_unix];
    } else if (r.where[slot_year] != nullptr && r.where[slot_month] != nullptr && r.where[slot_day] != nullptr) {
        const int month = static_cast<int>(r.value[slot_month]);
        if (r.value[slot_day] > days_in_month(r.value[slot_year], month)) {
            return read_failure{"the day is not in the month", r.where[slot_day]};
        }
        day_number = days_from_civil(static_cast<int>(r.value[slot_year]), month, static_cast<int>(r.value[slot_day]));
        date_at = r.where[slot_day];
    } else if (r.where[slot_year] != nullptr && r.where[slot_day_of_year] != nullptr) {
        if (r.value[slot_day_of_year] == 366 && !is_leap_year(r.value[slot_year])) {
            return read_failure{"day 366 of a common year", r.where[slot_day_of_year]};
        }
        day_number = days_from_civil(static_cast<int>(r.value[slot_year]), 1, 1) + r.value[slot_day_of_year] - 1;
        date_at = r.where[slot_day_of_year];
    } else {
        // Week 1 is the one holding 4 January; a year has 53 weeks where the
        // next one's week 1 begins 53 weeks after its own.
        const std::int64_t year = r.value[slot_iso_year];
        const std::int64_t jan4 = days_from_civil_general(year, 1, 4);
        const std::int64_t monday = jan4 - weekday_of(jan4) + 1;
        const std::int64_t next_jan4 = days_from_civil_general(year + 1, 1, 4);
        const std::int64_t weeks = (next_jan4 - weekday_of(next_jan4) + 1 - monday) / 7;
        if (r.value[slot_iso_week] > weeks) {
            return read_failure{"week 53 of a year of 52 weeks", r.where[slot_iso_week]};
        }
        day_number = monday + (r.value[slot_iso_week] - 1) * 7 + r.value[slot_weekday] - 1;
    }
    const civil date = civil_from_days(day_number);
    if (date.year < -2147483647 - 1 || date.year > 2147483647) {
        return read_failure{"the year does not fit an int", date_at};
    }
    // Every field read must be the date's.
    const struct {
        read_slot slot;
        std::int64_t value;
        const char* why;
    } checks[] = {
        {slot_year, date.year, "the year is not the date's"},
        {slot_month, date.month, "the month is not the date's"},
        {slot_day, date.day, "the day is not the date's"},
        {slot_day_of_year, r.where[slot_day_of_year] != nullptr ? day_of_year_of(day_number) : 0,
         "the day of the year is not the date's"},
        {slot_weekday, weekday_of(day_number), "the weekday is not the date's"},
    };
    for (const auto& c : checks) {
        // cppcheck-suppress useStlAlgorithm
        if (r.where[c.slot] != nullptr && r.value[c.slot] != c.value) {
            return read_failure{c.why, r.where[c.slot]};
        }
    }
    if (r.where[slot_iso_year] != nullptr || r.where[slot_iso_week] != nullptr) {
        const iso_week_date iso = iso_week_of(day_number);
        if (r.where[slot_iso_year] != nullptr && r.value[slot_iso_year] != iso.year) {
            return read_failure{"the ISO year is not the date's", r.where[slot_iso_year]};
        }
        if (r.where[slot_iso_week] != nullptr && r.value[slot_iso_week] != iso.week) {
            return read_failure{"the ISO week is not the date's", r.where[slot_iso_week]};
        }
    }
    // The time of day.
    parsed f = r.f;
    f.year = static_cast<int>(date.year);
    f.month = date.month;
    f.day = date.day;
    f.has_zone = r.where[slot_offset] != nullptr;
    f.offset = static_cast<int>(offset);
    if (r.where[slot_hour12] != nullptr) {
        const std::int64_t hour = r.value[slot_hour12] % 12 + 12 * r.value[slot_pm];
        if (!record(r, slot_hour, hour, r.where[slot_hour12])) {
            return read_failure{"the hour disagrees with one read before", r.where[slot_hour12]};
        }
    }
    const bool has_time = r.where[slot_hour] != nullptr || second_of_day >= 0;
    if (second_of_day >= 0) {
        const struct {
            read_slot slot;
            std::int64_t value;
        } time_checks[] = {{slot_hour, second_of_day / 3600},
                           {slot_minute, second_of_day / 60 % 60},
                           {slot_second, second_of_day % 60}};
        for (const auto& c : time_checks) {
            // cppcheck-suppress useStlAlgorithm
            if (r.where[c.slot] != nullptr && r.value[c.slot] != c.value) {
                return read_failure{"the time is not that of the seconds since 1970", r.where[c.slot]};
            }
        }
        f.hour = static_cast<int>(second_of_day / 3600);
        f.minute = static_cast<int>(second_of_day / 60 % 60);
        f.second = static_cast<int>(second_of_day % 60);
    } else if (has_time) {
        f.hour = static_cast<int>(r.value[slot_hour]);
        f.minute = r.where[slot_minute] != nullptr ? static_cast<int>(r.value[slot_minute]) : 0;
        f.second = r.where[slot_second] != nullptr ? static_cast<int>(r.value[slot_second]) : 0;
    }
    f.has_time = has_time;
    end = p;
    jd = julian_date_of(f, kept);
    return read_failure{nullptr, nullptr};
}

// Reads one value by a pattern at first into jd and returns one past it, or
// nullptr with jd unchanged.
inline const char* from_chars(const char* first, const char* last, double& jd, const char* pattern) {
    if (pattern == nullptr) {
        return nullptr;
    }
    const char* const pattern_end = pattern + std::strlen(pattern);
    const char* end = nullptr;
    double value = 0;
    if (read_pattern(first, last, pattern, pattern_end, end, value).why != nullptr) {
        return nullptr;
    }
    jd = value;
    return end;
}

// Reads the whole of text by a pattern, throwing std::invalid_argument that
// quotes it, names the byte and says what is wrong, or quotes the pattern.
inline double julian_date_by_pattern(const char* text, std::size_t n, const char* pattern) {
    const char* const pattern_end = pattern == nullptr ? nullptr : pattern + std::strlen(pattern);
    if (pattern == nullptr) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the pattern is a null pointer"));
    }
    const pattern_summary s = scan_pattern(pattern, pattern_end, true);
    if (s.error != nullptr) {
        pattern_error(pattern, pattern_end, s);
    }
    const char* end = nullptr;
    double jd = 0;
    read_failure failed = read_pattern(text, text + n, pattern, pattern_end, end, jd);
    if (failed.why == nullptr && end != text + n) {
        failed.why = "unexpected text after the pattern's end";
        failed.at = end;
    }
    if (failed.why != nullptr) {
        pattern_reading_error(text, n, failed);
    }
    return jd;
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_PATTERN_HPP
