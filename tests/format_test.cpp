// The std::format and fmt adapters: the text form and ISO 8601, with fill,
// alignment and width over the whole text, agreeing with to_string and with
// the library's own string formatter.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"

#if DATETIME_TEST_STD_FORMAT
#include <Datetime/format.hpp>
#define FORMAT std::format
using format_error = std::format_error;
#else
#include <fmt/ranges.h>

#include <Datetime/fmt.hpp>
#define FORMAT fmt::format
using format_error = fmt::format_error;
#endif

namespace {

// Formats with options met at run time, which the library checks there.
template <class... Args>
std::string runtime_format(std::string_view options, const Args&... args) {
#if DATETIME_TEST_STD_FORMAT
    return std::vformat(options, std::make_format_args(args...));
#else
    return fmt::format(fmt::runtime(fmt::string_view(options.data(), options.size())), args...);
#endif
}

TEST(Format, FillAlignmentAndWidthApplyToTheWholeText) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    const Datetime nothing = Datetime::from_julian_date(1e300);
    EXPECT_EQ(FORMAT("{}", d), "2024:10:10T12:57:34");
    EXPECT_EQ(FORMAT("{:iso}", d), "2024-10-10T12:57:34");
    EXPECT_EQ(FORMAT("{:>25}", d), "      2024:10:10T12:57:34");
    EXPECT_EQ(FORMAT("{:25}|", d), "2024:10:10T12:57:34      |");
    EXPECT_EQ(FORMAT("{:<25iso}|", d), "2024-10-10T12:57:34      |");
    EXPECT_EQ(FORMAT("{:*^25iso}", d), "***2024-10-10T12:57:34***");
    EXPECT_EQ(FORMAT("{:-^24}", d), "--2024:10:10T12:57:34---");
    EXPECT_EQ(FORMAT("{:5}", d), "2024:10:10T12:57:34");
    // A value without a date writes what operator<< writes, padded as any text.
    EXPECT_EQ(FORMAT("[{}] [{:4}] [{:iso}]", nothing, nothing, nothing), "[not-a-date] [not-a-date] [not-a-date]");
    EXPECT_EQ(FORMAT("[{:>12}] [{:*^14iso}] [{:-<11}]", nothing, nothing, nothing),
              "[  not-a-date] [**not-a-date**] [not-a-date-]");
    EXPECT_EQ(FORMAT("t={}", Datetime::from_julian_date(std::numeric_limits<double>::quiet_NaN())), "t=not-a-date");
    EXPECT_EQ(FORMAT("{:iso} and {}", Datetime(-1, 1, 1), Datetime(-1, 1, 1)),
              "-0001-01-01T12:00:00 and 00-1:01:01T12:00:00");
}

// Checked at compile time: a width from an argument leaves the automatic
// numbering where the next field expects it.
TEST(Format, WidthFromAnArgument) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    EXPECT_EQ(FORMAT("[{:>{}}] {}", d, 22, 7), "[   2024:10:10T12:57:34] 7");
    EXPECT_EQ(FORMAT("[{:{}iso}] [{:^{}}]", d, 21, d, 23), "[2024-10-10T12:57:34  ] [  2024:10:10T12:57:34  ]");
    EXPECT_EQ(FORMAT("[{1:*>{0}iso}] [{1:{2}}]", 21, d, 20), "[**2024-10-10T12:57:34] [2024:10:10T12:57:34 ]");
    EXPECT_EQ(FORMAT("[{:>{}}]", Datetime::from_julian_date(1e300), 13), "[   not-a-date]");
#if !DATETIME_TEST_STD_FORMAT
    EXPECT_EQ(FORMAT("[{:>{w}}]", d, fmt::arg("w", 21)), "[  2024:10:10T12:57:34]");
#endif
}

// Each value of a range prints as with {}: no quotes from the string
// formatter's debug form.
TEST(Format, RangesPrintEachValueAsItIs) {
#if !DATETIME_TEST_STD_FORMAT || defined(__cpp_lib_format_ranges) || \
    (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 16000 && __cplusplus > 202002L)
    const std::vector<Datetime> values = {Datetime(2024, 10, 10, 12, 57, 34), Datetime(2000, 1, 1)};
    EXPECT_EQ(FORMAT("{}", values), "[2024:10:10T12:57:34, 2000:01:01T12:00:00]");
    EXPECT_EQ(FORMAT("{::iso}", values), "[2024-10-10T12:57:34, 2000-01-01T12:00:00]");
    EXPECT_EQ(FORMAT("{::*>20}", values), "[*2024:10:10T12:57:34, *2000:01:01T12:00:00]");
#else
    GTEST_SKIP() << "this standard library does not format ranges";
#endif
}

// Fill, alignment and width are the string formatter's: each option gives
// what the library's own formatter gives for the value's text, and is refused
// where it refuses them (libc++ 16, say, takes no fill of more than one
// byte). The widths come from the arguments 22 and 25 where the options ask.
TEST(Format, PaddingIsTheStringFormattersOwn) {
    const char* const fields[] = {
        "{:>25}",     "{:<25}|",      "{:^25iso}",
        "{:*^25iso}", "{:<<25}",      "{:>>25iso}",
        "{:é^25}",    "{:→>22iso}",   "{:\xF0\x9F\x95\x90<25}",
        "{:{}}|",     "{:>{}iso}",    "{:_^{}}",
        "{0:>{1}}",   "{0:#<{2}iso}", "{:4096}",
        "{:^1iso}",   "{:{<25}",      "{:>40.3rfc3339}",
        "{:*^30.6}",  "{:.9iso}",     "{:{}.0rfc3339}",
    };
    const Datetime values[] = {Datetime(2024, 10, 10, 12, 57, 34), Datetime(-1, 1, 1),
                               Datetime::from_julian_date(1e300)};
    for (const char* field : fields) {
        // The field without its form and precision, which pads the text
        // those give.
        std::string plain = field;
        std::size_t end = plain.rfind('}');
        Datetime::form form = Datetime::form::text;
        for (const auto& [word, named] :
             {std::pair{"iso", Datetime::form::iso}, {"rfc3339", Datetime::form::rfc3339}}) {
            const std::size_t n = std::strlen(word);
            if (end >= n && plain.compare(end - n, n, word) == 0) {
                form = named;
                plain.erase(end -= n, n);
            }
        }
        int digits = 0;
        if (end >= 2 && plain[end - 2] == '.') {
            digits = plain[end - 1] - '0';
            plain.erase(end - 2, 2);
        }
        for (const Datetime& value : values) {
            const std::string value_text = to_string(value, form, digits);
            std::string expected;
            bool refused = false;
            try {
                expected = runtime_format(plain, std::string_view(value_text), 22, 25);
            } catch (const format_error&) {
                refused = true;
            }
            if (refused) {
                EXPECT_THROW(runtime_format(field, value, 22, 25), format_error) << field;
            } else {
                EXPECT_EQ(runtime_format(field, value, 22, 25), expected) << field;
            }
        }
    }
}

// Where the library takes a fill of several bytes, one code point fills.
TEST(Format, FillOfOneCodePoint) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    bool takes_it = false;
    try {
        takes_it = runtime_format("{:é^3}", std::string_view("a")) == "éaé";
    } catch (const format_error&) {  // a fill of one byte only
    }
    if (!takes_it) {
        GTEST_SKIP() << "this library's string formatter takes a fill of one byte only";
    }
    EXPECT_EQ(runtime_format("{:é^25}", d), "ééé2024:10:10T12:57:34ééé");
    EXPECT_EQ(runtime_format("{:→>22iso}", d), "→→→2024-10-10T12:57:34");
}

// Options the string formatter may take but a Datetime does not, a width
// over the bound of 4096 and widths that are not one.
TEST(Format, RefusesOptionsThatAreNotThese) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    EXPECT_EQ(FORMAT("{:4096}", d).size(), 4096u);
    EXPECT_EQ(runtime_format("{:4096}", d).size(), 4096u);
    const char* const fields[] = {"{:d}",     "{:.10}",      "{:05}",   "{:isox}",  "{:>>>}", "{:s}",    "{:4097}",
                                  "{:>{01}}", "{:>{}",       "{:>{x}",  "{:>{}.3}", "{:+}",   "{:{}{}}", "{:>{9}}",
                                  "{:ISO}",   "{:>{}}",      "{0:>{}}", "{:>{1}}",  "{:.}",   "{:.x}",   "{:.3.3}",
                                  "{:3.}",    "{:rfc3339x}", "{:rfc}",  "{:iso.3}", "{:.{}}", "{:.-1}",  "{:.3Z}"};
    for (const char* field : fields) {
        EXPECT_THROW(runtime_format(field, d, "not a width"), format_error) << field;
    }
    EXPECT_THROW(runtime_format("{:>{}}", d, -1), format_error);
}

// A precision is the fraction digits and a form the text's, as to_string
// writes them, with padding as for the text alone.
TEST(Format, PrecisionAndFormsAreToStrings) {
    const Datetime d = Datetime("2024-12-31T23:59:59.9996Z");
    EXPECT_EQ(FORMAT("{:.3}", d), "2025:01:01T00:00:00.000");
    EXPECT_EQ(FORMAT("{:.2iso}", d), "2025-01-01T00:00:00.00");
    EXPECT_EQ(FORMAT("{:.4iso}", d), "2024-12-31T23:59:59.9996");
    EXPECT_EQ(FORMAT("{:rfc3339}", d), "2025-01-01T00:00:00Z");
    EXPECT_EQ(FORMAT("{:.6rfc3339}", d), "2024-12-31T23:59:59.999598Z");
    EXPECT_EQ(FORMAT("{:.0}", d), FORMAT("{}", d));
    EXPECT_EQ(FORMAT("[{:*>28.3rfc3339}]", d), "[****2025-01-01T00:00:00.000Z]");
    EXPECT_EQ(FORMAT("[{:^{}.1iso}]", d, 25), "[  2025-01-01T00:00:00.0  ]");
    EXPECT_EQ(
        FORMAT("[{:.9rfc3339}] [{:>11.3}]", Datetime::from_julian_date(1e300), Datetime::from_julian_date(-1e300)),
        "[not-a-date] [ not-a-date]");
    for (int n = -1000000; n <= 6000000; n += 7919) {
        const Datetime value = Datetime::from_julian_date(n + (n % 1000) / 1000.0);
        for (int digits = 0; digits <= 9; ++digits) {
            const std::string field = "{:." + std::to_string(digits);
            ASSERT_EQ(runtime_format(field + "}", value), to_string(value, Datetime::form::text, digits));
            ASSERT_EQ(runtime_format(field + "iso}", value), to_string(value, Datetime::form::iso, digits));
            ASSERT_EQ(runtime_format(field + "rfc3339}", value), to_string(value, Datetime::form::rfc3339, digits));
        }
    }
}

// A pattern, from its first %, after the padding is to_string's, with fill, alignment and
// width over its whole text; one longer than the formatter's buffer, and a
// value without a date, too.
TEST(Format, PatternsAreToStrings) {
    const Datetime d = Datetime("2024-10-10T23:59:59.9996Z");
    EXPECT_EQ(FORMAT("{:%a, %d %b %Y %H:%M:%S GMT}", d), "Fri, 11 Oct 2024 00:00:00 GMT");
    EXPECT_EQ(FORMAT("{:*>24%F %T}", d), "*****2024-10-11 00:00:00");
    EXPECT_EQ(FORMAT("[{:^{}%H:%M:%E3S}]", d, 16), "[  00:00:00.000  ]");
    EXPECT_EQ(FORMAT("{:%E*S %%}", d), "59.9996 %");
    EXPECT_EQ(FORMAT("[{:>12%F}]", Datetime::from_julian_date(1e300)), "[  not-a-date]");
    const std::string long_pattern = "%F" + std::string(300, '-');
    EXPECT_EQ(runtime_format("{:" + long_pattern + "}", d), to_string(d, long_pattern));
    const char* const patterns[] = {"%Y%m%dT%H%M%S", "%G-W%V-%u", "%j %y %e %I %p %A %B %w %s",
                                    "%z %Ez %Z",     "%E9S",      "%n%t"};
    for (int n = -1000000; n <= 6000000; n += 7919) {
        const Datetime value = Datetime::from_julian_date(n + (n % 1000) / 1000.0);
        for (const char* pattern : patterns) {
            ASSERT_EQ(runtime_format(std::string("{:") + pattern + "}", value), to_string(value, pattern)) << pattern;
        }
    }
    const char* const bad[] = {"{:%Q}", "{:.3%F}", "{:%E3S%E6S}", "{:%F%}", "{:%F{}", "{:%Ec}", "{:iso%F}"};
    for (const char* field : bad) {
        EXPECT_THROW(runtime_format(field, d), format_error) << field;
    }
}

TEST(Format, AgreesWithToStringOverTheDays) {
    for (int n = -1000000; n <= 6000000; n += 37) {
        const Datetime value = Datetime::from_julian_date(n + (n % 1000) / 1000.0);
        ASSERT_EQ(FORMAT("{}", value), to_string(value));
        ASSERT_EQ(FORMAT("{:iso}", value), to_string(value, '-'));
    }
}

}  // namespace
