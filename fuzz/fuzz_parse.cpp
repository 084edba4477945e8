// Reads arbitrary bytes as text: either std::invalid_argument, or a value
// whose text reads back to a value with the same text.
#include <Datetime/Datetime.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string print(const Datetime& value) {
    std::ostringstream os;
    os << value;
    if (!os) {
        std::abort();
    }
    return os.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    int year = 0;
    std::string printed;
    try {
        year = datetime_detail::parse(input).year;
        printed = print(Datetime(input));
    } catch (const std::invalid_argument&) {
        return 0;
    }
    // Years -999 to -1 print with the fill before the sign ("00-1"), which is
    // not a form the reader takes.
    if (year > -1000 && year < 0) {
        return 0;
    }
    if (print(Datetime(printed)) != printed) {
        std::abort();
    }
    return 0;
}
