// A user's file that includes every public header this toolchain can take,
// built with the strictest warnings users set and -I, so that none of the
// headers is treated as a system header.
#include <Datetime/Datetime.hpp>
#include <Datetime/scales.hpp>
#if defined(__has_include)
#if __has_include(<fmt/format.h>)
#include <Datetime/fmt.hpp>
#endif
#if __cplusplus >= 202002L && __has_include(<format>) && (!defined(_LIBCPP_VERSION) || defined(DATETIME_TEST_STD_FORMAT))
#include <Datetime/format.hpp>
#endif
#endif

int main() {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    const bool text = d == Datetime("2024-10-10T12:57:34") && to_string(d) == "2024:10:10T12:57:34";
    return text && tai_minus_utc(d) > 36 ? 0 : 1;
}
