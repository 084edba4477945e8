// Must not compile: format options the adapters do not take are an error at
// compile time. A second argument, 25, is there for a width taken from one.
#if DATETIME_TEST_STD_FORMAT
#include <Datetime/format.hpp>
#define FORMAT std::format
#else
#include <Datetime/fmt.hpp>
#define FORMAT fmt::format
#endif

int main() { return static_cast<int>(FORMAT(BAD_OPTIONS, Datetime(2000, 1, 1), 25).size()); }
