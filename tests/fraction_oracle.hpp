// The exact instant of a double and its text at any count of fraction
// digits, in Boost's arbitrary-precision integers, with the date from
// std::chrono's calendar (years -32767 to 32767): an oracle for writing
// fractions that shares no arithmetic with the header. And the check of a
// shortest text against it.
#ifndef DATETIME_TESTS_FRACTION_ORACLE_HPP
#define DATETIME_TESTS_FRACTION_ORACLE_HPP

#include <boost/multiprecision/cpp_int.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "support.hpp"

namespace fraction_oracle {

using boost::multiprecision::cpp_int;

inline cpp_int floor_div(const cpp_int& a, const cpp_int& b) {
    cpp_int q = a / b;
    if (a % b != 0 && a < 0) {
        --q;
    }
    return q;
}

// The exact instant of a double, in seconds since the midnight that begins
// day 0 (Julian date -0.5): numerator / 2^scale.
struct Exact {
    cpp_int numerator;
    unsigned scale;
};

// The double is read from its fields, not with frexp, which -ffast-math's
// flushing of subnormals to zero would change: v = m * 2^e.
inline Exact exact_of(double v) {
    const std::uint64_t bits = bits_of(v);
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    const std::int64_t significand =
        static_cast<std::int64_t>((bits & 0xfffffffffffffu) | (biased != 0 ? 1ull << 52 : 0u));
    const cpp_int m = (bits >> 63) != 0 ? cpp_int(-significand) : cpp_int(significand);
    const int e = (biased != 0 ? biased : 1) - 1075;
    const int k = std::max(1, -e);
    const cpp_int numerator = ((m << (k + e)) + (cpp_int(1) << (k - 1))) * 86400;
    return Exact{numerator, static_cast<unsigned>(k)};
}

// The instant in units of 10^-digits s, rounded half up, or down or up.
enum class Rounding { half_up, down, up };

inline cpp_int ticks(const Exact& x, unsigned digits, Rounding how) {
    const cpp_int scaled = x.numerator * boost::multiprecision::pow(cpp_int(10), digits);
    const cpp_int one = cpp_int(1) << x.scale;
    switch (how) {
        case Rounding::half_up:
            return floor_div(scaled + (one >> 1), one);
        case Rounding::down:
            return floor_div(scaled, one);
        case Rounding::up:
            return -floor_div(-scaled, one);
    }
    return 0;
}

// The text of a count of 10^-digits s since day 0's midnight: the date from
// std::chrono's calendar, in ISO 8601 with a sign and four or more digits
// for a year below 0, or in the text form, where the fill goes before the
// sign.
inline std::string text_of(const cpp_int& count, unsigned digits, Datetime::form form) {
    const cpp_int per_second = boost::multiprecision::pow(cpp_int(10), digits);
    const cpp_int seconds = floor_div(count, per_second);
    const cpp_int day = floor_div(seconds, 86400);
    const int second = static_cast<int>(seconds - day * 86400);
    const std::string fraction = cpp_int(count - seconds * per_second).str();
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{static_cast<std::int64_t>(day) - 2440588}}};
    const int year = static_cast<int>(date.year());
    const char separator = form == Datetime::form::text ? ':' : '-';
    char head[64];
    if (form == Datetime::form::text || year >= 0) {
        std::snprintf(head, sizeof head, "%4d", year);
        for (char* p = head; *p == ' '; ++p) {
            *p = '0';
        }
    } else {
        std::snprintf(head, sizeof head, "-%04d", -year);
    }
    char rest[64];
    std::snprintf(rest, sizeof rest, "%c%02u%c%02uT%02d:%02d:%02d", separator, static_cast<unsigned>(date.month()),
                  separator, static_cast<unsigned>(date.day()), second / 3600, second / 60 % 60, second % 60);
    std::string out = std::string(head) + rest;
    if (digits > 0) {
        out += '.' + std::string(digits - fraction.size(), '0') + fraction;
    }
    return form == Datetime::form::rfc3339 ? out + 'Z' : out;
}

// A double of any magnitude that std::chrono's calendar covers, below 2^23
// days: a random significand at a random exponent, a quarter negative.
inline double random_value(std::mt19937_64& random) {
    std::uniform_int_distribution<int> exponent(-1074, 23);
    std::uniform_real_distribution<double> unit(0.5, 1.0);
    const double v = std::ldexp(unit(random), exponent(random));
    return random() % 4 == 0 ? -v : v;
}

inline std::string written(double v, Datetime::form form, int digits) { return to_string(holding(v), form, digits); }

inline bool reads_back(const std::string& text, double v) {
    Datetime read;
    const char* const end = from_chars(text.data(), text.data() + text.size(), read);
    // -0.0 reads back as 0.0; on the bits, since -ffast-math may take the
    // two for one.
    const std::uint64_t expected = bits_of(v) == bits_of(-0.0) ? 0u : bits_of(v);
    return end == text.data() + text.size() && bits_of(stored(read)) == expected;
}

// Why the shortest text of v is wrong, or nothing: it must read back bit
// for bit, neither text with a digit fewer may, and of the two texts of its
// length either side of the value it must be the one rounded half up where
// that reads back.
inline std::string shortest_fault(double v) {
    const std::string shortest = written(v, Datetime::form::iso, Datetime::shortest);
    const auto fault = [&](const std::string& why) {
        char value[32];
        std::snprintf(value, sizeof value, "%.17g", v);
        return shortest + " for " + value + ": " + why;
    };
    if (!reads_back(shortest, v)) {
        return fault("does not read back");
    }
    const std::size_t dot = shortest.find('.');
    const unsigned digits = dot == std::string::npos ? 0u : static_cast<unsigned>(shortest.size() - dot - 1);
    const Exact x = exact_of(v);
    const std::string half_up = text_of(ticks(x, digits, Rounding::half_up), digits, Datetime::form::iso);
    const cpp_int down = ticks(x, digits, Rounding::down);
    const std::string other =
        text_of(ticks(x, digits, Rounding::half_up) == down ? ticks(x, digits, Rounding::up) : down, digits,
                Datetime::form::iso);
    if (shortest != (reads_back(half_up, v) ? half_up : other)) {
        return fault("not the text rounded half up where that reads back");
    }
    if (digits > 0) {
        for (const Rounding how : {Rounding::down, Rounding::up}) {
            const std::string fewer = text_of(ticks(x, digits - 1, how), digits - 1, Datetime::form::iso);
            if (reads_back(fewer, v)) {
                return fault(fewer + " reads back too");
            }
        }
    }
    return std::string();
}

}  // namespace fraction_oracle

#endif
