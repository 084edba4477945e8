// Whether a double is the one nearest to an instant named in decimal, ties
// to even, decided by exact integer comparisons with the midpoints to the
// double's two neighbours: an oracle for reading fractions of a second that
// divides nothing and rounds nothing. C++11, so that the fuzz targets use it.
#ifndef DATETIME_TESTS_NEAREST_HPP
#define DATETIME_TESTS_NEAREST_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nearest {

// A natural number of any size, in base 2^32, least significant limb first,
// with no leading zero limb.
struct Natural {
    std::vector<std::uint32_t> limbs;

    static Natural of(std::uint64_t v) {
        Natural n;
        for (; v != 0; v >>= 32) {
            n.limbs.push_back(static_cast<std::uint32_t>(v));
        }
        return n;
    }
    bool zero() const { return limbs.empty(); }
    // this * factor + addend.
    void scale(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& limb : limbs) {
            carry += static_cast<std::uint64_t>(limb) * factor;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry));
        }
    }
    Natural times(const Natural& other) const {
        Natural p;
        if (zero() || other.zero()) {
            return p;
        }
        p.limbs.assign(limbs.size() + other.limbs.size(), 0);
        for (std::size_t i = 0; i < limbs.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < other.limbs.size(); ++j) {
                carry += static_cast<std::uint64_t>(limbs[i]) * other.limbs[j] + p.limbs[i + j];
                p.limbs[i + j] = static_cast<std::uint32_t>(carry);
                carry >>= 32;
            }
            p.limbs[i + other.limbs.size()] = static_cast<std::uint32_t>(carry);
        }
        p.trim();
        return p;
    }
    Natural shifted(std::size_t n) const {
        Natural s;
        if (zero()) {
            return s;
        }
        s.limbs.assign(n / 32, 0);
        const unsigned b = static_cast<unsigned>(n % 32);
        std::uint32_t carry = 0;
        for (const std::uint32_t limb : limbs) {
            s.limbs.push_back(b == 0 ? limb : (limb << b) | carry);
            carry = b == 0 ? 0 : limb >> (32 - b);
        }
        s.limbs.push_back(carry);
        s.trim();
        return s;
    }
    Natural plus(const Natural& other) const {
        Natural s = *this;
        s.limbs.resize(std::max(limbs.size(), other.limbs.size()) + 1, 0);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < s.limbs.size(); ++i) {
            carry += static_cast<std::uint64_t>(s.limbs[i]) + (i < other.limbs.size() ? other.limbs[i] : 0u);
            s.limbs[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        s.trim();
        return s;
    }
    // this - other, for other <= this.
    Natural minus(const Natural& other) const {
        Natural d = *this;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < d.limbs.size(); ++i) {
            std::int64_t v = static_cast<std::int64_t>(d.limbs[i]) - borrow -
                             (i < other.limbs.size() ? static_cast<std::int64_t>(other.limbs[i]) : 0);
            borrow = v < 0 ? 1 : 0;
            v += borrow << 32;
            d.limbs[i] = static_cast<std::uint32_t>(v);
        }
        d.trim();
        return d;
    }
    void trim() {
        while (!limbs.empty() && limbs.back() == 0) {
            limbs.pop_back();
        }
    }
};

inline int compare(const Natural& a, const Natural& b) {
    if (a.limbs.size() != b.limbs.size()) {
        return a.limbs.size() < b.limbs.size() ? -1 : 1;
    }
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
        if (a.limbs[i] != b.limbs[i]) {
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
    }
    return 0;
}

// A decimal string of digits as a number, nine digits at a time.
inline Natural from_decimal(const std::string& digits) {
    Natural n;
    std::size_t i = 0;
    while (i < digits.size()) {
        std::uint32_t group = 0;
        std::uint32_t factor = 1;
        for (int k = 0; k < 9 && i < digits.size(); ++k, ++i) {
            group = group * 10 + static_cast<std::uint32_t>(digits[i] - '0');
            factor *= 10;
        }
        n.scale(factor, group);
    }
    return n;
}

// 10^n.
inline Natural power_of_ten(std::size_t n) {
    Natural p = Natural::of(1);
    for (; n >= 9; n -= 9) {
        p.scale(1000000000u, 0);
    }
    for (; n > 0; --n) {
        p.scale(10, 0);
    }
    return p;
}

// The instant (day_number - 1/2) days + (seconds + 0.fraction) seconds, as
// a sign and the exact quotient magnitude / denominator of days.
// seconds is any count (an offset taken off may leave the day).
struct Instant {
    bool negative;
    Natural magnitude;
    Natural denominator;
};

inline Instant instant(std::int64_t day_number, std::int64_t seconds, const std::string& fraction) {
    // In units of 10^-L seconds: (day_number * 86400 - 43200 + seconds) * 10^L + F.
    const std::int64_t whole = day_number * 86400 - 43200 + seconds;
    const Natural scale = power_of_ten(fraction.size());
    const Natural f = from_decimal(fraction);
    const std::uint64_t magnitude =
        whole < 0 ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    const Natural w = Natural::of(magnitude).times(scale);
    Instant result;
    result.negative = whole < 0;
    result.magnitude = whole < 0 ? w.minus(f) : w.plus(f);
    result.denominator = scale;
    result.denominator.scale(86400, 0);
    return result;
}

inline Natural shifted(const Natural& n, int by) { return n.shifted(static_cast<std::size_t>(by)); }
inline Natural times(const Natural& n, std::uint64_t k) { return n.times(Natural::of(k)); }
inline bool is_zero(const Natural& n) { return n.zero(); }

#ifdef __SIZEOF_INT128__
// The same in 128 bits, many times faster, for sweeps whose caller knows
// that the shifted magnitude and k times the denominator fit.
__extension__ typedef unsigned __int128 uint128;
inline uint128 shifted(uint128 n, int by) { return n << by; }
inline uint128 times(uint128 n, std::uint64_t k) { return n * k; }
inline bool is_zero(uint128 n) { return n == 0; }
inline int compare(uint128 a, uint128 b) { return a < b ? -1 : a > b ? 1 : 0; }
#endif

// The sign of magnitude / denominator - k * 2^r, exactly.
template <class N>
int compare_with(const N& magnitude, const N& denominator, std::uint64_t k, int r) {
    const N kd = times(denominator, k);
    return compare(r < 0 ? shifted(magnitude, -r) : magnitude, r > 0 ? shifted(kd, r) : kd);
}

// The double's sign, significand m and exponent q, |v| = m * 2^q.
struct Decomposed {
    bool finite, negative;
    std::uint64_t m;
    int q;
    bool narrower_below;  // a power of two above a binade of half the spacing
};

inline Decomposed decompose(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    Decomposed p;
    p.finite = biased != 0x7ffu;
    p.negative = (bits >> 63) != 0;
    p.m = (bits & 0xfffffffffffffull) | (biased != 0 ? 1ull << 52 : 0);
    p.q = static_cast<int>(biased != 0 ? biased : 1) - 1075;
    p.narrower_below = p.m == 1ull << 52 && biased > 1;
    return p;
}

// "" where v is the double nearest to the instant of that sign and
// magnitude / denominator days, ties to even (a result that rounds to zero
// keeps the instant's sign); otherwise what is wrong.
template <class N>
std::string failure(double v, bool negative, const N& magnitude, const N& denominator) {
    const Decomposed p = decompose(v);
    if (!p.finite) {
        return "not finite";
    }
    if (is_zero(magnitude)) {
        return p.m == 0 && !p.negative ? "" : "the instant is 0";
    }
    if (p.negative != negative) {
        return "wrong sign";
    }
    const bool even = (p.m & 1) == 0;
    // The midpoint above is (2m + 1) * 2^(q - 1); the one below (2m - 1) *
    // 2^(q - 1), or (4m - 1) * 2^(q - 2) below a power of two with a binade
    // of half the spacing under it. Zero has nothing below.
    const int above = compare_with(magnitude, denominator, 2 * p.m + 1, p.q - 1);
    if (above > 0 || (above == 0 && !even)) {
        return "above the midpoint to the next double";
    }
    if (p.m != 0) {
        const int below = p.narrower_below ? compare_with(magnitude, denominator, 4 * p.m - 1, p.q - 2)
                                           : compare_with(magnitude, denominator, 2 * p.m - 1, p.q - 1);
        if (below < 0 || (below == 0 && !even)) {
            return "below the midpoint to the previous double";
        }
    }
    return "";
}

inline std::string failure(double v, const Instant& j) { return failure(v, j.negative, j.magnitude, j.denominator); }

}  // namespace nearest

#endif
