// Reads and writes by arbitrary patterns. The input is a pattern, a newline
// and a text. from_chars by the pattern reads no byte outside the text and
// the pattern (each in a heap block of its own size, where the address
// sanitizer sees a byte beyond) and leaves its target alone when it fails;
// Datetime::parse agrees with it on the whole text. A value it reads writes
// by the same pattern, and where the pattern names the whole instant to
// %E*S without ambiguity, that text reads back to the same double. to_chars
// by the pattern, of the value read and of a few others, writes nothing
// outside its buffer and nothing at all where the buffer is one byte short,
// and agrees with to_string.
#include <Datetime/Datetime.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_pattern: %s\n", what);
        std::abort();
    }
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

// One element of a pattern: a literal byte (directive 0), or the letter of
// a directive, '*' standing for %E*S, 'z' for %z and %Ez, '#' for %E<n>S.
struct Element {
    char directive;
    char byte;
};

std::vector<Element> elements(const std::string& pattern) {
    std::vector<Element> v;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            v.push_back(Element{0, pattern[i]});
            continue;
        }
        char c = pattern[++i];
        if (c == 'E' && i + 1 < pattern.size() && pattern[i + 1] == 'z') {
            c = 'z';
            ++i;
        } else if (c == 'E' && i + 2 < pattern.size() && pattern[i + 2] == 'S') {
            c = pattern[i + 1] == '*' ? '*' : '#';
            i += 2;
        }
        v.push_back(Element{c, 0});
    }
    return v;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool one_of(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// Whether the text an element writes may begin with a digit (or, for %e,
// a space then a digit).
bool starts_with_digit(const Element& e) {
    return e.directive == 0 ? is_digit(e.byte) : one_of(e.directive, "YymdejHIMSGVuwsFTR*#");
}

// Whether the text of element e may run into that of the next when read:
// a number of a varying length (%Y %G %s %E*S, and %e, whose space may go)
// into a digit, a second into a fraction's '.' or ',', a name into a letter
// that might make it a longer name.
bool runs_into(const Element& e, const Element& next) {
    if (one_of(e.directive, "YGs*e") && starts_with_digit(next)) {
        return true;
    }
    return next.directive == 0 && ((one_of(e.directive, "ST*s") && (next.byte == '.' || next.byte == ',')) ||
                                   (one_of(e.directive, "aAbB") && is_letter(next.byte)));
}

// White space but ' ', which a space before it in the pattern would take.
bool other_space(char c) { return c == '\n' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// Whether every text the pattern writes from an instant reads back as that
// instant: the pattern names the date in full (not by %y), the hour and the
// minute, and the second by %E*S, and no element runs into the next.
bool round_trips(const std::string& pattern) {
    const std::vector<Element> v = elements(pattern);
    std::string has;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i].directive == 0 ? other_space(v[i].byte) : i + 1 < v.size() && runs_into(v[i], v[i + 1])) {
            return false;
        }
        if (v[i].directive != 0) {
            has += v[i].directive;
        }
    }
    const auto any = [&has](const char* set) { return has.find_first_of(set) != std::string::npos; };
    const bool date = any("s") || (any("YF") && any("mbBF") && any("deF")) || (any("YF") && any("j")) ||
                      (any("G") && any("V") && any("uwaA"));
    const bool hour = any("HTRs") || (any("I") && any("p"));
    return date && hour && any("MTRs") && any("*") && !any("y");
}

// Writes value by the pattern: to_string and to_chars agree, to_chars
// writes the text into a block of its exact length and nothing into one a
// byte shorter. Gives the text, or false for a bad pattern.
bool write(const Datetime& value, const std::string& pattern, std::string& text) {
    try {
        text = to_string(value, pattern.c_str());
    } catch (const std::invalid_argument& e) {
        require(std::strlen(e.what()) < 400, "the message of a bad pattern quotes at most 64 bytes");
        std::vector<char> buffer(64);
        require(to_chars(buffer.data(), buffer.data() + buffer.size(), value, pattern.c_str()) == nullptr,
                "to_chars writes by a pattern that to_string refuses");
        return false;
    }
    require(to_string(value, pattern) == text, "the two to_string overloads differ");
    const std::size_t n = text.size();
    std::vector<char> exact(n + 1, '\x5a');
    char* const first = exact.data();
    char* const end = to_chars(first, first + n, value, pattern.c_str());
    if (end == nullptr) {
        require(text == "not-a-date", "to_chars fails where to_string writes");
        bool dateless = false;
        try {
            value.fields();
        } catch (const std::out_of_range&) {
            dateless = true;
        }
        require(dateless, "to_chars fails for a value that has a date");
        return true;
    }
    require(end == first + n && std::string(first, n) == text && exact[n] == '\x5a',
            "to_chars writes other than to_string");
    if (n > 0) {
        std::vector<char> short_block(n - 1, '\x5a');
        std::vector<char> untouched(short_block);
        char* const s = short_block.data();
        require(to_chars(s, s + short_block.size(), value, pattern.c_str()) == nullptr && short_block == untouched,
                "to_chars writes into a block one byte short");
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* const bytes = reinterpret_cast<const char*>(data);
    const char* const newline = static_cast<const char*>(std::memchr(bytes, '\n', size));
    if (newline == nullptr || std::memchr(bytes, '\0', static_cast<std::size_t>(newline - bytes)) != nullptr) {
        return 0;
    }
    const std::string pattern(bytes, newline);
    const std::size_t text_size = size - static_cast<std::size_t>(newline + 1 - bytes);
    // Blocks of their own sizes: a byte read beyond either is a finding.
    std::vector<char> pattern_block(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
    std::vector<char> text_block(newline + 1, newline + 1 + text_size);
    const char* const first = text_block.data();
    const char* const last = first + text_block.size();

    const Datetime untouched = Datetime::from_julian_date(-1.5);
    Datetime read = untouched;
    const char* const end = from_chars(first, last, read, pattern_block.data());
    require(end == nullptr ? same(read, untouched) : end >= first && end <= last,
            "from_chars changes its target or ends outside the text");

    const std::string text(newline + 1, text_size);
    bool parsed = false;
    Datetime whole = untouched;
    try {
        whole = Datetime::parse(text, pattern.c_str());
        parsed = true;
    } catch (const std::invalid_argument& e) {
        require(std::strlen(e.what()) < 400, "a reading error quotes at most 64 bytes");
    }
    require(parsed == (end != nullptr && end == last), "parse and from_chars differ on the whole text");
    require(!parsed || same(whole, read), "parse and from_chars read different values");

    std::string written;
    if (end != nullptr) {
        require(write(read, pattern, written), "a pattern that reads does not write");
        // A fraction may round the last second of year 2147483647 into the
        // next year, and its ISO year may lie beyond int: those are left out.
        const long long year = read.fields().year;
        if (year > std::numeric_limits<int>::min() && year < std::numeric_limits<int>::max() && round_trips(pattern)) {
            Datetime again = untouched;
            try {
                again = Datetime::parse(written, pattern.c_str());
            } catch (const std::invalid_argument& e) {
                std::fprintf(stderr, "%s\n", e.what());
                require(false, "what a pattern writes does not read back");
            }
            if (!same(again, read)) {
                std::fprintf(stderr, "%s read back as %.17g, not %.17g\n", written.c_str(), again.julian_date(),
                             read.julian_date());
                require(false, "what a pattern writes reads back as another value");
            }
        }
    }
    const double others[] = {2460594.0399768520,
                             2460594.0399768520 + 0.25 / 86400,
                             1705426.0,
                             -1e15,
                             4.5e15,
                             std::numeric_limits<double>::quiet_NaN(),
                             2460676.4999999954};
    for (const double jd : others) {
        write(Datetime::from_julian_date(jd), pattern, written);
    }
    return 0;
}
