// fmt::formatter<Datetime> for the fmt library (9 or later):
//
//   fmt::format("{}", d);           // "2024:10:10T12:57:34", the text form
//   fmt::format("{:iso}", d);       // "2024-10-10T12:57:34", ISO 8601
//   fmt::format("{:.3}", d);        // "2024:10:10T12:57:34.000", milliseconds
//   fmt::format("{:rfc3339}", d);   // "2024-10-10T12:57:34Z", RFC 3339
//   fmt::format("{:.6rfc3339}", d); // "2024-10-10T12:57:34.000000Z"
//   fmt::format("{:>25}", d);       // right-aligned in 25 characters
//   fmt::format("{:*^25iso}", d);   // centred, filled with '*'
//   fmt::format("{:%a, %d %b %Y %H:%M:%S GMT}", d);  // "Thu, 10 Oct 2024 12:57:34 GMT"
//   fmt::format("{:*>24%F %T}", d);  // "*****2024-10-10 12:57:34", a pattern padded
//   fmt::format("{:→>{}}", d, 22);  // the width from an argument
//
// Fill, alignment and width apply to the whole text, which is left-aligned
// by default as strings are; the options are
// [[fill]align][width][.precision][iso|rfc3339], or [[fill]align][width] and
// a pattern, from its first '%' to the field's end, of the directives that
// to_string(value, pattern) takes (no '{' or '}' in it); the precision being the
// fraction digits, 0 to 9, rounded half up as to_chars does, where the fill is any one code point but '{' and '}' and
// the width is up to 4096 or an argument ({}, {N} or {name}), and they are checked at compile time where fmt checks
// format strings (C++20, or FMT_STRING). A value that has no calendar date writes "not-a-date", as operator<< and
// to_string do, padded to the width. In
// a range (<fmt/ranges.h>) each value prints as with {}, without quotes.
//
// fmt is a compiled library: link fmt::fmt (-lfmt), or use it header-only
// (fmt::fmt-header-only, or -DFMT_HEADER_ONLY).
#ifndef DATETIME_FMT_HPP
#define DATETIME_FMT_HPP

#include <fmt/format.h>

#include "Datetime.hpp"
#include "detail/format_options.hpp"

// The options are checked here; fill, alignment and width then go to a
// string formatter of fmt's own, which writes the padded text. It is a
// member rather than a base, so that a range's formatter does not find its
// set_debug_format and quote each value.
template <>
struct fmt::formatter<Datetime> {
    FMT_CONSTEXPR fmt::format_parse_context::iterator parse(fmt::format_parse_context& ctx) {
        const char* end = ctx.begin();
        if (end == ctx.end() || *end == '}') {
            return end;  // "{}": the text as it is
        }
        datetime_detail::format_options options{};
        if (!datetime_detail::read_format_options(end, ctx.end(), options)) {
            const char* const message = options.error != nullptr
                                            ? datetime_detail::format_constants<>::format_pattern_error
                                            : datetime_detail::format_constants<>::format_options_error;
#if FMT_VERSION >= 110000
            fmt::report_error(message);
#else
            FMT_THROW(fmt::format_error(message));
#endif
        }
        // A width from an argument is checked on ctx, which knows the
        // arguments and counts the automatic ones.
        int next = 0;
        if (options.width_from == datetime_detail::format_options::next_argument) {
            next = ctx.next_arg_id();
            ctx.check_dynamic_spec(next);
        } else if (options.width_from == datetime_detail::format_options::numbered_argument) {
            ctx.check_arg_id(static_cast<int>(options.number));
            ctx.check_dynamic_spec(static_cast<int>(options.number));
        } else if (options.width_from == datetime_detail::format_options::named_argument) {
            ctx.check_arg_id(fmt::string_view(options.name, static_cast<std::size_t>(options.name_end - options.name)));
        }
        form_ = static_cast<Datetime::form>(options.form);
        fraction_digits_ = options.fraction_digits;
        pattern_ = options.pattern;
        pattern_end_ = options.pattern_end;
        // Fill, alignment and width go to the string formatter in a parse
        // context of fmt's compile-time kind, whose automatic argument starts
        // at ctx's: a plain one takes itself for that kind during constant
        // evaluation, and fails there on a width from an argument.
        const fmt::string_view padding_options(ctx.begin(),
                                               static_cast<std::size_t>(options.padding_end - ctx.begin()));
#if FMT_VERSION >= 100000
        fmt::detail::compile_parse_context<char> padding(padding_options, 0x7fffffff, nullptr, next);
#else
        fmt::detail::compile_parse_context<char> padding(padding_options, 0x7fffffff, nullptr, {}, next);
#endif
        text_.parse(padding);
        return end;
    }

    template <class FormatContext>
    auto format(const Datetime& value, FormatContext& ctx) const -> decltype(ctx.out()) {
        if (pattern_ != nullptr) {
            return format_pattern(value, ctx);
        }
        char buffer[48];
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, form_, fraction_digits_);
        // The options are checked and the buffer holds any text they give,
        // so nullptr means no calendar date, which writes as operator<< does.
        const fmt::string_view written = end == nullptr
                                             ? fmt::string_view(datetime_detail::common_constants<>::no_date)
                                             : fmt::string_view(buffer, static_cast<std::size_t>(end - buffer));
        return text_.format(written, ctx);
    }

private:
    // The pattern's text, in place where it fits 256 characters and in a
    // string beyond; a good pattern gives nullptr only where the value has
    // no calendar date.
    template <class FormatContext>
    auto format_pattern(const Datetime& value, FormatContext& ctx) const -> decltype(ctx.out()) {
        char buffer[256];
        std::size_t needed = 0;
        const char* const end = datetime_detail::write_pattern(buffer, buffer + sizeof buffer, value.julian_date(),
                                                               pattern_, pattern_end_, 0, "UTC", 3, needed);
        if (end != nullptr) {
            return text_.format(fmt::string_view(buffer, static_cast<std::size_t>(end - buffer)), ctx);
        }
        if (needed == 0) {
            return text_.format(fmt::string_view(datetime_detail::common_constants<>::no_date), ctx);
        }
        std::string long_text(needed, '\0');
        char* const out = &long_text[0];  // NOLINT(readability-container-data-pointer): data() is const before C++17
        datetime_detail::write_pattern(out, out + needed, value.julian_date(), pattern_, pattern_end_, 0, "UTC", 3,
                                       needed);
        return text_.format(fmt::string_view(long_text), ctx);
    }

    fmt::formatter<fmt::string_view> text_;
    Datetime::form form_ = Datetime::form::text;
    int fraction_digits_ = 0;
    const char* pattern_ = nullptr;  // in the format string, which outlives the formatting
    const char* pattern_end_ = nullptr;
};

#endif  // DATETIME_FMT_HPP
