// Time scales for Datetime: UTC, TAI, TT, GPS time, TDB and UT1.
//
// A Datetime counts UTC as std::chrono::system_clock does, in days of
// 86,400 seconds with no leap second (now() and from_time_point give such
// values). Each other scale has a type of its own, one double as a
// Datetime is: tai_datetime, tt_datetime, gps_datetime, tdb_datetime and
// ut1_datetime. The conversions are chosen by the argument's type, so that
// a value of one scale is never taken for another's: to_tai(to_tai(utc)),
// the sum of two values and a comparison across scales do not compile.
//
//   const Datetime utc(2024, 10, 10, 12, 57, 34);
//   const tai_datetime tai = to_tai(utc);      // 37 s later
//   const tt_datetime tt = to_tt(tai);         // TT = TAI + 32.184 s
//   std::cout << tt;                           // 2024:10:10T12:58:43 TT
//   to_string(tt, 3);                          // "2024-10-10T12:58:43.184 TT"
//   tai_minus_utc(utc);                        // 37.0
//   utc_string(tai_from_utc_string("2016-12-31T23:59:60.5Z"), 1);  // "2016-12-31T23:59:60.5Z"
//   gps_week(to_gps(Datetime(2006, 1, 7, 23, 59, 46)), 0);         // week 1357, second 0
//   gmst(to_ut1(utc, dut1), tt);               // radians
//
// - A typed value is made from a Datetime holding its Julian date only
//   explicitly, tai_datetime(d), and gives it back only explicitly,
//   .datetime(); it has julian_date(), the calendar's floor, ceil and
//   round, the epochs, comparisons and std::hash within its scale, and
//   sums with std::chrono durations, as a Datetime has them. Its text
//   names the scale; no text but UTC's ends in Z.
// - The untyped functions, tai_from_utc and the rest, take and give the
//   Datetime of each scale as before, the typed ones' bits; utc_string
//   takes a tai_datetime and tai_from_utc_string gives one.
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
//   of the leap-seconds.list that tzdata 2026f installs (expires
//   2027-06-28), or one read from a newer list (from_system() reads the
//   system's). Past a table's expiry, which expired() tells, the
//   conversions use its last offset, as if no leap second had been
//   announced; read a newer list to take later ones into account.
// - Inside a positive step (a leap second, whose UTC reading is 23:59:60.x,
//   or a positive step of 1961 to 1972) utc_from_tai gives the last double
//   before the step, as C++20's utc_clock::to_sys does; within a negative
//   step of 1961 to 1972 it gives the reading after the step. So every
//   UTC double from 1960 on converts to TAI or TT and back to itself but at
//   a negative step (1961-08-01, 0.05 s, and 1968-02-01, 0.1 s, or one in a
//   list read): the readings that it skips come back the step's size later,
//   after the midnight, and the last UTC double before them comes back as
//   the midnight where it converts to the midnight's own TAI (TT) double.
// - utc_string keeps the reading inside a positive step, 23:59:60.x up to
//   the step's end; a reading that rounds to the end of a day that ends in
//   a step is written as the next day's midnight, the nearest reading that
//   exists. tai_from_utc_string gives the TAI double nearest to the instant
//   that its text names, from the text's exact reading rather than its UTC
//   double, so that every text utc_string writes reads back to the double
//   nearest to its instant.
// - Without exceptions (-fno-exceptions) a throwing point writes its
//   message to stderr and calls std::abort(), as in Datetime.hpp.
//
// An add-on header: C++11, TDB included (tdb_from_tt and tt_from_tdb
// below), without <cmath> under g++ and clang++. The machinery is in
// detail/scales_table.hpp (the tables and the list reader),
// detail/scales_utc.hpp (UTC against TAI), detail/scales_series.hpp (TDB),
// detail/scales_exact.hpp (the exact sums) and detail/scales_sha1.hpp.

#ifndef DATETIME_SCALES_HPP
#define DATETIME_SCALES_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Datetime.hpp"
#include "detail/common.hpp"
#include "detail/scales_exact.hpp"
#include "detail/scales_series.hpp"
#include "detail/scales_table.hpp"
#include "detail/scales_typed.hpp"
#include "detail/scales_utc.hpp"
#include "detail/split.hpp"
#include "detail/text_out.hpp"
#include "detail/whole_units.hpp"

// The leap seconds: from 1972 on, the UTC midnights from which each value
// of TAI - UTC holds, and the date until which the list is known to be
// complete. A table is never empty: copying or moving one copies it, so a
// table moved from still converts as before.
class leap_second_table {
public:
    struct entry {
        // The UTC midnight from which the offset holds, and TAI - UTC in seconds.
        Datetime utc;
        int tai_minus_utc;  // cppcheck-suppress unusedStructMember
    };

    // Whether read() requires the "#h" line. It comes last, so without it a
    // list cut short on a line boundary reads as a valid shorter one;
    // optional takes a list that has none, unchecked (a hash that is there
    // is still checked).
    enum class hash_line { required, optional };

    // The list that tzdata 2026f installs as leap-seconds.list, up to the
    // leap second of 2016-12-31; it expires on 2027-06-28.
    static const leap_second_table& built_in();

    // Reads a list in the IERS/NIST leap-seconds.list form: "#$" the time
    // of the last update, "#@" the expiry, "#h" the SHA-1 of the numbers,
    // and lines of an NTP time (seconds since 1900-01-01) and TAI - UTC, each
    // perhaps followed by a comment; other lines starting with '#' are
    // comments. Checks that the entries are UTC midnights in increasing
    // order, that each step is +1 s or -1 s, that the first is 10 s on
    // 1972-01-01, that there is an expiry line after the last entry, that
    // the "#h" line is the SHA-1 of the "#$" and "#@" numbers and each
    // entry's two numbers concatenated in file order without white space,
    // that no line is longer than 4096 characters and that the stream does
    // not fail before its end. Anything else throws std::invalid_argument
    // naming the line by its number and saying what is wrong; a fault on a
    // line is reported before a missing "#h" line.
    static leap_second_table read(std::istream& in, hash_line hash = hash_line::required);

    // Reads the system's list, as read() does: $TZDIR/leap-seconds.list
    // where TZDIR is set and not empty, else
    // /usr/share/zoneinfo/leap-seconds.list. Throws std::runtime_error
    // naming the path where there is no file to read there. Only this
    // reads a file: the conversions use the table they are given.
    static leap_second_table from_system();

    // 00:00:00 UTC of the expiry day.
    Datetime expires() const;

    // Whether the table is stale at UTC reading utc: at or after expires(),
    // where a leap second may have been announced that it lacks, and for a
    // NaN. Read a newer list then.
    bool expired(const Datetime& utc) const noexcept;

    const std::vector<entry>& entries() const;

    // Copies and no moves: a table moved from keeps its entries, as the
    // conversions index them.
    leap_second_table(const leap_second_table&) = default;
    leap_second_table& operator=(const leap_second_table&) = default;
    ~leap_second_table() = default;

private:
    friend struct datetime_detail::scale::table_access;

    leap_second_table() = default;

    std::vector<entry> entries_;
    std::vector<std::int64_t> days_;
    std::vector<double> tai_starts_;  // each entry's UTC midnight in TAI and in TT
    std::vector<double> tt_starts_;
    datetime_detail::scale::entry_index index_;
    Datetime expires_;

    static Datetime midnight(std::int64_t day_number);

    static leap_second_table from_reader(const datetime_detail::scale::list_reader& reader);

    void add(std::int64_t day_number, int offset);

    // The index of the entry in force at UTC Julian date x >= 1972-01-01.
    std::size_t index_at_utc(double x) const;

    // The index of the last entry whose start, as the TAI (or TT) double
    // that its UTC midnight converts to, is at or before t; entries().size()
    // where t is before the first.
    std::size_t index_at_double(double t, bool tt) const;

    // The day number of the day that entry i begins.
    std::int64_t day(std::size_t i) const;
};

// ---- The typed scales

typedef datetime_detail::scale::scaled<datetime_detail::scale::tai_scale> tai_datetime;
typedef datetime_detail::scale::scaled<datetime_detail::scale::tt_scale> tt_datetime;
typedef datetime_detail::scale::scaled<datetime_detail::scale::gps_scale> gps_datetime;
typedef datetime_detail::scale::scaled<datetime_detail::scale::tdb_scale> tdb_datetime;
typedef datetime_detail::scale::scaled<datetime_detail::scale::ut1_scale> ut1_datetime;

// Whole ticks between two values of one scale, as elapsed<Duration> of
// two Datetimes: elapsed<std::chrono::seconds>(tai_a, tai_b).
template <class Duration, class Scale>
Duration elapsed(const datetime_detail::scale::scaled<Scale>& from, const datetime_detail::scale::scaled<Scale>& to) {
    return elapsed<Duration>(from.datetime(), to.datetime());
}

// Conversions by the argument's type, each giving the bits of the untyped
// function below that it names; UTC is a Datetime. The leap seconds come
// from the table given, the built-in one by default; UT1 takes UT1 - UTC
// in seconds.
inline tai_datetime to_tai(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in());
inline tai_datetime to_tai(const tt_datetime& tt);    // tai_from_tt
inline tai_datetime to_tai(const gps_datetime& gps);  // tai_from_gps

inline Datetime to_utc(const tai_datetime& tai, const leap_second_table& table = leap_second_table::built_in());
inline Datetime to_utc(const tt_datetime& tt, const leap_second_table& table = leap_second_table::built_in());
inline Datetime to_utc(const ut1_datetime& ut1, double dut1_seconds);  // utc_from_ut1

inline tt_datetime to_tt(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in());
inline tt_datetime to_tt(const tai_datetime& tai);  // tt_from_tai
inline tt_datetime to_tt(const tdb_datetime& tdb);  // tt_from_tdb

inline gps_datetime to_gps(const tai_datetime& tai);  // gps_from_tai
inline gps_datetime to_gps(const Datetime& utc, const leap_second_table& table = leap_second_table::built_in());

inline tdb_datetime to_tdb(const tt_datetime& tt);  // tdb_from_tt

inline ut1_datetime to_ut1(const Datetime& utc, double dut1_seconds);  // ut1_from_utc

// ---- GPS weeks

// Weeks since 1980-01-06T00:00:00 GPS time and seconds since that week's
// Sunday 00:00:00. The week a receiver broadcasts in 10 bits is week %
// 1024 (13 bits in the modernised messages: week % 8192).
struct gps_week_time {
    long long week;         // cppcheck-suppress unusedStructMember
    double second_of_week;  // cppcheck-suppress unusedStructMember
};

// The week and second of the instant rounded half up at fraction_digits
// (0 to 9), as its text of that many digits names it, so that the end of a
// week is second 0 of the next: the second is the double nearest to that
// decimal. Throws std::invalid_argument for another count, and
// std::out_of_range for a value that has no calendar date.
inline gps_week_time gps_week(const gps_datetime& gps, int fraction_digits);

// The instant second_of_week seconds after the start of the week, the
// nearest double (any second, below 0 or past a week too); std::out_of_range
// for a week beyond +-2^40.
inline gps_datetime from_gps_week(long long week, double second_of_week);

// ---- The Earth's rotation

// The Earth rotation angle (IAU 2000), 2 pi (0.7790572732640 +
// 1.00273781191135448 (UT1 Julian date - 2451545)), in radians in [0, 2 pi):
// within 1e-12 rad of ERFA's eraEra00 from 1600 to 2200; a NaN for a value
// that is not finite.
inline double earth_rotation_angle(const ut1_datetime& ut1);

// Greenwich mean sidereal time (IAU 2006): the rotation angle plus the
// precession in right ascension, a polynomial in TT, in radians in [0,
// 2 pi): within 1e-12 rad of ERFA's eraGmst06 from 1600 to 2200; a NaN
// where either value is not finite. Apparent sidereal time needs a
// nutation model, which this library does not have.
inline double gmst(const ut1_datetime& ut1, const tt_datetime& tt);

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
// the next day, and to the next midnight from the end of a day that ends in
// a step): "2016-12-31T23:59:60.500Z" inside the leap second. Throws
// std::invalid_argument for another count of digits.
inline std::string utc_string(const tai_datetime& tai, int fraction_digits,
                              const leap_second_table& table = leap_second_table::built_in());

// The TAI double nearest to the instant of a UTC text (ties to even): what
// the string constructor reads, offsets applied, and also a second of 60 in
// the last second of a day that ends in a positive step, up to the step's
// end ("2016-12-31T23:59:60.5Z", "2017-01-01T00:59:60.5+01:00",
// "1960-12-31T23:59:60.004Z"). A second of 60 anywhere else throws
// std::invalid_argument saying so; a date alone is tai_from_utc of the
// value the string constructor gives it.
inline tai_datetime tai_from_utc_string(const std::string& text,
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
    static const leap_second_table table = [] {
        // Written by tools/update_leap_seconds.py from tzdata 2026f's leap-seconds.list.
        static const std::int64_t list[][2] = {
            // NTP seconds and TAI - UTC
            {2272060800, 10},  // 1972-01-01
            {2287785600, 11},  // 1972-07-01
            {2303683200, 12},  // 1973-01-01
            {2335219200, 13},  // 1974-01-01
            {2366755200, 14},  // 1975-01-01
            {2398291200, 15},  // 1976-01-01
            {2429913600, 16},  // 1977-01-01
            {2461449600, 17},  // 1978-01-01
            {2492985600, 18},  // 1979-01-01
            {2524521600, 19},  // 1980-01-01
            {2571782400, 20},  // 1981-07-01
            {2603318400, 21},  // 1982-07-01
            {2634854400, 22},  // 1983-07-01
            {2698012800, 23},  // 1985-07-01
            {2776982400, 24},  // 1988-01-01
            {2840140800, 25},  // 1990-01-01
            {2871676800, 26},  // 1991-01-01
            {2918937600, 27},  // 1992-07-01
            {2950473600, 28},  // 1993-07-01
            {2982009600, 29},  // 1994-07-01
            {3029443200, 30},  // 1996-01-01
            {3076704000, 31},  // 1997-07-01
            {3124137600, 32},  // 1999-01-01
            {3345062400, 33},  // 2006-01-01
            {3439756800, 34},  // 2009-01-01
            {3550089600, 35},  // 2012-07-01
            {3644697600, 36},  // 2015-07-01
            {3692217600, 37},  // 2017-01-01
        };
        const std::int64_t expiry = 4023129600;  // 2027-06-28
        // End of the written lines.
        leap_second_table t;
        for (const std::int64_t* const row : list) {
            t.add(datetime_detail::scale::ntp_epoch_day + row[0] / 86400, static_cast<int>(row[1]));
        }
        t.expires_ = midnight(datetime_detail::scale::ntp_epoch_day + expiry / 86400);
        return t;
    }();
    return table;
}

inline leap_second_table leap_second_table::read(std::istream& in, hash_line hash) {
    datetime_detail::scale::list_reader reader(hash == hash_line::required, std::string());
    for (std::istream::int_type c = 0; (c = in.get()) != std::istream::traits_type::eof();) {
        reader.put(std::istream::traits_type::to_char_type(c));
    }
    reader.end(in.bad() || !in.eof());
    return from_reader(reader);
}

inline leap_second_table leap_second_table::from_system() {
    const char* const tzdir = std::getenv("TZDIR");
    const std::string path =
        std::string(tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo") + "/leap-seconds.list";
    datetime_detail::scale::list_reader reader(true, path);
    if (!datetime_detail::scale::read_file(path, reader)) {
        DATETIME_DETAIL_THROW(std::runtime_error("Datetime: cannot open the leap-seconds list " + path));
    }
    return from_reader(reader);
}

inline leap_second_table leap_second_table::from_reader(const datetime_detail::scale::list_reader& reader) {
    leap_second_table table;
    for (const datetime_detail::scale::list_reader::step& s : reader.steps) {
        table.add(datetime_detail::scale::ntp_epoch_day + s.time / 86400, s.tai_minus_utc);
    }
    table.expires_ = midnight(datetime_detail::scale::ntp_epoch_day + reader.expiry / 86400);
    return table;
}

inline Datetime leap_second_table::expires() const { return expires_; }

inline bool leap_second_table::expired(const Datetime& utc) const noexcept {
    // Infinities and NaN told apart on the bits, which -ffast-math, assuming
    // there are none, does not fold away: NaN and +inf are past any expiry.
    const double x = utc.julian_date();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    if (((bits >> 52) & 0x7ffu) == 0x7ffu) {
        return (bits << 12) != 0 || (bits >> 63) == 0;
    }
    return !(x < expires_.julian_date());
}

inline const std::vector<leap_second_table::entry>& leap_second_table::entries() const { return entries_; }

inline std::size_t leap_second_table::index_at_utc(double x) const {
    std::size_t low = 0;
    std::size_t high = entries_.size();  // entries_[low].utc <= x < entries_[high].utc
    if (x >= entries_[high - 1].utc.julian_date()) {
        return high - 1;
    }
    if (index_.start(x, low)) {
        return datetime_detail::scale::walk(low, high, x,
                                            [this](std::size_t i) { return entries_[i].utc.julian_date(); });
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
    std::size_t i = 0;
    if (index_.start(t, i)) {
        i = datetime_detail::scale::walk(i, n, t, [&starts](std::size_t j) { return starts[j]; });
        return i == 0 && !(t >= starts[0]) ? n : i;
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
    index_.add(day_number, entries_.size() - 1, offset);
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
    return table.entries()[datetime_detail::scale::table_access::index_at_utc(table, x)].tai_minus_utc;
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

inline std::string utc_string(const tai_datetime& tai, int fraction_digits, const leap_second_table& table) {
    if (fraction_digits < 0 || fraction_digits > 9) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the fraction digits must be 0 to 9"));
    }
    datetime_detail::scale::utc_reading r = datetime_detail::scale::reading_of(tai.julian_date(), table);
    if (datetime_detail::scale::rounds_to_day_end(r, fraction_digits)) {
        ++r.t.day_number;
        r.t.second_of_day = 0;
        r.t.rest = 0;
        r.day_seconds = 86400;
    }
    char buffer[64];
    const char* const end =
        datetime_detail::write_exact(buffer, buffer + sizeof buffer, r.t, '-', true, fraction_digits, r.day_seconds);
    return end == nullptr ? std::string() : std::string(buffer, static_cast<std::size_t>(end - buffer));
}

inline tai_datetime tai_from_utc_string(const std::string& text, const leap_second_table& table) {
    datetime_detail::parsed f;
    datetime_detail::fraction_digits kept;
    datetime_detail::char_source in(text.data(), text.data() + text.size());
    const bool complete = datetime_detail::read(in, f, kept) == nullptr && in.at_end() && f.has_time;
    const bool sixty = complete && f.second == 60;
    if (sixty) {
        f.second = 59;
    }
    if (!complete || datetime_detail::check(f) != nullptr) {
        return to_tai(Datetime(text), table);  // a date alone, or the reader's message
    }
    // The whole seconds since the UTC day's midnight, the offset taken off.
    int t = f.hour * 3600 + f.minute * 60 + f.second - f.offset * 60;
    const int carry = t < 0 ? -1 : t >= 86400 ? 1 : 0;
    t -= carry * 86400;
    const std::int64_t day = datetime_detail::days_from_civil(f.year, f.month, f.day + carry);
    double result = 0;
    if ((sixty && t != 86399) ||
        !datetime_detail::scale::tai_of_reading(day, t + (sixty ? 1 : 0), sixty, f, kept, table, result)) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: " + datetime_detail::quote(text.data(), text.size()) +
                                                    ": second 60 is only in a leap second or a positive step "
                                                    "of 1961 to 1972, the last second of a day that ends in "
                                                    "one, up to the step's end"));
    }
    return tai_datetime::from_julian_date(result);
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

inline tai_datetime to_tai(const Datetime& utc, const leap_second_table& table) {
    return tai_datetime(tai_from_utc(utc, table));
}
inline tai_datetime to_tai(const tt_datetime& tt) { return tai_datetime(tai_from_tt(tt.datetime())); }
inline tai_datetime to_tai(const gps_datetime& gps) { return tai_datetime(tai_from_gps(gps.datetime())); }

inline Datetime to_utc(const tai_datetime& tai, const leap_second_table& table) {
    return utc_from_tai(tai.datetime(), table);
}
inline Datetime to_utc(const tt_datetime& tt, const leap_second_table& table) {
    return utc_from_tt(tt.datetime(), table);
}
inline Datetime to_utc(const ut1_datetime& ut1, double dut1_seconds) {
    return utc_from_ut1(ut1.datetime(), dut1_seconds);
}

inline tt_datetime to_tt(const Datetime& utc, const leap_second_table& table) {
    return tt_datetime(tt_from_utc(utc, table));
}
inline tt_datetime to_tt(const tai_datetime& tai) { return tt_datetime(tt_from_tai(tai.datetime())); }
inline tt_datetime to_tt(const tdb_datetime& tdb) { return tt_datetime(tt_from_tdb(tdb.datetime())); }

inline gps_datetime to_gps(const tai_datetime& tai) { return gps_datetime(gps_from_tai(tai.datetime())); }
inline gps_datetime to_gps(const Datetime& utc, const leap_second_table& table) { return to_gps(to_tai(utc, table)); }

inline tdb_datetime to_tdb(const tt_datetime& tt) { return tdb_datetime(tdb_from_tt(tt.datetime())); }

inline ut1_datetime to_ut1(const Datetime& utc, double dut1_seconds) {
    return ut1_datetime(ut1_from_utc(utc, dut1_seconds));
}

// The GPS epoch, 1980-01-06, is day number 2444245.
inline gps_week_time gps_week(const gps_datetime& gps, int fraction_digits) {
    if (fraction_digits < 0 || fraction_digits > 9) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the fraction digits must be 0 to 9"));
    }
    std::int64_t per_second = 1;
    for (int i = 0; i < fraction_digits; ++i) {
        per_second *= 10;
    }
    std::int64_t day = 0;
    std::int64_t of_day = 0;
    if (!datetime_detail::rounded_boundary(gps.julian_date(), 1, per_second, day, of_day)) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value has no calendar date"));
    }
    const std::int64_t days = day - 2444245;
    const std::int64_t week = datetime_detail::floor_div(days, 7);
    // Ticks of the week, below 7 * 86400 * 10^9 < 2^53: the decimal's nearest double.
    const std::uint64_t ticks = static_cast<std::uint64_t>((days - 7 * week) * 86400 * per_second + of_day);
    const double second = per_second == 1
                              ? static_cast<double>(ticks)
                              : datetime_detail::nearest(false, 0, ticks, static_cast<std::uint64_t>(per_second));
    const gps_week_time result = {week, second};
    return result;
}

// (2 s + 172800 day - 86400) / 172800 for the day the week begins.
inline gps_datetime from_gps_week(long long week, double second_of_week) {
    const long long most = 1ll << 40;
    if (week > most || week < -most) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the GPS week must be within +-2^40"));
    }
    const std::int64_t day = 2444245 + 7 * static_cast<std::int64_t>(week);
    return gps_datetime::from_julian_date(
        datetime_detail::affine_nearest(second_of_week, 2, 172800 * day - 86400, 172800));
}

inline double earth_rotation_angle(const ut1_datetime& ut1) {
    return datetime_detail::scale::earth_rotation_angle(ut1.julian_date());
}

inline double gmst(const ut1_datetime& ut1, const tt_datetime& tt) {
    return datetime_detail::scale::gmst(ut1.julian_date(), tt.julian_date());
}

#endif  // DATETIME_SCALES_HPP
