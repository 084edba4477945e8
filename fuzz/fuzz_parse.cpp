// Reads arbitrary bytes as text three ways. The string constructor either
// throws std::invalid_argument or gives a value whose text reads back to the
// same text; from_chars takes a value exactly where the constructor would
// take the text read so far and gives the same double; operator>> takes the
// same characters as from_chars and gives the same double, or fails and
// leaves its target alone; it sets eofbit only at the end of the input. A
// text with a fraction of a second reads to the double nearest to the
// instant it names, ties to even, by nearest.hpp's exact comparisons.
#include <Datetime/Datetime.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

#include "nearest.hpp"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string print(const Datetime& value) {
    std::ostringstream os;
    os << value;
    require(!os.fail());
    return os.str();
}

// The same double, bit for bit.
bool same(const Datetime& a, const Datetime& b) {
    const double x = a.julian_date();
    const double y = b.julian_date();
    std::uint64_t bx = 0;
    std::uint64_t by = 0;
    std::memcpy(&bx, &x, sizeof x);
    std::memcpy(&by, &y, sizeof y);
    return bx == by;
}

// For a text the constructor took: where it has a fraction, the value is
// the double nearest to the instant. The same text without the fraction
// names the whole second, which the six-field value it reads to prints back
// (for years within ten million); the instant is that second plus the
// fraction's digits, exactly.
void require_nearest(const std::string& text, const Datetime& value) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return;
    }
    std::size_t end = point + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    const Datetime::Fields whole = Datetime(text.substr(0, point) + text.substr(end)).fields();
    if (whole.year < -1000000 || whole.year > 1000000) {
        return;
    }
    const double day = Datetime(static_cast<int>(whole.year), whole.month, whole.day).julian_date();
    const nearest::Instant instant =
        nearest::instant(static_cast<std::int64_t>(day), whole.hour * 3600 + whole.minute * 60 + whole.second,
                         text.substr(point + 1, end - point - 1));
    require(nearest::failure(value.julian_date(), instant).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* const first = input.data();
    const char* const last = first + input.size();

    const Datetime untouched = Datetime::from_julian_date(-1.5);
    Datetime read = untouched;
    const char* const end = from_chars(first, last, read);
    require(end != nullptr || same(read, untouched));

    bool constructed = false;
    Datetime whole = untouched;
    try {
        whole = Datetime(input);
        constructed = true;
    } catch (const std::invalid_argument& e) {
        require(std::strlen(e.what()) < 400);  // at most 64 bytes quoted, as escapes of four
    }
    require(constructed == (end == last));
    if (constructed) {
        require(same(whole, read));
        require_nearest(input, whole);
        // What prints reads back where the printed year fits an int: a
        // fraction may round 2147483647-12-31T23:59:59.9 into the next year.
        const long long year = whole.fields().year;
        if (year >= -2147483647 - 1 && year <= 2147483647) {
            const std::string printed = print(whole);
            require(print(Datetime(printed)) == printed);
        }
    }
    if (end != nullptr) {
        require(same(Datetime(std::string(first, end)), read));
    }

    std::istringstream in(input);
    in >> std::noskipws;
    Datetime streamed = untouched;
    in >> streamed;
    if (end == nullptr) {
        require(in.fail() && same(streamed, untouched));
    } else {
        require(!in.fail() && same(streamed, read));
        const bool reached_end = in.eof();
        in.clear();
        require(in.tellg() == static_cast<std::streamoff>(end - first));
        require(!reached_end || end == last);
    }
    return 0;
}
