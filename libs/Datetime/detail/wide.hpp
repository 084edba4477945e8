// Unsigned integers wider than 64 bits, for exact work on the parts of a
// second that a double or a long fraction holds: a fixed array of 32-bit
// limbs on the stack, with the operations that writing a fraction digit by
// digit and reading one to the nearest double need. `narrow` is the same
// interface over one 64-bit word, for the values whose part of a second has
// few enough bits, so that one algorithm serves both; the bit length of a
// word and the powers of ten below 2^32.
#ifndef DATETIME_DETAIL_WIDE_HPP
#define DATETIME_DETAIL_WIDE_HPP

#include <cstdint>

#include "common.hpp"

namespace datetime_detail {

// The position of the highest set bit of x plus one; 0 for 0.
inline unsigned bit_length(std::uint64_t x) {
#if defined(__GNUC__)
    return x == 0 ? 0u : 64u - static_cast<unsigned>(__builtin_clzll(x));
#else
    unsigned n = 0;
    for (; x != 0; x >>= 1) {
        ++n;
    }
    return n;
#endif
}

// One definition for every translation unit, as common_constants has it.
template <class Unused = void>
struct wide_constants {
    // 10^k for k from 0 to 9, the factors that take a fraction up to nine
    // decimal digits at a time.
    static constexpr std::uint32_t powers_of_ten[10] = {1,      10,      100,      1000,      10000,
                                                        100000, 1000000, 10000000, 100000000, 1000000000};
};
#if __cplusplus < 201703L
template <class Unused>
constexpr std::uint32_t wide_constants<Unused>::powers_of_ten[10];
#endif

// Below 2^(32 * Limbs): least significant limb first, with no limb in use
// above the highest that is not zero. Every operation's result must stay
// below that bound, which each user works out for its largest input.
// The loops over the limbs are out of line: inlined at each use they cost
// every file that reads a text more to compile than the call costs a read.
template <unsigned Limbs>
class wide {
public:
    explicit wide(std::uint64_t v = 0) : limb_(), size_(v == 0 ? 0u : v >> 32 == 0 ? 1u : 2u) {
        limb_[0] = static_cast<std::uint32_t>(v);
        limb_[1] = static_cast<std::uint32_t>(v >> 32);
    }

    // 2^k.
    static wide power_of_two(unsigned k) {
        wide w;
        w.size_ = k / 32u + 1u;
        w.limb_[k / 32u] = 1u << (k % 32u);
        return w;
    }

    // *this * factor + addend: each limb times factor plus the carry is
    // below 2^64.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the factor, then what is added
    void multiply(std::uint32_t factor, std::uint32_t addend = 0) {
        std::uint64_t carry = addend;
        for (unsigned i = 0; i < size_; ++i) {
            const std::uint64_t t = static_cast<std::uint64_t>(limb_[i]) * factor + carry;
            limb_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) {
            limb_[size_++] = static_cast<std::uint32_t>(carry);
        }
        trim();
    }

    // *this * 2^k.
    DATETIME_DETAIL_OUT_OF_LINE void shift_left(unsigned k) {
        if (size_ == 0) {
            return;
        }
        const unsigned whole = k / 32u;
        const unsigned part = k % 32u;
        limb_[size_] = 0;
        for (unsigned i = size_ + 1; i-- > 0;) {
            const std::uint32_t low = i == 0 ? 0u : limb_[i - 1];
            limb_[i + whole] = part == 0 ? limb_[i] : limb_[i] << part | low >> (32u - part);
        }
        for (unsigned i = 0; i < whole; ++i) {
            limb_[i] = 0;
        }
        size_ += whole + 1u;
        trim();
    }

    // *this - other, for other <= *this.
    DATETIME_DETAIL_OUT_OF_LINE void subtract(const wide& other) {
        std::uint64_t borrow = 0;
        for (unsigned i = 0; i < size_; ++i) {
            const std::uint64_t sub = (i < other.size_ ? other.limb_[i] : 0u) + borrow;
            borrow = limb_[i] < sub ? 1u : 0u;
            limb_[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(limb_[i]) - sub);
        }
        trim();
    }

    // *this - y * digit, or, where that would be negative, *this - y *
    // (digit - 1), which is then true: a step of long division whose digit
    // may be one too large, done in place. *this >= y * (digit - 1), and
    // y * digit stays below 2^(32 * Limbs).
    DATETIME_DETAIL_OUT_OF_LINE bool subtract_multiple(const wide& y, std::uint32_t digit) {
        const unsigned n = size_ > y.size_ ? size_ : y.size_ + 1u;
        std::uint64_t carry = 0;
        std::uint64_t borrow = 0;
        for (unsigned i = 0; i < n; ++i) {
            const std::uint64_t product = y.limb(i) * digit + carry;
            carry = product >> 32;
            const std::uint64_t sub = (product & 0xffffffffu) + borrow;
            const std::uint64_t have = limb(i);
            borrow = have < sub ? 1u : 0u;
            limb_[i] = static_cast<std::uint32_t>(have - sub);
        }
        size_ = n;
        if (borrow != 0) {  // below zero by less than y: adding y back wraps to the result
            std::uint64_t sum = 0;
            for (unsigned i = 0; i < n; ++i) {
                sum = (sum >> 32) + limb_[i] + y.limb(i);
                limb_[i] = static_cast<std::uint32_t>(sum);
            }
        }
        trim();
        return borrow != 0;
    }

    // Removes the bits at and above `bits` and returns them: *this must be
    // below 2^(bits + 32).
    DATETIME_DETAIL_OUT_OF_LINE std::uint32_t take_above(unsigned bits) {
        const unsigned at = bits / 32u;
        const unsigned part = bits % 32u;
        if (at >= size_) {
            return 0;
        }
        const std::uint32_t above = static_cast<std::uint32_t>(bits_from(static_cast<int>(bits)));
        limb_[at] &= part == 0 ? 0u : ~0u >> (32u - part);
        size_ = at + 1u;
        trim();
        return above;
    }

    // floor(*this / 2^s) for a value below 2^(s + 64); s may be negative.
    std::uint64_t bits_from(int s) const {
        if (s < 0) {
            return (limb(0) | limb(1) << 32) << -s;
        }
        const unsigned w = static_cast<unsigned>(s) / 32u;
        const unsigned b = static_cast<unsigned>(s) % 32u;
        const std::uint64_t low = (limb(w) | limb(w + 1u) << 32) >> b;
        return b == 0 ? low : low | limb(w + 2u) << (64u - b);
    }

    bool bit(unsigned k) const { return k / 32u < size_ && (limb_[k / 32u] >> (k % 32u) & 1u) != 0; }

    bool is_zero() const { return size_ == 0; }

    unsigned bit_count() const { return size_ == 0 ? 0u : 32u * (size_ - 1u) + bit_length(limb_[size_ - 1u]); }

    // -1, 0 or 1 as a is below, equal to or above b.
    friend int compare(const wide& a, const wide& b) {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_ ? -1 : 1;
        }
        for (unsigned i = a.size_; i-- > 0;) {
            if (a.limb_[i] != b.limb_[i]) {
                return a.limb_[i] < b.limb_[i] ? -1 : 1;
            }
        }
        return 0;
    }

    // a - b, for a >= b.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a - b, in the order of the operators
    friend wide difference(const wide& a, const wide& b) {
        wide d(a);
        d.subtract(b);
        return d;
    }

private:
    std::uint64_t limb(unsigned i) const { return i < size_ ? limb_[i] : 0u; }

    void trim() {
        while (size_ > 0 && limb_[size_ - 1] == 0) {
            --size_;
        }
    }

    std::uint32_t limb_[Limbs + 1];  // one more, for a shift's top limb
    unsigned size_;                  // limbs in use; above them all are zero
};

// The same operations on one 64-bit word, for values that stay below 2^64.
class narrow {
public:
    explicit narrow(std::uint64_t v = 0) : v_(v) {}
    static narrow power_of_two(unsigned k) { return narrow(1ull << k); }
    void multiply(std::uint32_t factor) { v_ *= factor; }
    void shift_left(unsigned k) { v_ <<= k; }
    std::uint32_t take_above(unsigned bits) {
        const std::uint32_t above = static_cast<std::uint32_t>(v_ >> bits);
        v_ &= (1ull << bits) - 1u;
        return above;
    }
    bool bit(unsigned k) const { return (v_ >> k & 1u) != 0; }
    bool is_zero() const { return v_ == 0; }
    friend int compare(const narrow& a, const narrow& b) { return a.v_ < b.v_ ? -1 : a.v_ > b.v_ ? 1 : 0; }
    friend narrow difference(const narrow& a, const narrow& b) { return narrow(a.v_ - b.v_); }

private:
    std::uint64_t v_;
};

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_WIDE_HPP
