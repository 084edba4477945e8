// Time scales for Datetime: UTC, TAI, TT, GPS time, TDB and UT1.
//
// A Datetime counts UTC as std::chrono::system_clock does, in days of
// 86,400 seconds with no leap second (now() and from_time_point give such
// values). A Datetime holding the Julian date of another scale is the same
// type: each function below says which scale it takes and which it gives.
//
//   const Datetime utc(2024, 10, 10, 12, 57, 34);
//   const Datetime tai = tai_from_utc(utc);  // 37 s later
//   const Datetime tt = tt_from_utc(utc);    // TT = TAI + 32.184 s
//   tai_minus_utc(utc);                      // 37.0
//   utc_string(tai_from_utc_string("2016-12-31T23:59:60.5Z"), 1);  // "2016-12-31T23:59:60.5Z"
//
// - Each conversion by a fixed or tabulated offset gives the double nearest
//   to the exact value of the input double plus the exact offset (ties to
//   even), found on the double's bits in integers, so that no compiler flag
//   changes it: TT = TAI + 32.184 s, GPS = TAI - 19 s, and TAI - UTC from the
//   table. TDB - TT is a series, within 5 microseconds of the full one (see
//   tdb_from_tt); UT1 takes UT1 - UTC as given.
// - TAI - UTC is 10 s from 1972-01-01, one more at each leap second, and
//   37 s since 2017-01-01. From 1960 to 1972, when UTC ran at a rate of its
//   own, it is a + (MJD - c) * r seconds from the published table (USNO
//   tai-utc.dat), steps included; MJD is that of the UTC reading. The offset
//   in force at a UTC reading is that of the last table entry at or before
//   it. Before 1960-01-01 UTC has no offset: every function that takes or
//   gives UTC throws std::out_of_range there, and for a NaN or an infinity.
// - The leap seconds come from a leap_second_table: the built-in one, that
//   of the leap-seconds.list that tzdata 2025b installs (expires
//   2026-06-28), or one read from a newer list. Past a table's expiry the
//   conversions use its last offset, as if no leap second had been
//   announced; read a newer list to take later ones into account.
// - Inside a positive step (a leap second, whose UTC reading is 23:59:60.x,
//   or a positive step of 1961 to 1972) utc_from_tai gives the last double
//   before the step, as C++20's utc_clock::to_sys does; within a negative
//   step of 1961 to 1972 it gives the reading after the step. utc_string
//   keeps the reading of a leap second, and tai_from_utc_string reads it.
// - Without exceptions (-fno-exceptions) a throwing point writes its
//   message to stderr and calls std::abort(), as in Datetime.hpp.
//
// An add-on header: C++11, and <cmath> for the TDB series.

#ifndef DATETIME_SCALES_HPP
#define DATETIME_SCALES_HPP

#include <Datetime/Datetime.hpp>
#include <Datetime/detail/common.hpp>
#include <Datetime/detail/scales_exact.hpp>
#include <Datetime/detail/scales_sha1.hpp>
#include <Datetime/detail/split.hpp>
#include <Datetime/detail/text_out.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace datetime_detail {
namespace scale {

// A row of TAI - UTC from 1960 to 1972: from the midnight that begins day
// number `day`, a + (MJD - c) * r, a in units of 10^-7 s and r in 10^-7 s
// per day (USNO tai-utc.dat).
struct drift_row {
    std::int64_t day;
    std::int64_t a;
    std::int64_t c;
    std::int64_t r;
};

const drift_row drift_rows[] = {
    {2436935, 14178180, 37300, 12960},  // 1960-01-01
    {2437301, 14228180, 37300, 12960},  // 1961-01-01
    {2437513, 13728180, 37300, 12960},  // 1961-08-01
    {2437666, 18458580, 37665, 11232},  // 1962-01-01
    {2438335, 19458580, 37665, 11232},  // 1963-11-01
    {2438396, 32401300, 38761, 12960},  // 1964-01-01
    {2438487, 33401300, 38761, 12960},  // 1964-04-01
    {2438640, 34401300, 38761, 12960},  // 1964-09-01
    {2438762, 35401300, 38761, 12960},  // 1965-01-01
    {2438821, 36401300, 38761, 12960},  // 1965-03-01
    {2438943, 37401300, 38761, 12960},  // 1965-07-01
    {2439005, 38401300, 38761, 12960},  // 1965-09-01
    {2439127, 43131700, 39126, 25920},  // 1966-01-01
    {2439888, 42131700, 39126, 25920},  // 1968-02-01
};
const std::size_t drift_row_count = sizeof drift_rows / sizeof drift_rows[0];

const std::int64_t first_utc_day = 2436935;  // 1960-01-01
const std::int64_t leap_era_day = 2441318;   // 1972-01-01, the table's first entry
const std::int64_t ntp_epoch_day = 2415021;  // 1900-01-01, from which the list counts seconds

// 10^-7 s per day: 864 * 10^9. Offsets of the 1960s are in units of 10^-7 s,
// so a row's offset a + (x - J) * r, with x - J = e / 2^31 days exact for
// the dates of those years, is (a * 2^31 + e * r) / (K * 2^31) days; a
// below 2^29 and |e * r| below 2^59 (|x - J| < 2^13 days, r < 2^15).
const std::uint64_t units_per_day = 864000000000u;

// TT - TAI in units of 10^-7 s and in milliseconds; a millisecond is
// 1 / (84375 * 2^10) of a day.
const std::int64_t tt_minus_tai_units = 321840000;
const std::int64_t tt_minus_tai_ms = 32184;
const std::uint64_t ms_day_odd = 84375;
const unsigned ms_day_shift = 10;

// (4800001 + 2c) * 2^30: the row's J = 2400000.5 + c in units of 2^-31 days.
inline std::int64_t row_origin(const drift_row& row) { return (4800001 + 2 * row.c) << 30; }

// The row's offset at the midnight that begins it, in units of 10^-7 s.
inline std::int64_t row_start_offset(const drift_row& row) { return row.a + (row.day - 2400001 - row.c) * row.r; }

// The leading terms of TDB - TT at the geocentre (Fairhead and Bretagnon
// 1990): amplitude in seconds, frequency in radians per Julian millennium,
// phase in radians; those of `tdb_t` are multiplied by the time. Sixteen
// and two terms leave the full series' value within 3.5 microseconds from
// 1600 to 2200.
struct tdb_term {
    double amplitude;
    double frequency;
    double phase;
};

const tdb_term tdb_terms[] = {
    {1656.674564e-6, 6283.075849991, 6.240054195}, {22.417471e-6, 5753.384884897, 4.296977442},
    {13.839792e-6, 12566.151699983, 6.196904410},  {4.770086e-6, 529.690965095, 0.444401603},
    {4.676740e-6, 6069.776754553, 4.021195093},    {2.256707e-6, 213.299095438, 5.543113262},
    {1.694205e-6, -3.523118349, 5.025132748},      {1.554905e-6, 77713.771467920, 5.198467090},
    {1.276839e-6, 7860.419392439, 5.988822341},    {1.193379e-6, 5223.693919802, 3.649823730},
    {1.115322e-6, 3930.209696220, 1.422745069},    {0.794185e-6, 11506.769769794, 2.322313077},
    {0.447061e-6, 26.298319800, 3.615796498},      {0.435206e-6, -398.149003408, 4.349338347},
    {0.600309e-6, 1577.343542448, 2.678271909},    {0.496817e-6, 6208.294251424, 5.696701824},
};

const tdb_term tdb_t_terms[] = {
    {102.156724e-6, 6283.075849991, 4.249032005},
    {1.706807e-6, 12566.151699983, 4.205904248},
};

// TDB - TT in seconds at Julian date jd (TT or TDB: the series changes by
// 3e-10 s in the 2 ms between them).
inline double tdb_minus_tt(double jd) {
    const double t = (jd - 2451545.0) / 365250.0;  // Julian millennia since J2000
    double sum = 0;
    for (const tdb_term& term : tdb_terms) {
        // cppcheck-suppress useStlAlgorithm
        sum += term.amplitude * std::sin(term.frequency * t + term.phase);
    }
    double slow = 0;
    for (const tdb_term& term : tdb_t_terms) {
        // cppcheck-suppress useStlAlgorithm
        slow += term.amplitude * std::sin(term.frequency * t + term.phase);
    }
    return sum + t * slow;
}

inline void throw_before_1960() {
    DATETIME_DETAIL_THROW(std::out_of_range("Datetime: UTC has no offset from TAI before 1960-01-01"));
}

}  // namespace scale
}  // namespace datetime_detail

// The leap seconds: from 1972 on, the UTC midnights from which each value
// of TAI - UTC holds, and the date until which the list is known to be
// complete.
class leap_second_table {
public:
    struct entry {
        // The UTC midnight from which the offset holds, and TAI - UTC in seconds.
        Datetime utc;
        int tai_minus_utc;  // cppcheck-suppress unusedStructMember
    };

    // The list that tzdata 2025b installs as leap-seconds.list, up to the
    // leap second of 2016-12-31; it expires on 2026-06-28.
    static const leap_second_table& built_in();

    // Reads a list in the IERS/NIST leap-seconds.list form: "#$" the time
    // of the last update, "#@" the expiry, "#h" the SHA-1 of the numbers,
    // and lines of an NTP time (seconds since 1900-01-01) and TAI - UTC, each
    // perhaps followed by a comment; other lines starting with '#' are
    // comments. Checks that the entries are UTC midnights in increasing
    // order, that each step is +1 s or -1 s, that the first is 10 s on
    // 1972-01-01, that there is an expiry line after the last entry, and,
    // where there is an "#h" line, that it is the SHA-1 of the "#$" and
    // "#@" numbers and each entry's two numbers concatenated in file order
    // without white space. Anything else throws std::invalid_argument
    // naming the line by its number and saying what is wrong.
    static leap_second_table read(std::istream& in);

    // 00:00:00 UTC of the expiry day.
    Datetime expires() const { return expires_; }

    const std::vector<entry>& entries() const { return entries_; }

    // ---- For the conversions below.

    // The index of the entry in force at UTC Julian date x >= 1972-01-01.
    std::size_t index_at_utc(double x) const {
        std::size_t low = 0;
        std::size_t high = entries_.size();  // entries_[low].utc <= x < entries_[high].utc
        if (x >= entries_[high - 1].utc.julian_date()) {
            return high - 1;
        }
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (x >= entries_[middle].utc.julian_date()) {
                low = middle;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // The index of the last entry whose start, as the TAI (or TT) double
    // that its UTC midnight converts to, is at or before t; entries().size()
    // where t is before the first.
    std::size_t index_at_double(double t, bool tt) const {
        const std::vector<double>& starts = tt ? tt_starts_ : tai_starts_;
        const std::size_t n = starts.size();
        if (t >= starts[n - 1]) {
            return n - 1;
        }
        if (!(t >= starts[0])) {
            return n;
        }
        std::size_t low = 0;
        std::size_t high = n - 1;
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (t >= starts[middle]) {
                low = middle;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // The day number of the day that entry i begins.
    std::int64_t day(std::size_t i) const { return days_[i]; }

private:
    leap_second_table() = default;

    std::vector<entry> entries_;
    std::vector<std::int64_t> days_;
    std::vector<double> tai_starts_;  // each entry's UTC midnight in TAI and in TT
    std::vector<double> tt_starts_;
    Datetime expires_;

    static Datetime midnight(std::int64_t day_number) {
        return Datetime::from_julian_date(static_cast<double>(day_number) - 0.5);
    }

    void add(std::int64_t day_number, int offset) {
        const entry e = {midnight(day_number), offset};
        entries_.push_back(e);
        days_.push_back(day_number);
        const double u = e.utc.julian_date();
        tai_starts_.push_back(datetime_detail::scale::add_exact(u, offset * 1000ll, datetime_detail::scale::ms_day_odd,
                                                                datetime_detail::scale::ms_day_shift));
        tt_starts_.push_back(datetime_detail::scale::add_exact(
            u, offset * 1000ll + datetime_detail::scale::tt_minus_tai_ms, datetime_detail::scale::ms_day_odd,
            datetime_detail::scale::ms_day_shift));
    }
};

// ---- TAI, TT and GPS time

// TT = TAI + 32.184 s.
inline Datetime tt_from_tai(const Datetime& tai) {
    return Datetime::from_julian_date(
        datetime_detail::scale::add_exact(tai.julian_date(), datetime_detail::scale::tt_minus_tai_ms,
                                          datetime_detail::scale::ms_day_odd, datetime_detail::scale::ms_day_shift));
}

inline Datetime tai_from_tt(const Datetime& tt) {
    return Datetime::from_julian_date(
        datetime_detail::scale::add_exact(tt.julian_date(), -datetime_detail::scale::tt_minus_tai_ms,
                                          datetime_detail::scale::ms_day_odd, datetime_detail::scale::ms_day_shift));
}

// GPS time = TAI - 19 s.
inline Datetime gps_from_tai(const Datetime& tai) {
    return Datetime::from_julian_date(datetime_detail::scale::add_exact(
        tai.julian_date(), -19000, datetime_detail::scale::ms_day_odd, datetime_detail::scale::ms_day_shift));
}

inline Datetime tai_from_gps(const Datetime& gps) {
    return Datetime::from_julian_date(datetime_detail::scale::add_exact(
        gps.julian_date(), 19000, datetime_detail::scale::ms_day_odd, datetime_detail::scale::ms_day_shift));
}

namespace datetime_detail {
namespace scale {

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
            const double midnight = static_cast<double>(drift_rows[i].day) - 0.5;
            v.tai[i] = from_row(midnight, drift_rows[i], 0);
            v.tt[i] = from_row(midnight, drift_rows[i], tt_minus_tai_units);
        }
        return v;
    }();
    return tt ? all.tt[r] : all.tai[r];
}

// UTC Julian date x plus TAI - UTC plus `extra` (TT - TAI or 0, given in
// 10^-7 s and in ms), rounded once.
inline double from_utc(double x, std::int64_t extra_units, std::int64_t extra_ms, const leap_second_table& table) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu || !(x >= static_cast<double>(first_utc_day) - 0.5)) {
        throw_before_1960();
    }
    if (x < static_cast<double>(leap_era_day) - 0.5) {
        std::size_t i = drift_row_count - 1;
        while (x < static_cast<double>(drift_rows[i].day) - 0.5) {
            --i;
        }
        return from_row(x, drift_rows[i], extra_units);
    }
    const std::size_t i = table.index_at_utc(x);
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

inline placed place(double t, const leap_second_table& table) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu) {
        throw_before_1960();
    }
    placed p = {false, 0, 0, 0, 0, 0, split_exact(t)};
    const std::size_t n = table.entries().size();
    const std::size_t i = table.index_at_double(t, false);
    if (i < n) {
        p.index = i;
        p.first_day = table.day(i);
        if (i + 1 < n) {
            p.next_day = table.day(i + 1);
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
    const drift_row& row = drift_rows[p.index];
    p.first_day = row.day;
    p.next_day = p.index + 1 < drift_row_count ? drift_rows[p.index + 1].day : leap_era_day;
    p.next_midnight = static_cast<double>(p.next_day) - 0.5;
    // The step at the next midnight, from the two offsets there (10 s from 1972).
    const std::int64_t before = row.a + (p.next_day - 2400001 - row.c) * row.r;
    const std::int64_t after = p.index + 1 < drift_row_count ? row_start_offset(drift_rows[p.index + 1]) : 100000000;
    p.next_step = after > before ? 1 : after < before ? -1 : 0;
    return p;
}

// UTC from TAI (or TT, by the extra): the entry is found by the doubles
// that the entries' midnights convert to, so that a midnight converts back
// to itself even where its TAI double lies just inside the step before.
// Where the result reaches the next midnight, t is inside a positive step,
// or rounds onto it: the last double before the midnight.
inline double to_utc(double t, std::int64_t extra_units, std::int64_t extra_ms, const leap_second_table& table) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &t, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu) {
        throw_before_1960();
    }
    const std::size_t n = table.entries().size();
    const std::size_t i = table.index_at_double(t, extra_ms != 0);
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
        const drift_row& row = drift_rows[r - 1];
        const std::int64_t e = units_of_2_to_minus_31(t) - row_origin(row);
        u = add_exact(t, -(e * row.r + (row.a + extra_units) * (1ll << 31)),
                      units_per_day + static_cast<std::uint64_t>(row.r), 31);
        next = static_cast<double>(r < drift_row_count ? drift_rows[r].day : leap_era_day) - 0.5;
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

inline utc_reading reading_of(double t, const leap_second_table& table) {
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
        const drift_row& row = drift_rows[p.index];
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

}  // namespace scale
}  // namespace datetime_detail

// ---- UTC

// TAI - UTC in seconds at a UTC reading; see the opening comment.
inline double tai_minus_utc(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in()) {
    const double x = utc.julian_date();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu || !(x >= static_cast<double>(datetime_detail::scale::first_utc_day) - 0.5)) {
        datetime_detail::scale::throw_before_1960();
    }
    if (x < static_cast<double>(datetime_detail::scale::leap_era_day) - 0.5) {
        std::size_t i = datetime_detail::scale::drift_row_count - 1;
        while (x < static_cast<double>(datetime_detail::scale::drift_rows[i].day) - 0.5) {
            --i;
        }
        const datetime_detail::scale::drift_row& row = datetime_detail::scale::drift_rows[i];
        const std::int64_t e =
            datetime_detail::scale::units_of_2_to_minus_31(x) - datetime_detail::scale::row_origin(row);
        // (a 2^31 + e r) / (10^7 2^31), below 2^60 over 5^7 * 2^38: one
        // rounding for the numerator and one for the division.
        return static_cast<double>(row.a * (1ll << 31) + e * row.r) / 21474836480000000.0;
    }
    return table.entries()[table.index_at_utc(x)].tai_minus_utc;
}

inline Datetime tai_from_utc(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in()) {
    return Datetime::from_julian_date(datetime_detail::scale::from_utc(utc.julian_date(), 0, 0, table));
}

// Inside a positive step the last double before it; see the opening comment.
inline Datetime utc_from_tai(const Datetime& tai, const leap_second_table& table = leap_second_table::built_in()) {
    return Datetime::from_julian_date(datetime_detail::scale::to_utc(tai.julian_date(), 0, 0, table));
}

// TT = UTC + (TAI - UTC) + 32.184 s, rounded once.
inline Datetime tt_from_utc(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in()) {
    return Datetime::from_julian_date(datetime_detail::scale::from_utc(
        utc.julian_date(), datetime_detail::scale::tt_minus_tai_units, datetime_detail::scale::tt_minus_tai_ms, table));
}

inline Datetime utc_from_tt(const Datetime& tt, const leap_second_table& table = leap_second_table::built_in()) {
    return Datetime::from_julian_date(datetime_detail::scale::to_utc(
        tt.julian_date(), datetime_detail::scale::tt_minus_tai_units, datetime_detail::scale::tt_minus_tai_ms, table));
}

// RFC 3339 text of the UTC reading of a TAI instant, with Z and 0 to 9
// fraction digits rounded half up from the exact reading (carrying into
// the next day): "2016-12-31T23:59:60.500Z" inside the leap second. Throws
// std::invalid_argument for another count of digits.
inline std::string utc_string(const Datetime& tai, int fraction_digits,
                              const leap_second_table& table = leap_second_table::built_in()) {
    if (fraction_digits < 0 || fraction_digits > 9) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the fraction digits must be 0 to 9"));
    }
    const datetime_detail::scale::utc_reading r = datetime_detail::scale::reading_of(tai.julian_date(), table);
    char buffer[64];
    const char* const end =
        datetime_detail::write_exact(buffer, buffer + sizeof buffer, r.t, '-', true, fraction_digits, r.day_seconds);
    return end == nullptr ? std::string() : std::string(buffer, static_cast<std::size_t>(end - buffer));
}

namespace datetime_detail {
namespace scale {

// The index of the entry that a leap second ends, where UTC u (a reading
// of 23:59:59.x) lies in the last second of the day before it, or at its
// midnight where a fraction rounded up to it; 0 where there is none.
inline std::size_t entry_after_leap_second(double u, const leap_second_table& table) {
    if (!(u >= static_cast<double>(leap_era_day) - 0.5)) {
        return 0;
    }
    const std::vector<leap_second_table::entry>& entries = table.entries();
    std::size_t i = table.index_at_utc(u);
    const exact_time t = split_exact(u);
    const bool midnight = t.valid && t.second_of_day == 0 && t.rest == 0;
    if (midnight && t.day_number == table.day(i) && i > 0) {
        --i;  // the midnight itself, the end of the day before
    }
    if (!t.valid || i + 1 >= entries.size() || entries[i + 1].tai_minus_utc != entries[i].tai_minus_utc + 1) {
        return 0;
    }
    const std::int64_t day = table.day(i + 1);
    return (t.day_number == day - 1 && t.second_of_day == 86399) || (midnight && t.day_number == day) ? i + 1 : 0;
}

}  // namespace scale
}  // namespace datetime_detail

// The TAI of a UTC text: what the string constructor reads, offsets
// applied, and also a second of 60 in the last second of a day that ends in
// a leap second ("2016-12-31T23:59:60.5Z", "2017-01-01T00:59:60.5+01:00").
// A second of 60 on any other day throws std::invalid_argument saying so.
// The 60 is read as 59 and the second put back in TAI, as the step adds it.
inline Datetime tai_from_utc_string(const std::string& text,
                                    const leap_second_table& table = leap_second_table::built_in()) {
    std::size_t time = text.find_first_of("Tt");
    if (time == std::string::npos) {
        time = text.find(' ');
    }
    std::size_t seconds = std::string::npos;
    if (time != std::string::npos) {
        seconds = time + (time + 3 < text.size() && text[time + 3] == ':' ? 7 : 5);
    }
    if (seconds == std::string::npos || seconds + 2 > text.size() || text[seconds] != '6' || text[seconds + 1] != '0') {
        return tai_from_utc(Datetime(text), table);
    }
    std::string as_59 = text;
    as_59[seconds] = '5';
    as_59[seconds + 1] = '9';
    const double u = Datetime(as_59).julian_date();
    const std::size_t next = datetime_detail::scale::entry_after_leap_second(u, table);
    if (next == 0) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: " + datetime_detail::quote(text.data(), text.size()) +
                                                    ": second 60 is only in a leap second, the last of a day that "
                                                    "ends in one"));
    }
    return Datetime::from_julian_date(datetime_detail::scale::add_exact(u, table.entries()[next].tai_minus_utc * 1000ll,
                                                                        datetime_detail::scale::ms_day_odd,
                                                                        datetime_detail::scale::ms_day_shift));
}

// ---- TDB and UT1

// TDB = TT + the periodic series of TDB - TT at the geocentre (about
// 1.7 ms), its leading terms (Fairhead and Bretagnon 1990): within half an
// ulp plus 5 microseconds of TT plus the full series from 1600 to 2200.
inline Datetime tdb_from_tt(const Datetime& tt) {
    const double jd = tt.julian_date();
    return Datetime::from_julian_date(jd + datetime_detail::scale::tdb_minus_tt(jd) / 86400.0);
}

// The inverse, to the same accuracy: TT = TDB - (TDB - TT)(TT), a fixed
// point reached in two steps, since the series changes by 3e-10 s over the
// 2 ms between the scales.
inline Datetime tt_from_tdb(const Datetime& tdb) {
    const double jd = tdb.julian_date();
    double tt = jd - datetime_detail::scale::tdb_minus_tt(jd) / 86400.0;
    tt = jd - datetime_detail::scale::tdb_minus_tt(tt) / 86400.0;
    return Datetime::from_julian_date(tt);
}

// UT1 = UTC + DUT1, with UT1 - UTC in seconds as IERS Bulletin A gives it:
// the nearest double to the exact sum. Throws std::invalid_argument for
// |DUT1| >= 1 s or a NaN. DUT1 = m * 2^q seconds is m / (675 * 2^(7 - q))
// days, q <= -53.
inline Datetime ut1_from_utc(const Datetime& utc, double dut1_seconds) {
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
    return Datetime::from_julian_date(
        datetime_detail::scale::add_exact(utc.julian_date(), n, 675, static_cast<unsigned>(7 - q)));
}

inline Datetime utc_from_ut1(const Datetime& ut1, double dut1_seconds) { return ut1_from_utc(ut1, -dut1_seconds); }

// ---------------------------------------------------------------------------
// Definitions of the table's members.

inline const leap_second_table& leap_second_table::built_in() {
    // NTP seconds and TAI - UTC from the list, and its expiry.
    static const leap_second_table table = [] {
        static const std::int64_t times[] = {2272060800, 2287785600, 2303683200, 2335219200, 2366755200, 2398291200,
                                             2429913600, 2461449600, 2492985600, 2524521600, 2571782400, 2603318400,
                                             2634854400, 2698012800, 2776982400, 2840140800, 2871676800, 2918937600,
                                             2950473600, 2982009600, 3029443200, 3076704000, 3124137600, 3345062400,
                                             3439756800, 3550089600, 3644697600, 3692217600};
        leap_second_table t;
        int offset = 10;
        for (const std::int64_t time : times) {
            t.add(datetime_detail::scale::ntp_epoch_day + time / 86400, offset++);
        }
        t.expires_ = midnight(datetime_detail::scale::ntp_epoch_day + 3991593600ll / 86400);
        return t;
    }();
    return table;
}

namespace datetime_detail {
namespace scale {

[[noreturn]] inline void fail_line(long long line, const std::string& what) {
    DATETIME_DETAIL_THROW(
        std::invalid_argument("Datetime: leap-seconds list, line " + std::to_string(line) + ": " + what));
}

// A run of decimal digits at p, its value and its text; false where there
// is none or it passes 2^63.
inline bool read_decimal(const std::string& line, std::size_t& p, std::int64_t& value, std::string& digits) {
    const std::size_t first = p;
    value = 0;
    while (p < line.size() && is_digit(line[p])) {
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            return false;
        }
        value = value * 10 + (line[p] - '0');
        ++p;
    }
    digits = line.substr(first, p - first);
    return p > first;
}

// The value of a hexadecimal digit, or -1.
inline int hex_digit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

inline void skip_blanks(const std::string& line, std::size_t& p) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) {
        ++p;
    }
}

// The state of reading a leap-seconds.list, one line at a time; each
// method takes one kind of line and throws, naming it, where it is wrong.
struct list_reader {
    struct step {
        std::int64_t time;  // NTP seconds
        int tai_minus_utc;
    };
    std::vector<step> steps;
    std::string hashed;  // the numbers the #h line covers, in file order
    long long line_number = 0;
    long long expiry_line = 0;
    long long hash_line = 0;
    std::int64_t expiry = 0;
    std::uint32_t hash[5] = {};

    // "#$" or "#@" and a number of seconds.
    void number_line(const std::string& line) {
        std::size_t p = 2;
        skip_blanks(line, p);
        std::int64_t value = 0;
        std::string digits;
        if (!read_decimal(line, p, value, digits)) {
            fail_line(line_number, "expected a number of seconds after " + line.substr(0, 2));
        }
        skip_blanks(line, p);
        if (p != line.size()) {
            fail_line(line_number, "unexpected text after the number");
        }
        hashed += digits;
        if (line[1] == '@') {
            if (expiry_line != 0) {
                fail_line(line_number, "a second expiry line");
            }
            expiry_line = line_number;
            expiry = value;
        }
    }

    // "#h" and five hexadecimal words, which may lack leading zeros.
    void hash_words(const std::string& line) {
        if (hash_line != 0) {
            fail_line(line_number, "a second hash line");
        }
        hash_line = line_number;
        std::size_t p = 2;
        for (std::uint32_t& word : hash) {
            skip_blanks(line, p);
            std::size_t length = 0;
            word = 0;
            for (int v = 0; p < line.size() && (v = hex_digit(line[p])) >= 0; ++p, ++length) {
                word = word << 4 | static_cast<std::uint32_t>(v);
            }
            if (length == 0 || length > 8) {
                fail_line(line_number, "the hash must be five hexadecimal words of up to 8 digits");
            }
        }
        skip_blanks(line, p);
        if (p != line.size()) {
            fail_line(line_number, "the hash must be five hexadecimal words of up to 8 digits");
        }
    }

    // An NTP time and TAI - UTC, perhaps followed by a comment.
    void entry_line(const std::string& line, std::size_t p) {
        std::int64_t time = 0;
        std::int64_t offset = 0;
        std::string time_digits;
        std::string offset_digits;
        if (!read_decimal(line, p, time, time_digits)) {
            fail_line(line_number,
                      "expected an NTP time (seconds since 1900), not " + quote(line.data() + p, line.size() - p));
        }
        const std::size_t after_time = p;
        skip_blanks(line, p);
        if (p == line.size() || line[p] == '#') {
            fail_line(line_number, "the line ends after the time: expected TAI - UTC");
        }
        if (p == after_time || !read_decimal(line, p, offset, offset_digits) || offset > 100000) {
            fail_line(line_number, "expected TAI - UTC in whole seconds after the time");
        }
        skip_blanks(line, p);
        if (p != line.size() && line[p] != '#') {
            fail_line(line_number, "unexpected text after TAI - UTC");
        }
        if (time % 86400 != 0) {
            fail_line(line_number, "the time is not a UTC midnight");
        }
        const step s = {time, static_cast<int>(offset)};
        check_order(s);
        steps.push_back(s);
        hashed += time_digits;
        hashed += offset_digits;
    }

    void check_order(const step& s) const {
        if (steps.empty()) {
            if (s.time != 2272060800 || s.tai_minus_utc != 10) {
                fail_line(line_number, "the first entry must be 10 s on 1972-01-01 (2272060800)");
            }
            return;
        }
        if (s.time <= steps.back().time) {
            fail_line(line_number, "the entries are out of order: not after the one before");
        }
        const int change = s.tai_minus_utc - steps.back().tai_minus_utc;
        if (change != 1 && change != -1) {
            fail_line(line_number, "a step of " + std::to_string(change) + " s: each step is +1 s or -1 s");
        }
    }

    void line(std::string text) {
        ++line_number;
        if (!text.empty() && text[text.size() - 1] == '\r') {
            text.erase(text.size() - 1);
        }
        if (text.compare(0, 2, "#$") == 0 || text.compare(0, 2, "#@") == 0) {
            number_line(text);
        } else if (text.compare(0, 2, "#h") == 0) {
            hash_words(text);
        } else if (text.empty() || text[0] == '#') {
            return;
        } else {
            std::size_t p = 0;
            skip_blanks(text, p);
            if (p < text.size()) {
                entry_line(text, p);
            }
        }
    }

    // What can only be checked at the end: entries, the expiry, the hash.
    void finish() const {
        if (steps.empty()) {
            fail_line(line_number, "no entries");
        }
        if (expiry_line == 0) {
            fail_line(line_number, "no #@ expiry line");
        }
        if (expiry <= steps.back().time) {
            fail_line(expiry_line, "the expiry is not after the last entry");
        }
        if (hash_line != 0) {
            const sha1_digest digest = sha1(hashed.data(), hashed.size());
            for (unsigned i = 0; i < 5; ++i) {
                if (digest.word[i] != hash[i]) {
                    fail_line(hash_line, "the #h hash is not the SHA-1 of the numbers");
                }
            }
        }
    }
};

}  // namespace scale
}  // namespace datetime_detail

inline leap_second_table leap_second_table::read(std::istream& in) {
    datetime_detail::scale::list_reader reader;
    std::string line;
    while (std::getline(in, line)) {
        reader.line(line);
    }
    reader.finish();
    leap_second_table table;
    for (const datetime_detail::scale::list_reader::step& s : reader.steps) {
        table.add(datetime_detail::scale::ntp_epoch_day + s.time / 86400, s.tai_minus_utc);
    }
    table.expires_ = midnight(datetime_detail::scale::ntp_epoch_day + reader.expiry / 86400);
    return table;
}

#endif  // DATETIME_SCALES_HPP
