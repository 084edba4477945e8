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

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "common.hpp"
#include "scales_exact.hpp"
#include "scales_table.hpp"
#include "split.hpp"

namespace datetime_detail {
namespace scale {

const std::int64_t units_per_second = 10000000;  // the 10^-7 s of the drift rows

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
    // After the last step one comparison, before it the bucket's offsets,
    // and the entry itself only where steps crowd a bucket.
    const auto& entries = table.entries();
    int offset = entries.back().tai_minus_utc;
    if (!(x >= entries.back().utc.julian_date()) && !table_access::offset_at_utc(table, x, offset)) {
        offset = entries[table_access::index_at_utc(table, x)].tai_minus_utc;
    }
    return add_exact(x, offset * 1000ll + extra_ms, ms_day_odd, ms_day_shift);
}

// Where a TAI instant falls, by the doubles that the entries' first
// midnights convert to, as for utc_from_tai: the row of 1960 to 1972 or
// the table entry in force and its first day, the UTC midnight that ends
// it and the step there in units of 10^-7 s, and the instant split.
struct placed {
    bool drift;
    std::size_t index;
    std::int64_t first_day;
    double next_midnight;  // 0 after the table's last entry
    std::int64_t next_day;
    std::int64_t next_step;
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
            p.next_step = (table.entries()[i + 1].tai_minus_utc - table.entries()[i].tai_minus_utc) * units_per_second;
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
    p.next_step = after - before;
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
// that place() finds, with the length of its day: in whole seconds for the
// writer (86401 where the day ends in a positive step, whose second 86400
// is 23:59:60), and where the day ends in a step its exact length in units
// of 10^-7 s (86400.005 s before the step of 1961, 86399.95 s before that of
// August 1961), else 0. The double nearest an entry's first instant may lie
// just below it: it reads as the midnight. In the 1960s the offset is not
// dyadic: it is taken to 2^-62 s, with a sticky last bit, so the reading is
// exact for every rounding to nine digits but where a digit boundary falls
// within 2^-62 s of it.
struct utc_reading {
    exact_time t;
    std::int64_t day_seconds;
    std::int64_t day_end;
};

template <class Table>
inline utc_reading reading_of(double t, const Table& table) {
    const placed p = place(t, table);
    if (!p.t.valid) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value has no calendar date"));
    }
    utc_reading r = {p.t, 86400, 0};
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
    if (p.next_midnight > 0 && r.t.day_number >= p.next_day - 1) {
        if (r.t.day_number == p.next_day) {  // inside a positive step: second 86400 of the day before
            --r.t.day_number;
            r.t.second_of_day += 86400;
        }
        r.day_seconds = p.next_step > 0 ? 86401 : 86400;
        r.day_end = 86400 * units_per_second + p.next_step;
    }
    return r;
}

// Whether the reading rounded half up to `digits` (0 to 9) fraction digits
// reaches the end of a day that ends in a step. No reading of the day lies
// there, and the nearest that exists is the next midnight: the rounding
// reaches the end E from ceil(E / g) g - g / 2 on, g = 10^-digits s, here
// in units of 10^-10 s.
inline bool rounds_to_day_end(const utc_reading& r, int digits) {
    if (r.day_end == 0) {
        return false;
    }
    const std::int64_t g = 10 * static_cast<std::int64_t>(wide_constants<>::powers_of_ten[9 - digits]);
    const std::int64_t end = r.day_end * 1000;
    const std::int64_t from = (end + g - 1) / g * g - g / 2;
    const std::int64_t whole = from / 10000000000;
    if (r.t.second_of_day != whole) {
        return r.t.second_of_day > whole;
    }
    // rest / 2^shift against the part of a second, in 10^-10 s
    const std::uint64_t part = static_cast<std::uint64_t>(from % 10000000000);
    return !less(multiply(r.t.rest, 10000000000u), shift_left(to_u128(part), r.t.shift));
}

// The first `digits` (up to 9) fraction digits of f as a number.
inline std::uint64_t leading_digits(const parsed& f, const fraction_digits& kept, int digits) {
    const int length = f.fraction_length;
    if (length <= 9) {
        return length <= digits
                   ? static_cast<std::uint64_t>(f.fraction) * wide_constants<>::powers_of_ten[digits - length]
                   : f.fraction / wide_constants<>::powers_of_ten[length - digits];
    }
    std::uint64_t v = 0;
    for (int j = 0; j < digits; ++j) {
        v = v * 10 + kept.digit[j];
    }
    return v;
}

// Digit j of f's fraction, j below its length.
inline unsigned fraction_digit(const parsed& f, const fraction_digits& kept, int j) {
    const int length = f.fraction_length;
    return length <= 9 ? f.fraction / wide_constants<>::powers_of_ten[length - 1 - j] % 10u : kept.digit[j];
}

// The sign of I - m, I the TAI instant of a 1960s reading `whole` seconds
// and f's fraction F after the row's first midnight J0, m = M / 2^32 days
// after J0. TAI is J0 + U (K + r) / K + a0 / 10^7 s for U seconds of UTC,
// a0 the row's offset at J0, so I - m has the sign of F - G, G = N / Q with
// Q = 2^25 (K + r) and N = 675 M K - a0 86400 2^25 - whole (K + r) 2^25
// (each term below 2^95, for M < 2^44 and whole < 2^27). G's decimal
// digits, from the remainder times 10 (below 2^69), meet F's one by one,
// for any length.
inline int compare_to_midpoint(std::uint64_t whole, const parsed& f, const fraction_digits& kept, const drift_row& row,
                               std::uint64_t m) {
    const std::uint64_t rate = units_per_day + static_cast<std::uint64_t>(row.r);
    const u128 midpoint = multiply(675u * m, units_per_day);
    const u128 taken =
        shift_left(add(to_u128(static_cast<std::uint64_t>(row_start_offset(row)) * 86400u), multiply(whole, rate)), 25);
    if (less(midpoint, taken)) {
        return 1;  // G < 0 <= F
    }
    u128 rest = subtract(midpoint, taken);
    const u128 q = shift_left(to_u128(rate), 25);
    if (!less(rest, q)) {
        return -1;  // G >= 1 > F
    }
    for (int j = 0; j < f.fraction_length; ++j) {
        rest = multiply(rest, 10u);
        bool unused = false;
        const std::uint64_t g = shift_right(rest, 25, unused).lo / rate;
        rest = subtract(rest, shift_left(to_u128(g * rate), 25));
        const unsigned d = fraction_digit(f, kept, j);
        if (d != g) {
            return d > g ? 1 : -1;
        }
    }
    return is_zero(rest) ? 0 : -1;
}

// The TAI double nearest to the instant of the UTC reading `second` whole
// seconds (86400 for 23:59:60) and f's fraction after the midnight of day
// number `day`, ties to even, into tai. A second of 60 exists only in the
// last second of a day that ends in a positive step, and only up to the
// step's end: false for another. From 1972 the reading plus TAI - UTC is
// a text that the reader rounds exactly, for any length. In the 1960s the
// instant is compared, in integers, with the midpoints beside a double
// found by the drift row, digit by digit for any length (the reader keeps
// 1100 digits and a sticky one).
template <class Table>
inline bool tai_of_reading(std::int64_t day, std::int64_t second, bool sixty, const parsed& f,
                           const fraction_digits& kept, const Table& table, double& tai) {
    if (day < first_utc_day) {
        throw_before_1960();
    }
    if (day >= leap_era_day) {
        const auto& entries = table.entries();
        const std::size_t i = table_access::index_at_utc(table, static_cast<double>(day) - 0.5);
        if (sixty && (i + 1 >= entries.size() || table_access::day(table, i + 1) != day + 1 ||
                      entries[i + 1].tai_minus_utc <= entries[i].tai_minus_utc)) {
            return false;
        }
        const std::int64_t total = day * 86400 - 43200 + second + entries[i].tai_minus_utc;  // seconds since JD 0
        tai = julian_date_with_fraction(total / 86400, static_cast<std::uint32_t>(total % 86400), f, kept);
        return true;
    }
    std::size_t i = drift_row_count - 1;
    while (table_constants<>::drift_rows[i].day > day) {
        --i;
    }
    const drift_row& row = table_constants<>::drift_rows[i];
    const std::int64_t row_end_day = i + 1 < drift_row_count ? table_constants<>::drift_rows[i + 1].day : leap_era_day;
    if (sixty) {
        const std::int64_t after =
            i + 1 < drift_row_count ? row_start_offset(table_constants<>::drift_rows[i + 1]) : 10 * units_per_second;
        const std::int64_t step = after - (row_start_offset(row) + (row_end_day - row.day) * row.r);
        if (day + 1 != row_end_day || static_cast<std::int64_t>(leading_digits(f, kept, 7)) >= step) {
            return false;
        }
    }
    const auto whole = static_cast<std::uint64_t>((day - row.day) * 86400 + second);
    const std::int64_t total = day * 86400 - 43200 + second;
    double t =
        from_row(julian_date_with_fraction(total / 86400, static_cast<std::uint32_t>(total % 86400), f, kept), row, 0);
    const std::int64_t origin = (2 * row.day - 1) << 30;  // J0 in units of 2^-31 days
    for (;;) {
        const std::uint64_t units = static_cast<std::uint64_t>(units_of_2_to_minus_31(t) - origin);
        const bool odd = (units & 1u) != 0;
        const int above = compare_to_midpoint(whole, f, kept, row, 2 * units + 1);
        if (above > 0 || (above == 0 && odd)) {
            t = next_double(t);
            continue;
        }
        const int below = compare_to_midpoint(whole, f, kept, row, 2 * units - 1);
        if (below < 0 || (below == 0 && odd)) {
            t = previous_double(t);
            continue;
        }
        break;
    }
    tai = t;
    return true;
}

}  // namespace scale
}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SCALES_UTC_HPP
