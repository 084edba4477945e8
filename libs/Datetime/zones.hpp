// Civil time zones for Datetime, from the system's tzdata: the offset,
// DST flag and abbreviation in force at an instant, local wall-clock time
// out and in, and RFC 3339 text with the zone's offset.
//
//   const time_zone& berlin = time_zone::locate("Europe/Berlin");
//   const Datetime utc(2024, 10, 10, 12, 57, 34);
//   berlin.at(utc).utc_offset;                       // 7200
//   berlin.at(utc).abbreviation;                     // "CEST"
//   to_local(utc, berlin);                           // 2024:10:10T14:57:34, the wall clock
//   to_string(utc, berlin, 3);                       // "2024-10-10T14:57:34.000+02:00"
//   from_local(Datetime(2024, 10, 10, 14, 57, 34), berlin);  // 2024:10:10T12:57:34
//   berlin.resolve(Datetime(2024, 3, 31, 2, 30, 0)).kind;    // local_kind::skipped
//   from_local(Datetime(2024, 3, 31, 2, 30, 0), berlin);     // 01:30 UTC, read as +01:00
//   from_local(Datetime(2024, 10, 27, 2, 30, 0), berlin, disambiguation::later);  // 01:30 UTC
//   time_zone::fixed(-5 * 3600).name();              // "UTC-05:00"
//   time_zone::database_version();                   // "2026f"
//
// - A wall-clock value is an ordinary Datetime holding the local date and
//   time, so fields, text and patterns work on it as on any value.
//   to_local gives the double nearest to the exact UTC value plus the
//   offset, from_local the double nearest to the wall value minus the
//   chosen offset, exactly (ties to even) from year -1842 to 2.9 million,
//   and within a step of the double's grid beyond.
// - locate reads $TZDIR/<name> where TZDIR is set, else
//   /usr/share/zoneinfo/<name>, once: the zone is kept for the program's
//   life, and later calls, from any thread, return the same one. A name is
//   a relative path of letters, digits, '_', '-', '+' and '.', no part of
//   it empty or starting with '.': an empty name, an absolute path, a name
//   with "..", another character, a name with no file, a file that is not
//   TZif and one with leap-second records (the right/ zones: a Datetime is
//   POSIX UTC) throw std::invalid_argument naming the zone and the fault.
//   "UTC" is built in where the directory has no such file.
// - at, resolve and the conversions take no lock and do not allocate. A
//   transition at second T is in force from T on, and a value is taken at
//   the second it prints as (its exact value rounded to the nearest second,
//   a half up), so Datetime(2024, 3, 31, 1, 0, 0) is in summer time in
//   Berlin whichever side of the exact second its double lies. begin and
//   end are the doubles nearest to the interval's ends, so at(info.end) is
//   the next interval; the infinities at the ends of time.
// - The file's rule (its footer) holds strictly after its last transition,
//   with version 3's hours of -167 to 167 and all-year daylight time; type
//   0 holds before the first transition, and in a file without transitions
//   the rule holds throughout.
// - resolve(wall): unique where one instant reads so, skipped in a
//   spring-forward gap, repeated in a fall-back fold; earlier and later the
//   two instants (equal when unique; in a gap the wall value minus the
//   offset after and before the change). disambiguation::compatible is
//   later in a gap and earlier in a fold, as Python's fold=0, java.time and
//   RFC 5545; reject throws std::invalid_argument naming both offsets.
// - to_string(utc, zone, n) is RFC 3339 with the zone's offset:
//   2024-10-10T14:57:34.250+02:00, the digits as to_string(v, form, n),
//   from the exact UTC value rounded once, so the text reads back as the
//   same instant. An offset with seconds (local mean time, before about
//   1900) is written to the nearest minute and the fields are those of that
//   offset, since RFC 3339 has no seconds in an offset: the text still
//   names the instant.
// - Without exceptions (-fno-exceptions) a throwing point writes its
//   message to stderr and calls std::abort(), as in Datetime.hpp.
//
// An add-on header, C++11. The machinery is in detail/zones_tzif.hpp (the
// file and its rule), detail/zones_timeline.hpp (the lookups and the exact
// conversions) and detail/zones_system.hpp (paths, names, the machine's
// zone).

#ifndef DATETIME_ZONES_HPP
#define DATETIME_ZONES_HPP

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "Datetime.hpp"
#include "detail/common.hpp"
#include "detail/split.hpp"
#include "detail/text_out.hpp"
#include "detail/zones_system.hpp"
#include "detail/zones_timeline.hpp"
#include "detail/zones_tzif.hpp"

// How from_local takes a wall-clock reading that is skipped or repeated.
// compatible: in a gap the later instant (the reading as the offset before
// the change would have it), in a fold the earlier; earlier and later pick
// that one in both; reject throws std::invalid_argument.
enum class disambiguation { compatible, earlier, later, reject };

class time_zone {
public:
    // The zone of the system's tzdata named "Europe/Berlin", "UTC", ...,
    // loaded once; see the promises above.
    static const time_zone& locate(const std::string& name);

    // The machine's zone: TZ (":Zone", a zone name or a POSIX TZ rule such
    // as "CET-1CEST,M3.5.0,M10.5.0/3"; empty is UTC), else the zone the
    // /etc/localtime link names, else /etc/timezone, else /etc/localtime
    // read as a file (named "localtime"), else UTC. A TZ that is none of
    // these throws std::invalid_argument, rather than quietly giving UTC.
    static const time_zone& current();

    // The zone of a TZif file's bytes, under the name given; throws
    // std::invalid_argument, naming the zone and the fault, for bytes that
    // are not a TZif file: truncated, counts beyond the bytes, transitions
    // out of order, a type or abbreviation that is not there, leap-second
    // records, a footer that is not a rule.
    static time_zone from_tzif(const char* bytes, std::size_t size, const std::string& name);

    // A zone of one offset east of UTC, named "UTC" for 0, else as Python
    // names it: "UTC+02:00", "UTC-05:30", "UTC+05:30:15"; the abbreviation
    // is the name. Throws std::invalid_argument for 24 hours or more.
    static time_zone fixed(int utc_offset_seconds);

    // The installed tzdata's version, "2026f": the first line of
    // tzdata.zi (# version 2026f), else +VERSION, else "".
    static std::string database_version();

    const std::string& name() const { return name_; }

    struct offset_info {
        // cppcheck-suppress unusedStructMember
        int utc_offset;  // seconds east of UTC
        // cppcheck-suppress unusedStructMember
        bool is_dst;  // the file's flag
        // cppcheck-suppress unusedStructMember
        const char* abbreviation;  // lives as long as the zone
        // cppcheck-suppress unusedStructMember
        Datetime begin, end;  // the UTC interval
    };

    // What is in force at the UTC instant: no allocation, no lock.
    offset_info at(const Datetime& utc) const noexcept {
        const datetime_detail::zone_interval i = timeline_.at(utc.julian_date());
        const offset_info info = {i.utc_offset, i.is_dst, timeline_.abbreviation(i.abbreviation),
                                  Datetime::from_julian_date(i.begin), Datetime::from_julian_date(i.end)};
        return info;
    }

    enum class local_kind { unique, skipped, repeated };
    struct local_info {
        // cppcheck-suppress unusedStructMember
        local_kind kind;
        // cppcheck-suppress unusedStructMember
        Datetime earlier, later;
    };

    // The UTC instants that read as the wall-clock value; never throws. A
    // value without a date is unique and stays as it is.
    local_info resolve(const Datetime& wall) const noexcept {
        const datetime_detail::zone_resolution r = timeline_.resolve(wall.julian_date());
        const double jd = wall.julian_date();
        const local_info info = {r.kind == 0   ? local_kind::unique
                                 : r.kind == 1 ? local_kind::skipped
                                               : local_kind::repeated,
                                 Datetime::from_julian_date(datetime_detail::add_seconds(jd, -r.earlier_offset)),
                                 Datetime::from_julian_date(datetime_detail::add_seconds(jd, -r.later_offset))};
        return info;
    }

private:
    friend Datetime to_local(const Datetime& utc, const time_zone& zone) noexcept;
    friend Datetime from_local(const Datetime& wall, const time_zone& zone, disambiguation how);

    time_zone() = default;

    // The zone of `file` named `name`, kept in the registry under `key`
    // (one no zone name is, starting with a newline) from its first use.
    static const time_zone& kept(const std::string& key, const std::string& name,
                                 const datetime_detail::zone_file& file);

    std::string name_;
    datetime_detail::zone_timeline timeline_;
};

// The wall clock of the zone at the UTC instant, as a value: the double
// nearest to utc plus the offset in force.
inline Datetime to_local(const Datetime& utc, const time_zone& zone) noexcept {
    return Datetime::from_julian_date(zone.timeline_.wall_at(utc.julian_date()));
}

// The UTC instant that reads as the wall-clock value, chosen by `how` where
// it is skipped or repeated.
Datetime from_local(const Datetime& wall, const time_zone& zone, disambiguation how = disambiguation::compatible);

// The instant as RFC 3339 text with the zone's offset,
// "2024-10-10T14:57:34.250+02:00", with 0 to 9 fraction digits or
// Datetime::shortest as to_string(v, form, n); "not-a-date" for a value
// without a date. Throws std::invalid_argument for another count.
std::string to_string(const Datetime& utc, const time_zone& zone, int fraction_digits);

// The same into [first, last) without allocating; one past the text, or
// nullptr, having written nothing, where it does not fit, the value has no
// date or the count is another. 38 characters plus the digits suffice (347
// for shortest).
char* to_chars(char* first, char* last, const Datetime& utc, const time_zone& zone, int fraction_digits) noexcept;

// The instant's text by a pattern of to_string(value, pattern)'s
// directives, in the zone: the value rounded once as there, its fields then
// the zone's wall clock, %z, %Ez and %Z the zone's offset (+hhmmss where it
// has seconds) and abbreviation at the instant, %s its seconds since 1970:
// to_string(utc, berlin, "%a %d %b %Y %H:%M:%S %Z") is
// "Thu 10 Oct 2024 14:57:34 CEST". Throws std::invalid_argument for a bad
// pattern; "not-a-date" for a value without a date.
std::string to_string(const Datetime& utc, const time_zone& zone, const char* pattern);

// The same into [first, last) without allocating; one past the text, or
// nullptr, having written nothing, where it does not fit, the pattern is bad
// or null, or the value has no date.
char* to_chars(char* first, char* last, const Datetime& utc, const time_zone& zone, const char* pattern) noexcept;

// ---------------------------------------------------------------------------
// Definitions of what is declared above.

namespace datetime_detail {

// An offset as text, +HH:MM, with :SS where it has seconds.
inline std::string offset_text(std::int32_t offset) {
    const std::uint32_t m = static_cast<std::uint32_t>(offset < 0 ? -offset : offset);
    char text[10] = {offset < 0 ? '-' : '+', 0, 0, ':', 0, 0, ':', 0, 0, 0};
    write_two_digits(text + 1, m / 3600u);
    write_two_digits(text + 4, m / 60u % 60u);
    write_two_digits(text + 7, m % 60u);
    return std::string(text, m % 60u != 0 ? 9u : 6u);
}

inline std::string zone_message(const std::string& name, const char* fault) {
    return "Datetime: time zone " + quoted_zone_name(name) + ": " + fault;
}

// Every zone that locate and current have loaded, for the program's life:
// the registry is never destroyed, so a zone outlives every static that
// holds a reference to it.
struct zone_registry {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<time_zone> > zones;
};

inline zone_registry& registry() {
    static zone_registry* const zones = new zone_registry;  // NOLINT(cppcoreguidelines-owning-memory)
    return *zones;
}

// Writes the instant with the offset (rounded to the minute) after it.
// The digits come from the exact UTC value, rounded once as the UTC text's
// (shortest's are the UTC text's); the whole second they follow then moves
// by the offset, which leaves them as they are.
inline char* write_zoned(char* first, char* last, double utc, std::int32_t offset, int fraction_digits) {
    if (fraction_digits < -1 || fraction_digits > 9 || last - first < 6) {
        return nullptr;
    }
    const std::int64_t minutes = offset < 0 ? -((30 - offset) / 60) : (offset + 30) / 60;
    fine_time t = split_fine(utc);
    if (!t.valid) {
        return nullptr;
    }
    char digits[most_fraction_digits];
    const unsigned count = fraction_of(t, utc, fraction_digits, digits);
    const std::int64_t s = t.second_of_day + 60 * minutes;
    const std::int64_t days = floor_div(s, 86400);
    char* const p = write_instant(first, last - 6, t.day_number + days, s - 86400 * days, '-', false, digits, count);
    if (p == nullptr) {
        return nullptr;
    }
    const std::uint32_t m = static_cast<std::uint32_t>(minutes < 0 ? -minutes : minutes);  // below 1560
    p[0] = minutes < 0 ? '-' : '+';
    write_two_digits(p + 1, m / 60u);
    p[3] = ':';
    write_two_digits(p + 4, m % 60u);
    return p + 6;
}

}  // namespace datetime_detail

inline const time_zone& time_zone::locate(const std::string& name) {
    const char* const fault = datetime_detail::zone_name_fault(name);
    if (fault != nullptr) {
        DATETIME_DETAIL_THROW(std::invalid_argument(datetime_detail::zone_message(name, fault)));
    }
    datetime_detail::zone_registry& registry = datetime_detail::registry();
    const std::lock_guard<std::mutex> hold(registry.lock);
    const std::map<std::string, std::unique_ptr<time_zone> >::const_iterator found = registry.zones.find(name);
    if (found != registry.zones.end()) {
        return *found->second;
    }
    const std::string directory = datetime_detail::zone_directory();
    std::string bytes;
    const datetime_detail::file_status status = datetime_detail::read_whole_file(directory + "/" + name, bytes);
    std::unique_ptr<time_zone> zone(new time_zone);
    if (status == datetime_detail::file_status::missing && name == "UTC") {
        *zone = fixed(0);
    } else if (status == datetime_detail::file_status::missing) {
        DATETIME_DETAIL_THROW(
            std::invalid_argument(datetime_detail::zone_message(name, ("no such zone in " + directory).c_str())));
    } else if (status != datetime_detail::file_status::read) {
        DATETIME_DETAIL_THROW(std::invalid_argument(datetime_detail::zone_message(
            name, status == datetime_detail::file_status::too_large ? "the file is larger than any zone file"
                                                                    : "the file cannot be read")));
    } else {
        *zone = from_tzif(bytes.data(), bytes.size(), name);
    }
    std::unique_ptr<time_zone>& slot = registry.zones[name];
    slot = std::move(zone);
    return *slot;
}

inline const time_zone& time_zone::current() {
    const char* const tz = std::getenv("TZ");
    if (tz != nullptr) {
        std::string value(tz);
        if (!value.empty() && value[0] == ':') {
            value.erase(0, 1);
        }
        if (value.empty()) {
            return locate("UTC");
        }
        const std::string directory = datetime_detail::zone_directory() + "/";
        if (value.compare(0, directory.size(), directory) == 0) {
            value.erase(0, directory.size());
        }
        std::string bytes;
        if (datetime_detail::zone_name_fault(value) == nullptr &&
            datetime_detail::read_whole_file(directory + value, bytes) != datetime_detail::file_status::missing) {
            return locate(value);
        }
        // A POSIX TZ rule, kept under a key no file name has.
        datetime_detail::zone_file file;
        const char* const fault =
            datetime_detail::rule_reader(value.data(), value.data() + value.size()).read(file.rule);
        if (fault != nullptr) {
            DATETIME_DETAIL_THROW(std::invalid_argument(
                datetime_detail::zone_message(value, "TZ names no zone file, and is no POSIX TZ rule either")));
        }
        return kept("\n" + value, value, file);
    }
    const std::string linked = datetime_detail::linked_zone_name("/etc/localtime");
    if (!linked.empty() && datetime_detail::zone_name_fault(linked) == nullptr) {
        return locate(linked);
    }
    const std::string written = datetime_detail::first_line("/etc/timezone");
    if (!written.empty()) {
        return locate(written);
    }
    // A copy of a zone file rather than a link, as some images have.
    std::string bytes;
    datetime_detail::zone_file file;
    if (datetime_detail::read_whole_file("/etc/localtime", bytes) == datetime_detail::file_status::read &&
        datetime_detail::read_tzif(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), file) ==
            nullptr) {
        return kept("\n/etc/localtime", "localtime", file);
    }
    return locate("UTC");
}

inline const time_zone& time_zone::kept(const std::string& key, const std::string& name,
                                        const datetime_detail::zone_file& file) {
    datetime_detail::zone_registry& registry = datetime_detail::registry();
    const std::lock_guard<std::mutex> hold(registry.lock);
    std::unique_ptr<time_zone>& slot = registry.zones[key];
    if (!slot) {
        std::unique_ptr<time_zone> zone(new time_zone);
        zone->name_ = name;
        zone->timeline_.build(file);
        slot = std::move(zone);
    }
    return *slot;
}

inline time_zone time_zone::from_tzif(const char* bytes, std::size_t size, const std::string& name) {
    datetime_detail::zone_file file;
    const char* const fault =
        bytes == nullptr ? "no bytes"
                         : datetime_detail::read_tzif(reinterpret_cast<const unsigned char*>(bytes), size, file);
    if (fault != nullptr) {
        DATETIME_DETAIL_THROW(std::invalid_argument(datetime_detail::zone_message(name, fault)));
    }
    time_zone zone;
    zone.name_ = name;
    zone.timeline_.build(file);
    return zone;
}

inline time_zone time_zone::fixed(int utc_offset_seconds) {
    if (utc_offset_seconds <= -86400 || utc_offset_seconds >= 86400) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: a fixed UTC offset must be within 24 hours"));
    }
    time_zone zone;
    zone.name_ =
        utc_offset_seconds == 0 ? std::string("UTC") : "UTC" + datetime_detail::offset_text(utc_offset_seconds);
    zone.timeline_.fixed(utc_offset_seconds, zone.name_);
    return zone;
}

inline std::string time_zone::database_version() {
    const std::string directory = datetime_detail::zone_directory();
    const std::string line = datetime_detail::first_line(directory + "/tzdata.zi");
    const std::string mark = "# version ";
    if (line.compare(0, mark.size(), mark) == 0) {
        return line.substr(mark.size());
    }
    return datetime_detail::first_line(directory + "/+VERSION");
}

inline Datetime from_local(const Datetime& wall, const time_zone& zone, disambiguation how) {
    const double jd = wall.julian_date();
    const datetime_detail::zone_resolution r = zone.timeline_.resolve(jd);
    if (r.kind != 0 && how == disambiguation::reject) {
        // In a gap the earlier instant is read with the offset after the
        // change, the later with the one before.
        const bool gap = r.kind == 1;
        DATETIME_DETAIL_THROW(std::invalid_argument(
            "Datetime: " + to_string(wall, Datetime::form::iso, Datetime::shortest) + " in " +
            datetime_detail::quoted_zone_name(zone.name()) +
            (gap ? " is skipped: the offset changes from " + datetime_detail::offset_text(r.later_offset) + " to " +
                       datetime_detail::offset_text(r.earlier_offset)
                 : " is repeated: it reads so at offset " + datetime_detail::offset_text(r.earlier_offset) +
                       " and again at " + datetime_detail::offset_text(r.later_offset))));
    }
    const bool later = how == disambiguation::later || (how == disambiguation::compatible && r.kind == 1);
    return Datetime::from_julian_date(datetime_detail::add_seconds(jd, -(later ? r.later_offset : r.earlier_offset)));
}

inline char* to_chars(char* first, char* last, const Datetime& utc, const time_zone& zone,
                      int fraction_digits) noexcept {
    return datetime_detail::write_zoned(first, last, utc.julian_date(), zone.at(utc).utc_offset, fraction_digits);
}

inline std::string to_string(const Datetime& utc, const time_zone& zone, int fraction_digits) {
    if (fraction_digits < Datetime::shortest || fraction_digits > 9) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the fraction digits must be 0 to 9 or shortest"));
    }
    char buffer[360];
    const char* const end = to_chars(buffer, buffer + sizeof buffer, utc, zone, fraction_digits);
    return end == nullptr ? std::string(datetime_detail::common_constants<>::no_date)
                          : std::string(buffer, static_cast<std::size_t>(end - buffer));
}

inline char* to_chars(char* first, char* last, const Datetime& utc, const time_zone& zone,
                      const char* pattern) noexcept {
    if (pattern == nullptr) {
        return nullptr;
    }
    const time_zone::offset_info info = zone.at(utc);
    std::size_t needed = 0;
    return datetime_detail::write_pattern(first, last, utc.julian_date(), pattern, pattern + std::strlen(pattern),
                                          info.utc_offset, info.abbreviation, std::strlen(info.abbreviation), needed);
}

inline std::string to_string(const Datetime& utc, const time_zone& zone, const char* pattern) {
    const time_zone::offset_info info = zone.at(utc);
    return datetime_detail::pattern_text(utc.julian_date(), pattern,
                                         pattern == nullptr ? nullptr : pattern + std::strlen(pattern), info.utc_offset,
                                         info.abbreviation, std::strlen(info.abbreviation));
}

#endif  // DATETIME_ZONES_HPP
