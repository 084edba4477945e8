// Helpers shared by the tests: the stored Julian date of a value, a value
// holding a given Julian date, a value's text, the bits of a double and a
// locale that groups digits.
#ifndef DATETIME_TESTS_SUPPORT_HPP
#define DATETIME_TESTS_SUPPORT_HPP

#include <Datetime/Datetime.hpp>
#include <bit>
#include <cstdint>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

static_assert(sizeof(Datetime) == sizeof(double));
static_assert(std::is_trivially_copyable_v<Datetime>);

inline double stored(const Datetime& value) { return std::bit_cast<double>(value); }

inline Datetime holding(double julian_days) { return std::bit_cast<Datetime>(julian_days); }

inline std::string text(const Datetime& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

// Equal bits, unlike ==, tell 0.0 from -0.0 and a NaN from itself.
inline std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }

// Digits grouped by threes with a comma, as en_US and de_DE do.
struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

// A locale that groups digits: the classic one with Grouping, or under
// libstdc++ without RTTI an installed en_US.UTF-8 if there is one. There
// libstdc++ cannot take a numpunct facet defined here: installing one
// dynamic_casts it (looking for its own shims between the two string ABIs),
// and a class compiled with -fno-rtti has no type information to cast.
inline std::optional<std::locale> grouping_locale() {
#if defined(__GLIBCXX__) && !defined(__GXX_RTTI)
    try {
        return std::locale("en_US.UTF-8");
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
#else
    return std::locale(std::locale::classic(), new Grouping);
#endif
}

#endif
