/*
 * Checks the number a Datetime stores, as calendar dates, times of day, day numbers and arithmetic
 * produce it. stored() reads the double out of the value, and the tests compare it for exact
 * equality with literals, or with another value that must hold the same number. The construction
 * tests run from ordinary dates through fields that carry to the int extremes. The arithmetic test
 * then relies on those constructors for its operands.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "support.hpp"

namespace {

struct DateRow {
    int year, month, day;
    double julian_days;
};

TEST(Construction, DateHoldsTheDayNumberOfItsNoon) {
    // A date alone is a whole number, its noon. The last two rows check the leap day of -4800 from
    // both sides: 1 March -4801 lies 366 days before 1 March -4800 because 29 February -4800 falls
    // between them.
    const DateRow rows[] = {
        {2000, 1, 1, 2451545.0},
        {1970, 1, 1, 2440588.0},
        {1, 1, 1, 1721426.0},
        {0, 1, 1, 1721060.0},
        {-4713, 11, 24, 0.0},
        {-4800, 3, 1, -32044.0},
        {1582, 10, 15, 2299161.0},
        {1582, 10, 4, 2299150.0},  // Gregorian throughout: no switch-over gap
        // The whole int range of years, before -4800 too.
        {INT_MIN, 1, 1, -784350575245.0},
        {INT_MAX, 12, 31, 784354017364.0},
        {-4800, 2, 29, -32045.0},  // -4800 is a leap year
        {-4801, 3, 1, -32044.0 - 366},
    };
    for (const DateRow& row : rows) {
        EXPECT_EQ(stored(Datetime(row.year, row.month, row.day)), row.julian_days)
            << row.year << '-' << row.month << '-' << row.day;
    }
}

// Fields outside their range carry like the calendar.
TEST(Construction, CarriedFieldsEqualTheDateTheyCarryTo) {
    // Each row gives a date with a field out of range, the ordinary date it stands for, and the
    // number both must store. Day 0 is the last day of the month before, so 2024-03-00 is 29
    // February; day -365 of January 2024 is 365 days before 31 December 2023, which is 31 December
    // 2022.
    struct Row {
        int year, month, day, same_year, same_month, same_day;
        double julian_days;
    };
    const Row rows[] = {
        {2024, 13, 1, 2025, 1, 1, 2460677.0},
        {2024, 0, 1, 2023, 12, 1, 2460280.0},
        {2024, 3, 0, 2024, 2, 29, 2460370.0},
        {2024, 1, 32, 2024, 2, 1, 2460342.0},
        {2023, 2, 29, 2023, 3, 1, 2460005.0},
        {2024, 15, 1, 2025, 3, 3, 2460738.0},  // (14 - 15) / 12 truncates to 0: 3 March 2025
        {2024, -10, 1, 2023, 2, 1, 2459977.0},
        {2024, 1, -365, 2022, 12, 31, 2459945.0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(stored(Datetime(r.year, r.month, r.day)), r.julian_days) << r.year << '-' << r.month << '-' << r.day;
        EXPECT_EQ(stored(Datetime(r.same_year, r.same_month, r.same_day)), r.julian_days)
            << r.same_year << '-' << r.same_month << '-' << r.same_day;
    }
}

struct TimeRow {
    int year, month, day, hours, minutes, seconds;
    double julian_days;
};

TEST(Construction, DateAndTimeAddsTheTimeCountedFromNoon) {
    // The fraction is the time minus 12 hours, over a day: midnight gives -0.5, 06:00 gives -0.25
    // and 24:00 gives +0.5. For 12:57:34 it is 3454 s / 86400 s = 0.039976852.
    const TimeRow rows[] = {
        {2024, 10, 10, 12, 57, 34, 2460594.039976852},
        {2000, 1, 1, 0, 0, 0, 2451544.5},
        {2000, 1, 1, 12, 0, 0, 2451545.0},
        {2000, 1, 1, 18, 0, 0, 2451545.25},
        {2000, 1, 1, 24, 0, 0, 2451545.5},
        {2000, 1, 1, 6, 0, 0, 2451544.75},
        {2000, 1, 1, 12, 0, 1, 2451545.0 + 1 / 86400.0},
        {2000, 1, 1, 12, 1, 0, 2451545.0 + 1 / 1440.0},
    };
    for (const TimeRow& row : rows) {
        EXPECT_EQ(stored(Datetime(row.year, row.month, row.day, row.hours, row.minutes, row.seconds)), row.julian_days)
            << row.year << '-' << row.month << '-' << row.day << ' ' << row.hours << ':' << row.minutes << ':'
            << row.seconds;
    }
    EXPECT_EQ(stored(Datetime(2000, 1, 1, 24, 0, 0)), stored(Datetime(2000, 1, 2, 0, 0, 0)));
}

// At noon the time of day contributes nothing, so both constructors must agree even at years where
// the day number is far beyond an int.
TEST(Construction, NoonEqualsTheDateAloneBitForBit) {
    for (const int year : {INT_MIN, -4713, 0, 2000, 5874689, INT_MAX}) {
        EXPECT_EQ(stored(Datetime(year, 7, 15, 12, 0, 0)), stored(Datetime(year, 7, 15))) << year;
    }
}

// The int extremes in every field carry like any other value; the texts come
// from an independent big-integer computation of the same rules.
TEST(Construction, ExtremeIntFieldsCarryToExactValues) {
    struct Row {
        Datetime value;
        const char* text;
    };
    // Sums of such fields do not fit an int, so a row goes wrong if any step wraps. For the last
    // row, 2147483648 s is 24855 days and 3:14:08, and going back that far from midnight of 1
    // January 2000 lands on 20:45:52. INT_MAX hours are 89478485 days and 7 hours, hence 07:00:00.
    const Row rows[] = {
        {Datetime(INT_MAX, INT_MAX, INT_MAX), "2332320228:01:11T12:00:00"},
        {Datetime(INT_MIN, INT_MIN, INT_MIN), "-2332320230:09:20T12:00:00"},
        {Datetime(INT_MAX, INT_MIN, INT_MAX), "1974406286:10:09T12:00:00"},
        {Datetime(INT_MIN, INT_MAX, INT_MIN), "-1974406289:12:23T12:00:00"},
        {Datetime(INT_MAX, 12, INT_MAX), "2153363258:06:09T12:00:00"},
        {Datetime(INT_MIN, 1, INT_MIN), "-2153363259:06:21T12:00:00"},
        {Datetime(0, INT_MAX, 0), "178956970:07:03T12:00:00"},
        {Datetime(0, INT_MIN, 0), "-178956971:03:31T12:00:00"},
        {Datetime(2000, 1, 1, INT_MAX, INT_MAX, INT_MAX), "251134:11:20T12:21:07"},
        {Datetime(2000, 1, 1, INT_MIN, INT_MIN, INT_MIN), "-247135:02:10T10:37:52"},
        {Datetime(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX), "2332569362:11:29T12:21:06"},
        {Datetime(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN), "-2332569365:11:01T10:37:55"},
        {Datetime(2000, 1, 1, INT_MAX, 0, 0), "246983:10:09T07:00:00"},
        {Datetime(2000, 1, 1, 0, 0, INT_MIN), "1931:12:13T20:45:52"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text(row.value), row.text);
    }
    // The texts show whole seconds only; these two lines pin the stored numbers themselves.
    EXPECT_EQ(stored(Datetime(INT_MAX, INT_MAX, INT_MAX)), 851864191945.0);
    EXPECT_EQ(stored(Datetime(INT_MIN, INT_MIN, INT_MIN)), -851860750283.0);
}

TEST(Construction, FourHundredYearsAreAlways146097Days) {
    // The largest year is INT_MAX - 400 so that year + 400 below still fits an int. Months 1 and 2
    // come before a leap day and 3 and 12 after it, so the span must be 400 * 365 + 97 days
    // wherever in the year it starts.
    for (const int year : {INT_MIN, INT_MIN + 401, -1000000, -4801, -4800, 0, 1000000, INT_MAX - 400}) {
        for (const int month : {1, 2, 3, 12}) {
            EXPECT_EQ(stored(Datetime(year + 400, month, 1)) - stored(Datetime(year, month, 1)), 146097.0)
                << year << '-' << month;
        }
    }
}

// A single int is taken as a day number, not a year: 0 is noon of 24 November -4713, and negative
// numbers count back from there.
TEST(Construction, DayNumberIsNoonOfThatDay) {
    EXPECT_EQ(stored(Datetime(2451545)), 2451545.0);
    EXPECT_EQ(stored(Datetime(-32044)), -32044.0);
    EXPECT_EQ(stored(Datetime(INT_MIN)), static_cast<double>(INT_MIN));
    EXPECT_EQ(stored(Datetime(0)), stored(Datetime(-4713, 11, 24)));
}

TEST(Arithmetic, AddsAndSubtractsTheStoredNumbers) {
    Datetime d(2024, 10, 10, 12, 57, 34);
    const Datetime year_one(1, 1, 1);
    // The operator must return the object itself, not a copy, so the addresses are compared.
    Datetime& result = (d += year_one);
    EXPECT_EQ(&result, &d);
    EXPECT_EQ(stored(d), 4182020.039976852);

    // 18:00 is a quarter day after noon, and quarters and whole days are exact in binary, so these
    // sums can be compared without a tolerance.
    const Datetime a(2000, 1, 1, 18, 0, 0);
    const Datetime b(30);
    const Datetime sum = a + b;
    const Datetime difference = a - b;
    EXPECT_EQ(stored(sum), 2451545.25 + 30);
    EXPECT_EQ(stored(difference), 2451545.25 - 30);
    EXPECT_EQ(stored(a), 2451545.25);  // + and - leave both operands alone
    EXPECT_EQ(stored(b), 30.0);

    // The compound form must match a - b, and adding the 30 days back restores the starting number
    // exactly, since nothing was rounded on the way.
    Datetime c = a;
    Datetime& back = (c -= b);
    EXPECT_EQ(&back, &c);
    EXPECT_EQ(stored(c), stored(difference));
    c += 30;  // an int is a count of days
    EXPECT_EQ(stored(c), stored(a));
}

}  // namespace
