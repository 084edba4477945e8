// Printing against an exact oracle: for every finite value below 2^52 days
// the text is the civil day and second that the double's exact value
// rounds to. The sets are the places where a floating-point split goes
// wrong: either side of every 2^k and 2^k - 1/2, the half-second ties and
// their neighbours, |v| < 1, negative values, and random doubles.
#include "exact.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "oracle.hpp"

namespace {

#ifdef __SIZEOF_INT128__
// The text for the oracle's day and second: the date that noon of that day
// number prints (whole days are proven against std::chrono and a walked
// calendar elsewhere), then the time. Day 2^52, where 2^52 - 1/2 rounds to,
// has no printable noon: it is the day after the one before.
std::string expected_text(double v) {
    const exact::Instant at = exact::instant(v);
    if (!at.valid) {
        return "not-a-date";
    }
    std::string date;
    if (at.day == std::int64_t{1} << 52) {
        EXPECT_EQ(text(holding(std::ldexp(1.0, 52) - 1)), "12330436971736:05:29T12:00:00");
        date = "12330436971736:05:30T";
    } else {
        date = text(holding(static_cast<double>(at.day)));
        date.resize(date.size() - 8);
    }
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.second / 3600, at.second / 60 % 60, at.second % 60);
    return date + time;
}

// Checks v and its neighbours up to `ulps` away on both sides; returns the
// first value that prints wrongly, as text, or "".
std::string check_around(double v, int ulps, Printer& print) {
    double down = v;
    double up = v;
    const auto wrong = [&](double x) {
        if (print(holding(x)) == expected_text(x)) {
            return std::string();
        }
        char hex[64];
        std::snprintf(hex, sizeof hex, "%a", x);
        return std::string(hex) + " prints " + std::string(print(holding(x))) + ", not " + expected_text(x);
    };
    for (int i = 0; i <= ulps; ++i) {
        std::string failure = wrong(down);
        if (failure.empty()) {
            failure = wrong(up);
        }
        if (!failure.empty()) {
            return failure;
        }
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
    }
    return "";
}

TEST(Exact, TheValuesThatOnceRoundedWrongly) {
    struct Row {
        double julian_days;
        const char* text;
    };
    const Row rows[] = {
        {0x1.fffffffffffffp+38, "1505175582:11:16T11:59:55"},  // what (1505175582, 11, 16, 11, 59, 55) holds
        {std::ldexp(1.0, 21) - 0.5 + 337.49998 / 86400, "1029:09:15T00:05:37"},
        {std::ldexp(1.0, 51) - 0.25, "6165218483512:02:27T06:00:00"},
        {0x1.002de3ef50061p+0, "-4713:11:25T12:01:00"},
        {std::nextafter(-1.0 / 256, -1.0), "-4713:11:24T11:54:22"},
        {-1.0 / 256, "-4713:11:24T11:54:23"},  // a tie: the half second goes up
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text(holding(row.julian_days)), row.text) << std::hexfloat << row.julian_days;
        EXPECT_EQ(expected_text(row.julian_days), row.text) << std::hexfloat << row.julian_days;
    }
}

TEST(Exact, EitherSideOfEveryPowerOfTwoAndTheMidnightBeforeIt) {
    const double second = 1 / 86400.0;
    const double offsets[] = {0,
                              1e-9,
                              0.25,
                              0.5 * second,
                              337.49998 * second,
                              337.5 * second,
                              1 - 0.5 * second,
                              0.5 - 0.5 * second,
                              0.5 + 0.5 * second};
    Printer print;
    for (int k = -60; k <= 52; ++k) {
        const double power = std::ldexp(1.0, k);
        for (const double base : {power, power - 0.5}) {
            for (const double sign : {1.0, -1.0}) {
                for (const double offset : offsets) {
                    for (const double v : {sign * base + offset, sign * base - offset}) {
                        if (std::fabs(v) < std::ldexp(1.0, 52)) {
                            EXPECT_EQ(check_around(v, 8, print), "") << "2^" << k;
                        }
                    }
                }
            }
        }
    }
}

// A time of day lands on a half second exactly only at an odd multiple of
// 1/256 of a day (337.5 s): 86400 = 675 * 2^7.
TEST(Exact, HalfSecondTiesRoundUpAndTheirNeighboursDoNot) {
    const double days[] = {
        0,         1,       -1,   -2,    2451545, -2451545, 1 << 20,         -(1 << 20),
        123456789, -987654, 1e12, -1e12, 1e13,    -1e13,    17592186044415.0};  // the last is 2^44 - 1
    Printer print;
    for (const double day : days) {
        for (int j = 1; j < 512; j += 2) {
            const double v = day - 0.5 + j / 256.0;
            ASSERT_EQ(v - (day - 0.5), j / 256.0) << "not a tie";
            EXPECT_EQ(check_around(v, 2, print), "") << day << " + " << j << "/256";
        }
    }
}

TEST(Exact, ValuesBelowOneDayInMagnitude) {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-1074, -1);
    Printer print;
    for (int i = 0; i < 200000; ++i) {
        const double uniform = unit(random);
        const double scaled = std::ldexp(unit(random), exponent(random));
        EXPECT_EQ(check_around(uniform, 1, print), "");
        EXPECT_EQ(check_around(scaled, 1, print), "");
    }
    for (const double v :
         {0.0, -0.0, 0.5, -0.5, std::ldexp(1.0, -1074), -std::ldexp(1.0, -1074), 1 / 172800.0, -1 / 172800.0}) {
        EXPECT_EQ(check_around(v, 16, print), "") << v;
    }
}

TEST(Exact, RandomDoublesOfEveryExponent) {
    std::mt19937_64 random(2);
    Printer print;
    for (int i = 0; i < 1000000; ++i) {
        const std::uint64_t bits = random();
        const double v = std::bit_cast<double>(bits);
        if ((bits >> 52 & 0x7ff) == 0x7ff) {
            continue;  // not finite; a test of the bits, since -ffast-math folds std::isfinite
        }
        const std::string expected = expected_text(v);
        ASSERT_EQ(print(holding(v)), expected) << std::hexfloat << v;
        // The same significand at an exponent below 2^52 days.
        const std::uint64_t exponent = 1075 - 1 - random() % 80;
        const double w = std::bit_cast<double>((bits & 0x800fffffffffffffu) | exponent << 52);
        ASSERT_EQ(print(holding(w)), expected_text(w)) << std::hexfloat << w;
    }
}

#else
TEST(Exact, NeedsA128BitInteger) { GTEST_SKIP() << "no 128-bit integer on this target: the exact oracle is left out"; }
#endif

}  // namespace
