// std::chrono: the ticks of any duration that a Julian date gives, checked
// against the rep's range, and the Julian date nearest to any count of
// ticks, both in exact 64-bit integer arithmetic with no 128-bit type.
#ifndef DATETIME_DETAIL_CHRONO_HPP
#define DATETIME_DETAIL_CHRONO_HPP

#include <cstdint>
#include <cstring>
#include <ratio>
#include <type_traits>

#include "common.hpp"
#include "split.hpp"

namespace datetime_detail {

// 2^e for |e| <= 1022, from its bits.
inline double power_of_two(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The high and low 64 bits of a * b.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a * b commutes; the results are named
inline void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
    const std::uint64_t a0 = a & 0xffffffffu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t middle = (a0 * b0 >> 32) + (a0 * b1 & 0xffffffffu) + (a1 * b0 & 0xffffffffu);  // < 3 * 2^32
    low = middle << 32 | (a0 * b0 & 0xffffffffu);
    high = a1 * b1 + (a0 * b1 >> 32) + (a1 * b0 >> 32) + (middle >> 32);
}

// high * 2^64 + low shifted right by `shift` bits, 1 to 127, where the
// result fits 64 bits; for the rounding, `half` says whether the top bit
// shifted out is set and `sticky` whether any bit under it is.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the number's two halves, in order
inline std::uint64_t shift_right(std::uint64_t high, std::uint64_t low, unsigned shift, bool& half, bool& sticky) {
    const unsigned h = shift - 1u;  // the half's bit, [0, 126]
    half = ((h < 64u ? low >> h : high >> (h - 64u)) & 1u) != 0;
    sticky = h < 64u ? (low & ((1ull << h) - 1u)) != 0 : low != 0 || (high & ((1ull << (h - 64u)) - 1u)) != 0;
    return shift < 64u ? high << (64u - shift) | low >> shift : high >> (shift - 64u);
}

// q * per + r, for 0 <= r <= per < 2^63, as a sign and a magnitude; false
// where it lies outside [-below, above], below <= 2^63. Each bound is turned
// into a bound on q before anything is multiplied, so nothing wraps.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): q * per + r, in the order written
inline bool scaled_within(std::int64_t q, std::uint64_t per, std::uint64_t r, std::uint64_t below, std::uint64_t above,
                          bool& negative, std::uint64_t& magnitude) {
    if (q >= 0) {
        const std::uint64_t u = static_cast<std::uint64_t>(q);
        if (r > above || u > (above - r) / per) {
            return false;
        }
        negative = false;
        magnitude = u * per + r;
        return true;
    }
    const std::uint64_t u = static_cast<std::uint64_t>(-(q + 1)) + 1u;  // >= 1, and the value r - u * per <= 0
    if (u > (below + r) / per) {                                        // below + r < 2^64
        return false;
    }
    magnitude = u * per - r;
    negative = magnitude != 0;
    return true;
}

// The ticks of Period since 1970-01-01T00:00:00 (Julian date 2440587.5)
// for jd, as a sign and a magnitude; false where jd has no date or they
// fall outside [-below, above]. A period is a second divided by a whole
// number or a whole number of seconds below 2^46. A second or coarser gives
// the tick that holds the printed second, so that days are the printed
// date; a finer period the nearest tick of the exact value, a half tick up.
//
// A tick of N seconds: floor(S / N) of the printed second S = days * 86400
// + s. With 86400 / N = a / b in lowest terms and g = N / b, days = whole *
// b + r0 makes it whole * a + (r0 * a + s / g) / b, the last term in [0, a)
// as r0 * a + s / g < a * b = 86400 * N / g^2 < 2^63.
template <class Period>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the bounds below, then above, as in [-below, above]
bool ticks_since_epoch(double jd, std::uint64_t below, std::uint64_t above, bool& negative, std::uint64_t& magnitude,
                       std::true_type /*coarse*/) {
    static_assert(Period::num < 1ll << 46, "a tick below 2^46 seconds");
    const instant at = split(jd);
    if (!at.valid) {
        return false;
    }
    typedef std::ratio_divide<std::ratio<86400>, Period> per_day;
    const std::int64_t a = per_day::num;
    const std::int64_t b = per_day::den;
    const std::int64_t days = at.day_number - 2440588;  // |days| < 2^53
    const std::int64_t whole = floor_div(days, b);
    const std::int64_t r0 = days - whole * b;                                       // [0, b)
    const std::int64_t part = (r0 * a + at.second_of_day / (Period::num / b)) / b;  // [0, a)
    return scaled_within(whole, static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(part), below, above, negative,
                         magnitude);
}

template <class Period>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the bounds below, then above, as in [-below, above]
bool ticks_since_epoch(double jd, std::uint64_t below, std::uint64_t above, bool& negative, std::uint64_t& magnitude,
                       std::false_type /*coarse*/) {
    static_assert(Period::num == 1, "a period of 1/N or N seconds");
    static_assert(Period::den <= 9223372036854775807 / 86400, "ticks of a day fit 64 bits");
    // Ticks of 1/D second: days * 86400 * D, then second * D plus the rest of
    // the second in ticks, rounded: [0, 86400 * D] in all.
    const std::uint64_t per_second = static_cast<std::uint64_t>(Period::den);
    const exact_time t = split_exact(jd);
    if (!t.valid) {
        return false;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool half = false;
    bool sticky = false;
    std::uint64_t r = 43200 * per_second;
    if (biased < 1005u) {
        // Below 2^-18 days split_exact keeps only noon of day 0. |jd| is
        // m / 2^n days, x = m * 675 / 2^s seconds with s = n - 7 in
        // [64, 1067], and x * D (below 2^110) is rounded half up after noon
        // and half down before it, so that the tick goes up on a half. From
        // s = 128 on, x * D is below a half: the tick is noon's.
        const std::uint64_t m = (bits & 0xfffffffffffffu) | (biased != 0 ? 1ull << 52 : 0);
        const unsigned s = (biased != 0 ? 1075u - biased : 1074u) - 7u;
        if (s < 128u) {
            multiply(m * 675u, per_second, high, low);
            const bool before = (bits >> 63) != 0;
            const std::uint64_t whole = shift_right(high, low, s, half, sticky);
            const std::uint64_t part = whole + (half && (sticky || !before) ? 1u : 0u);  // below D / 3
            r = before ? r - part : r + part;
        }
    } else {
        // rest / 2^shift of a second, exact: in ticks, below 2^shift * D.
        multiply(t.rest, per_second, high, low);
        const std::uint64_t part = t.shift == 0 ? 0 : shift_right(high, low, t.shift, half, sticky) + (half ? 1u : 0u);
        r = static_cast<std::uint64_t>(t.second_of_day) * per_second + part;
    }
    return scaled_within(t.day_number - 2440588, 86400 * per_second, r, below, above, negative, magnitude);
}

template <class Period>
bool ticks_since_epoch(double jd, std::uint64_t below, std::uint64_t above, bool& negative, std::uint64_t& magnitude) {
    return ticks_since_epoch<Period>(jd, below, above, negative, magnitude,
                                     std::integral_constant<bool, Period::den == 1>());
}

// w + rem / den, for 0 < w < 2^53 or 0 < rem < den < 2^48, extended by long
// division to 53 significant bits m * 2^exponent, 15 bits a step so that
// rem << 15 stays below 2^63, and rounded to nearest even on what is left.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): w + rem / den, in the order written
inline std::uint64_t extend(std::uint64_t w, std::uint64_t rem, std::uint64_t den, int& exponent) {
    unsigned q = 53;  // the quotient times 2^q lies in [2^52, 2^53)
    for (std::uint64_t v = w; v != 0; v >>= 1) {
        --q;
    }
    if (w == 0) {
        for (q = 52; (rem << (q - 52)) < den; ++q) {
        }
    }
    std::uint64_t bits = 0;
    for (unsigned left = q; left > 0;) {
        const unsigned step = left < 15u ? left : 15u;
        rem <<= step;
        bits = bits << step | rem / den;
        rem %= den;
        left -= step;
    }
    std::uint64_t m = (w != 0 ? w << q : 0) + bits;  // below 2^53
    if (2 * rem > den || (2 * rem == den && (m & 1u) != 0)) {
        ++m;
    }
    exponent = -static_cast<int>(q);
    return m;
}

// The double nearest to +-(high * 2^64 + low) / den, ties to even, for a
// numerator below 2^128 and 2 <= den < 2^48. The quotient is taken 16 bits
// at a time, so that rem << 16 stays below 2^64. A quotient of 2^53 or more
// keeps its top 53 bits, rounded on the bits under them and the remainder;
// a smaller one is extended.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the numerator's two halves, in order
inline double nearest(bool negative, std::uint64_t high, std::uint64_t low, std::uint64_t den) {
    const std::uint64_t qh = high / den;
    std::uint64_t rem = high % den;
    std::uint64_t w = 0;
    for (unsigned i = 4; i-- > 0;) {
        rem = rem << 16 | (low >> (16u * i) & 0xffffu);
        w = w << 16 | rem / den;
        rem %= den;
    }
    std::uint64_t m = 0;
    int exponent = 0;
    if (qh != 0 || w >> 53 != 0) {
        unsigned length = qh != 0 ? 64u : 0u;  // of the quotient in bits, [54, 127]
        for (std::uint64_t v = qh != 0 ? qh : w; v != 0; v >>= 1) {
            ++length;
        }
        bool half = false;
        bool sticky = false;
        m = shift_right(qh, w, length - 53u, half, sticky);
        if (half && (sticky || rem != 0 || (m & 1u) != 0)) {
            ++m;
        }
        exponent = static_cast<int>(length) - 53;
    } else {
        if (w == 0 && rem == 0) {
            return 0.0;
        }
        m = extend(w, rem, den, exponent);
    }
    const double magnitude = static_cast<double>(m) * power_of_two(exponent);  // exact: m < 2^53, |exponent| < 128
    return negative ? -magnitude : magnitude;
}

// The Julian date nearest to `count` ticks of Period since the Unix epoch,
// ties to even, for an integer count of up to 64 bits, signed or unsigned.
// A tick is A / B days in lowest terms, and count * A / B + 2440587.5 is
// (2 * count * A + 4881175 * B) / 2B: a numerator below 2^127 + 2^70 in
// magnitude over 2B below 2^48, taken whole in two 64-bit halves.
template <class Period, class Rep>
double julian_date_from_ticks(Rep count) {
    typedef std::ratio_divide<Period, std::ratio<86400>> days_per_tick;
    static_assert(days_per_tick::den < (1ll << 47) && days_per_tick::num < (1ll << 62) / days_per_tick::den,
                  "ticks of a nanosecond or coarser");
    const std::uint64_t a = static_cast<std::uint64_t>(days_per_tick::num);
    const std::uint64_t b = static_cast<std::uint64_t>(days_per_tick::den);
    const bool before = std::is_signed<Rep>::value && static_cast<std::int64_t>(count) < 0;
    const std::uint64_t u =
        before ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(count)) : static_cast<std::uint64_t>(count);
    std::uint64_t th = 0;
    std::uint64_t tl = 0;
    multiply(u, 2 * a, th, tl);  // 2 * |count| * A, below 2^127
    std::uint64_t eh = 0;
    std::uint64_t el = 0;
    multiply(4881175, b, eh, el);  // the epoch, below 2^70
    if (!before) {
        const std::uint64_t nl = tl + el;
        return nearest(false, th + eh + (nl < tl ? 1u : 0u), nl, 2 * b);
    }
    if (th > eh || (th == eh && tl > el)) {
        return nearest(true, th - eh - (tl < el ? 1u : 0u), tl - el, 2 * b);
    }
    return nearest(false, eh - th - (el < tl ? 1u : 0u), el - tl, 2 * b);
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_CHRONO_HPP
