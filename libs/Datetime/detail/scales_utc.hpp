// UTC against TAI for the time scales: where a UTC reading or a TAI (or
// TT) instant falls among the drift rows of 1960 to 1972 and the leap
// second table's entries, the exact sum or difference by that offset, the
// reading of an instant inside a step, and the leap second that a reading
// of 23:59:60 names. A change to how a step is crossed goes here.
//
// The functions that look into the leap seconds take the table as a
// template parameter (leap_second_table, declared after them in
// scales.hpp), using only its entries() and, through table_access, its
// private day(), index_at_utc and index_at_double.
#ifndef DATETIME_DETAIL_SCALES_UTC_HPP
#define DATETIME_DETAIL_SCALES_UTC_HPP

#include "common.hpp"
#include "scales_exact.hpp"
#include "scales_table.hpp"
#include "split.hpp"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace datetime_detail {
namespace scale {

// Throws where UTC Julian date x has no offset: before 1960-01-01, a NaN
// or an infinity.
inline void check_utc(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu || !(x >= static_cast<double>(first_utc_day) - 0.5)) {
        throw_before_1960();
    }
}

// x plus DUT1 seconds, |DUT1| < 1 s, the nearest double: DUT1 = m * 2^q
// seconds is m / (675 * 2^(7 - q)) days, q <= -53, so 7 - q in [60, 1081].
inline double plus_dut1(double x, double dut1_seconds) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &dut1_seconds, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (biased >= 1023u) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: DUT1 must be below 1 s in magnitude"));
    }
    std::uint64_t m = bits & 0xfffffffffffffu;
    int q = -1074;
    if (biased != 0) {
        m |= 1ull << 52;
        q = static_cast<int>(biased) - 1075;
    }
    const std::int64_t n = (bits >> 63) != 0 ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
    return add_exact(x, n, 675, static_cast<unsigned>(7 - q));
}

// UTC Julian date x of 1960 to 1972 plus the row's offset plus `extra`
// (10^-7 s), rounded once.
inline double from_row(double x, const drift_row& row, std::int64_t extra_units) {
    const std::int64_t e = units_of_2_to_minus_31(x) - row_origin(row);
    return add_exact(x, (row.a + extra_units) * (1ll << 31) + e * row.r, units_per_day, 31);
}

// The TAI (or TT) double that each row's first midnight converts to,
// worked out once.
inline double row_start(std::size_t r, bool tt) {
    struct starts {
        double tai[drift_row_count];
        double tt[drift_row_count];
    };
    static const starts all = [] {
        starts v = {};
        for (std::size_t i = 0; i < drift_row_count; ++i) {
            const double midnight = static_cast<double>(table_constants<>::drift_rows[i].day) - 0.5;
            v.tai[i] = from_row(midnight, table_constants<>::drift_rows[i], 0);
            v.tt[i] = from_row(midnight, table_constants<>::drift_rows[i], tt_minus_tai_units);
        }
        return v;
    }();
    return tt ? all.tt[r] : all.tai[r];
}

// UTC Julian date x plus TAI - UTC plus `extra` (TT - TAI or 0, given in
// 10^-7 s and in ms), rounded once.
template <class Table>
inline double from_utc(double x, std::int64_t extra_units, std::int64_t extra_ms, const Table& table) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu || !(x >= static_cast<double>(first_utc_day) - 0.5)) {
        throw_before_1960();
    }
    if (x < static_cast<double>(leap_era_day) - 0.5) {
        std::size_t i = drift_row_count - 1;
        while (x < static_cast<double>(table_constants<>::drift_rows[i].day) - 0.5) {
            --i;
        }
        return from_row(x, table_constants<>::drift_rows[i], extra_units);
    }
    const std::size_t i = table_access::index_at_utc(table, x);
    return add_exact(x, table.entries()[i].tai_minus_utc * 1000ll + extra_ms, ms_day_odd, ms_day_shift);
}

// Where a TAI instant falls, by the doubles that the entries' first
// midnights convert to, as for utc_from_tai: the row of 1960 to 1972 or
// the table entry in force and its first day, the UTC midnight that ends
// it and the sign of the step there, and the instant split.
struct placed {
    bool drift;
    std::size_t index;
    std::int64_t first_day;
    double next_midnight;  // 0 after the table's last entry
    std::int64_t next_day;
    int next_step;
    exact_time t;
};

template <class Table>
inline placed place(double t, const Table& table) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu) {
        throw_before_1960();
    }
    placed p = {false, 0, 0, 0, 0, 0, split_exact(t)};
    const std::size_t n = table.entries().size();
    const std::size_t i = table_access::index_at_double(table, t, false);
    if (i < n) {
        p.index = i;
        p.first_day = table_access::day(table, i);
        if (i + 1 < n) {
            p.next_day = table_access::day(table, i + 1);
            p.next_midnight = table.entries()[i + 1].utc.julian_date();
            p.next_step = table.entries()[i + 1].tai_minus_utc - table.entries()[i].tai_minus_utc;
        }
        return p;
    }
    std::size_t r = drift_row_count;
    while (r > 0 && !(t >= row_start(r - 1, false))) {
        --r;
    }
    if (r == 0) {
        throw_before_1960();
    }
    p.drift = true;
    p.index = r - 1;
    const drift_row& row = table_constants<>::drift_rows[p.index];
    p.first_day = row.day;
    p.next_day = p.index + 1 < drift_row_count ? table_constants<>::drift_rows[p.index + 1].day : leap_era_day;
    p.next_midnight = static_cast<double>(p.next_day) - 0.5;
    // The step at the next midnight, from the two offsets there (10 s from 1972).
    const std::int64_t before = row.a + (p.next_day - 2400001 - row.c) * row.r;
    const std::int64_t after =
        p.index + 1 < drift_row_count ? row_start_offset(table_constants<>::drift_rows[p.index + 1]) : 100000000;
    p.next_step = after > before ? 1 : after < before ? -1 : 0;
    return p;
}

// UTC from TAI (or TT, by the extra): the entry is found by the doubles
// that the entries' midnights convert to, so that a midnight converts back
// to itself even where its TAI double lies just inside the step before.
// Where the result reaches the next midnight, t is inside a positive step,
// or rounds onto it: the last double before the midnight.
template <class Table>
inline double to_utc(double t, std::int64_t extra_units, std::int64_t extra_ms, const Table& table) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu) {
        throw_before_1960();
    }
    const std::size_t n = table.entries().size();
    const std::size_t i = table_access::index_at_double(table, t, extra_ms != 0);
    double u = 0;
    double next = 0;
    if (i < n) {
        u = add_exact(t, -(table.entries()[i].tai_minus_utc * 1000ll + extra_ms), ms_day_odd, ms_day_shift);
        next = i + 1 < n ? table.entries()[i + 1].utc.julian_date() : 0;
    } else {
        std::size_t r = drift_row_count;
        while (r > 0 && !(t >= row_start(r - 1, extra_ms != 0))) {
            --r;
        }
        if (r == 0) {
            throw_before_1960();
        }
        // t = u + (a + x) / K + (r / K) (u - J), x the extra, solved for u:
        // u = t - ((t - J) r + a + x) / (K + r), with t - J = e / 2^31.
        const drift_row& row = table_constants<>::drift_rows[r - 1];
        const std::int64_t e = units_of_2_to_minus_31(t) - row_origin(row);
        u = add_exact(t, -(e * row.r + (row.a + extra_units) * (1ll << 31)),
                      units_per_day + static_cast<std::uint64_t>(row.r), 31);
        next = static_cast<double>(r < drift_row_count ? table_constants<>::drift_rows[r].day : leap_era_day) - 0.5;
    }
    return next > 0 && u >= next ? previous_double(next) : u;
}

// The exact UTC reading of TAI instant t, t less the offset of the entry
// that place() finds, with the length of its day (86401 where the day ends
// in a positive step, whose second 86400 is 23:59:60). The double nearest
// an entry's first instant may lie just below it: it reads as the midnight.
// In the 1960s the offset is not dyadic: it is taken to 2^-62 s, with a
// sticky last bit, so the reading is exact for every rounding to nine
// digits but where a digit boundary falls within 2^-62 s of it.
struct utc_reading {
    exact_time t;
    std::int64_t day_seconds;
};

template <class Table>
inline utc_reading reading_of(double t, const Table& table) {
    const placed p = place(t, table);
    if (!p.t.valid) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value has no calendar date"));
    }
    utc_reading r = {p.t, 86400};
    if (!p.drift) {
        r.t.second_of_day -= table.entries()[p.index].tai_minus_utc;
    } else {
        // The offset ((t - J) r + a) / (K + r) days, as to_utc takes it, in
        // seconds * 2^62: (e r + a 2^31) * 86400 * 2^31 / (K + r), whose
        // numerator is positive and below 2^60 * 2^17 before the shift.
        const drift_row& row = table_constants<>::drift_rows[p.index];
        const std::int64_t e = units_of_2_to_minus_31(t) - row_origin(row);
        std::uint64_t remainder = 0;
        const u128 q = scaled_quotient(multiply(static_cast<std::uint64_t>(e * row.r + row.a * (1ll << 31)), 86400u),
                                       31, units_per_day + static_cast<std::uint64_t>(row.r), remainder);
        // Second and part of the reading in units of 2^-63 s, below 2^81:
        // the instant's (rest is in units of 2^-shift) less the offset, a
        // sticky offset taken as a half unit of 2^-62 more.
        const u128 instant = add(multiply(static_cast<std::uint64_t>(r.t.second_of_day), 1ull << 63),
                                 shift_left(to_u128(r.t.rest), 63u - r.t.shift));
        u128 offset = shift_left(q, 1);
        if (remainder != 0) {
            offset = add(offset, to_u128(1));
        }
        u128 v = instant;
        if (less(instant, offset)) {  // into the day before
            v = add(v, multiply(86400u, 1ull << 63));
            --r.t.day_number;
        }
        v = subtract(v, offset);
        bool unused = false;
        r.t.second_of_day = static_cast<std::int64_t>(shift_right(v, 63, unused).lo);
        r.t.rest = v.lo & ((1ull << 63) - 1u);
        r.t.shift = 63;
    }
    if (r.t.second_of_day < 0) {
        r.t.second_of_day += 86400;
        --r.t.day_number;
    } else if (r.t.second_of_day >= 86400) {
        r.t.second_of_day -= 86400;
        ++r.t.day_number;
    }
    if (r.t.day_number < p.first_day) {
        // t is the double nearest the entry's first instant, below it: its
        // midnight, as utc_from_tai gives.
        r.t.day_number = p.first_day;
        r.t.second_of_day = 0;
        r.t.rest = 0;
    }
    if (p.next_midnight > 0 && p.next_step > 0 && r.t.day_number >= p.next_day - 1) {
        if (r.t.day_number == p.next_day) {  // inside the step: second 86400 of the day before
            --r.t.day_number;
            r.t.second_of_day += 86400;
        }
        r.day_seconds = 86401;
    }
    return r;
}

// The index of the entry that a leap second ends, where UTC u (a reading
// of 23:59:59.x) lies in the last second of the day before it, or at its
// midnight where a fraction rounded up to it; 0 where there is none.
template <class Table>
inline std::size_t entry_after_leap_second(double u, const Table& table) {
    if (!(u >= static_cast<double>(leap_era_day) - 0.5)) {
        return 0;
    }
    const auto& entries = table.entries();
    std::size_t i = table_access::index_at_utc(table, u);
    const exact_time t = split_exact(u);
    const bool midnight = t.valid && t.second_of_day == 0 && t.rest == 0;
    if (midnight && t.day_number == table_access::day(table, i) && i > 0) {
        --i;  // the midnight itself, the end of the day before
    }
    if (!t.valid || i + 1 >= entries.size() || entries[i + 1].tai_minus_utc != entries[i].tai_minus_utc + 1) {
        return 0;
    }
    const std::int64_t day = table_access::day(table, i + 1);
    return (t.day_number == day - 1 && t.second_of_day == 86399) || (midnight && t.day_number == day) ? i + 1 : 0;
}

}  // namespace scale
}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SCALES_UTC_HPP
