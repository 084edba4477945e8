// The std::format and fmt adapters: the text form and ISO 8601, with fill,
// alignment and width over the whole text, agreeing with to_string.
#include <gtest/gtest.h>

#include <string>

#include "support.hpp"

#if DATETIME_TEST_STD_FORMAT
#include <Datetime/format.hpp>
#define FORMAT std::format
#else
#include <Datetime/fmt.hpp>
#define FORMAT fmt::format
#endif

namespace {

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
    EXPECT_EQ(FORMAT("[{}] [{:4}]", nothing, nothing), "[] [    ]");
    EXPECT_EQ(FORMAT("{:iso} and {}", Datetime(-1, 1, 1), Datetime(-1, 1, 1)),
              "-0001-01-01T12:00:00 and 00-1:01:01T12:00:00");
}

TEST(Format, AgreesWithToStringOverTheDays) {
    for (int n = -1000000; n <= 6000000; n += 37) {
        const Datetime value = Datetime::from_julian_date(n + (n % 1000) / 1000.0);
        ASSERT_EQ(FORMAT("{}", value), to_string(value));
        ASSERT_EQ(FORMAT("{:iso}", value), to_string(value, '-'));
    }
}

}  // namespace
