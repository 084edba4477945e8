// Helpers shared by the tests: the stored Julian date of a value, a value
// holding a given Julian date, and a value's text.
#ifndef DATETIME_TESTS_SUPPORT_HPP
#define DATETIME_TESTS_SUPPORT_HPP

#include <Datetime/Datetime.hpp>
#include <bit>
#include <sstream>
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

#endif
