// fmt::formatter<Datetime> for the fmt library (9 or later):
//
//   fmt::format("{}", d);           // "2024:10:10T12:57:34", the text form
//   fmt::format("{:iso}", d);       // "2024-10-10T12:57:34", ISO 8601
//   fmt::format("{:>25}", d);       // right-aligned in 25 characters
//   fmt::format("{:*^25iso}", d);   // centred, filled with '*'
//
// Fill, alignment and width apply to the whole text, which is left-aligned
// by default as strings are; the options are [[fill]align][width][iso], checked
// at compile time where fmt checks format strings (C++20, or FMT_STRING). A
// value that prints nothing formats as empty text, padded to the width.
#ifndef DATETIME_FMT_HPP
#define DATETIME_FMT_HPP

#include <fmt/format.h>

#include <Datetime/Datetime.hpp>

// The options are checked here; its fill, alignment and width are then handed to
// fmt's own string formatter, which writes the padded text.
template <>
struct fmt::formatter<Datetime> : fmt::formatter<fmt::string_view> {
    bool iso = false;

    FMT_CONSTEXPR fmt::format_parse_context::iterator parse(fmt::format_parse_context& ctx) {
        const char* end = ctx.begin();
        if (end == ctx.end() || *end == '}') {
            return end;  // "{}": the text as it is
        }
        datetime_detail::format_options options{' ', '<', 0, false};
        if (!datetime_detail::read_format_options(end, ctx.end(), options)) {
            ctx.on_error("Datetime: the format options are [[fill]align][width][iso]");
        }
        iso = options.iso;
        fmt::format_parse_context padding(
            fmt::string_view(ctx.begin(), static_cast<std::size_t>(end - ctx.begin()) - (iso ? 3 : 0)));
        fmt::formatter<fmt::string_view>::parse(padding);
        return end;
    }

    template <class FormatContext>
    auto format(const Datetime& value, FormatContext& ctx) const -> decltype(ctx.out()) {
        char buffer[32];
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, iso ? '-' : ':');
        const std::size_t n = end == nullptr ? 0 : static_cast<std::size_t>(end - buffer);
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(buffer, n), ctx);
    }
};

#endif  // DATETIME_FMT_HPP
