// Unsigned integers wider than 64 bits, for the exact part of a second of
// any double: a fixed array of 32-bit limbs on the stack, with the few
// operations that writing a fraction digit by digit needs. `narrow` is the
// same interface over one 64-bit word, for the values whose part of a second
// has few enough bits, so that one algorithm serves both.
#ifndef DATETIME_DETAIL_WIDE_HPP
#define DATETIME_DETAIL_WIDE_HPP

#include <cstdint>

namespace datetime_detail {

// Below 2^1152. The largest use is a part of a second of a subnormal day
// count, 1070 bits (2^-1074 days is 675 * 2^-1067 s, scaled by 8), times
// 10^9 below 2^30: 1100 bits.
class wide {
public:
    static const unsigned limbs = 36;

    // The most fraction digits a part of a second of this width has: one per
    // bit, as 2^-k has k decimal places.
    static const unsigned max_digits = 1072;

    explicit wide(std::uint64_t v = 0) : limb_(), size_(v == 0 ? 0u : v >> 32 == 0 ? 1u : 2u) {
        limb_[0] = static_cast<std::uint32_t>(v);
        limb_[1] = static_cast<std::uint32_t>(v >> 32);
    }

    // 2^k, k below 1152.
    static wide power_of_two(unsigned k) {
        wide w;
        w.size_ = k / 32u + 1u;
        for (unsigned i = 0; i < w.size_; ++i) {
            w.limb_[i] = 0;
        }
        w.limb_[k / 32u] = 1u << (k % 32u);
        return w;
    }

    // *this * factor, which must stay below 2^1152: each limb times factor
    // plus the carry is below 2^64.
    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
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

    // *this * 2^k, which must stay below 2^1152.
    void shift_left(unsigned k) {
        const unsigned whole = k / 32u;
        const unsigned part = k % 32u;
        if (size_ == 0) {
            return;
        }
        limb_[size_] = 0;
        for (unsigned i = size_ + 1; i-- > 0;) {
            const std::uint32_t low = i == 0 ? 0u : limb_[i - 1];
            const std::uint32_t high = part == 0 ? limb_[i] : limb_[i] << part | low >> (32u - part);
            limb_[i + whole] = high;
        }
        for (unsigned i = 0; i < whole; ++i) {
            limb_[i] = 0;
        }
        size_ += whole + 1u;
        trim();
    }

    // Removes the bits at and above `bits` and returns them: *this must be
    // below 2^(bits + 32).
    std::uint32_t take_above(unsigned bits) {
        const unsigned at = bits / 32u;
        const unsigned part = bits % 32u;
        if (at >= size_) {
            return 0;
        }
        const std::uint64_t top = static_cast<std::uint64_t>(at + 1u < size_ ? limb_[at + 1u] : 0u) << 32 | limb_[at];
        const std::uint32_t above = static_cast<std::uint32_t>(top >> part);
        limb_[at] &= part == 0 ? 0u : ~0u >> (32u - part);
        size_ = at + 1u;
        trim();
        return above;
    }

    bool bit(unsigned k) const { return k / 32u < size_ && (limb_[k / 32u] >> (k % 32u) & 1u) != 0; }

    bool is_zero() const { return size_ == 0; }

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
    friend wide difference(const wide& a, const wide& b) {
        wide d(a);
        std::uint64_t borrow = 0;
        for (unsigned i = 0; i < d.size_; ++i) {
            const std::uint64_t sub = (i < b.size_ ? b.limb_[i] : 0u) + borrow;
            borrow = d.limb_[i] < sub ? 1u : 0u;
            d.limb_[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(d.limb_[i]) - sub);
        }
        d.trim();
        return d;
    }

private:
    void trim() {
        while (size_ > 0 && limb_[size_ - 1] == 0) {
            --size_;
        }
    }

    std::uint32_t limb_[limbs + 1];  // one more, for a shift's top limb
    unsigned size_;                  // limbs in use; above them nothing is kept
};

// The same operations on one 64-bit word, for values that stay below 2^64.
class narrow {
public:
    static const unsigned max_digits = 64;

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
