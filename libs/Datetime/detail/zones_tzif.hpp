// Time zones, the file: a reader of TZif (RFC 9636) and of the POSIX TZ
// rule that ends a file of version 2 or later, with version 3's
// extensions. Every count is checked against the bytes left before
// anything is read, so a cut or lying file is refused, never read past. A
// change to what a zone file may hold goes here.
#ifndef DATETIME_DETAIL_ZONES_TZIF_HPP
#define DATETIME_DETAIL_ZONES_TZIF_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calendar.hpp"

namespace datetime_detail {

// A local time type: UTC offset in seconds (east positive), the file's DST
// flag, and where its abbreviation starts in the zone's characters.
struct zone_type {
    std::int32_t utc_offset;
    bool is_dst;
    std::uint32_t abbreviation;
};

// A date of the rule: Jn (day 1 to 365, 29 February never counted), n (day
// 0 to 365 counted from 1 January, 29 February included) or Mm.w.d (day d,
// 0 Sunday, of week w, 5 the last, of month m), and the local time of day
// of the change in seconds, -167 h to 167 h (version 3), 02:00 by default.
struct rule_date {
    enum form_t { julian, zero_based, month_week_day } form;
    int day;
    int week;
    int month;
    std::int32_t time;
};

// The rule "std offset [dst [offset] ,start[/time],end[/time]]": two local
// time types, as UTC offsets east, and the dates daylight time starts (in
// standard time) and ends (in daylight time).
struct zone_rule {
    bool present;  // a non-empty footer
    bool has_dst;
    std::string std_abbreviation;
    std::string dst_abbreviation;
    std::int32_t std_offset;
    std::int32_t dst_offset;
    rule_date start;
    rule_date end;
};

// What a zone file holds, in the order of the file: transition instants (UTC
// seconds since 1970, ascending), the type after each, the types, their
// abbreviations (NUL-terminated each) and the rule.
struct zone_file {
    std::vector<std::int64_t> times;
    std::vector<std::uint8_t> type_of;
    std::vector<zone_type> types;
    std::string characters;
    zone_rule rule;
};

// Day number of the civil day a rule date names in the year that begins
// on day `first`, a leap year or not: for Jn the leap day is skipped, so
// J60 is always 1 March; n counts it. The month's first day comes from
// the year's, without a calendar call per date, as loading takes 800.
inline std::int64_t rule_day(const rule_date& d, std::int64_t first, bool leap) {
    if (d.form == rule_date::julian) {
        return first + d.day - 1 + (d.day >= 60 && leap ? 1 : 0);
    }
    if (d.form == rule_date::zero_based) {
        return first + d.day;
    }
    static const int before_month[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const std::int64_t month_first = first + before_month[d.month - 1] + (leap && d.month > 2 ? 1 : 0);
    // Day d of week w: the first such weekday of the month, plus w - 1
    // weeks, stepped back into the month where w = 5 runs past its end.
    const int weekday = weekday_of(month_first) % 7;  // 0 Sunday, as the rule counts
    int day = 1 + (d.day - weekday + 7) % 7 + 7 * (d.week - 1);
    const int length = lengths[d.month - 1] + (leap && d.month == 2 ? 1 : 0);
    while (day > length) {
        day -= 7;
    }
    return month_first + day - 1;
}

// The POSIX TZ rule reader, over [p, end). Each step returns false where
// the text is not that part of a rule.
class rule_reader {
public:
    rule_reader(const char* first, const char* last) : p(first), end(last) {}

    // The whole text as a rule; nullptr, or what is wrong.
    const char* read(zone_rule& rule) {
        rule.present = true;
        rule.has_dst = false;
        std::int32_t west = 0;
        if (!abbreviation(rule.std_abbreviation)) {
            return "the rule's standard time has no abbreviation of three characters or more";
        }
        if (!offset(west, 24)) {
            return "the rule's standard time has no offset of -24:59:59 to 24:59:59";
        }
        rule.std_offset = -west;
        rule.dst_offset = rule.std_offset;
        if (p == end) {
            return nullptr;
        }
        if (!abbreviation(rule.dst_abbreviation)) {
            return "the rule's daylight time has no abbreviation of three characters or more";
        }
        rule.has_dst = true;
        rule.dst_offset = rule.std_offset + 3600;
        if (p != end && *p != ',') {
            if (!offset(west, 24)) {
                return "the rule's daylight time has no offset of -24:59:59 to 24:59:59";
            }
            rule.dst_offset = -west;
        }
        if (p == end) {
            return "the rule names daylight time without the dates it starts and ends";
        }
        if (!take(',') || !date(rule.start) || !take(',') || !date(rule.end)) {
            return "the rule's dates are not Jn, n or Mm.w.d with an optional /time of -167 to 167 hours";
        }
        return p == end ? nullptr : "the rule has characters after its end";
    }

private:
    const char* p;
    const char* end;

    bool take(char c) {
        if (p != end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }

    // A number of 1 to `digits` decimal digits, at most `most`.
    bool number(int& value, int digits, int most) {
        value = 0;
        int count = 0;
        while (p != end && *p >= '0' && *p <= '9' && count < digits) {
            value = 10 * value + (*p++ - '0');
            ++count;
        }
        return count > 0 && value <= most;
    }

    // Three or more letters, or <...> of three or more letters, digits,
    // '+' and '-'.
    bool abbreviation(std::string& out) {
        const bool quoted = take('<');
        const char* const first = p;
        while (p != end && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') ||
                            (quoted && ((*p >= '0' && *p <= '9') || *p == '+' || *p == '-')))) {
            ++p;
        }
        out.assign(first, static_cast<std::size_t>(p - first));
        return out.size() >= 3 && (!quoted || take('>'));
    }

    // [+-]hh[:mm[:ss]] in seconds, hours 0 to most_hours.
    bool offset(std::int32_t& seconds, int most_hours) {
        const bool negative = take('-');
        if (!negative) {
            take('+');
        }
        int hours = 0;
        int minutes = 0;
        int secs = 0;
        if (!number(hours, 3, most_hours)) {
            return false;
        }
        if (take(':')) {
            if (!number(minutes, 2, 59)) {
                return false;
            }
            if (take(':') && !number(secs, 2, 59)) {
                return false;
            }
        }
        const std::int32_t magnitude = 3600 * hours + 60 * minutes + secs;
        seconds = negative ? -magnitude : magnitude;
        return true;
    }

    bool date(rule_date& d) {
        d.day = 0;
        d.week = 0;
        d.month = 0;
        d.time = 7200;
        if (take('M')) {
            d.form = rule_date::month_week_day;
            if (!number(d.month, 2, 12) || d.month < 1 || !take('.') || !number(d.week, 1, 5) || d.week < 1 ||
                !take('.') || !number(d.day, 1, 6)) {
                return false;
            }
        } else if (take('J')) {
            d.form = rule_date::julian;
            if (!number(d.day, 3, 365) || d.day < 1) {
                return false;
            }
        } else {
            d.form = rule_date::zero_based;
            if (!number(d.day, 3, 365)) {
                return false;
            }
        }
        return !take('/') || offset(d.time, 167);
    }
};

// Big-endian fields of the file.
inline std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

inline std::int64_t be64(const unsigned char* p) {
    const std::uint64_t u = static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4);
    return static_cast<std::int64_t>(u);  // two's complement, as the file writes it
}

// A header's six counts: isutcnt, isstdcnt, leapcnt, timecnt, typecnt,
// charcnt.
struct tzif_counts {
    std::uint64_t ut, std_wall, leap, time, type, chars;

    // The bytes of the data block that follows, with times of `width` bytes.
    std::uint64_t block(std::uint64_t width) const {
        return time * (width + 1) + type * 6 + chars + leap * (width + 4) + std_wall + ut;
    }
};

// The header at p, 44 bytes; nullptr, or what is wrong with it.
inline const char* read_header(const unsigned char* p, std::size_t left, char& version, tzif_counts& n) {
    if (left < 44 || p[0] != 'T' || p[1] != 'Z' || p[2] != 'i' || p[3] != 'f') {
        return "the file is not TZif (no \"TZif\" header)";
    }
    version = static_cast<char>(p[4]);
    if (version != 0 && (version < '2' || version > '9')) {
        return "the file's TZif version is neither 1 nor 2 or later";
    }
    n.ut = be32(p + 20);
    n.std_wall = be32(p + 24);
    n.leap = be32(p + 28);
    n.time = be32(p + 32);
    n.type = be32(p + 36);
    n.chars = be32(p + 40);
    if (n.leap != 0) {
        return "the file has leap-second records (a right/ zone), while a Datetime is POSIX UTC";
    }
    if (n.type == 0 || n.type > 256) {
        return "the file's count of local time types is not 1 to 256";
    }
    if (n.chars == 0) {
        return "the file has no abbreviation characters";
    }
    if ((n.ut != 0 && n.ut != n.type) || (n.std_wall != 0 && n.std_wall != n.type)) {
        return "the file's counts of UT and standard indicators are neither 0 nor the count of types";
    }
    return nullptr;
}

// Reads the data block of the counts at p, with times of `width` (4 or 8)
// bytes, which the caller has checked lie within the file.
inline const char* read_block(const unsigned char* p, const tzif_counts& n, unsigned width, zone_file& out) {
    const std::size_t times = static_cast<std::size_t>(n.time);
    const std::size_t types = static_cast<std::size_t>(n.type);
    out.times.resize(times);
    out.type_of.resize(times);
    for (std::size_t i = 0; i < times; ++i, p += width) {
        out.times[i] = width == 8 ? be64(p) : static_cast<std::int64_t>(static_cast<std::int32_t>(be32(p)));
        if (out.times[i] < -(1ll << 59) || out.times[i] > (1ll << 59)) {
            // zic writes -2^59 for the beginning of time and nothing beyond;
            // the rule's years after such a transition would not fit.
            return "a transition lies more than 2^59 seconds from 1970";
        }
        if (i > 0 && out.times[i] <= out.times[i - 1]) {
            return "the file's transitions are not in ascending order";
        }
    }
    for (std::size_t i = 0; i < times; ++i) {
        out.type_of[i] = *p++;
        if (out.type_of[i] >= types) {
            return "a transition names a local time type the file does not have";
        }
    }
    out.types.resize(types);
    const unsigned char* const chars = p + 6 * types;
    const std::size_t char_count = static_cast<std::size_t>(n.chars);
    for (std::size_t i = 0; i < types; ++i, p += 6) {
        const std::int32_t offset = static_cast<std::int32_t>(be32(p));
        if (offset < -89999 || offset > 93599) {
            return "a local time type's UTC offset is not -24:59:59 to 25:59:59";
        }
        if (p[4] > 1) {
            return "a local time type's DST flag is neither 0 nor 1";
        }
        std::size_t at = p[5];
        if (at >= char_count) {
            return "an abbreviation starts past the file's characters";
        }
        while (at < char_count && chars[at] != 0) {
            ++at;
        }
        if (at == char_count) {
            return "an abbreviation is not ended by a NUL within the file's characters";
        }
        const zone_type type = {offset, p[4] != 0, p[5]};
        out.types[i] = type;
    }
    out.characters.assign(reinterpret_cast<const char*>(chars), char_count);
    return nullptr;
}

// Reads a whole TZif file: the version 1 block alone for version 1, else
// the 64-bit block after it and the footer's rule; nullptr, or what is
// wrong. Leap-second records are refused.
inline const char* read_tzif(const unsigned char* bytes, std::size_t size, zone_file& out) {
    out.rule.present = false;
    out.rule.has_dst = false;
    char version = 0;
    tzif_counts n = {0, 0, 0, 0, 0, 0};
    const char* why = read_header(bytes, size, version, n);
    if (why != nullptr) {
        return why;
    }
    std::uint64_t left = size - 44;
    const unsigned char* p = bytes + 44;
    const std::uint64_t first_block = n.block(4);
    if (first_block > left) {
        return "the file is shorter than its counts say";
    }
    if (version == 0) {
        return read_block(p, n, 4, out);
    }
    p += first_block;
    left -= first_block;
    why = read_header(p, static_cast<std::size_t>(left), version, n);
    if (why != nullptr) {
        return why;
    }
    if (version == 0) {
        return "the file's second header is not of version 2 or later";
    }
    p += 44;
    left -= 44;
    const std::uint64_t second_block = n.block(8);
    if (second_block > left) {
        return "the file is shorter than its counts say";
    }
    why = read_block(p, n, 8, out);
    if (why != nullptr) {
        return why;
    }
    p += second_block;
    left -= second_block;
    // The footer: a newline, the rule (perhaps empty) and a newline.
    if (left < 2 || *p != '\n') {
        return "the file has no footer after its data";
    }
    const char* const first = reinterpret_cast<const char*>(p + 1);
    const char* const stop = reinterpret_cast<const char*>(p + left);
    const char* last = first;
    while (last != stop && *last != '\n') {
        ++last;
    }
    if (last == stop) {
        return "the file's footer has no closing newline";
    }
    if (last == first) {
        return nullptr;  // no rule: the last type holds on
    }
    return rule_reader(first, last).read(out.rule);
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_ZONES_TZIF_HPP
