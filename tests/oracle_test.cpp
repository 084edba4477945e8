// Conversions checked against std::chrono's calendar and against a calendar
// turned day by day, over whole ranges.
#include "oracle.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t chrono_first_day = -10246840;  // -32767-01-01, std::chrono's first day
constexpr std::int64_t chrono_last_day = 13689325;    // 32767-12-31

TEST(Oracle, ChronoRangeEndsAreItsFirstAndLastDay) {
    EXPECT_EQ(chrono_day_number(-32767, 1, 1), chrono_first_day);
    EXPECT_EQ(chrono_day_number(32767, 12, 31), chrono_last_day);
}

// Every day std::chrono can name prints the date std::chrono gives for it.
TEST(Oracle, EveryDayNumberPrintsChronosDate) {
    const std::string failure = in_parallel(chrono_first_day, chrono_last_day + 1, [](std::int64_t a, std::int64_t b) {
        Printer print;
        FastText expected;
        for (std::int64_t n = a; n < b; ++n) {
            const Datetime value(static_cast<int>(n));
            if (print(value) != expected(chrono_date(n))) {
                return "day " + std::to_string(n) + " printed " + std::string(print(value)) + ", expected " +
                       std::string(expected(chrono_date(n)));
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

// Every month of every year std::chrono can name, on its first, 28th and last
// day: the stored value is std::chrono's day number and prints the date back.
TEST(Oracle, EveryMonthOfEveryYearHoldsChronosDayNumber) {
    const std::string failure = in_parallel(-32767, 32768, [](std::int64_t a, std::int64_t b) {
        Printer print;
        for (int year = static_cast<int>(a); year < b; ++year) {
            for (int month = 1; month <= 12; ++month) {
                for (const int day : {1, 28, month_length(year, month)}) {
                    const Datetime value(year, month, day);
                    const std::int64_t expected = chrono_day_number(year, month, day);
                    const std::string printed(print(value));
                    if (stored(value) != static_cast<double>(expected) ||
                        printed != reference_text({year, month, day})) {
                        return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) +
                               " holds " + std::to_string(stored(value)) + " and prints " + printed +
                               ", expected day " + std::to_string(expected);
                    }
                }
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
}

// Every second of these days, built from six fields, prints its own fields:
// well-known days and days at the ends of the years the README promises.
TEST(Oracle, EverySecondOfTheseDaysPrintsItsFields) {
    const Civil days[] = {
        {0, 1, 1},          {1, 1, 1},       {1582, 10, 15}, {2000, 1, 1},      {2024, 2, 29},
        {9999, 12, 31},     {-4713, 11, 24}, {-4800, 3, 1},  {-10000000, 1, 1}, {-9999999, 12, 31},
        {10000000, 12, 31}, {9999999, 1, 1}, {-1, 12, 31},
    };
    for (const Civil& day : days) {
        const std::string failure = in_parallel(0, 86400, [&day](std::int64_t a, std::int64_t b) {
            Printer print;
            for (int s = static_cast<int>(a); s < b; ++s) {
                const Datetime value(static_cast<int>(day.year), day.month, day.day, s / 3600, s / 60 % 60, s % 60);
                const std::string expected = reference_text(day, s / 3600, s / 60 % 60, s % 60);
                if (print(value) != expected) {
                    return std::string(print(value)) + ", expected " + expected;
                }
            }
            return std::string();
        });
        EXPECT_EQ(failure, "") << day.year << '-' << day.month << '-' << day.day;
    }
}

// An instant plus a whole number of days prints the day std::chrono counts
// to, at the instant's own time.
TEST(Oracle, InstantPlusWholeDaysKeepsItsTime) {
    struct Instant {
        int year, month, day, hours, minutes, seconds;
    };
    const Instant instants[] = {
        {2024, 10, 10, 12, 57, 34}, {2000, 1, 1, 0, 0, 0},    {1970, 1, 1, 23, 59, 59},
        {1, 1, 1, 11, 59, 59},      {-4713, 11, 24, 0, 0, 1},
    };
    for (const Instant& i : instants) {
        const Datetime start(i.year, i.month, i.day, i.hours, i.minutes, i.seconds);
        const std::int64_t first = chrono_day_number(i.year, i.month, i.day);
        const std::string failure = in_parallel(0, 1000000, [&](std::int64_t a, std::int64_t b) {
            Printer print;
            FastText text;
            for (std::int64_t k = a; k < b; ++k) {
                const std::string_view expected = text(chrono_date(first + k), i.hours, i.minutes, i.seconds);
                Datetime sum = start;
                sum += Datetime(static_cast<int>(k));
                if (print(sum) != expected) {
                    // Appended, not prefixed: g++ 12 -O3 sees an overlap in "+" + std::string (-Wrestrict).
                    return std::to_string(k) + " days on printed " + std::string(print(sum)) + ", expected " +
                           std::string(expected);
                }
            }
            return std::string();
        });
        EXPECT_EQ(failure, "") << i.year << '-' << i.month << '-' << i.day;
    }
}

// Past std::chrono: noon of a day number n + 1 prints the calendar day after
// that of n, over long runs at the ends of the int years and of the 2^52 days
// a value can print. Each run starts from a date the constructor places.
TEST(Oracle, DaysFollowInARowAtTheExtremes) {
    struct Run {
        Civil start;
        std::int64_t length;
    };
    const Run runs[] = {
        {{INT_MIN, 1, 1}, 2000000},   {{INT_MAX - 5000, 1, 1}, 2000000},  {{-32800, 1, 1}, 1000000},
        {{-10001000, 1, 1}, 1000000}, {{10000000 - 1000, 1, 1}, 1000000},
    };
    for (const Run& run : runs) {
        const double first = stored(Datetime(static_cast<int>(run.start.year), run.start.month, run.start.day));
        Printer print;
        FastText expected;
        Civil date = run.start;
        std::string failure;
        for (std::int64_t k = 0; k < run.length && failure.empty(); ++k, date = next_day(date)) {
            const std::string_view printed = print(holding(first + static_cast<double>(k)));
            if (printed != expected(date)) {
                failure = std::string(printed) + ", expected " + std::string(expected(date));
            }
        }
        EXPECT_EQ(failure, "") << run.start.year;
    }
}

// Near 2^52 days, which no constructor reaches: the printed days follow one
// another, and each is 400 years (146097 days) from the day that many days
// further inside the range.
std::string days_in_a_row_near(double first, double inward) {
    const auto parse = [](std::string_view t) {
        const std::size_t colon = t.find(':', 1);
        return Civil{std::stoll(std::string(t.substr(0, colon))), std::stoi(std::string(t.substr(colon + 1, 2))),
                     std::stoi(std::string(t.substr(colon + 4, 2)))};
    };
    const std::int64_t years = inward > 0 ? 400 : -400;
    Printer print;
    for (double n = first; n < first + 500000 - 1; ++n) {
        std::string today(print(holding(n)));
        const std::string tomorrow(print(holding(n + 1)));
        const std::string inside(print(holding(n + inward)));
        const Civil d = parse(today);
        if (parse(tomorrow) != next_day(d) || parse(inside) != Civil{d.year + years, d.month, d.day} ||
            !today.ends_with("T12:00:00")) {
            return today.append(" then ").append(tomorrow).append(", 400 years inward ").append(inside);
        }
    }
    return {};
}

TEST(Oracle, DaysFollowInARowUpTo2To52Days) {
    const double limit = std::ldexp(1.0, 52);
    EXPECT_EQ(days_in_a_row_near(limit - 500000, -146097), "");
    EXPECT_EQ(days_in_a_row_near(-limit + 1, 146097), "");
}

// Every int year: its first of January and first of March print back, and
// the years between follow the leap-year rule, over a stride of years across
// the whole range and every year at both ends.
TEST(Oracle, IntYearsRoundTripAndFollowTheLeapRule) {
    const auto check = [](std::int64_t a, std::int64_t b, std::int64_t step) {
        Printer print;
        FastText expected;
        for (std::int64_t y = a; y < b; y += step) {
            const int year = static_cast<int>(y);
            for (const Civil date : {Civil{y, 1, 1}, Civil{y, 3, 1}, Civil{y, 12, 31}}) {
                const std::string_view printed = print(Datetime(year, date.month, date.day));
                if (printed != expected(date)) {
                    return std::string(printed) + ", expected " + std::string(expected(date));
                }
            }
            const double length = stored(Datetime(year, 12, 31)) - stored(Datetime(year, 1, 1)) + 1;
            if (length != (leap(y) ? 366 : 365)) {
                return std::to_string(y) + " has " + std::to_string(length) + " days";
            }
        }
        return std::string();
    };
    EXPECT_EQ(in_parallel(INT_MIN, INT_MIN + 200000, [&](auto a, auto b) { return check(a, b, 1); }), "");
    EXPECT_EQ(in_parallel(INT_MAX - 200000, std::int64_t{INT_MAX} + 1, [&](auto a, auto b) { return check(a, b, 1); }),
              "");
    EXPECT_EQ(in_parallel(INT_MIN, std::int64_t{INT_MAX} + 1, [&](auto a, auto b) { return check(a, b, 9973); }), "");
}

}  // namespace
