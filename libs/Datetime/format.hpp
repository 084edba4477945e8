// std::formatter<Datetime> for C++20 <format>:
//
//   std::format("{}", d);           // "2024:10:10T12:57:34", the text form
//   std::format("{:iso}", d);       // "2024-10-10T12:57:34", ISO 8601
//   std::format("{:>25}", d);       // right-aligned in 25 characters
//   std::format("{:*^25iso}", d);   // centred, filled with '*'
//
// Fill, alignment and width apply to the whole text, which is left-aligned
// by default as strings are; the options are [[fill]align][width][iso], checked
// at compile time. A value that prints nothing formats as empty text, padded
// to the width.
#ifndef DATETIME_FORMAT_HPP
#define DATETIME_FORMAT_HPP

#include <Datetime/Datetime.hpp>
// libc++ 16 defines no __cpp_lib_format, even with -fexperimental-library,
// so the header itself is the test.
#if defined(__has_include)
#if !__has_include(<format>)
#error "Datetime/format.hpp needs the C++20 <format> header; with libc++ 16 add -fexperimental-library"
#endif
#endif
#include <format>
#include <memory>
#include <string_view>

// The options are checked here; its fill, alignment and width are then handed to
// the standard library's own string formatter, which writes the padded text.
template <>
struct std::formatter<Datetime> : std::formatter<std::string_view> {
    bool iso = false;

    constexpr std::format_parse_context::iterator parse(std::format_parse_context& ctx) {
        const char* const first = std::to_address(ctx.begin());
        const char* end = first;
        if (ctx.begin() == ctx.end() || *end == '}') {
            return ctx.begin();  // "{}": the text as it is
        }
        datetime_detail::format_options options{' ', '<', 0, false};
        if (!datetime_detail::read_format_options(end, first + (ctx.end() - ctx.begin()), options)) {
            throw std::format_error("Datetime: the format options are [[fill]align][width][iso]");
        }
        iso = options.iso;
        std::format_parse_context padding(
            std::string_view(first, static_cast<std::size_t>(end - first) - (iso ? 3 : 0)));
        std::formatter<std::string_view>::parse(padding);
        return ctx.begin() + (end - first);
    }

    template <class FormatContext>
    typename FormatContext::iterator format(const Datetime& value, FormatContext& ctx) const {
        char buffer[32];
        const char* const end = to_chars(buffer, buffer + sizeof buffer, value, iso ? '-' : ':');
        const std::size_t n = end == nullptr ? 0 : static_cast<std::size_t>(end - buffer);
        return std::formatter<std::string_view>::format(std::string_view(buffer, n), ctx);
    }
};

#endif  // DATETIME_FORMAT_HPP
