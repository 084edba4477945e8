// The options a std::format or fmt replacement field for a Datetime takes,
// read at compile time where C++14 allows: only the formatter adapters
// include this.
#ifndef DATETIME_DETAIL_FORMAT_OPTIONS_HPP
#define DATETIME_DETAIL_FORMAT_OPTIONS_HPP

#include <cstddef>
#include <cstdint>

#include "common.hpp"
#include "pattern.hpp"

namespace datetime_detail {

// The options of a std::format or fmt replacement field for a Datetime,
// [[fill]align][width][.precision][iso|rfc3339] or [[fill]align][width]
// followed by a pattern from its '%' to the field's end, as the adapters
// need them:
// they check the options here, tell the parse context of a width taken from
// an argument, and leave fill, alignment and width, the characters before
// padding_end, to the library's own string formatter. The fill is one
// UTF-8 code point but '{' and '}'; the width is a number from 1 to 4096 or
// an argument, {}, {N} or {name} (fmt only); the precision is the count of
// fraction digits, 0 to 9.
struct format_options {
    enum width_source { no_width, fixed_width, next_argument, numbered_argument, named_argument };
    width_source width_from;
    std::size_t number;  // fixed_width: 1 to 4096; numbered_argument: N, below 2^31
    const char* name;    // named_argument: [name, name_end)
    const char* name_end;
    const char* padding_end;
    int fraction_digits;  // 0 to 9
    int form;             // as Datetime::form: 0 text, 1 iso, 2 rfc3339
    const char* pattern;  // [pattern, pattern_end), or nullptr
    const char* pattern_end;
    const char* error;  // what is wrong with a bad pattern
};

// One definition for every translation unit, as common_constants has it.
template <class Unused = void>
struct format_constants {
    // The message for options that are not these.
    static constexpr char format_options_error[] =
        "Datetime: the format options are [[fill]align][width][.precision][iso|rfc3339] or "
        "[[fill]align][width]%pattern";
    // The message for a pattern that is not one of to_string's.
    static constexpr char format_pattern_error[] =
        "Datetime: the pattern of the format options is bad (see to_string(value, pattern) for its directives)";
};
#if __cplusplus < 201703L
template <class Unused>
constexpr char format_constants<Unused>::format_options_error[];
template <class Unused>
constexpr char format_constants<Unused>::format_pattern_error[];
#endif

// Whether [p, last) begins with the NUL-terminated word.
DATETIME_DETAIL_CONSTEXPR14 bool starts_with(const char* p, const char* last, const char* word) {
    for (; *word != 0; ++p, ++word) {
        if (p == last || *p != *word) {
            return false;
        }
    }
    return true;
}

DATETIME_DETAIL_CONSTEXPR14 bool is_align(char c) { return c == '<' || c == '>' || c == '^'; }

// The bytes of the UTF-8 sequence that c begins, as fmt takes a fill: 1 for
// ASCII and for a byte that begins none.
DATETIME_DETAIL_CONSTEXPR14 std::ptrdiff_t utf8_length(char c) {
    return (static_cast<unsigned char>(c) & 0xF8u) == 0xF0u   ? 4
           : (static_cast<unsigned char>(c) & 0xF0u) == 0xE0u ? 3
           : (static_cast<unsigned char>(c) & 0xE0u) == 0xC0u ? 2
                                                              : 1;
}

// The first character of an argument's name, and the rest, as fmt takes them.
DATETIME_DETAIL_CONSTEXPR14 bool is_name_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Reads the decimal number that begins at p, of no leading zero, and
// leaves p after it; false where it is over limit. v <= limit < 2^31 before
// each step, so v * 10 + 9 stays below 2^35.
DATETIME_DETAIL_CONSTEXPR14 bool read_decimal(const char*& p, const char* last, std::uint64_t limit,
                                              std::size_t& value) {
    if (*p == '0') {
        ++p;
        value = 0;
        return p == last || !is_digit(*p);
    }
    std::uint64_t v = 0;
    for (; p != last && is_digit(*p); ++p) {
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        if (v > limit) {
            return false;
        }
    }
    value = static_cast<std::size_t>(v);
    return true;
}

// Reads [[fill]align] from [p, last) and leaves p after it; false for a
// fill of '{' or '}'.
DATETIME_DETAIL_CONSTEXPR14 bool read_fill_and_align(const char*& p, const char* last) {
    const std::ptrdiff_t fill = p == last ? 0 : utf8_length(*p);
    if (last - p > fill && is_align(p[fill])) {
        if (*p == '{' || *p == '}') {
            return false;
        }
        p += fill + 1;
    } else if (p != last && is_align(*p)) {
        ++p;
    }
    return true;
}

// Reads the argument of a width, {}, {N} or {name}, from [p, last), p being
// past its '{', and leaves p after its '}'; false for anything else.
DATETIME_DETAIL_CONSTEXPR14 bool read_width_argument(const char*& p, const char* last, format_options& options) {
    if (p != last && *p == '}') {
        options.width_from = format_options::next_argument;
    } else if (p != last && is_digit(*p)) {
        options.width_from = format_options::numbered_argument;
        if (!read_decimal(p, last, 2147483646, options.number)) {
            return false;
        }
    } else if (p != last && is_name_start(*p)) {
        options.width_from = format_options::named_argument;
        options.name = p;
        while (p != last && (is_name_start(*p) || is_digit(*p))) {
            ++p;
        }
        options.name_end = p;
    } else {
        return false;
    }
    if (p == last || *p != '}') {
        return false;
    }
    ++p;
    return true;
}

// Reads format options from [p, last), up to its closing '}' or the end,
// leaving p there; false for options that are not these. constexpr from
// C++14, so that the adapters check them at compile time.
DATETIME_DETAIL_CONSTEXPR14 bool read_format_options(const char*& p, const char* last, format_options& options) {
    options.width_from = format_options::no_width;
    options.number = 0;
    options.name = nullptr;
    options.name_end = nullptr;
    options.fraction_digits = 0;
    options.form = 0;
    options.pattern = nullptr;
    options.pattern_end = nullptr;
    options.error = nullptr;
    if (!read_fill_and_align(p, last)) {
        return false;
    }
    if (p != last && *p == '0') {
        return false;  // zero padding is for numbers
    }
    if (p != last && is_digit(*p)) {
        options.width_from = format_options::fixed_width;
        if (!read_decimal(p, last, 4096, options.number)) {
            return false;
        }
    } else if (p != last && *p == '{') {
        ++p;
        if (!read_width_argument(p, last, options)) {
            return false;
        }
    }
    options.padding_end = p;
    if (p != last && *p == '%') {
        options.pattern = p;
        while (p != last && *p != '}') {
            ++p;
        }
        options.pattern_end = p;
        const pattern_summary s = scan_pattern(options.pattern, p, false, true);
        options.error = s.error;
        return s.error == nullptr;
    }
    if (p != last && *p == '.') {
        ++p;
        if (p == last || !is_digit(*p)) {
            return false;
        }
        options.fraction_digits = *p++ - '0';
    }
    if (starts_with(p, last, "iso")) {
        options.form = 1;
        p += 3;
    } else if (starts_with(p, last, "rfc3339")) {
        options.form = 2;
        p += 7;
    }
    return p == last || *p == '}';
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_FORMAT_OPTIONS_HPP
