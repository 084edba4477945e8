// Must not compile: a spec the adapters do not take is an error at compile time.
#if DATETIME_TEST_STD_FORMAT
#include <Datetime/format.hpp>
#define FORMAT std::format
#else
#include <Datetime/fmt.hpp>
#define FORMAT fmt::format
#endif

int main() { return static_cast<int>(FORMAT(BAD_SPEC, Datetime(2000, 1, 1)).size()); }
