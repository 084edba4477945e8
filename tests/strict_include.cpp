// A user's file that includes every public header this toolchain can take,
// built with the strictest warnings users set and -I, so that none of the
// headers is treated as a system header.
#include <Datetime/Datetime.hpp>
#include <Datetime/scales.hpp>
#include <Datetime/zones.hpp>
#if defined(__has_include)
#if __has_include(<fmt/format.h>)
#include <Datetime/fmt.hpp>
#endif
#if __cplusplus >= 202002L && __has_include(<format>) && (!defined(_LIBCPP_VERSION) || defined(DATETIME_TEST_STD_FORMAT))
#include <Datetime/format.hpp>
#endif
#endif

// The calendar's constructors and the stored number are constant
// expressions from C++14, under every flag; the user's -Wfloat-equal is
// theirs to set aside for an exact comparison.
#if __cplusplus >= 201402L
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
static_assert(Datetime(2000, 1, 1).julian_date() == 2451545.0, "noon of 1 January 2000");
#pragma GCC diagnostic pop
static_assert(Datetime(2000, 1, 1, 0, 0, 0) + std::chrono::hours(12) == Datetime(2451545), "sums and comparisons");
#endif

int main() {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    const bool text = d == Datetime("2024-10-10T12:57:34") && to_string(d) == "2024:10:10T12:57:34";
    const tt_datetime tt = to_tt(to_tai(d));
    const bool typed = to_string(tt, 3) == "2024-10-10T12:58:43.184 TT" && gmst(to_ut1(d, 0.1), tt) > 0 &&
                       elapsed<std::chrono::seconds>(d.floor(std::chrono::hours(1)), d).count() == 3454 &&
                       gps_week(to_gps(d), 0).week == 2335;
    return text && typed && tai_minus_utc(d) > 36 ? 0 : 1;
}
