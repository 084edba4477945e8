// Without exceptions an adapter formats as usual; options given as an
// argument are formatted at run time, where bad ones end the program with
// the message.
#include <cstdio>
#include <string>

#if DATETIME_TEST_STD_FORMAT
#include <Datetime/format.hpp>
#define FORMAT std::format
#else
#include <Datetime/fmt.hpp>
#define FORMAT fmt::format
#endif

int main(int argc, char** argv) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    if (argc > 1) {
#if DATETIME_TEST_STD_FORMAT
        std::puts(std::vformat(argv[1], std::make_format_args(d)).c_str());
#else
        std::puts(fmt::format(fmt::runtime(argv[1]), d).c_str());
#endif
    }
    std::puts(FORMAT("[{}] [{:*^25iso}] [{:>{}}]", d, d, d, 22).c_str());
}
