// The exact split: a stored Julian date taken apart on its bits into the
// civil day, the second of that day and the exact rest of a second, and the
// rounding to the nearest second, a half up, that printing, fields() and
// coarse time points share; and the hash of the stored number. A change to
// what second a double prints goes here.
#ifndef DATETIME_DETAIL_SPLIT_HPP
#define DATETIME_DETAIL_SPLIT_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace datetime_detail {

struct exact_time {
    bool valid;                  // false: NaN, an infinity or 2^52 days or more
    std::int64_t day_number;     // of the civil day, |day_number| <= 2^52
    std::int64_t second_of_day;  // whole seconds since its midnight, [0, 86399]
    std::uint64_t rest;          // plus rest / 2^shift of a second, [0, 1)
    unsigned shift;              // [0, 63]
};

// The day and time of day of a Julian date, with nothing rounded.
//
// The work is done on the double's bits, in integers, so it is exact for
// every value and no compiler flag can change it: |jd| is m / 2^n with m
// below 2^53. The seconds past the noon of the whole day are the fraction
// times 86400 = 675 * 2^7, so fraction * 675 (below 2^63) shifted right by
// n - 7 bits is the count of whole seconds and the bits shifted out are the
// part of a second. Validity comes from the exponent field alone, for the
// same reason: a NaN test can be optimised away under -ffinite-math-only.
inline exact_time split_exact(double jd) {
    exact_time result = {false, 0, 0, 0, 0};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    if ((bits >> 52) - 1043u < 10u) {
        // 2^20 <= jd < 2^30 (years -1842 to 2.9 million): jd has no bits
        // below 2^-32, so jd * 2^32 is an integer below 2^62 and converts
        // exactly; half a day added makes it count from midnight.
        const std::uint64_t fixed =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(jd * 4294967296.0)) + (1ull << 31);
        const std::uint64_t p = (fixed & 0xffffffffu) * 86400u;  // seconds since midnight in units of 2^-32, below 2^49
        result.valid = true;
        result.day_number = static_cast<std::int64_t>(fixed >> 32);
        result.second_of_day = static_cast<std::int64_t>(p >> 32);
        result.rest = p & 0xffffffffu;
        result.shift = 32;
        return result;
    }
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (biased >= 1075u) {  // |jd| >= 2^52, an infinity or a NaN
        return result;
    }
    std::uint64_t m = bits & 0xfffffffffffffu;
    unsigned n = 1074u;  // subnormal
    if (biased != 0) {
        m |= 1ull << 52;
        n = 1075u - biased;  // [1, 1074]
    }
    const std::uint64_t whole = n < 53u ? m >> n : 0;               // whole days, below 2^52
    std::uint64_t fraction = n < 53u ? m & ((1ull << n) - 1u) : m;  // of a day, in units of 2^-n; below 2^53
    if (n > 70u) {
        fraction = 0;  // below 2^-18 of a day, a third of a second
        n = 70u;
    }
    const std::uint64_t p = fraction * 675u;                            // seconds in units of 2^(7 - n), below 2^63
    const unsigned shift = n > 7u ? n - 7u : 0u;                        // [0, 63]
    const std::uint64_t seconds = n > 7u ? p >> shift : p << (7u - n);  // [0, 86399]
    const std::uint64_t one = 1ull << shift;
    std::uint64_t rest = p & (one - 1u);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t second = 43200 + static_cast<std::int64_t>(seconds);  // since midnight, [43200, 129599]
    if ((bits >> 63) != 0) {
        // Noon minus the magnitude's time, as a whole second and a rest >= 0.
        day = -day;
        second = 43200 - static_cast<std::int64_t>(seconds) - (rest != 0 ? 1 : 0);  // [-43200, 43200]
        rest = rest != 0 ? one - rest : 0;
    }
    if (second >= 86400) {
        ++day;
        second -= 86400;
    } else if (second < 0) {
        --day;
        second += 86400;
    }
    result.valid = true;
    result.day_number = day;
    result.second_of_day = second;
    result.rest = rest;
    result.shift = shift;
    return result;
}

// The same with the whole part of a second kept for every double, tiny
// ones too, for writing fraction digits: the part of a second is
// numerator / 2^bits, or 1 - numerator / 2^bits where `complement`.
struct fine_time {
    bool valid;
    std::int64_t day_number;
    std::int64_t second_of_day;  // [0, 86399]
    std::uint64_t numerator;     // below 2^bits and 2^63
    unsigned bits;               // [0, 1067]
    bool complement;
};

// split_exact's day and second, and its rest, except below 2^-18 days in
// magnitude (a biased exponent below 1005), where split_exact drops the
// part of a second: there |jd| = m / 2^n with n in [71, 1074], the seconds
// from noon are m * 675 / 2^(n - 7), below a third, and m * 675 < 2^63.
inline fine_time split_fine(double jd) {
    const exact_time t = split_exact(jd);
    fine_time result = {t.valid, t.day_number, t.second_of_day, t.rest, t.shift, false};
    std::uint64_t bits = 0;
    std::memcpy(&bits, &jd, sizeof bits);
    const unsigned biased = static_cast<unsigned>(bits >> 52) & 0x7ffu;
    if (biased >= 1005u) {
        return result;
    }
    const std::uint64_t m = (bits & 0xfffffffffffffu) | (biased != 0 ? 1ull << 52 : 0u);
    result.numerator = m * 675u;
    result.bits = (biased != 0 ? 1075u - biased : 1074u) - 7u;
    result.day_number = 0;
    result.second_of_day = 43200;
    if ((bits >> 63) != 0 && m != 0) {  // noon less a part of a second
        result.second_of_day = 43199;
        result.complement = true;
    }
    return result;
}

// True when the part of a second is a half or more: a half rounds up.
inline bool rounds_up(const exact_time& t) { return 2 * t.rest >= 1ull << t.shift; }

struct instant {
    bool valid;               // false: NaN, an infinity or 2^52 days or more
    std::int64_t day_number;  // of the civil day
    int second_of_day;        // 0..86399 since its midnight
};

// The civil day and the second of that day that a Julian date's exact value
// rounds to, a half second up; a time that rounds to a full day is the next
// day's second 0.
inline instant split(double jd) {
    const exact_time t = split_exact(jd);
    // The half-second test is as often true as not: added as a number, not
    // branched on, since a mispredicted branch costs more than the split.
    instant result = {t.valid, t.day_number, static_cast<int>(t.second_of_day) + static_cast<int>(rounds_up(t))};
    if (result.second_of_day == 86400) {
        ++result.day_number;
        result.second_of_day = 0;
    }
    return result;
}

// The hash of a stored Julian date: its bits, -0.0 taken as 0.0, through
// a 64-bit mix (the finaliser of MurmurHash3), so that nearby instants
// spread over buckets.
inline std::size_t hash(double jd) {
    std::uint64_t x = 0;
    if (!(jd <= 0 && jd >= 0)) {
        std::memcpy(&x, &jd, sizeof x);
    }
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SPLIT_HPP
