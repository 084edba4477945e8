// The typed time scales: one class template holding a Julian date of a
// named scale, whose instances (tai_datetime, tt_datetime, ...) neither mix
// with each other nor with a Datetime, which is UTC, but explicitly; and
// the Earth's rotation angle and Greenwich mean sidereal time. A change to
// what a typed value offers, or to the rotation's formulas, goes here.
#ifndef DATETIME_DETAIL_SCALES_TYPED_HPP
#define DATETIME_DETAIL_SCALES_TYPED_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <ratio>
#include <string>
#include <type_traits>

#include "../Datetime.hpp"
#include "common.hpp"
#include "split.hpp"
#include "whole_units.hpp"

namespace datetime_detail {
namespace scale {

// The scales, each with the name its text ends in.
struct tai_scale {
    static const char* name() noexcept { return "TAI"; }
};
struct tt_scale {
    static const char* name() noexcept { return "TT"; }
};
struct gps_scale {
    static const char* name() noexcept { return "GPS"; }
};
struct tdb_scale {
    static const char* name() noexcept { return "TDB"; }
};
struct ut1_scale {
    static const char* name() noexcept { return "UT1"; }
};

// A Julian date of Scale: the stored number and the calendar of a Datetime,
// without its sums of two values, and with its own type, so that a value of
// one scale is never taken for another's or for UTC.
template <class Scale>
class scaled {
    double julian_days;

public:
    // Julian date 0, as Datetime's.
    constexpr scaled() noexcept : julian_days(0.0) {}

    // This Julian date, of this scale: tai_datetime(d) says that d counts
    // TAI. Explicit, as the other way, datetime(), is.
    constexpr explicit scaled(const Datetime& value) noexcept : julian_days(value.julian_date()) {}

    static DATETIME_DETAIL_CONSTEXPR14 scaled from_julian_date(double julian_date) noexcept {
        scaled value;
        value.julian_days = julian_date;
        return value;
    }

    // The value as a Datetime, of which it keeps the calendar.
    DATETIME_DETAIL_CONSTEXPR14 Datetime datetime() const noexcept { return Datetime::from_julian_date(julian_days); }

    constexpr double julian_date() const noexcept { return julian_days; }

    double modified_julian_date() const noexcept { return julian_days - 2400000.5; }

    // As Datetime's, of this scale's Julian date.
    double julian_epoch() const noexcept { return datetime().julian_epoch(); }
    double besselian_epoch() const noexcept { return datetime().besselian_epoch(); }
    static scaled from_julian_epoch(double epoch) noexcept { return scaled(Datetime::from_julian_epoch(epoch)); }
    static scaled from_besselian_epoch(double epoch) noexcept { return scaled(Datetime::from_besselian_epoch(epoch)); }

    // As Datetime's, the units counted from 1970-01-01T00:00:00 of this
    // scale.
    template <class Rep, class Period>
    scaled floor(const std::chrono::duration<Rep, Period>& unit) const {
        return from_julian_date(boundary_of(julian_days, unit, to_unit::floor));
    }
    template <class Rep, class Period>
    scaled ceil(const std::chrono::duration<Rep, Period>& unit) const {
        return from_julian_date(boundary_of(julian_days, unit, to_unit::ceil));
    }
    template <class Rep, class Period>
    scaled round(const std::chrono::duration<Rep, Period>& unit) const {
        return from_julian_date(boundary_of(julian_days, unit, to_unit::round));
    }

    // A duration moves the value as it moves a Datetime, bit for bit.
    template <class Rep, class Period>
    DATETIME_DETAIL_CONSTEXPR_SUMS scaled& operator+=(const std::chrono::duration<Rep, Period>& d) noexcept(
        std::is_arithmetic<Rep>::value) {
        julian_days = (datetime() + d).julian_date();
        return *this;
    }
    template <class Rep, class Period>
    DATETIME_DETAIL_CONSTEXPR_SUMS scaled& operator-=(const std::chrono::duration<Rep, Period>& d) noexcept(
        std::is_arithmetic<Rep>::value) {
        julian_days = (datetime() - d).julian_date();
        return *this;
    }
    template <class Rep, class Period>
    friend DATETIME_DETAIL_CONSTEXPR_SUMS scaled
    operator+(scaled value, const std::chrono::duration<Rep, Period>& d) noexcept(std::is_arithmetic<Rep>::value) {
        return value += d;
    }
    template <class Rep, class Period>
    friend DATETIME_DETAIL_CONSTEXPR_SUMS scaled operator+(const std::chrono::duration<Rep, Period>& d,
                                                           scaled value) noexcept(std::is_arithmetic<Rep>::value) {
        return value += d;
    }
    template <class Rep, class Period>
    friend DATETIME_DETAIL_CONSTEXPR_SUMS scaled
    operator-(scaled value, const std::chrono::duration<Rep, Period>& d) noexcept(std::is_arithmetic<Rep>::value) {
        return value -= d;
    }

    // Two values of one scale are apart by a duration, in days, as a
    // system_clock's time points are: elapsed(a, b) is b - a.
    friend DATETIME_DETAIL_CONSTEXPR_SUMS std::chrono::duration<double, std::ratio<86400>> operator-(
        const scaled& a, const scaled& b) noexcept {
        return std::chrono::duration<double, std::ratio<86400>>(opaque(a.julian_days - b.julian_days));
    }
    friend DATETIME_DETAIL_CONSTEXPR_SUMS std::chrono::duration<double, std::ratio<86400>> elapsed(
        const scaled& from, const scaled& to) noexcept {
        return to - from;
    }

    // Equality and order within one scale, as Datetime's.
    friend constexpr bool operator==(const scaled& a, const scaled& b) noexcept {
        return a.julian_days <= b.julian_days && a.julian_days >= b.julian_days;
    }
    friend constexpr bool operator!=(const scaled& a, const scaled& b) noexcept { return !(a == b); }
    friend constexpr bool operator<(const scaled& a, const scaled& b) noexcept { return a.julian_days < b.julian_days; }
    friend constexpr bool operator<=(const scaled& a, const scaled& b) noexcept {
        return a.julian_days <= b.julian_days;
    }
    friend constexpr bool operator>(const scaled& a, const scaled& b) noexcept { return a.julian_days > b.julian_days; }
    friend constexpr bool operator>=(const scaled& a, const scaled& b) noexcept {
        return a.julian_days >= b.julian_days;
    }

    // The text form, a space and the scale's name: 2024:10:10T12:58:43 TT.
    // The stream's settings apply to the text form as for a Datetime.
    friend std::ostream& operator<<(std::ostream& os, const scaled& value) {
        return os << value.datetime() << ' ' << Scale::name();
    }

    // The ISO 8601 form with fraction_digits digits (0 to 9, or
    // Datetime::shortest), a space and the scale's name, and no Z, which
    // would claim UTC: "2024-10-10T12:58:43.184 TT". Throws
    // std::invalid_argument for another count.
    friend std::string to_string(const scaled& value, int fraction_digits) {
        return to_string(value.datetime(), Datetime::form::iso, fraction_digits) + ' ' + Scale::name();
    }
};

const double two_pi = 6.283185307179586476925287;

// x - floor(x) for finite |x| < 2^52, where the difference is exact; 0
// from 2^52 on, where every double is whole.
inline double fraction(double x) {
    if (!(x < 4503599627370496.0 && x > -4503599627370496.0)) {
        return 0.0;
    }
    double whole = static_cast<double>(static_cast<std::int64_t>(x));
    if (whole > x) {
        whole -= 1.0;
    }
    return opaque(x - whole);  // so that -ffast-math does not fold the large x into the next sum
}

// Whether x is a NaN or an infinity, on its bits, which -ffast-math does
// not fold away.
inline bool not_finite(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return ((bits >> 52) & 0x7ffu) == 0x7ffu;
}

// The Earth rotation angle (IAU 2000) at UT1 Julian date jd, in
// revolutions in [0, 1): 0.7790572732640 + 1.00273781191135448 (jd -
// 2451545) turns, the whole turns of jd's own whole days left out first,
// so that only the fraction of a day and the 0.0027... turns a day of the
// days since J2000 are rounded. Each sum is opaque, so that -ffast-math
// keeps the order.
inline double rotation_turns(double ut1) {
    const double jd = opaque(ut1);  // the double given, not an expression -ffast-math folds into the sums
    const double turns =
        opaque(opaque(fraction(jd) + 0.7790572732640) + opaque(0.00273781191135448 * opaque(jd - 2451545.0)));
    return fraction(turns);
}

// x reduced to [0, 2 pi) by the fraction of its turns: within an ulp of
// a turn of the exact remainder, and 0 from 2^52 turns on, where no
// fraction is left.
inline double to_circle(double x) {
    if (x >= 0 && x < two_pi) {
        return x;
    }
    const double reduced = opaque(two_pi * fraction(opaque(x / two_pi)));
    return reduced < two_pi ? reduced : 0.0;
}

inline double earth_rotation_angle(double ut1) {
    if (not_finite(ut1)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double angle = two_pi * rotation_turns(ut1);
    return angle < two_pi ? angle : 0.0;
}

// GMST (IAU 2006) = ERA + the polynomial in TT Julian centuries since J2000
// of the precession in right ascension, in arcseconds (Capitaine et al.
// 2003, as ERFA's eraGmst06 has it).
inline double gmst(double ut1, double tt) {
    if (not_finite(ut1) || not_finite(tt)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double t = opaque(opaque(tt) - 2451545.0) / 36525.0;
    double p = -0.0000000368;
    p = opaque(-0.000029956 + opaque(p * t));
    p = opaque(-0.00000044 + opaque(p * t));
    p = opaque(1.3915817 + opaque(p * t));
    p = opaque(4612.156534 + opaque(p * t));
    p = opaque(0.014506 + opaque(p * t));
    const double arcsecond = 4.848136811095359935899141e-6;  // radians
    return to_circle(opaque(two_pi * rotation_turns(ut1)) + opaque(p * arcsecond));
}

}  // namespace scale
}  // namespace datetime_detail

// Equal values hash equally, as Datetime's do.
namespace std {
template <class Scale>
struct hash<datetime_detail::scale::scaled<Scale>> {
    std::size_t operator()(const datetime_detail::scale::scaled<Scale>& value) const noexcept {
        return datetime_detail::hash(value.julian_date());
    }
};
}  // namespace std

#endif  // DATETIME_DETAIL_SCALES_TYPED_HPP
