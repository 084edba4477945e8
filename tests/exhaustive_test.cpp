// Sweeps too long for the quick suite, run in parallel threads: every day of
// the years within +-10 million, every int year, and every year of the fast
// day-number path.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "oracle.hpp"
#if DATETIME_TEST_BOOST
#include <random>

#include "fraction_oracle.hpp"
#endif

namespace {

// Each slice of years starts from the day number the constructor gives for
// 1 January of its first year, prints every day by turning a calendar, and
// must arrive at the day number of 1 January of the next slice.
TEST(Exhaustive, EveryDayOfTheYearsWithinTenMillionPrintsTheCalendar) {
    const std::string failure = in_parallel(-10000000, 10000001, [](std::int64_t a, std::int64_t b) {
        Printer print;
        FastText expected;
        Civil date{a, 1, 1};
        double n = stored(Datetime(static_cast<int>(a), 1, 1));
        for (; date.year < b; date = next_day(date), ++n) {
            if (print(holding(n)) != expected(date)) {
                return std::string(print(holding(n))) + ", expected " + std::string(expected(date));
            }
        }
        if (n != stored(Datetime(static_cast<int>(b), 1, 1))) {
            return "the walk from " + std::to_string(a) + " ends off 1 January " + std::to_string(b);
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

// Every int year is as long as the leap-year rule says and ends the day
// before the next one begins; every 97th prints its first day back.
TEST(Exhaustive, EveryIntYearHasItsLengthAndFollowsTheLast) {
    const std::string failure = in_parallel(INT_MIN, INT_MAX, [](std::int64_t a, std::int64_t b) {
        Printer print;
        FastText expected;
        for (std::int64_t y = a; y < b; ++y) {
            const int year = static_cast<int>(y);
            const double first = stored(Datetime(year, 1, 1));
            const double last = stored(Datetime(year, 12, 31));
            if (last - first + 1 != (leap(y) ? 366 : 365) || stored(Datetime(year + 1, 1, 1)) != last + 1) {
                return "year " + std::to_string(y) + " runs from " + std::to_string(first) + " to " +
                       std::to_string(last);
            }
            if (y % 97 == 0 && print(holding(first)) != expected(Civil{y, 1, 1})) {
                return std::string(print(holding(first))) + ", expected " + std::string(expected(Civil{y, 1, 1}));
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

TEST(Exhaustive, FastAndGeneralDayNumbersAgreeOverTheWholeFastRange) {
    const std::int64_t first = -4800;  // the fast path's first year, from March
    const std::int64_t last = first + datetime_detail::fast_years;
    const std::string failure = in_parallel(first - 2, last + 2, [](std::int64_t a, std::int64_t b) {
        for (std::int64_t y = a; y < b; ++y) {
            std::string differs = fast_and_general_disagree(y);
            if (!differs.empty()) {
                return differs;
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

#if DATETIME_TEST_BOOST
// The shortest text of two million doubles of every magnitude reads back,
// nothing shorter does, and it is the one rounded half up where that reads
// back.
TEST(Exhaustive, ShortestTextsOfTwoMillionValues) {
    const std::string failure = in_parallel(0, 2000000, [](std::int64_t a, std::int64_t b) {
        std::mt19937_64 random(static_cast<std::uint64_t>(a));
        for (std::int64_t i = a; i < b; ++i) {
            std::string fault = fraction_oracle::shortest_fault(fraction_oracle::random_value(random));
            if (!fault.empty()) {
                return fault;
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}
#endif

}  // namespace
