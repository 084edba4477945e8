// std::formatter<Datetime> for C++20 <format>:
//
//   std::format("{}", d);           // "2024:10:10T12:57:34", the text form
//   std::format("{:iso}", d);       // "2024-10-10T12:57:34", ISO 8601
//   std::format("{:.3}", d);        // "2024:10:10T12:57:34.000", milliseconds
//   std::format("{:rfc3339}", d);   // "2024-10-10T12:57:34Z", RFC 3339
//   std::format("{:.6rfc3339}", d); // "2024-10-10T12:57:34.000000Z"
//   std::format("{:>25}", d);       // right-aligned in 25 characters
//   std::format("{:*^25iso}", d);   // centred, filled with '*'
//   std::format("{:%a, %d %b %Y %H:%M:%S GMT}", d);  // "Thu, 10 Oct 2024 12:57:34 GMT"
//   std::format("{:*>24%F %T}", d);  // "*****2024-10-10 12:57:34", a pattern padded
//   std::format("{:>{}}", d, 25);   // the width from an argument
//
// Fill, alignment and width apply to the whole text, which is left-aligned
// by default as strings are; the options are
// [[fill]align][width][.precision][iso|rfc3339], or [[fill]align][width] and
// a pattern, from its first '%' to the field's end, of the directives that
// to_string(value, pattern) takes (no '{' or '}' in it); the precision being the
// fraction digits, 0 to 9, rounded half up as to_chars does, with the fill the standard library takes for a string and
// a width up to 4096 or an argument ({} or {N}), checked at compile time (the type of a width argument when the value
// is formatted). A value that has no calendar date writes "not-a-date", as operator<< and to_string do, padded to the
// width. In a range (C++23) each value prints as with {}, without quotes. Without exceptions, options that are not
// these, met at run time, end the program with a message.
//
// Where the standard library has no std::formatter (libstdc++ before
// GCC 13, libc++ 16 without -fexperimental-library), <Datetime/fmt.hpp>
// gives the same through fmt.
#ifndef DATETIME_FORMAT_HPP
#define DATETIME_FORMAT_HPP

#include "Datetime.hpp"
#include "detail/format_options.hpp"
// One error, where std::formatter is missing, rather than the compiler's
// many. libc++ 16 defines no __cpp_lib_format, even with
// -fexperimental-library, so the header itself and libc++'s own switch are
// the tests.
#if __cplusplus < 202002L && !defined(_MSC_VER)
#error "Datetime/format.hpp needs C++20 for std::format; <Datetime/fmt.hpp>, the adapter for fmt, works from C++11"
#elif !__has_include(<format>)
#error \
    "Datetime/format.hpp: this standard library has no <format> (libstdc++ has it from GCC 13); use <Datetime/fmt.hpp>, the adapter for fmt, which works here"
#elif defined(_LIBCPP_VERSION) && defined(_LIBCPP_HAS_NO_INCOMPLETE_FORMAT)
#error \
    "Datetime/format.hpp: std::format is experimental in this libc++; compile with -fexperimental-library, or use <Datetime/fmt.hpp>, the adapter for fmt"
#else
#include <format>
#include <memory>
#include <string_view>

// The options are checked here; fill, alignment and width then go to the
// standard library's own string formatter, which writes the padded text. It
// is a member rather than a base, so that a range's formatter does not find
// its set_debug_format and quote each value.
template <>
struct std::formatter<Datetime> {
    constexpr std::format_parse_context::iterator parse(std::format_parse_context& ctx) {
        const char* const first = std::to_address(ctx.begin());
        const char* end = first;
        if (ctx.begin() == ctx.end() || *end == '}') {
            return ctx.begin();  // "{}": the text as it is
        }
        datetime_detail::format_options options{};
        if (!datetime_detail::read_format_options(end, first + (ctx.end() - ctx.begin()), options)) {
            DATETIME_DETAIL_THROW(std::format_error(options.error != nullptr
                                                        ? datetime_detail::format_constants<>::format_pattern_error
                                                        : datetime_detail::format_constants<>::format_options_error));
        }
        // A width from an argument is checked on ctx, which knows the
        // arguments and counts the automatic ones.
        std::size_t argument = 0;
        if (options.width_from == datetime_detail::format_options::next_argument) {
            argument = ctx.next_arg_id();
        } else if (options.width_from == datetime_detail::format_options::numbered_argument) {
            argument = options.number;
            ctx.check_arg_id(argument);
        }
        form_ = static_cast<Datetime::form>(options.form);
        fraction_digits_ = options.fraction_digits;
        pattern_ = options.pattern;
        pattern_end_ = options.pattern_end;
        // Fill, alignment and width go to the string formatter in a context
        // of its own, which has that argument and whose automatic one is
        // ctx's.
        std::format_parse_context padding(
            std::string_view(first, static_cast<std::size_t>(options.padding_end - first)), argument + 1);
        for (std::size_t i = 0; i != argument && options.width_from == datetime_detail::format_options::next_argument;
             ++i) {
            padding.next_arg_id();
        }
        text_.parse(padding);
        return ctx.begin() + (end - first);
    }

    template <class FormatContext>
    typename FormatContext::iterator format(const Datetime& value, FormatContext& ctx) const {
        if (pattern_ != nullptr) {
            return format_pattern(value, ctx);
        }
        char buffer[48];
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, form_, fraction_digits_);
        // The options are checked and the buffer holds any text they give,
        // so nullptr means no calendar date, which writes as operator<< does.
        const std::string_view written = end == nullptr
                                             ? std::string_view(datetime_detail::common_constants<>::no_date)
                                             : std::string_view(buffer, static_cast<std::size_t>(end - buffer));
        return text_.format(written, ctx);
    }

private:
    // The pattern's text, in place where it fits 256 characters and in a
    // string beyond; a good pattern gives nullptr only where the value has
    // no calendar date.
    template <class FormatContext>
    typename FormatContext::iterator format_pattern(const Datetime& value, FormatContext& ctx) const {
        char buffer[256];
        std::size_t needed = 0;
        const char* const end = datetime_detail::write_pattern(buffer, buffer + sizeof buffer, value.julian_date(),
                                                               pattern_, pattern_end_, 0, "UTC", 3, needed);
        if (end != nullptr) {
            return text_.format(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), ctx);
        }
        if (needed == 0) {
            return text_.format(std::string_view(datetime_detail::common_constants<>::no_date), ctx);
        }
        std::string long_text(needed, '\0');
        char* const out = &long_text[0];  // NOLINT(readability-container-data-pointer): data() is const before C++17
        datetime_detail::write_pattern(out, out + needed, value.julian_date(), pattern_, pattern_end_, 0, "UTC", 3,
                                       needed);
        return text_.format(std::string_view(long_text), ctx);
    }

    std::formatter<std::string_view> text_;
    Datetime::form form_ = Datetime::form::text;
    int fraction_digits_ = 0;
    const char* pattern_ = nullptr;  // in the format string, which outlives the formatting
    const char* pattern_end_ = nullptr;
};

#endif
#endif  // DATETIME_FORMAT_HPP
