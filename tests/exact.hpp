// The civil day and second of day that a stored Julian date denotes,
// computed exactly from the double's significand and exponent in 128-bit
// integers: an oracle for printing that shares no arithmetic with it.
// C++11, so that the fuzz targets use it too. Only where the compiler has
// 128-bit integers (not on 32-bit targets): its users leave their checks
// out, and say so, without it.
#ifndef DATETIME_TESTS_EXACT_HPP
#define DATETIME_TESTS_EXACT_HPP
#ifdef __SIZEOF_INT128__

#include <cmath>
#include <cstdint>

namespace exact {

__extension__ typedef __int128 int128;

inline int128 floor_div(int128 a, int128 b) {
    const int128 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

struct Instant {
    bool valid;        // |v| < 2^52 days
    std::int64_t day;  // the civil day's number
    int second;        // of that day, 0..86399
};

// For a finite v: v = m * 2^(e - 53) with |m| < 2^53, and the seconds since
// the midnight that begins day 0 are (v + 1/2) * 86400, rounded half up:
// floor(((v + 1/2) * 86400 * 2^K + 2^(K - 1)) / 2^K) with K = 53 - e.
inline Instant instant(double v) {
    int e = 0;
    const double f = std::frexp(v, &e);  // v = f * 2^e, 1/2 <= |f| < 1 (or v == 0)
    Instant result = {false, 0, 0};
    if (v != 0 && e > 52) {
        return result;
    }
    result.valid = true;
    const int128 m = static_cast<std::int64_t>(std::ldexp(f, 53));
    const int k = 53 - e;
    int128 seconds = 43200;  // |v| below 2^-48 days cannot move noon of day 0 by half a second
    if (v != 0 && k <= 100) {
        const int128 scale = static_cast<int128>(1) << k;
        seconds = floor_div(m * 86400 + 43200 * scale + scale / 2, scale);
    }
    const int128 day = floor_div(seconds, 86400);
    result.day = static_cast<std::int64_t>(day);
    result.second = static_cast<int>(seconds - day * 86400);
    return result;
}

}  // namespace exact

#endif
#endif
