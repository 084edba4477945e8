// Time zones, the timeline: a zone's transitions as one ascending list of
// UTC seconds, those of its file followed by those its rule makes for 400
// years (one Gregorian cycle, after which the rule repeats to the second),
// an index over 1900 to the cycle's end so that a lookup is a load and a
// step or two, and the exact conversions between a UTC and a wall-clock
// double. Loading builds everything; a lookup reads it, with no lock and
// no allocation. A change to what offset holds when goes here.
#ifndef DATETIME_DETAIL_ZONES_TIMELINE_HPP
#define DATETIME_DETAIL_ZONES_TIMELINE_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "calendar.hpp"
#include "common.hpp"
#include "split.hpp"
#include "zones_tzif.hpp"

namespace datetime_detail {

// Day number of 1970-01-01, the epoch of the file's seconds.
const std::int64_t zone_epoch_day = 2440588;
// The Gregorian cycle: 400 years of 146097 days, a whole number of weeks,
// so a rule's changes in year y + 400 fall exactly that many days after
// those in year y.
const std::int64_t cycle_days = 146097;
const std::int64_t cycle_seconds = cycle_days * 86400;

// ---- Exact conversions
//
// Between 2^20 and 2^30 days (years -1842 to 2.9 million) a Julian date has
// no bits below 2^-32 days, so it is an integer count of 2^-32 days below
// 2^62, and a whole number of seconds s is s * 2^25 / 675 such units: the
// sum of the two, a count G and a remainder R / 675, is exact in 64 bits,
// and rounding it to the double's grid is a comparison of integers. No
// compiler flag changes it.

// The double nearest to (G + R / 675) * 2^-32 days, ties to even, for G
// in [2^52, 2^62) and R in [0, 675). A double of binade [2^b, 2^(b+1))
// units has a step of 2^(b - 52) units.
inline double from_units(std::uint64_t g, std::uint64_t r) {
#if defined(__GNUC__)
    const unsigned b = 63u - static_cast<unsigned>(__builtin_clzll(g));
#else
    unsigned b = 52;
    while (b < 61u && (g >> (b + 1u)) != 0) {
        ++b;
    }
#endif
    const std::uint64_t grid_step = 1ull << (b - 52u);
    const std::uint64_t low = g & (grid_step - 1u);
    std::uint64_t on_grid = g - low;
    // The distance above the lower double, against half a grid_step, in units
    // of 1/675.
    const std::uint64_t twice = 2u * (low * 675u + r);
    const std::uint64_t whole = grid_step * 675u;
    if (twice > whole || (twice == whole && ((on_grid >> (b - 52u)) & 1u) != 0)) {
        on_grid += grid_step;
    }
    return static_cast<double>(static_cast<std::int64_t>(on_grid)) * (1.0 / 4294967296.0);
}

// s seconds as a count of 2^-32 days and a remainder in 1/675 of one,
// s * 2^25 = 675 q + r, for |s| below 2^37.
inline void seconds_in_units(std::int64_t s, std::int64_t& q, std::int64_t& r) {
    const std::int64_t scaled = s * 33554432;  // 2^25
    q = floor_div(scaled, 675);
    r = scaled - 675 * q;
}

// s seconds in days, to 2^-47 days, where the grid above does not hold:
// the sums there round twice, within a step of the nearest.
inline double days_of_seconds(std::int64_t s) {
    const std::int64_t scaled = s * 1099511627776;  // 2^40, for |s| below 2^22
    std::int64_t q = floor_div(scaled, 675);
    q += 2 * (scaled - 675 * q) >= 675 ? 1 : 0;
    return static_cast<double>(q) * (1.0 / 140737488355328.0);  // 2^-47
}

// The double nearest to jd plus `seconds` (|seconds| below 2^21), given
// also as q 2^-32 days and r / 675 of one: exact from 2^20 to 2^30 days,
// one rounding of the sum elsewhere. NaN and the infinities stay as they
// are.
inline double add_units(double jd, std::int64_t q, std::int64_t r, std::int64_t seconds) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    if ((bits >> 52) - 1043u < 10u) {
        const std::int64_t g = static_cast<std::int64_t>(jd * 4294967296.0) + q;
        if (g >= (1ll << 52) && g < (1ll << 62)) {
            return from_units(static_cast<std::uint64_t>(g), static_cast<std::uint64_t>(r));
        }
    }
    return opaque(jd + days_of_seconds(seconds));
}

inline double add_seconds(double jd, std::int64_t seconds) {
    std::int64_t q = 0;
    std::int64_t r = 0;
    seconds_in_units(seconds, q, r);
    return add_units(jd, q, r, seconds);
}

// The second since 1970 that jd prints as, its exact value rounded to the
// nearest second, a half up, from 2^20 to 2^30 days (split's fast path):
// jd * 2^32 counts 2^-32 days from noon, and a half second added before
// the seconds are cut rounds them, a day's carry included.
inline bool printed_second_fast(double jd, std::int64_t& second) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    if ((bits >> 52) - 1043u >= 10u) {
        return false;
    }
    const std::uint64_t fixed = static_cast<std::uint64_t>(static_cast<std::int64_t>(jd * 4294967296.0)) + (1ull << 31);
    const std::uint64_t p = (fixed & 0xffffffffu) * 86400u + (1ull << 31);
    second = (static_cast<std::int64_t>(fixed >> 32) - zone_epoch_day) * 86400 + static_cast<std::int64_t>(p >> 32);
    return true;
}

// The fewest 2^-32 days from Julian date 0 that print as second t since
// 1970 or later: jd prints at t or later where its exact value is at least
// t - 1/2 s, 2^32 (2440587.5 + (t - 1/2) / 86400) units. Clamped beyond
// 2^20 and 2^30 days, where no value of printed_second_fast's range lies.
inline std::int64_t units_of_second(std::int64_t t) {
    const std::int64_t low = ((1ll << 20) + 1 - zone_epoch_day) * 86400;  // day 2^20 + 1 begins
    const std::int64_t high = ((1ll << 30) - zone_epoch_day) * 86400;     // day 2^30 begins
    if (t < low) {
        return std::numeric_limits<std::int64_t>::min();
    }
    if (t >= high) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // (t - 1/2) / 86400 days is (2t - 1) 2^24 / 675 units, and 2t - 1 = 675 q + r.
    const std::int64_t q = floor_div(2 * t - 1, 675);
    const std::int64_t r = 2 * t - 1 - 675 * q;
    return zone_epoch_day * 4294967296 - 2147483648 + q * 16777216 + (r * 16777216 + 674) / 675;
}

// The double nearest to second s of day `day` (s in [0, 86400)).
inline double double_at_second(std::int64_t day, std::int64_t s) {
    if (day > (1ll << 20) && day < (1ll << 30) - 1) {
        std::int64_t q = 0;
        std::int64_t r = 0;
        seconds_in_units(s, q, r);
        const std::int64_t g = day * 4294967296 - 2147483648 + q;
        return from_units(static_cast<std::uint64_t>(g), static_cast<std::uint64_t>(r));
    }
    return opaque(static_cast<double>(day) + opaque(days_of_seconds(s) - 0.5));
}

// ---- The timeline

// The local time type in force over [begin, end), UTC doubles.
struct zone_interval {
    std::int32_t utc_offset;
    bool is_dst;
    std::uint32_t abbreviation;
    double begin;
    double end;
};

// How a wall-clock reading maps back: the kind (0 unique, 1 skipped, 2
// repeated) and the offsets that give the earlier and the later instant.
struct zone_resolution {
    int kind;
    std::int32_t earlier_offset;
    std::int32_t later_offset;
};

// The rule's changes of years `from` to `to` in UTC order, each as (UTC
// second, whether daylight time starts): it starts at each year's start
// date, read in standard time, and ends at its end date, read in daylight
// time. With an end before a start at the same second, the changes give
// daylight time or not at every instant, so a rule that ends daylight time
// where it starts it again the next year (version 3's all-year daylight
// time) makes no change at all. The changes of the year after `to` may
// come 8 days before it begins (-167 hours and an offset of a day), so none
// from then on is kept.
inline std::vector<std::pair<std::int64_t, bool> > rule_changes(const zone_rule& rule, std::int64_t from,
                                                                std::int64_t to) {
    const std::int64_t complete = (days_from_any_year(to + 1, 1, 1) - 8 - zone_epoch_day) * 86400;
    std::vector<std::pair<std::int64_t, bool> > changes;
    changes.reserve(static_cast<std::size_t>(2 * (to - from + 1)));
    std::int64_t first = days_from_any_year(from, 1, 1);
    for (std::int64_t year = from; year <= to; ++year) {
        const bool leap = is_leap_year(year);
        const std::int64_t start =
            (rule_day(rule.start, first, leap) - zone_epoch_day) * 86400 + rule.start.time - rule.std_offset;
        const std::int64_t end =
            (rule_day(rule.end, first, leap) - zone_epoch_day) * 86400 + rule.end.time - rule.dst_offset;
        first += leap ? 366 : 365;
        const std::pair<std::int64_t, bool> both[2] = {std::make_pair(std::min(start, end), start < end),
                                                       std::make_pair(std::max(start, end), start >= end)};
        if (both[0].first < complete) {
            changes.push_back(both[0]);
        }
        if (both[1].first < complete) {
            changes.push_back(both[1]);
        }
    }
    if (!std::is_sorted(changes.begin(), changes.end())) {
        std::sort(changes.begin(), changes.end());  // each year's come in order, as do the years in nearly every rule
    }
    return changes;
}

// What a lookup reads of the interval from a transition on: the offset,
// also as a count of 2^-32 days and 1/675 of one for the exact sums, and
// the type.
struct zone_segment {
    std::int64_t units;
    std::int32_t offset;
    std::uint16_t rest;
    std::uint16_t type;
};

class zone_timeline {
public:
    // A timeline of one type, no transition: a fixed offset.
    void fixed(std::int32_t offset, const std::string& abbreviation) {
        characters_ = abbreviation;
        characters_.push_back('\0');
        const zone_type type = {offset, false, 0};
        types_.assign(1, type);
        finish();
    }

    // The timeline of a file: its transitions, time type 0 before the first,
    // and after the last the rule, strictly after it (the file's last type
    // holds at that very second).
    void build(const zone_file& file) {
        types_ = file.types;
        characters_ = file.characters;
        starts_ = file.times;
        type_after_.assign(file.type_of.begin(), file.type_of.end());
        if (file.rule.present) {
            follow_rule(file.rule);
        }
        finish();
    }

    const char* abbreviation(std::uint32_t at) const { return characters_.c_str() + at; }

    // The interval that holds the UTC double jd.
    zone_interval at(double jd) const {
        std::int64_t cycles = 0;
        const std::size_t n = count_;
        const std::size_t c = count_at(jd, cycles);
        const zone_type& type = types_[segments_[c].type];
        zone_interval result = {type.utc_offset, type.is_dst, type.abbreviation,
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        if (c > 0) {
            std::size_t first = c - 1;
            std::int64_t first_cycles = cycles;
            if (cycles != 0 && starts_[first] < cycle_start_) {
                first = cycle_last_;  // the same change, one cycle on
                --first_cycles;
            }
            result.begin = first_cycles == 0 ? start_doubles_[first] : double_of_second(starts_[first], first_cycles);
        }
        if (c < n) {
            result.end = cycles == 0 ? start_doubles_[c] : double_of_second(starts_[c], cycles);
        }
        return result;
    }

    // The wall clock at the UTC double jd: the double nearest to it plus
    // the offset in force.
    double wall_at(double jd) const {
        std::int64_t cycles = 0;
        const zone_segment& s = segments_[count_at(jd, cycles)];
        return add_units(jd, s.units, s.rest, s.offset);
    }

    // The UTC offset in force at the UTC double jd.
    std::int32_t offset_at(double jd) const {
        std::int64_t cycles = 0;
        return segments_[count_at(jd, cycles)].offset;
    }

    // The instants that read as the wall-clock double jd. A UTC instant u
    // reads as wall second w where u = w - o lies in an interval of offset
    // o; only intervals within the zone's largest offset of w can.
    zone_resolution resolve(double jd) const {
        zone_resolution result = {0, 0, 0};
        std::int64_t cycles = 0;
        const std::int64_t wall = key_of(jd, cycles, most_offset_);
        const std::size_t n = count_;
        std::size_t c = count_at_or_before(wall - most_offset_);  // interval c - 1 (or "before") holds it
        const std::size_t first = c;
        bool found = false;
        bool gap = false;
        std::int32_t previous = 0;
        for (;; ++c) {
            const std::int32_t o = segments_[c].offset;
            const std::int64_t u = wall - o;
            const bool after_begin = c == 0 || u >= starts_[c - 1];
            const bool before_end = c == n || u < starts_[c];
            if (after_begin && before_end) {
                result.kind = found ? 2 : 0;
                result.later_offset = o;
                if (!found) {
                    result.earlier_offset = o;
                }
                found = true;
            } else if (!found && !gap && c > first && !after_begin && wall - previous >= starts_[c - 1]) {
                // Past the end of the interval before and before the
                // beginning of this one: the change skipped the reading.
                gap = true;
                result.earlier_offset = o;
                result.later_offset = previous;
            }
            previous = o;
            if (c == n || starts_[c] > wall + most_offset_) {
                break;
            }
        }
        if (!found) {
            result.kind = 1;
        }
        return result;
    }

private:
    std::vector<zone_type> types_;
    std::string characters_;
    std::vector<std::int64_t> starts_;       // transitions, UTC seconds, ascending; then a sentinel
    std::size_t count_ = 0;                  // of transitions, without the sentinel
    std::vector<std::uint16_t> type_after_;  // the type from each on
    std::vector<zone_segment> segments_;     // before the first, then from each on
    std::vector<double> start_doubles_;      // each as the nearest double
    std::uint16_t before_ = 0;               // the type before the first
    std::int32_t most_offset_ = 0;           // the largest |offset|
    // The rule repeats every cycle from cycle_start_ (1 January, two years
    // after the file's last transition) on, and, in a file without
    // transitions, before it too; cycle_last_ is the last transition before
    // the end of the first cycle.
    bool periodic_ = false;
    bool periodic_before_ = false;
    std::int64_t cycle_start_ = 0;
    std::int64_t cycle_start_day_ = 0;
    std::size_t cycle_last_ = 0;
    std::int64_t reduce_above_ = std::numeric_limits<std::int64_t>::max() / 4;  // the cycle's end, if periodic
    std::int64_t reduce_below_ = std::numeric_limits<std::int64_t>::min() / 4;  // its start, if periodic before
    // The lookups compare a value's own fixed-point count of 2^-32 days
    // with each transition's least count that prints at or after it
    // (units_of_second), so that the way from the double to the interval
    // has no seconds in it, where the value's count lies in [quick_low_,
    // quick_high_) and no cycle is taken off. The index holds the count of
    // transitions at or before each step of 2^38 units (64 days) from
    // unit_index_start_ (1900) on.
    std::vector<std::int64_t> thresholds_;  // then a sentinel
    std::vector<std::uint32_t> unit_index_;
    std::int64_t unit_index_start_ = 0;
    std::int64_t quick_low_ = 0;
    std::int64_t quick_high_ = 0;

    static const unsigned unit_shift = 38;
    // What key_of keeps inside the cycle, beyond a margin: two days.
    static const std::int64_t kept_at_instant = 172800;

    // The double nearest to second s since 1970, `cycles` cycles on.
    static double double_of_second(std::int64_t s, std::int64_t cycles) {
        return double_at_second(floor_div(s, 86400) + zone_epoch_day + cycles * cycle_days,
                                s - 86400 * floor_div(s, 86400));
    }

    // The second since 1970 that jd prints as (its exact value rounded to
    // the nearest second, a half up), taken into the first cycle where the
    // rule repeats (the cycles it moved in `cycles`), `margin` seconds kept
    // inside it. Taking the printed second keeps a value on the side of a
    // transition that its fields name, whichever side of the exact second
    // its double lies.
    std::int64_t key_of(double jd, std::int64_t& cycles, std::int64_t margin) const {
        std::int64_t key = 0;
        if (!printed_second_fast(jd, key)) {
            return far_key_of(jd, cycles, margin);
        }
        const std::int64_t kept = margin + kept_at_instant;
        if (key >= reduce_above_ + kept || key < reduce_below_ + kept) {
            cycles = floor_div(key - cycle_start_ - kept, cycle_seconds);
            key -= cycles * cycle_seconds;
        }
        return key;
    }

    // The same before 1842 and after 2.9 million years, in days first, where
    // the seconds would not fit; a value without a date, and one beyond
    // 2^43 days from 1970 in a zone that does not repeat, is at the start
    // or the end of time. Out of line, so that the common path inlines.
    DATETIME_DETAIL_RARE std::int64_t far_key_of(double jd, std::int64_t& cycles, std::int64_t margin) const {
        const instant t = split(jd);
        const std::int64_t far = 1ll << 60;
        if (!t.valid) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &jd, sizeof bits);
            const bool negative = (bits >> 63) != 0 && (bits & 0x7fffffffffffffffull) <= 0x7ff0000000000000ull;
            return negative ? -far : far;
        }
        std::int64_t day = t.day_number;
        const std::int64_t kept = margin / 86400 + 3;
        if ((periodic_ && day >= cycle_start_day_ + cycle_days + kept) ||
            (periodic_before_ && day < cycle_start_day_ + kept)) {
            cycles = floor_div(day - cycle_start_day_ - kept, cycle_days);
            day -= cycles * cycle_days;
        }
        const std::int64_t days = day - zone_epoch_day;
        if (days >= (1ll << 43) || days <= -(1ll << 43)) {
            return days > 0 ? far : -far;
        }
        return days * 86400 + t.second_of_day;
    }

    // How many transitions lie at or before the second jd prints as, and
    // the cycles taken off to find them.
    std::size_t count_at(double jd, std::int64_t& cycles) const {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &jd, sizeof bits);
        if ((bits >> 52) - 1043u < 10u) {
            const std::int64_t f = static_cast<std::int64_t>(jd * 4294967296.0);
            const std::uint64_t bucket = static_cast<std::uint64_t>(f - unit_index_start_) >> unit_shift;
            if (f >= quick_low_ && f < quick_high_ && bucket < unit_index_.size()) {
                return count_at_units(f, static_cast<std::size_t>(bucket));
            }
        }
        return count_at_or_before(key_of(jd, cycles, 0));
    }

    // How many transitions lie at or before second key: within the index,
    // those whose threshold lies at or before the key's, as
    // units_of_second rises with every second there. A bucket of 64 days
    // holds at most one transition in nearly every zone, so one bucket
    // without a branch does, and the sentinel after the last transition
    // ends the loop.
    std::size_t count_at_or_before(std::int64_t key) const {
        const std::int64_t f = units_of_second(key);
        if (f >= unit_index_start_ && !unit_index_.empty()) {
            const std::uint64_t bucket = static_cast<std::uint64_t>(f - unit_index_start_) >> unit_shift;
            if (bucket < unit_index_.size()) {
                return count_at_units(f, static_cast<std::size_t>(bucket));
            }
        }
        const std::vector<std::int64_t>::const_iterator first = starts_.begin();
        return static_cast<std::size_t>(std::upper_bound(first, first + static_cast<std::ptrdiff_t>(count_), key) -
                                        first);
    }

    std::size_t count_at_units(std::int64_t f, std::size_t bucket) const {
        std::size_t c = unit_index_[bucket];
        c += thresholds_[c] <= f ? 1u : 0u;
        while (thresholds_[c] <= f) {
            ++c;
        }
        return c;
    }

    // What the lookups read, once the transitions are all there.
    void finish() {
        for (std::size_t i = 0; i < types_.size(); ++i) {
            const std::int32_t o = types_[i].utc_offset;
            most_offset_ = std::max(most_offset_, o < 0 ? -o : o);
        }
        count_ = starts_.size();
        // Each type's segment once, then one per transition.
        std::vector<zone_segment> of_type(types_.size());
        for (std::size_t i = 0; i < types_.size(); ++i) {
            std::int64_t q = 0;
            std::int64_t r = 0;
            seconds_in_units(types_[i].utc_offset, q, r);
            const zone_segment segment = {q, types_[i].utc_offset, static_cast<std::uint16_t>(r),
                                          static_cast<std::uint16_t>(i)};
            of_type[i] = segment;
        }
        start_doubles_.resize(count_);
        segments_.resize(count_ + 1);
        segments_[0] = of_type[before_];
        for (std::size_t c = 0; c < count_; ++c) {
            start_doubles_[c] = double_of_second(starts_[c], 0);
            segments_[c + 1] = of_type[type_after_[c]];
        }
        if (periodic_) {
            reduce_above_ = cycle_start_ + cycle_seconds;
        }
        if (periodic_before_) {
            reduce_below_ = cycle_start_;
        }
        build_index();
        starts_.push_back(std::numeric_limits<std::int64_t>::max());
    }

    // The type of (offset, DST, abbreviation), added where the file has
    // none such.
    std::uint16_t type_of(std::int32_t offset, bool is_dst, const std::string& abbreviation) {
        for (std::size_t i = 0; i < types_.size(); ++i) {
            if (types_[i].utc_offset == offset && types_[i].is_dst == is_dst &&
                abbreviation == characters_.c_str() + types_[i].abbreviation) {
                return static_cast<std::uint16_t>(i);
            }
        }
        const zone_type type = {offset, is_dst, static_cast<std::uint32_t>(characters_.size())};
        characters_ += abbreviation;
        characters_.push_back('\0');
        types_.push_back(type);
        return static_cast<std::uint16_t>(types_.size() - 1);
    }

    bool same_type(std::uint16_t a, std::uint16_t b) const {
        return types_[a].utc_offset == types_[b].utc_offset && types_[a].is_dst == types_[b].is_dst &&
               std::strcmp(abbreviation(types_[a].abbreviation), abbreviation(types_[b].abbreviation)) == 0;
    }

    void add(std::int64_t at, std::uint16_t type) {
        starts_.push_back(at);
        type_after_.push_back(type);
    }

    // The rule's transitions after the file's last one (or everywhere, in
    // a file without transitions), and where they repeat.
    void follow_rule(const zone_rule& rule) {
        const std::uint16_t standard = type_of(rule.std_offset, false, rule.std_abbreviation);
        const bool everywhere = starts_.empty();
        const std::int64_t last = everywhere ? std::numeric_limits<std::int64_t>::min() : starts_.back();
        if (!rule.has_dst) {
            if (everywhere) {
                before_ = standard;
            } else if (!same_type(type_after_.back(), standard)) {
                add(last + 1, standard);
            }
            return;
        }
        const std::uint16_t daylight = type_of(rule.dst_offset, true, rule.dst_abbreviation);
        const std::int64_t last_year =
            everywhere ? 1969 : civil_from_days(floor_div(last, 86400) + zone_epoch_day).year;
        // From two years before the last transition to two years past the
        // first cycle's end, which the lookups of wall readings near that
        // end reach.
        take_changes(rule_changes(rule, last_year - 2, last_year + 2 + 400 + 3), last, standard, daylight);
        find_cycle(last_year, everywhere);
    }

    // The transitions that the rule's changes make after second `last`, the
    // first at last + 1 where the rule's state then is not the file's last
    // type; without transitions, the state before the first change is the
    // one after it.
    void take_changes(const std::vector<std::pair<std::int64_t, bool> >& changes, std::int64_t last,
                      std::uint16_t standard, std::uint16_t daylight) {
        const std::uint16_t none = 0xffff;
        starts_.reserve(starts_.size() + changes.size() + 1);
        type_after_.reserve(type_after_.size() + changes.size() + 1);
        std::uint16_t current = starts_.empty() ? none : type_after_.back();
        bool taken_over = starts_.empty();
        bool dst = false;
        for (std::size_t i = 0; i < changes.size();) {
            const std::int64_t when = changes[i].first;
            if (when > last && !taken_over) {
                taken_over = true;
                const std::uint16_t type = dst ? daylight : standard;
                if (!same_type(current, type)) {
                    add(last + 1, type);
                }
                current = type;
            }
            for (; i < changes.size() && changes[i].first == when; ++i) {
                dst = changes[i].second;
            }
            const std::uint16_t type = dst ? daylight : standard;
            if (when > last && current == none) {
                before_ = type;
            } else if (when > last && type != current) {
                add(when, type);
            }
            current = when > last ? type : current;
        }
    }

    // Periodic from 1 January two years after the last transition, where
    // the rule makes transitions both in the year before that and in the
    // cycle from it, as every rule whose daylight time comes and goes does.
    void find_cycle(std::int64_t last_year, bool everywhere) {
        cycle_start_day_ = days_from_any_year(last_year + 2, 1, 1);
        cycle_start_ = (cycle_start_day_ - zone_epoch_day) * 86400;
        const std::int64_t year_before = (days_from_any_year(last_year + 1, 1, 1) - zone_epoch_day) * 86400;
        const std::int64_t cycle_end = cycle_start_ + cycle_seconds;
        std::size_t in_year_before = 0;
        std::size_t in_cycle = 0;
        for (std::size_t i = 0; i < starts_.size(); ++i) {
            in_year_before += starts_[i] >= year_before && starts_[i] < cycle_start_ ? 1u : 0u;
            in_cycle += starts_[i] >= cycle_start_ && starts_[i] < cycle_end ? 1u : 0u;
            if (starts_[i] < cycle_end) {
                cycle_last_ = i;
            }
        }
        periodic_ = in_year_before > 0 && in_cycle > 0;
        periodic_before_ = periodic_ && everywhere;
    }

    // The thresholds, and their index over 1900 to two years past the
    // cycle's end (or 2100), and not past 2600: a file whose transitions run
    // on beyond (no zone's do) is searched there, rather than sizing the
    // index by its last one.
    void build_index() {
        thresholds_.resize(count_ + 1);
        for (std::size_t c = 0; c < count_; ++c) {
            thresholds_[c] = units_of_second(starts_[c]);
        }
        thresholds_[count_] = std::numeric_limits<std::int64_t>::max();
        const std::int64_t kept = kept_at_instant;
        quick_low_ =
            periodic_before_ ? units_of_second(reduce_below_ + kept) : std::numeric_limits<std::int64_t>::min();
        quick_high_ = periodic_ ? units_of_second(reduce_above_ + kept) : std::numeric_limits<std::int64_t>::max();
        if (count_ == 0) {
            return;
        }
        const std::int64_t two_years = 2LL * 31622400;
        const std::int64_t end = std::min(
            std::max(cycle_start_ + cycle_seconds, static_cast<std::int64_t>(4102444800)) + two_years,  // or 2100
            static_cast<std::int64_t>(19880899200));                                                    // 2600
        unit_index_start_ = units_of_second(-2208988800);  // 1900-01-01T00:00:00Z
        const std::size_t steps =
            static_cast<std::size_t>((units_of_second(end) - unit_index_start_) >> unit_shift) + 1;
        unit_index_.resize(steps);
        std::size_t c = 0;
        for (std::size_t i = 0; i < steps; ++i) {
            const std::int64_t step_start = unit_index_start_ + (static_cast<std::int64_t>(i) << unit_shift);
            while (c < count_ && thresholds_[c] <= step_start) {
                ++c;
            }
            unit_index_[i] = static_cast<std::uint32_t>(c);
        }
    }
};

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_ZONES_TIMELINE_HPP
