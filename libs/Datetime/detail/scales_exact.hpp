// Exact sums of a Julian date and a rational number of days, for the time
// scales: the nearest double to x + n / (d * 2^s), found on the double's bits
// in 128-bit fixed point made of two 64-bit words, so that the result is the
// same under every compiler flag. A change to how a scale's offset is added
// goes here.
#ifndef DATETIME_DETAIL_SCALES_EXACT_HPP
#define DATETIME_DETAIL_SCALES_EXACT_HPP

#include <cstdint>
#include <cstring>

#include "common.hpp"
#include "split.hpp"
#include "wide.hpp"

namespace datetime_detail {
namespace scale {

// An unsigned integer below 2^128.
struct u128 {
    std::uint64_t hi;
    std::uint64_t lo;
};

inline u128 to_u128(std::uint64_t v) {
    const u128 r = {0, v};
    return r;
}

inline u128 add(u128 a, u128 b) {
    u128 r = {a.hi + b.hi, a.lo + b.lo};
    r.hi += r.lo < a.lo ? 1u : 0u;
    return r;
}

// a - b for b <= a.
inline u128 subtract(u128 a, u128 b) {
    const u128 r = {a.hi - b.hi - (a.lo < b.lo ? 1u : 0u), a.lo - b.lo};
    return r;
}

inline bool less(u128 a, u128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

inline bool is_zero(u128 a) { return (a.hi | a.lo) == 0; }

using datetime_detail::bit_length;

inline unsigned bit_length(u128 a) { return a.hi != 0 ? 64u + bit_length(a.hi) : bit_length(a.lo); }

// a * 2^k, k < 128, for a result below 2^128.
inline u128 shift_left(u128 a, unsigned k) {
    if (k == 0) {
        return a;
    }
    if (k >= 64) {
        const u128 r = {a.lo << (k - 64u), 0};
        return r;
    }
    const u128 r = {(a.hi << k) | (a.lo >> (64u - k)), a.lo << k};
    return r;
}

// floor(a / 2^k) for any k; `sticky` is set where a bit shifted out is 1.
inline u128 shift_right(u128 a, unsigned k, bool& sticky) {
    if (k == 0) {
        return a;
    }
    if (k >= 128) {
        sticky = sticky || !is_zero(a);
        return to_u128(0);
    }
    if (k >= 64) {
        const unsigned j = k - 64u;
        sticky = sticky || a.lo != 0 || (j != 0 && (a.hi & ((1ull << j) - 1u)) != 0);
        return to_u128(j == 0 ? a.hi : a.hi >> j);
    }
    sticky = sticky || (a.lo & ((1ull << k) - 1u)) != 0;
    const u128 r = {a.hi >> k, (a.lo >> k) | (a.hi << (64u - k))};
    return r;
}

// The full product of two words, from their 32-bit halves: each partial
// product is below 2^64, and the middle sum below 2^65 is carried by hand.
inline u128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xffffffffu;
    const std::uint64_t a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu;
    const std::uint64_t b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t mid1 = a1 * b0;
    const std::uint64_t mid2 = a0 * b1;
    const std::uint64_t mid = (low >> 32) + (mid1 & 0xffffffffu) + (mid2 & 0xffffffffu);  // below 3 * 2^32
    const u128 r = {a1 * b1 + (mid1 >> 32) + (mid2 >> 32) + (mid >> 32), (mid << 32) | (low & 0xffffffffu)};
    return r;
}

// a * b for a product below 2^128.
inline u128 multiply(u128 a, std::uint64_t b) {
    u128 r = multiply(a.lo, b);
    r.hi += a.hi * b;
    return r;
}

// floor(a * 2^j / d) and its remainder, for 0 < d < 2^40 and a quotient
// below 2^128: long division bringing down 24 bits at a time, so that the
// running remainder (below d) times 2^24 plus the bits stays below 2^64.
inline u128 scaled_quotient(u128 a, unsigned j, std::uint64_t d, std::uint64_t& remainder) {
    u128 q = to_u128(0);
    std::uint64_t r = 0;
    unsigned left = bit_length(a);
    while (left > 0) {
        const unsigned w = left >= 24u ? 24u : left;
        bool unused = false;
        const std::uint64_t chunk = shift_right(a, left - w, unused).lo & ((1ull << w) - 1u);
        r = (r << w) | chunk;
        q = add(shift_left(q, w), to_u128(r / d));
        r %= d;
        left -= w;
    }
    while (j > 0) {
        const unsigned w = j >= 24u ? 24u : j;
        r <<= w;
        q = add(shift_left(q, w), to_u128(r / d));
        r %= d;
        j -= w;
    }
    remainder = r;
    return q;
}

// The sign of a * d - g * 2^k, for a < 2^53, d < 2^40 and g < 2^40: a * d
// is below 2^93, so g * 2^k beyond 2^94 is larger.
inline int compare_scaled(std::uint64_t a, std::uint64_t d, std::uint64_t g, unsigned k) {
    const u128 left = multiply(a, d);
    if (g == 0) {
        return is_zero(left) ? 0 : 1;
    }
    if (bit_length(g) + k > 94u) {
        return -1;
    }
    const u128 right = shift_left(to_u128(g), k);
    return less(left, right) ? -1 : less(right, left) ? 1 : 0;
}

// add_exact's common case: x in [2^20, 2^29) (years -1842 to 1.46 million)
// and |c| < 2^12 days. Then in units of 2^-34 days x is m * 2^(e_x - 18),
// exact and below 2^63, c is floor(|n| 2^(34 - s) / d) and a sticky bit
// (where |n| 2^(34 - s) stays below 2^64, or else floor(|n| / d) shifted
// right by s - 34), and z, in [2^19, 2^29 + 2^12), takes 54 to 64 bits, at
// least one below its ulp. False where x or c is outside this case.
inline bool add_fast(double x, std::int64_t n, std::uint64_t d, unsigned s, double& result) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52);  // with the sign: x > 0 only
    const bool c_negative = n < 0;
    const std::uint64_t cn = c_negative ? 0u - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (biased - 1043u >= 9u || s > 97) {
        return false;
    }
    const std::uint64_t x_units = ((bits & 0xfffffffffffffu) | (1ull << 52)) << (biased - 1041u);  // m 2^(e_x - 18)
    std::uint64_t c_units = 0;
    bool sticky = false;
    if (s <= 34) {
        const unsigned j = 34u - s;
        if (bit_length(cn) + j > 64u) {
            return false;
        }
        const std::uint64_t scaled = cn << j;
        c_units = scaled / d;
        sticky = scaled % d != 0;
    } else {
        const unsigned j = s - 34u;  // [1, 63]
        const std::uint64_t q = cn / d;
        sticky = cn % d != 0 || (q & ((1ull << j) - 1u)) != 0;
        c_units = q >> j;
    }
    if (c_units >= 1ull << 46) {  // c of 2^12 days or more
        return false;
    }
    const std::uint64_t f =
        c_negative ? x_units - c_units - (sticky ? 1u : 0u) : x_units + c_units;  // floor(z 2^34), below 2^64
    const unsigned length = bit_length(f);                                        // [54, 64]
    unsigned k = length - 53u;
    std::uint64_t mantissa = f >> k;
    const std::uint64_t rest = f & ((1ull << k) - 1u);
    const std::uint64_t half = 1ull << (k - 1u);
    if (rest > half || (rest == half && (sticky || (mantissa & 1u) != 0))) {
        ++mantissa;
    }
    if (mantissa == 1ull << 53) {
        mantissa >>= 1;
        ++k;
    }
    const std::uint64_t out = (static_cast<std::uint64_t>(1041u + k) << 52) | (mantissa & 0xfffffffffffffu);
    std::memcpy(&result, &out, sizeof result);
    return true;
}

// add_exact's case of the years 1029 to 6770, x in [2^21, 2^22), where
// every Julian date of the time scales' tables lies: x is M ulps of 2^-31
// days (M its 53-bit significand) and c = n / (d * 2^s) is h / 2 + r / (2d)
// ulps, h = floor(|n| 2^(32 - s) / d) and r the remainder, so the sum is
// M + h / 2 + r / (2d) ulps, rounded to the nearest integer, a tie (h odd,
// r = 0) to even. Where that stays in the binade it is M +- (h >> 1) +
// (1 if h is odd and r != 0 or the nearer one is odd), added to the bits:
// one division by the constant d, which the compiler turns into a product,
// and no normalising. False where x or the sum is outside the binade, or
// |n| 2^(32 - s) reaches 2^63.
inline bool add_in_binade(double x, std::int64_t n, std::uint64_t d, unsigned s, double& result) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint64_t cn = n < 0 ? 0u - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if ((bits >> 52) != 1044u || s > 32u || cn >= 1ull << (31u + s)) {  // x > 0, |n| 2^(32 - s) below 2^63
        return false;
    }
    const std::uint64_t scaled = cn << (32u - s);
    const std::uint64_t h = scaled / d;
    const std::uint64_t whole = h >> 1;  // whole ulps of c
    const std::uint64_t field = bits & 0xfffffffffffffu;
    if (n < 0 ? field <= whole : field + whole >= 0xfffffffffffffu) {  // the sum may leave the binade
        return false;
    }
    const std::uint64_t nearer = n < 0 ? bits - whole : bits + whole;
    // One ulp further from x: in bits, not branches, as h's parity follows
    // the offset and is as often odd as even.
    const std::uint64_t up = h & (static_cast<std::uint64_t>(scaled % d != 0) | nearer) & 1u;
    const std::uint64_t out = n < 0 ? nearer - up : nearer + up;
    std::memcpy(&result, &out, sizeof result);
    return true;
}

// floor(|z| * 2^L) of the sum below, its sticky bit and its sign.
struct fixed_sum {
    u128 f;
    bool sticky;
    bool negative;
};

// |c| * 2^L, c = cn / (d * 2^s), as a quotient and the remainder rc over d;
// for L < s (a sum beyond 2^46 days) as a quotient and a sticky bit only.
inline u128 scaled_offset(std::uint64_t cn, std::uint64_t d, unsigned s, int L, std::uint64_t& rc, bool& sticky) {
    if (L >= static_cast<int>(s)) {
        const u128 q = scaled_quotient(to_u128(cn), static_cast<unsigned>(L - static_cast<int>(s)), d, rc);
        sticky = rc != 0;
        return q;
    }
    std::uint64_t r0 = 0;
    sticky = false;
    const u128 q =
        shift_right(scaled_quotient(to_u128(cn), 0, d, r0), static_cast<unsigned>(static_cast<int>(s) - L), sticky);
    sticky = sticky || r0 != 0;
    rc = 0;
    return q;
}

// x + c in units of 2^-L days, |x| = m * 2^q: see add_exact.
inline fixed_sum sum_at(std::uint64_t m, int q, bool x_negative, std::uint64_t cn, bool c_negative, std::uint64_t d,
                        unsigned s, int L) {
    std::uint64_t rc = 0;
    bool c_sticky = false;
    const u128 c_units = scaled_offset(cn, d, s, L, rc, c_sticky);
    fixed_sum z = {to_u128(0), c_sticky, x_negative};
    const int x_shift = q + L;
    if (x_shift >= 0) {  // |x| * 2^L exact
        const u128 x_units = shift_left(to_u128(m), static_cast<unsigned>(x_shift < 74 ? x_shift : 74));
        if (x_negative == c_negative) {
            z.f = add(x_units, c_units);
        } else if (less(c_units, x_units)) {
            z.f = subtract(subtract(x_units, c_units), to_u128(c_sticky ? 1u : 0u));
        } else {  // c at least as large: the sign of c, or 0 where both are empty
            z.f = subtract(c_units, x_units);
            z.negative = c_negative && (!is_zero(z.f) || c_sticky);
        }
        return z;
    }
    // c is far the larger, and L >= s: c's part of a unit is rc / d, x's
    // rx / 2^k.
    const unsigned k = static_cast<unsigned>(-x_shift);
    const std::uint64_t x_units = k < 64 ? m >> k : 0;
    const std::uint64_t rx = k < 64 ? m & ((1ull << k) - 1u) : m;
    z.negative = c_negative;
    if (x_negative == c_negative) {
        const int carry = compare_scaled(rx, d, d - rc, k);
        z.f = add(add(c_units, to_u128(x_units)), to_u128(carry >= 0 ? 1u : 0u));
        z.sticky = (rx != 0 || rc != 0) && carry != 0;
    } else {
        const int borrow = compare_scaled(rx, d, rc, k);
        z.f = subtract(subtract(c_units, to_u128(x_units)), to_u128(borrow > 0 ? 1u : 0u));
        z.sticky = borrow != 0;
    }
    return z;
}

// The double of z * 2^-L rounded to 53 bits, ties to even, for an f of 55
// bits or more; +0.0 for an exact 0.
inline double round_fixed(const fixed_sum& z, int L) {
    const unsigned length = bit_length(z.f);
    if (length < 55) {
        return 0.0;  // an exact 0 (nothing else arrives here)
    }
    unsigned k = length - 53u;  // at least 2
    bool below = z.sticky;
    const u128 top = shift_right(z.f, k - 1u, below);
    std::uint64_t mantissa = top.lo >> 1;
    if ((top.lo & 1u) != 0 && (below || (mantissa & 1u) != 0)) {
        ++mantissa;
    }
    if (mantissa == 1ull << 53) {
        mantissa >>= 1;
        ++k;
    }
    const int exponent = 1075 + static_cast<int>(k) - L;  // biased, of a value mantissa * 2^(k - L)
    std::uint64_t out = z.negative ? 1ull << 63 : 0u;
    if (exponent >= 0x7ff) {
        out |= 0x7ffull << 52;
    } else if (exponent > 0) {
        out |= (static_cast<std::uint64_t>(exponent) << 52) | (mantissa & 0xfffffffffffffu);
    }
    double result = 0;
    std::memcpy(&result, &out, sizeof result);
    return result;
}

// The double nearest to x + c, c = n / (d * 2^s) days, ties to even; an
// infinity or a NaN, and x for n = 0, come back as they are. For
// 0 < d < 2^17 it holds for every x whose sum is a normal double (a
// subnormal one, from a tiny c beside a tiny x, comes back as 0); for d up
// to 2^40 where |x| >= 4 |c| (the callers pass such d only for the dates of
// the 1960s).
//
// |x| = m * 2^q with m < 2^53, and c lies in [2^(e_c - 1), 2^(e_c + 1)) with
// e_c from the bit lengths. In units of 2^-L days, L = 56 - max(e_x, e_c),
// |z| = |x + c| takes 55 to 58 bits unless x and c nearly cancel: the sum
// is formed there exactly as floor(|z| * 2^L) and a sticky bit, and then
// rounded to 53 bits. Where they cancel, L grows by the bits missing and
// the sum is formed again: z is not 0 (an exact 0 is returned as +0.0) and
// |z| >= min(2^-s, 2^q) / d, so with |x| within 4 |c| L grows to at most
// 74 - e_x and every number stays below 2^127. |x| * 2^L is exact except
// where c is far the larger (x's
// bits reach more than 56 below c's first): then the parts of a unit, x's
// r_x / 2^k and c's r_c / d, carry or borrow exactly where
// r_x * d >= (d - r_c) * 2^k, or r_x * d > r_c * 2^k, decided by
// compare_scaled.
inline double add_general(double x, std::int64_t n, std::uint64_t d, unsigned s) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (biased == 0x7ffu || n == 0) {
        return x;
    }
    std::uint64_t m = bits & 0xfffffffffffffu;
    int q = -1074;
    if (biased != 0) {
        m |= 1ull << 52;
        q = static_cast<int>(biased) - 1075;
    }
    const bool c_negative = n < 0;
    const std::uint64_t cn = c_negative ? 0u - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const int e_c = static_cast<int>(bit_length(cn)) - static_cast<int>(bit_length(d)) - static_cast<int>(s);
    const int e_x = m != 0 ? static_cast<int>(bit_length(m)) - 1 + q : -2000;
    int L = 56 - (e_x > e_c ? e_x : e_c);
    fixed_sum z = sum_at(m, q, (bits >> 63) != 0, cn, c_negative, d, s, L);
    for (int round = 0; round < 3 && bit_length(z.f) < 55 && (z.sticky || !is_zero(z.f)); ++round) {
        const unsigned length = bit_length(z.f);
        L += length == 0 ? 64 : 56 - static_cast<int>(length);
        z = sum_at(m, q, (bits >> 63) != 0, cn, c_negative, d, s, L);
    }
    return round_fixed(z, L);
}

// add_exact outside add_in_binade's case, by add_fast where it applies.
DATETIME_DETAIL_OUT_OF_LINE inline double add_outside_binade(double x, std::int64_t n, std::uint64_t d, unsigned s) {
    double fast = 0;
    return add_fast(x, n, d, s, fast) ? fast : add_general(x, n, d, s);
}

// The same, by add_in_binade where it applies: kept small so that it
// inlines, its division by a constant d a product, and only the dates
// outside its binade are a call.
inline double add_exact(double x, std::int64_t n, std::uint64_t d, unsigned s) {
    double fast = 0;
    return add_in_binade(x, n, d, s, fast) ? fast : add_outside_binade(x, n, d, s);
}

// The largest double below a positive normal one.
inline double previous_double(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    --bits;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The smallest double above a positive finite one.
inline double next_double(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    ++bits;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// x * 2^31 for x in [2^21, 2^22), the dates of 1960 to 1972: its
// significand, exact.
inline std::int64_t units_of_2_to_minus_31(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return static_cast<std::int64_t>((bits & 0xfffffffffffffu) | (1ull << 52));
}

}  // namespace scale
}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SCALES_EXACT_HPP
