// Whole units of a std::chrono duration and the astronomer's epochs: the
// boundary of a unit at or below, at or above or nearest to a stored Julian
// date, counted from 1970-01-01T00:00:00 and decided on the exact value of
// the double; and the double nearest to (a x + c) / d, the Julian and
// Besselian epochs and their inverses. Both in integers on the double's
// bits, so that no compiler flag changes them. A change to how a value is
// rounded to a unit or an epoch goes here.
#ifndef DATETIME_DETAIL_WHOLE_UNITS_HPP
#define DATETIME_DETAIL_WHOLE_UNITS_HPP

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ratio>
#include <stdexcept>
#include <type_traits>

#include "calendar.hpp"
#include "chrono.hpp"
#include "common.hpp"
#include "split.hpp"

namespace datetime_detail {

enum class to_unit { floor, ceil, round };

// The exact value of a Julian date as its civil day, the second of that day
// and the part of a second in ticks of 1/den second: `tick` whole ones, and
// whether what is left is a half tick or more (`half`) or more than nothing
// (`rest`).
struct ticked_time {
    bool valid;
    std::int64_t day_number;
    std::int64_t second_of_day;  // [0, 86399]
    std::uint64_t tick;          // [0, den)
    bool half;
    bool rest;
};

// split_fine gives the part of a second as g = numerator / 2^bits or 1 - g;
// g * den, below 2^63 * den < 2^126, is shifted down with the bits shifted
// out kept as a half and a sticky bit. 1 - g in ticks is den - g * den: one
// tick less, and a rest of at least a half where g's is at most a half,
// unless g * den is whole.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the value, then the unit's ticks
inline ticked_time ticked(double jd, std::uint64_t den) {
    const fine_time t = split_fine(jd);
    ticked_time r = {t.valid, t.day_number, t.second_of_day, 0, false, false};
    if (!t.valid || t.numerator == 0) {
        return r;
    }
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    multiply(t.numerator, den, high, low);
    bool half = false;
    bool sticky = true;
    std::uint64_t whole = 0;  // with a sticky bit alone from 2^128 on, where g * den < 2^126
    if (t.bits < 128u) {
        whole = shift_right(high, low, t.bits, half, sticky);  // bits >= 1, as numerator != 0
    }
    const bool inexact = half || sticky;
    if (!t.complement) {
        r.tick = whole;
        r.half = half;
        r.rest = inexact;
        return r;
    }
    r.tick = den - whole - (inexact ? 1u : 0u);
    r.half = inexact && (!half || !sticky);
    r.rest = inexact;
    return r;
}

// Greatest common divisor, for a, b > 0.
inline std::int64_t gcd(std::int64_t a, std::int64_t b) {
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// A count of units of num / den seconds since 1970-01-01T00:00:00, as
// whole blocks of b days, each a units, and the units into the last block.
struct unit_count {
    std::int64_t whole;
    std::int64_t units;  // [0, a)
    std::int64_t a;
    std::int64_t b;
    std::int64_t num;
    std::int64_t den;
};

// The count one unit on (by 1) or back (by -1).
inline unit_count moved(unit_count c, int by) {
    c.units += by;
    if (c.units == c.a) {
        ++c.whole;
        c.units = 0;
    } else if (c.units < 0) {
        --c.whole;
        c.units = c.a - 1;
    }
    return c;
}

// The boundary's day number and the ticks of 1/den second since that
// day's midnight: as many ticks into its block of b days.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the day, then the second within it
inline void boundary_day(const unit_count& c, std::int64_t& day, std::int64_t& of_day) {
    const std::int64_t into = c.units * c.num;  // below a * num < 2^63
    day = c.whole * c.b + into / (86400 * c.den) + 2440588;
    of_day = into % (86400 * c.den);
}

// The boundary's value: the six-field constructor's for one at a whole
// second, the nearest double (ties to even) otherwise, (2 day - 1) / 2 +
// of_day / (86400 den) as a numerator below 2^101 over 172800 den < 2^48.
inline double boundary_value(const unit_count& c) {
    std::int64_t day = 0;
    std::int64_t of_day = 0;
    boundary_day(c, day, of_day);
    if (of_day % c.den == 0) {
        const int second = static_cast<int>(of_day / c.den);
        return static_cast<double>(day) + time_of_day(second / 3600, second / 60 % 60, second % 60);
    }
    const std::uint64_t per = static_cast<std::uint64_t>(86400 * c.den);
    const std::int64_t twice = 2 * day - 1;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    multiply(static_cast<std::uint64_t>(twice < 0 ? -twice : twice), per, high, low);
    const std::uint64_t extra = 2 * static_cast<std::uint64_t>(of_day);
    bool negative = twice < 0;
    if (!negative) {
        low += extra;
        high += low < extra ? 1u : 0u;
    } else if (high != 0 || low >= extra) {
        high -= low < extra ? 1u : 0u;
        low -= extra;
    } else {
        low = extra - low;
        negative = false;
    }
    return nearest(negative, high, low, 2 * per);
}

// The count of units of num / den seconds that `how` takes from the exact
// value of jd; false where jd has no calendar date. 1 <= den <= 10^9 and
// 1 <= num * den * 86400 < 2^63.
//
// With a / b units a day in lowest terms, b days hold a whole units, so
// with days since 1970 D = whole * b + r0 the count is whole * a plus the
// units within the last r0 days and the second: I / num of its ticks I =
// (r0 * 86400 + s) * den + tick, below b * 86400 * den = a * num < 2^63.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): num / den, in the order of a std::ratio
inline bool exact_count(double jd, std::int64_t num, std::int64_t den, to_unit how, unit_count& c) {
    const std::int64_t g = gcd(86400 * den, num);
    c.a = 86400 * den / g;
    c.b = num / g;
    c.num = num;
    c.den = den;
    const ticked_time t = ticked(jd, static_cast<std::uint64_t>(den));
    if (!t.valid) {
        return false;
    }
    const std::int64_t days = t.day_number - 2440588;
    c.whole = floor_div(days, c.b);
    const std::int64_t r0 = days - c.whole * c.b;
    const std::int64_t ticks = (r0 * 86400 + t.second_of_day) * den + static_cast<std::int64_t>(t.tick);
    c.units = ticks / num;
    const std::int64_t left = ticks % num;  // plus the rest of a tick
    bool up = false;
    if (how == to_unit::ceil) {
        up = left != 0 || t.rest;
    } else if (how == to_unit::round) {
        // left + rest >= num / 2, with 0 <= rest < 1.
        up = 2 * left >= num || (2 * left + 1 == num && t.half);
    }
    if (up) {
        c = moved(c, 1);
    }
    return true;
}

// The boundary of the count that rounds the exact value of jd half up, as
// a day number and ticks of its day: what a text of 1/den second names.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): num / den, in the order of a std::ratio
inline bool rounded_boundary(double jd, std::int64_t num, std::int64_t den, std::int64_t& day, std::int64_t& of_day) {
    unit_count c = {0, 0, 1, 1, 1, 1};
    if (!exact_count(jd, num, den, to_unit::round, c)) {
        return false;
    }
    boundary_day(c, day, of_day);
    return true;
}

// The value of the boundary `how` takes. A boundary's value may lie an
// ulp or so either side of its exact instant, and it stands for that
// boundary: floor gives the last boundary whose value is at or below jd,
// ceil the first at or above it, so that a boundary's value is its own
// floor and ceil, and floor(x) <= x <= ceil(x). The exact value decides
// everywhere else, and for round.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): num / den, in the order of a std::ratio
inline bool whole_units(double jd, std::int64_t num, std::int64_t den, to_unit how, double& result) {
    unit_count c = {0, 0, 1, 1, 1, 1};
    if (!exact_count(jd, num, den, how, c)) {
        return false;
    }
    result = boundary_value(c);
    if (how == to_unit::floor) {
        if (result > jd) {
            result = boundary_value(moved(c, -1));
        } else {
            const double next = boundary_value(moved(c, 1));
            result = next <= jd ? next : result;
        }
    } else if (how == to_unit::ceil) {
        if (result < jd) {
            result = boundary_value(moved(c, 1));
        } else {
            const double previous = boundary_value(moved(c, -1));
            result = previous >= jd ? previous : result;
        }
    }
    return true;
}

// The boundary of whole units for Datetime::floor, ceil and round, and for
// the time scales' values.
template <class Rep, class Period>
double boundary_of(double jd, const std::chrono::duration<Rep, Period>& unit, to_unit how) {
    static_assert(std::is_integral<Rep>::value && !std::is_same<Rep, bool>::value, "a unit of whole ticks");
    typedef typename Period::type period;
    static_assert(period::den <= 1000000000, "a unit of whole nanoseconds or coarser ticks");
    const std::int64_t most = 9223372036854775807 / 86400 / period::den / period::num;
    if (!(unit.count() > 0) || static_cast<std::uint64_t>(unit.count()) > static_cast<std::uint64_t>(most)) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: the unit must be positive and below 10^14 s"));
    }
    double boundary = 0;
    if (!whole_units(jd, static_cast<std::int64_t>(unit.count()) * period::num, period::den, how, boundary)) {
        DATETIME_DETAIL_THROW(std::out_of_range("Datetime: the value has no calendar date"));
    }
    return boundary;
}

// A signed number below 2^128 as a sign and two 64-bit halves.
struct signed_128 {
    bool negative;
    std::uint64_t high;
    std::uint64_t low;
};

// (high, low) * 2^k for k < 128, where the product stays below 2^128.
inline void shift_left_128(std::uint64_t& high, std::uint64_t& low, unsigned k) {
    if (k == 0) {
        return;
    }
    high = k >= 64u ? low << (k - 64u) : (high << k | low >> (64u - k));
    low = k >= 64u ? 0 : low << k;
}

// a + b, each below 2^127 in magnitude.
inline signed_128 add_signed(const signed_128& a, const signed_128& b) {
    signed_128 sum = {a.negative, 0, 0};
    if (a.negative == b.negative) {
        sum.low = a.low + b.low;
        sum.high = a.high + b.high + (sum.low < a.low ? 1u : 0u);
    } else if (a.high > b.high || (a.high == b.high && a.low >= b.low)) {
        sum.high = a.high - b.high - (a.low < b.low ? 1u : 0u);
        sum.low = a.low - b.low;
    } else {
        sum.negative = b.negative;
        sum.high = b.high - a.high - (b.low < a.low ? 1u : 0u);
        sum.low = b.low - a.low;
    }
    return sum;
}

// The double nearest to (a x + c) / d, ties to even, for 2 <= d < 2^48,
// and x itself where it is not finite (a, d > 0, so the order is kept).
// x = +-m 2^q: for q >= 0 the numerator a m 2^q + c is an integer, for q < 0
// (a m + c 2^-q) / d is scaled by 2^q, exactly, as the results are far from
// the subnormals. Where the numerator would reach 2^126 the term too small
// to count is dropped: c for a large x, which is then within an ulp, and
// a x for a tiny one.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the coefficients in the order of the formula
inline double affine_nearest(double x, std::uint64_t a, std::int64_t c, std::uint64_t d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (biased == 0x7ffu) {
        return x;
    }
    const std::uint64_t m = (bits & 0xfffffffffffffu) | (biased != 0 ? 1ull << 52 : 0);
    const int q = biased != 0 ? static_cast<int>(biased) - 1075 : -1074;
    signed_128 ax = {(bits >> 63) != 0, 0, 0};
    multiply(a, m, ax.high, ax.low);
    signed_128 cs = {c < 0, 0, c < 0 ? 0u - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c)};
    const unsigned x_length = ax.high != 0 ? 64u + bit_length(ax.high) : bit_length(ax.low);
    const unsigned c_length = bit_length(cs.low);
    int scale = 0;
    if (q >= 0 && x_length + static_cast<unsigned>(q) > 126u) {
        cs.low = 0;  // c is below the last bit
        scale = q;
    } else if (q >= 0) {
        shift_left_128(ax.high, ax.low, static_cast<unsigned>(q));
    } else if (c_length != 0 && c_length + static_cast<unsigned>(-q) > 126u) {
        ax.high = 0;  // a x is below c's last bits
        ax.low = 0;
    } else {
        if (c_length != 0) {
            shift_left_128(cs.high, cs.low, static_cast<unsigned>(-q));  // below 2^126, so -q < 126
        }
        scale = q;
    }
    const signed_128 n = add_signed(ax, cs);
    const double v = nearest(n.negative, n.high, n.low, d);
    // v times 2^scale, in two steps where 2^scale alone is out of range.
    const int first = scale / 2;
    return scale == 0 ? v : v * power_of_two(first) * power_of_two(scale - first);
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_WHOLE_UNITS_HPP
