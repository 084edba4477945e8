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
// An add-on header: C++11, and <cmath> for the TDB series
// (detail/scales_series.hpp). The machinery is in detail/scales_table.hpp
// (the tables and the list reader), detail/scales_utc.hpp (UTC against
// TAI), detail/scales_series.hpp (TDB), detail/scales_exact.hpp (the exact
// sums) and detail/scales_sha1.hpp.

#ifndef DATETIME_SCALES_HPP
#define DATETIME_SCALES_HPP

#include "Datetime.hpp"
#include "detail/common.hpp"
#include "detail/scales_exact.hpp"
#include "detail/scales_series.hpp"
#include "detail/scales_table.hpp"
#include "detail/scales_utc.hpp"
#include "detail/split.hpp"
#include "detail/text_out.hpp"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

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
    Datetime expires() const;

    const std::vector<entry>& entries() const;

    // ---- For the conversions below.

    // The index of the entry in force at UTC Julian date x >= 1972-01-01.
    std::size_t index_at_utc(double x) const;

    // The index of the last entry whose start, as the TAI (or TT) double
    // that its UTC midnight converts to, is at or before t; entries().size()
    // where t is before the first.
    std::size_t index_at_double(double t, bool tt) const;

    // The day number of the day that entry i begins.
    std::int64_t day(std::size_t i) const;

private:
    leap_second_table() = default;

    std::vector<entry> entries_;
    std::vector<std::int64_t> days_;
    std::vector<double> tai_starts_;  // each entry's UTC midnight in TAI and in TT
    std::vector<double> tt_starts_;
    Datetime expires_;

    static Datetime midnight(std::int64_t day_number);

    void add(std::int64_t day_number, int offset);
};

// ---- TAI, TT and GPS time

// TT = TAI + 32.184 s.
inline Datetime tt_from_tai(const Datetime& tai);
inline Datetime tai_from_tt(const Datetime& tt);

// GPS time = TAI - 19 s.
inline Datetime gps_from_tai(const Datetime& tai);
inline Datetime tai_from_gps(const Datetime& gps);

// ---- UTC

// TAI - UTC in seconds at a UTC reading; see the opening comment.
inline double tai_minus_utc(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in());

inline Datetime tai_from_utc(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in());

// Inside a positive step the last double before it; see the opening comment.
inline Datetime utc_from_tai(const Datetime& tai, const leap_second_table& table = leap_second_table::built_in());

// TT = UTC + (TAI - UTC) + 32.184 s, rounded once.
inline Datetime tt_from_utc(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in());

inline Datetime utc_from_tt(const Datetime& tt, const leap_second_table& table = leap_second_table::built_in());

// RFC 3339 text of the UTC reading of a TAI instant, with Z and 0 to 9
// fraction digits rounded half up from the exact reading (carrying into
// the next day): "2016-12-31T23:59:60.500Z" inside the leap second. Throws
// std::invalid_argument for another count of digits.
inline std::string utc_string(const Datetime& tai, int fraction_digits,
                              const leap_second_table& table = leap_second_table::built_in());

// The TAI of a UTC text: what the string constructor reads, offsets
// applied, and also a second of 60 in the last second of a day that ends in
// a leap second ("2016-12-31T23:59:60.5Z", "2017-01-01T00:59:60.5+01:00").
// A second of 60 on any other day throws std::invalid_argument saying so.
// The 60 is read as 59 and the second put back in TAI, as the step adds it.
inline Datetime tai_from_utc_string(const std::string& text,
                                    const leap_second_table& table = leap_second_table::built_in());

// ---- TDB and UT1

// TDB = TT + the periodic series of TDB - TT at the geocentre (about
// 1.7 ms), its leading terms (Fairhead and Bretagnon 1990): within half an
// ulp plus 5 microseconds of TT plus the full series from 1600 to 2200.
inline Datetime tdb_from_tt(const Datetime& tt);

// The inverse, to the same accuracy: TT = TDB - (TDB - TT)(TT), a fixed
// point reached in two steps, since the series changes by 3e-10 s over the
// 2 ms between the scales.
inline Datetime tt_from_tdb(const Datetime& tdb);

// UT1 = UTC + DUT1, with UT1 - UTC in seconds as IERS Bulletin A gives it:
// the nearest double to the exact sum. Throws std::invalid_argument for
// |DUT1| >= 1 s or a NaN, and std::out_of_range for a UTC before
// 1960-01-01, a NaN or an infinity.
inline Datetime ut1_from_utc(const Datetime& utc, double dut1_seconds);

// UTC = UT1 - DUT1, the same way; std::out_of_range where that UTC is
// before 1960-01-01 or not finite.
inline Datetime utc_from_ut1(const Datetime& ut1, double dut1_seconds);

// ---------------------------------------------------------------------------
// Definitions.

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

inline Datetime leap_second_table::expires() const { return expires_; }

inline const std::vector<leap_second_table::entry>& leap_second_table::entries() const { return entries_; }

inline std::size_t leap_second_table::index_at_utc(double x) const {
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

inline std::size_t leap_second_table::index_at_double(double t, bool tt) const {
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

inline std::int64_t leap_second_table::day(std::size_t i) const { return days_[i]; }

inline Datetime leap_second_table::midnight(std::int64_t day_number) {
    return Datetime::from_julian_date(static_cast<double>(day_number) - 0.5);
}

inline void leap_second_table::add(std::int64_t day_number, int offset) {
    const entry e = {midnight(day_number), offset};
    entries_.push_back(e);
    days_.push_back(day_number);
    const double u = e.utc.julian_date();
    tai_starts_.push_back(datetime_detail::scale::add_exact(u, offset * 1000ll, datetime_detail::scale::ms_day_odd,
                                                            datetime_detail::scale::ms_day_shift));
    tt_starts_.push_back(datetime_detail::scale::add_exact(u, offset * 1000ll + datetime_detail::scale::tt_minus_tai_ms,
                                                           datetime_detail::scale::ms_day_odd,
                                                           datetime_detail::scale::ms_day_shift));
}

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

inline Datetime gps_from_tai(const Datetime& tai) {
    return Datetime::from_julian_date(datetime_detail::scale::add_exact(
        tai.julian_date(), -19000, datetime_detail::scale::ms_day_odd, datetime_detail::scale::ms_day_shift));
}

inline Datetime tai_from_gps(const Datetime& gps) {
    return Datetime::from_julian_date(datetime_detail::scale::add_exact(
        gps.julian_date(), 19000, datetime_detail::scale::ms_day_odd, datetime_detail::scale::ms_day_shift));
}

inline double tai_minus_utc(const Datetime& utc, const leap_second_table& table) {
    const double x = utc.julian_date();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu || !(x >= static_cast<double>(datetime_detail::scale::first_utc_day) - 0.5)) {
        datetime_detail::scale::throw_before_1960();
    }
    if (x < static_cast<double>(datetime_detail::scale::leap_era_day) - 0.5) {
        std::size_t i = datetime_detail::scale::drift_row_count - 1;
        while (x < static_cast<double>(datetime_detail::scale::table_constants<>::drift_rows[i].day) - 0.5) {
            --i;
        }
        const datetime_detail::scale::drift_row& row = datetime_detail::scale::table_constants<>::drift_rows[i];
        const std::int64_t e =
            datetime_detail::scale::units_of_2_to_minus_31(x) - datetime_detail::scale::row_origin(row);
        // (a 2^31 + e r) / (10^7 2^31) seconds, a positive numerator below
        // 2^60 over 5^7 * 2^38: the nearest double, on the integers, where a
        // division of doubles is rounded twice and -ffast-math turns it into
        // a product by the rounded reciprocal.
        return datetime_detail::scale::add_exact(0.0, row.a * (1ll << 31) + e * row.r, 78125, 38);
    }
    return table.entries()[table.index_at_utc(x)].tai_minus_utc;
}

inline Datetime tai_from_utc(const Datetime& utc, const leap_second_table& table) {
    return Datetime::from_julian_date(datetime_detail::scale::from_utc(utc.julian_date(), 0, 0, table));
}

inline Datetime utc_from_tai(const Datetime& tai, const leap_second_table& table) {
    return Datetime::from_julian_date(datetime_detail::scale::to_utc(tai.julian_date(), 0, 0, table));
}

inline Datetime tt_from_utc(const Datetime& utc, const leap_second_table& table) {
    return Datetime::from_julian_date(datetime_detail::scale::from_utc(
        utc.julian_date(), datetime_detail::scale::tt_minus_tai_units, datetime_detail::scale::tt_minus_tai_ms, table));
}

inline Datetime utc_from_tt(const Datetime& tt, const leap_second_table& table) {
    return Datetime::from_julian_date(datetime_detail::scale::to_utc(
        tt.julian_date(), datetime_detail::scale::tt_minus_tai_units, datetime_detail::scale::tt_minus_tai_ms, table));
}

inline std::string utc_string(const Datetime& tai, int fraction_digits, const leap_second_table& table) {
    if (fraction_digits < 0 || fraction_digits > 9) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the fraction digits must be 0 to 9"));
    }
    const datetime_detail::scale::utc_reading r = datetime_detail::scale::reading_of(tai.julian_date(), table);
    char buffer[64];
    const char* const end =
        datetime_detail::write_exact(buffer, buffer + sizeof buffer, r.t, '-', true, fraction_digits, r.day_seconds);
    return end == nullptr ? std::string() : std::string(buffer, static_cast<std::size_t>(end - buffer));
}

inline Datetime tai_from_utc_string(const std::string& text, const leap_second_table& table) {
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

inline Datetime tdb_from_tt(const Datetime& tt) {
    const double jd = tt.julian_date();
    return Datetime::from_julian_date(jd + datetime_detail::scale::tdb_minus_tt(jd) / 86400.0);
}

inline Datetime tt_from_tdb(const Datetime& tdb) {
    const double jd = tdb.julian_date();
    double tt = jd - datetime_detail::scale::tdb_minus_tt(jd) / 86400.0;
    tt = jd - datetime_detail::scale::tdb_minus_tt(tt) / 86400.0;
    return Datetime::from_julian_date(tt);
}

inline Datetime ut1_from_utc(const Datetime& utc, double dut1_seconds) {
    datetime_detail::scale::check_utc(utc.julian_date());
    return Datetime::from_julian_date(datetime_detail::scale::plus_dut1(utc.julian_date(), dut1_seconds));
}

inline Datetime utc_from_ut1(const Datetime& ut1, double dut1_seconds) {
    const double utc = datetime_detail::scale::plus_dut1(ut1.julian_date(), -dut1_seconds);
    datetime_detail::scale::check_utc(utc);
    return Datetime::from_julian_date(utc);
}

#endif  // DATETIME_SCALES_HPP
