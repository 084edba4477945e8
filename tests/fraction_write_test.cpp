// Text with a fraction of a second: the digits against the exact value of
// the double in Boost's arbitrary-precision integers, the date against
// std::chrono's calendar, and the shortest text read back by the reader.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fraction_oracle.hpp"

namespace {

using fraction_oracle::cpp_int;
using fraction_oracle::Exact;
using fraction_oracle::exact_of;
using fraction_oracle::random_value;
using fraction_oracle::Rounding;
using fraction_oracle::shortest_fault;
using fraction_oracle::text_of;
using fraction_oracle::ticks;
using fraction_oracle::written;

// Doubles of every magnitude that std::chrono's calendar covers (years
// -32767 to 32767, below 1.4e7 days): random significands at every
// exponent, negative ones, subnormals, ±0, and each 2^k day count and its
// neighbours.
std::vector<double> values(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<double> out = {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 2451545.0, 2460594.039976852};
    for (int k = -1074; k <= 23; ++k) {
        const double p = std::ldexp(1.0, k);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300)}) {
            out.push_back(v);
            out.push_back(-v);
        }
    }
    while (out.size() < n) {
        out.push_back(random_value(random));
    }
    return out;
}

TEST(FractionOut, EachDigitCountIsTheExactValueRoundedHalfUp) {
    const Datetime::form forms[] = {Datetime::form::iso, Datetime::form::text, Datetime::form::rfc3339};
    std::size_t i = 0;
    for (const double v : values(20000, 1)) {
        const Exact x = exact_of(v);
        for (unsigned digits = 0; digits <= 9; ++digits) {
            const Datetime::form form = forms[i++ % 3];
            ASSERT_EQ(written(v, form, static_cast<int>(digits)),
                      text_of(ticks(x, digits, Rounding::half_up), digits, form))
                << v << " at " << digits;
        }
    }
}

// A double of day + a / 2^(d + 8) has a part of a second of d + 1 decimal
// places ending in 5: a tie at d digits, which goes up, and carries
// through nines into the second, the day and the year.
TEST(FractionOut, TiesGoUpAndCarryIntoTheSecondTheDayAndTheYear) {
    std::mt19937_64 random(3);
    for (unsigned digits = 0; digits <= 9; ++digits) {
        for (int n = 0; n < 2000; ++n) {
            const double day = static_cast<double>(2000000 + random() % 2000000);
            const std::uint64_t a = (random() % (1ull << (digits + 8))) | 1u;
            const double v = day + std::ldexp(static_cast<double>(a), -static_cast<int>(digits + 8));
            const std::string expected =
                text_of(ticks(exact_of(v), digits, Rounding::half_up), digits, Datetime::form::iso);
            ASSERT_EQ(written(v, Datetime::form::iso, static_cast<int>(digits)), expected) << v;
            ASSERT_EQ(expected, text_of(ticks(exact_of(v), digits, Rounding::up), digits, Datetime::form::iso)) << v;
        }
    }
    const struct {
        const char* in;
        int digits;
        const char* out;
    } carries[] = {
        {"2024-10-10T23:59:59.9996Z", 3, "2024-10-11T00:00:00.000Z"},
        {"2024-12-31T23:59:59.9999996Z", 6, "2025-01-01T00:00:00.000000Z"},
        {"2024-12-31T23:59:59.6Z", 0, "2025-01-01T00:00:00Z"},
        {"2024-02-28T23:59:59.99996Z", 4, "2024-02-29T00:00:00.0000Z"},
        {"2024-10-10T12:57:34.25Z", 1, "2024-10-10T12:57:34.2Z"},  // the double is below .25
    };
    for (const auto& c : carries) {
        EXPECT_EQ(to_string(Datetime(c.in), Datetime::form::rfc3339, c.digits), c.out) << c.in;
    }
}

TEST(FractionOut, CountsOutsideZeroToNineAndValuesWithoutADateWriteNothing) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    const Datetime d(2024, 10, 10, 12, 57, 34);
    for (const int digits : {INT_MIN, -2, 10, 11, 100, INT_MAX}) {
        EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, d, Datetime::form::iso, digits), nullptr) << digits;
        EXPECT_THROW(to_string(d, Datetime::form::iso, digits), std::invalid_argument) << digits;
    }
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 4503599627370496.0}) {
        for (const int digits : {Datetime::shortest, 0, 3, 9}) {
            EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, holding(v), Datetime::form::rfc3339, digits), nullptr);
            EXPECT_EQ(to_string(holding(v), Datetime::form::rfc3339, digits), "not-a-date");
        }
    }
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
}

// Every buffer shorter than the text gets nothing; one of its length, all.
TEST(FractionOut, ABufferTooSmallGetsNothing) {
    const double named[] = {2460594.039976852, 5e-324, -1e-300, -784350575245.25};
    for (const double v : named) {
        for (const int digits : {Datetime::shortest, 0, 4, 9}) {
            const std::string expected = written(v, Datetime::form::rfc3339, digits);
            std::vector<char> buffer(expected.size() + 1, '#');
            for (std::size_t n = 0; n < expected.size(); ++n) {
                ASSERT_EQ(to_chars(buffer.data(), buffer.data() + n, holding(v), Datetime::form::rfc3339, digits),
                          nullptr);
                ASSERT_EQ(buffer[0], '#');
            }
            char* const end =
                to_chars(buffer.data(), buffer.data() + expected.size(), holding(v), Datetime::form::rfc3339, digits);
            ASSERT_EQ(std::string(buffer.data(), end), expected);
            // An empty range of null pointers: no pointer is formed past it
            // (the sanitize preset's pointer-overflow check).
            ASSERT_EQ(to_chars(nullptr, nullptr, holding(v), Datetime::form::iso, digits), nullptr);
        }
    }
}

TEST(FractionOut, ShortestReadsBackAndNothingShorterDoes) {
    for (const double v : values(30000, 4)) {  // two million in the exhaustive sweeps
        ASSERT_EQ(shortest_fault(v), "");
    }
}

// Near Julian date 0 a whole second's six-field value is not always the
// nearest double: there the exact whole second needs a ".0".
TEST(FractionOut, ShortestNamedValues) {
    const struct {
        double v;
        const char* text;
    } rows[] = {
        {2460594.039976852, "2024-10-10T12:57:34"},
        {stored(Datetime("2024-10-10T12:57:34.25Z")), "2024-10-10T12:57:34.25"},
        {0.0, "-4713-11-24T12:00:00"},
        {-0.0, "-4713-11-24T12:00:00"},
        {2451544.5, "2000-01-01T00:00:00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(written(row.v, Datetime::form::iso, Datetime::shortest), row.text) << row.v;
    }
    const std::string longest = written(5e-324, Datetime::form::rfc3339, Datetime::shortest);
    EXPECT_EQ(longest.size(), 341u);
    EXPECT_EQ(longest.substr(0, 21), "-4713-11-24T12:00:00.");
    EXPECT_EQ(written(-5e-324, Datetime::form::rfc3339, Datetime::shortest).size(), 341u);
}

}  // namespace
