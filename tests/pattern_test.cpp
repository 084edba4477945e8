// Text by a pattern, against oracles: glibc's strftime, strptime and timegm
// in the C locale for every directive they share, Python's strptime (a
// committed table) for week dates, days of the year and two-digit years,
// the library's own fraction writer and reader for fractions, and the
// string constructor for what reading gives. Then round trips, texts from
// the wild, and every error with its byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support.hpp"

#ifdef DATETIME_TEST_ISO_WEEK
#include <date/iso_week.h>
#endif

namespace {

using Form = Datetime::form;

// glibc's %s reads the broken-down time as local time: UTC here.
void in_utc() {
    setenv("TZ", "UTC", 1);  // NOLINT(concurrency-mt-unsafe): set before any other thread reads it
    tzset();
}

// Years 1000 to 9999 of Unix seconds: glibc's time_t has 64 bits under
// -m32 too, as the build asks with _TIME_BITS=64.
static_assert(sizeof(std::time_t) >= 8, "glibc's 64-bit time_t (_TIME_BITS=64)");
constexpr std::int64_t first_second = -30610224000;  // 1000-01-01T00:00:00Z
constexpr std::int64_t last_second = 253402300799;   // 9999-12-31T23:59:59Z

std::string glibc_text(std::int64_t unix_seconds, const char* pattern) {
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm fields{};
    gmtime_r(&t, &fields);
    char buffer[512];
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &fields);
    return {buffer, n};
}

// What glibc reads a text as: the Unix seconds, or nothing where strptime
// does not take the whole text.
std::optional<std::int64_t> glibc_reads(const std::string& input, const char* pattern) {
    std::tm fields{};
    const char* const end = strptime(input.c_str(), pattern, &fields);
    if (end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(timegm(&fields));
}

Datetime of_unix(std::int64_t s) {
    return Datetime::from_time_point(std::chrono::sys_seconds(std::chrono::seconds(s)));
}

// The six-field value of a Unix second, from glibc's fields of it.
Datetime six_fields(std::int64_t unix_seconds) {
    const auto t = static_cast<std::time_t>(unix_seconds);
    std::tm f{};
    gmtime_r(&t, &f);
    return {f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec};
}

bool same_bits(const Datetime& a, const Datetime& b) { return bits_of(stored(a)) == bits_of(stored(b)); }

// The message parse throws, or "reads" where it does not throw.
std::string refusal(const std::string& input, const char* pattern) {
    try {
        const Datetime value = Datetime::parse(input, pattern);
        return "reads as " + to_string(value, Form::rfc3339, Datetime::shortest);
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

std::string rfc(const Datetime& value) { return to_string(value, Form::rfc3339, Datetime::shortest); }

// Writes the pattern into a buffer of exactly `room` bytes preset to '#':
// the end, or nullptr, and whether the bytes past what it wrote are untouched.
struct Written {
    bool ok;
    std::string input;
    bool untouched;
};

Written write_into(std::size_t room, const Datetime& value, const char* pattern) {
    std::vector<char> buffer(room + 1, '#');
    char* const end = to_chars(buffer.data(), buffer.data() + room, value, pattern);
    const std::size_t used = end == nullptr ? 0 : static_cast<std::size_t>(end - buffer.data());
    bool untouched = true;
    for (std::size_t i = used; i < buffer.size(); ++i) {
        untouched = untouched && buffer[i] == '#';
    }
    return {end != nullptr, std::string(buffer.data(), used), untouched};
}

// Every directive glibc shares, with literal text between them. %Z is not
// among them: glibc calls UTC "GMT".
const char* const shared_directives =
    "%Y %y %m %d %e %j %H %I %p %M %S %a %A %b %B %G %V %u %w %s %z %F %T %R%n%t%% at [%%] '%d.%m.'";

TEST(PatternGlibc, EveryDayOfFourHundredYearsWritesAndReadsAsGlibc) {
    in_utc();
    // 1600-03-01 to 2000-02-29, a whole cycle of the calendar and of the
    // ISO weeks, each day at another time of day.
    const char* const readable = "%A, %e %B %Y %I:%M:%S %p (%j)";
    const std::int64_t start = -11670912000;
    for (std::int64_t k = 0; k < 146097; ++k) {
        const std::int64_t s = start + k * 86400 + (k * 7919) % 86400;
        ASSERT_EQ(to_string(of_unix(s), shared_directives), glibc_text(s, shared_directives)) << s;
        const std::string input = to_string(of_unix(s), readable);
        ASSERT_EQ(glibc_reads(input, readable), s) << input;
        ASSERT_TRUE(same_bits(Datetime::parse(input, readable), six_fields(s))) << input;
    }
}

TEST(PatternGlibc, RandomSecondsWriteAsStrftime) {
    in_utc();
    std::mt19937_64 random(21);
    std::uniform_int_distribution<std::int64_t> second(first_second, last_second);
    for (int i = 0; i < 50000; ++i) {
        const std::int64_t s = second(random);
        ASSERT_EQ(to_string(of_unix(s), shared_directives), glibc_text(s, shared_directives)) << s;
    }
    // The ends of the range, and the seconds either side of the epoch.
    for (const std::int64_t s : {first_second, last_second, std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}}) {
        EXPECT_EQ(to_string(of_unix(s), shared_directives), glibc_text(s, shared_directives)) << s;
    }
}

// What glibc reads back from the library's text is the instant it wrote,
// and the library reads the same: the six-field value of that second.
TEST(PatternGlibc, StrptimeAndParseReadTheSameInstant) {
    in_utc();
    struct Case {
        const char* pattern;
        std::int64_t first, last;  // the seconds it names once
        bool whole_minutes;
    };
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", first_second, last_second, false},
        {"%a, %d %b %Y %T", first_second, last_second, false},
        {"%A %e %B %Y %I:%M:%S %p", first_second, last_second, false},
        {"%Y %j %R", first_second, last_second, true},
        {"%F%t%T%n", first_second, last_second, false},
        {"%y%m%d %H%M%S", -31536000, 3124223999, false},  // 1969 to 2068
        {"%s", 0, last_second, false},                    // glibc reads no sign
    };
    std::mt19937_64 random(22);
    for (const Case& c : cases) {
        std::uniform_int_distribution<std::int64_t> second(c.first, c.last);
        for (int i = 0; i < 20000; ++i) {
            std::int64_t s = second(random);
            if (c.whole_minutes) {
                s -= (s % 60 + 60) % 60;
            }
            const std::string input = to_string(of_unix(s), c.pattern);
            ASSERT_EQ(glibc_reads(input, c.pattern), s) << c.pattern << ' ' << input;
            ASSERT_TRUE(same_bits(Datetime::parse(input, c.pattern), six_fields(s))) << c.pattern << ' ' << input;
        }
    }
}

TEST(PatternGlibc, OffsetAndZoneOfAValue) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    EXPECT_EQ(to_string(d, "%z %Ez %Z"), "+0000 +00:00 UTC");
    EXPECT_EQ(to_string(Datetime(-44, 3, 15), "%z|%Ez|%Z"), "+0000|+00:00|UTC");
}

// Beyond glibc's years, negative ones too: the date directives against
// std::chrono's calendar and Hinnant's ISO weeks, for every day of the 400
// years -200 to 199 and random days of years -32767 to 32767.
TEST(PatternChrono, DateDirectivesOfEveryYearSign) {
#ifdef DATETIME_TEST_ISO_WEEK
    using namespace std::chrono;
    static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const auto year_text = [](int y) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, y < 0 ? "-%04d" : "%04d", std::abs(y));
        return std::string(buffer);
    };
    const auto check = [&](sys_days d) {
        const year_month_day date(d);
        const iso_week::year_weeknum_weekday week(date::sys_days(date::days(d.time_since_epoch().count())));
        const int y = static_cast<int>(date.year());
        const unsigned m = static_cast<unsigned>(date.month());
        const unsigned w = weekday(d).c_encoding();
        const long long yday = (d - sys_days(date.year() / January / 1)).count() + 1;
        char expected[200];
        std::snprintf(expected, sizeof expected, "%s-W%02u-%u %03lld %.3s %s %u %s %02d %s %.3s %s-%02u-%02u %lld",
                      year_text(static_cast<int>(week.year())).c_str(), static_cast<unsigned>(week.weeknum()),
                      static_cast<unsigned>(week.weekday()), yday, weekdays[w], weekdays[w], w, year_text(y).c_str(),
                      ((y % 100) + 100) % 100, months[m - 1], months[m - 1], year_text(y).c_str(), m,
                      static_cast<unsigned>(date.day()), d.time_since_epoch().count() * 86400LL + 43200);
        const Datetime noon(y, static_cast<int>(m), static_cast<int>(static_cast<unsigned>(date.day())));
        return to_string(noon, "%G-W%V-%u %j %a %A %w %Y %y %B %b %F %s") == expected
                   ? std::string()
                   : to_string(noon, "%G-W%V-%u %j %a %A %w %Y %y %B %b %F %s") + " != " + expected;
    };
    for (sys_days d = sys_days(year{-200} / January / 1); d < sys_days(year{200} / January / 1); d += days(1)) {
        const std::string fault = check(d);
        ASSERT_TRUE(fault.empty()) << fault;
    }
    std::mt19937_64 random(28);
    std::uniform_int_distribution<int> day(sys_days(year{-32767} / January / 1).time_since_epoch().count(),
                                           sys_days(year{32767} / December / 31).time_since_epoch().count());
    for (int i = 0; i < 50000; ++i) {
        const std::string fault = check(sys_days(days(day(random))));
        ASSERT_TRUE(fault.empty()) << fault;
    }
#else
    GTEST_SKIP() << "date/iso_week.h not found (Debian: libhowardhinnant-date-dev)";
#endif
}

// The years %Y and %G write at the edges of their four digits, of the sign
// and of int, and what each reads back as.
TEST(PatternYears, WrittenWithAtLeastFourDigitsAndASign) {
    struct Case {
        int year;
        const char* year_text;
        const char* year_of_century;  // floor modulo 100, as POSIX has it for years below 0
    };
    const Case cases[] = {
        {0, "0000", "00"},
        {1, "0001", "01"},
        {999, "0999", "99"},
        {9999, "9999", "99"},
        {10000, "10000", "00"},
        {99999, "99999", "99"},
        {-1, "-0001", "99"},
        {-9999, "-9999", "01"},
        {-10000, "-10000", "00"},
        {2147483647, "2147483647", "47"},
        {-2147483647 - 1, "-2147483648", "52"},
    };
    for (const Case& c : cases) {
        // The first Thursday of a year is in week 1 of the same ISO year.
        Datetime thursday(c.year, 1, 1);
        while (thursday.weekday() != 4) {
            thursday += Datetime(1);
        }
        const std::string year = c.year_text;
        std::string expected = year;
        expected.append("|").append(c.year_of_century).append("|").append(year).append("-W01-4|").append(year);
        expected += "-01-0";
        const char* const pattern = "%Y|%y|%G-W%V-%u|%F";
        const std::string written = to_string(thursday, pattern);
        EXPECT_EQ(written.substr(0, written.size() - 1), expected) << c.year;
        const Written exact = write_into(written.size(), thursday, pattern);
        EXPECT_TRUE(exact.ok && exact.input == written && exact.untouched) << c.year;
        EXPECT_FALSE(write_into(written.size() - 1, thursday, pattern).ok) << c.year;
        for (const char* read : {"%Y|%G-W%V-%u|%F", "%G-W%V-%u", "%Y-%j"}) {
            const std::string input = to_string(thursday, read);
            EXPECT_TRUE(same_bits(Datetime::parse(input, read), thursday)) << input;
        }
    }
}

// ---- Python's strptime, from tests/data/pattern_python.txt

std::vector<std::string> python_rows() {
    const std::string here = __FILE__;
    std::ifstream file(here.substr(0, here.rfind('/') + 1) + "data/pattern_python.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            rows.push_back(line);
        }
    }
    return rows;
}

TEST(PatternPython, WeekDatesDaysOfTheYearAndTwoDigitYears) {
    const std::vector<std::string> rows = python_rows();
    ASSERT_GT(rows.size(), 8000u) << "tests/data/pattern_python.txt";
    int read = 0;
    int refused = 0;
    for (const std::string& row : rows) {
        std::vector<std::string> cells;
        std::stringstream in(row);
        for (std::string cell; std::getline(in, cell, '|');) {
            cells.push_back(cell);
        }
        ASSERT_EQ(cells.size(), 4u) << row;
        const std::string& input = cells[0];
        const char* const pattern = cells[1].c_str();
        Datetime value = Datetime::from_julian_date(-1);
        const char* const end = from_chars(input.data(), input.data() + input.size(), value, pattern);
        if (cells[2] == "error" || cells[3] == "other") {
            // Python refuses it, or carries it into another date's fields
            // (2021-W53-1 as 2022-01-03): no date has these fields.
            EXPECT_TRUE(end == nullptr && stored(value) == -1) << row << " reads as " << rfc(value);
            EXPECT_THROW(Datetime::parse(input, pattern), std::invalid_argument) << row;
            ++refused;
        } else {
            ASSERT_EQ(end, input.data() + input.size()) << row;
            // A date alone is its noon, as Datetime("2024-10-10") is.
            EXPECT_TRUE(same_bits(value, Datetime(cells[2]))) << row << " reads as " << rfc(value);
            ++read;
        }
    }
    EXPECT_GT(read, 7000);
    EXPECT_GT(refused, 500);
}

// ---- One rounding

// The fields of an ISO text: year, month, day, hour, minute, second.
struct TextFields {
    long long year;
    int month, day, hour, minute, second;
};

TextFields fields_of_iso(const std::string& iso) {
    TextFields f{};
    // NOLINTNEXTLINE(cert-err34-c): the text is the library's own ISO form
    const int n =
        std::sscanf(iso.c_str(), "%lld-%d-%dT%d:%d:%d", &f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second);
    EXPECT_EQ(n, 6) << iso;
    return f;
}

std::string fraction_pattern(int n) {
    return "%Y-%m-%dT%H:%M:%E" + (n < 0 ? std::string("*") : std::to_string(n)) + "S";
}

TEST(PatternRounding, TheSecondIsThatOfTheIsoTextAtEveryPrecision) {
    std::mt19937_64 random(23);
    // Years 1000 to 9999, near today, and Julian dates of every int year.
    std::uniform_real_distribution<double> wide(Datetime(-2147483647 - 1, 1, 1).julian_date(),
                                                Datetime(2147483647, 12, 31).julian_date());
    std::uniform_real_distribution<double> years(2086302.5, 5373484.5);
    std::uniform_real_distribution<double> today(2460000.0, 2461000.0);
    for (int i = 0; i < 30000; ++i) {
        const double jd = i % 3 == 0 ? wide(random) : i % 3 == 1 ? years(random) : today(random);
        const Datetime v = Datetime::from_julian_date(jd);
        EXPECT_EQ(to_string(v, "%Y-%m-%dT%H:%M:%S"), to_string(v, '-')) << jd;
        for (int n = 1; n <= 9; ++n) {
            ASSERT_EQ(to_string(v, fraction_pattern(n)), to_string(v, Form::iso, n)) << jd << ' ' << n;
        }
        ASSERT_EQ(to_string(v, fraction_pattern(-1)), to_string(v, Form::iso, Datetime::shortest)) << jd;
    }
    // Zero of either sign, and below the smallest normal double.
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (const double jd : {0.0, -0.0, tiny, -tiny, 0x1p-1022, -0x1p-1022}) {
        const Datetime v = holding(jd);
        for (int n = -1; n <= 9; ++n) {
            const std::string iso = n == 0 ? to_string(v, '-') : to_string(v, Form::iso, n);
            EXPECT_EQ(to_string(v, n == 0 ? "%Y-%m-%dT%H:%M:%S" : fraction_pattern(n)), iso) << jd << ' ' << n;
        }
    }
}

// Every other field is that of the rounded text: weekday, day of the year,
// ISO week, 12-hour clock and Unix seconds of the second the fraction
// carried into, as glibc writes them for that second.
TEST(PatternRounding, EveryFieldIsTakenFromTheOneRounding) {
    in_utc();
    const char* const derived = "%a %A %b %B %d %e %j %u %w %G %V %I %p %s %y";
    std::mt19937_64 random(24);
    std::uniform_real_distribution<double> jd(2440587.5 + static_cast<double>(first_second) / 86400,
                                              2440587.5 + static_cast<double>(last_second) / 86400);
    std::uniform_int_distribution<int> precision(-1, 9);
    for (int i = 0; i < 30000; ++i) {
        // Half the values a few microseconds before midnight, where the
        // fraction carries into the next day.
        double day = jd(random);
        if (i % 2 == 0) {
            day = std::floor(day - 0.5) + 0.5 - std::ldexp(static_cast<double>(random() % 1024), -40);
        }
        const Datetime v = Datetime::from_julian_date(day);
        const int n = precision(random);
        const std::string iso = n == 0 ? to_string(v, '-') : to_string(v, Form::iso, n);
        const TextFields f = fields_of_iso(iso);
        using namespace std::chrono;
        const sys_days date{year_month_day{year{static_cast<int>(f.year)}, month{static_cast<unsigned>(f.month)},
                                           std::chrono::day{static_cast<unsigned>(f.day)}}};
        const std::int64_t s = std::int64_t{date.time_since_epoch().count()} * 86400 + std::int64_t{f.hour} * 3600 +
                               f.minute * 60LL + f.second;
        const std::string pattern = std::string(derived) + "|" + (n == 0 ? "%FT%T" : fraction_pattern(n));
        ASSERT_EQ(to_string(v, pattern), glibc_text(s, derived) + "|" + iso) << day << ' ' << n;
    }
}

TEST(PatternRounding, TheLastFractionOfADayIsTheNextDayInEveryField) {
    const Datetime v("2024-10-10T23:59:59.9996");
    EXPECT_EQ(to_string(v, "%a %d %b %Y %H:%M:%E3S"), "Fri 11 Oct 2024 00:00:00.000");
    EXPECT_EQ(to_string(v, "%A %j %G-W%V-%u %w %I %p %s %S %E3S"),
              "Friday 285 2024-W41-5 5 12 AM 1728604800 00 00.000");
    EXPECT_EQ(to_string(v, "%a %F %T"), "Fri 2024-10-11 00:00:00");  // to the second, half up
    EXPECT_EQ(to_string(v, "%a %F %H:%M:%E4S"), "Thu 2024-10-10 23:59:59.9996");
    const Datetime year_end("2024-12-31T23:59:59.99996");
    EXPECT_EQ(to_string(year_end, "%a %Y %j %G-W%V-%u %E4S"), "Wed 2025 001 2025-W01-3 00.0000");
    EXPECT_EQ(to_string(year_end, "%a %Y %j %G-W%V-%u %E5S"), "Tue 2024 366 2025-W01-2 59.99996");
    EXPECT_EQ(to_string(Datetime("2024-10-10T23:59:59.51"), "%F %T"), "2024-10-11 00:00:00");
    EXPECT_EQ(to_string(Datetime("2024-10-10T23:59:59.49"), "%F %T"), "2024-10-10 23:59:59");
    // %S is whole seconds, whatever the fraction directive's precision.
    EXPECT_EQ(to_string(Datetime("2024-10-10T12:57:34.75Z"), "%S %E2S %T"), "34 34.75 12:57:34");
}

// ---- Round trips

std::vector<double> round_trip_values() {
    std::mt19937_64 random(25);
    // Noon of the first and last days of int years: a double there holds
    // about ten seconds, so that midnight may print in the year beyond.
    const double first_day = Datetime(-2147483647 - 1, 1, 1).julian_date();
    const double last_day = Datetime(2147483647, 12, 31).julian_date();
    std::uniform_real_distribution<double> wide(first_day, last_day);
    std::uniform_real_distribution<double> four_digits(Datetime(-9999, 1, 1).julian_date(),
                                                       Datetime(9999, 12, 31).julian_date());
    std::uniform_real_distribution<double> today(2460000.0, 2461000.0);
    std::uniform_int_distribution<int> exponent(-1074, 39);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  first_day,
                                  last_day,
                                  Datetime(0, 1, 1, 0, 0, 0).julian_date(),
                                  Datetime(9999, 12, 31, 23, 59, 59).julian_date(),
                                  2460594.5};
    for (int i = 0; i < 6000; ++i) {
        switch (i % 4) {
            case 0:
                values.push_back(wide(random));
                break;
            case 1:
                values.push_back(four_digits(random));
                break;
            case 2:
                values.push_back(today(random));
                break;
            default: {
                // Every binade from the smallest subnormal to 2^39 days, either sign.
                const double v = std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(random), exponent(random));
                values.push_back(random() % 2 == 0 ? -v : v);
            }
        }
    }
    return values;
}

// Years -9999 to 9999, which %Y writes as four digits after any sign.
bool four_digit_year(double jd) {
    return jd >= Datetime(-9999, 1, 1, 0, 0, 0).julian_date() && jd < Datetime(10000, 1, 1, 0, 0, 0).julian_date();
}

TEST(PatternRoundTrip, EveryValueReadsBackBitForBit) {
    struct Case {
        const char* pattern;
        bool four_digits_only;
    };
    const Case cases[] = {
        {"%FT%H:%M:%E*S%Ez", false},
        {"%F %H:%M:%E*S %z", false},
        {"%Y%m%dT%H%M%E*S%z", true},
        {"%G-W%V-%uT%H:%M:%E*S%z", false},
        {"%Y-%jT%H:%M:%E*S%Ez", false},
        {"%a, %d %b %Y %I:%M:%E*S %p %Z", false},
        {"%A %e %B %Y, %H.%M.%E*S %Ez (%s)", false},
        {"%G-W%V-%w %H:%M:%E*S %z", false},
    };
    for (const double jd : round_trip_values()) {
        const Datetime x = Datetime::from_julian_date(jd);
        // -0.0 reads as 0.0; told on the bits, as -ffast-math takes the two for one.
        const Datetime expected = Datetime::from_julian_date(bits_of(jd) == bits_of(-0.0) ? 0.0 : jd);
        for (const Case& c : cases) {
            if (c.four_digits_only && !four_digit_year(jd)) {
                continue;
            }
            const std::string input = to_string(x, c.pattern);
            Datetime read = Datetime::from_julian_date(-1);
            const char* const end = from_chars(input.data(), input.data() + input.size(), read, c.pattern);
            ASSERT_EQ(end, input.data() + input.size())
                << c.pattern << ' ' << input << ' ' << refusal(input, c.pattern);
            ASSERT_TRUE(same_bits(read, expected)) << c.pattern << ' ' << input << " reads as " << rfc(read);
        }
    }
}

TEST(PatternRoundTrip, UnixSecondsOfWholeSecondsReadBack) {
    std::mt19937_64 random(26);
    std::uniform_int_distribution<int> year(-2147483647 - 1, 2147483647);
    std::uniform_int_distribution<int> day(1, 28);
    std::uniform_int_distribution<int> second(0, 86399);
    for (int i = 0; i < 20000; ++i) {
        const int s = second(random);
        const int y = i % 2 == 0 ? year(random) : 1900 + i % 200;
        const Datetime x(y, 1 + i % 12, day(random), s / 3600, s / 60 % 60, s % 60);
        for (const char* pattern : {"%s", "%s %z", "@%s"}) {
            const std::string input = to_string(x, pattern);
            ASSERT_TRUE(same_bits(Datetime::parse(input, pattern), x)) << pattern << ' ' << input;
        }
    }
}

// ---- Reading

// The text of `whole` seconds plus the fraction (".ddd" or ""): below 0 a
// fraction that is not zero counts back from the next whole second,
// -2 + .25 being "-1.75".
std::string unix_text(long long whole, std::string fraction) {
    if (whole >= 0 || fraction.find_first_not_of(".0") == std::string::npos) {
        return std::to_string(whole) + fraction;
    }
    // 1 - 0.F, digit by digit: the trailing zeros stay, the last digit
    // that is not zero d becomes 10 - d and those before it 9 - d.
    const std::size_t last = fraction.find_last_not_of('0');
    for (std::size_t i = 1; i <= last; ++i) {
        const int digit = fraction[i] - '0';
        fraction[i] = static_cast<char>('0' + (i == last ? 10 - digit : 9 - digit));
    }
    return "-" + std::to_string(-(whole + 1)) + fraction;
}

// Random fields written as RFC 3339 and rearranged into other patterns read
// as the string constructor reads the RFC 3339 text, bit for bit.
TEST(PatternReading, AsTheStringConstructorReadsTheSameInstant) {
    std::mt19937_64 random(27);
    std::uniform_int_distribution<int> year(-9999, 9999);
    std::uniform_int_distribution<int> offset_minutes(-23 * 60 - 59, 23 * 60 + 59);
    std::uniform_int_distribution<int> digit_count(0, 24);
    for (int i = 0; i < 20000; ++i) {
        const int y = i % 2 == 0 ? year(random) : 1900 + i % 200;
        const int m = 1 + static_cast<int>(random() % 12);
        const int d = 1 + static_cast<int>(random() % static_cast<unsigned>(Datetime::days_in_month(y, m)));
        const int s = static_cast<int>(random() % 86400);
        const int count = i % 4 == 0 ? 0 : digit_count(random);
        std::string fraction = count == 0 ? "" : ".";
        for (int k = 0; k < count; ++k) {
            fraction += static_cast<char>('0' + random() % 10);
        }
        const int offset = i % 3 == 0 ? 0 : offset_minutes(random);
        const char sign = offset < 0 ? '-' : '+';
        const int hh = std::abs(offset) / 60;
        const int mm = std::abs(offset) % 60;
        const char* const year_form = y < 0 ? "-%04d" : "%04d";
        char year_text[16];
        std::snprintf(year_text, sizeof year_text, year_form, std::abs(y));
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s-%02d-%02dT%02d:%02d:%02d%s%c%02d:%02d", year_text, m, d, s / 3600,
                      s / 60 % 60, s % 60, fraction.c_str(), sign, hh, mm);
        const std::string rfc3339 = buffer;
        const Datetime expected{rfc3339};
        ASSERT_TRUE(same_bits(Datetime::parse(rfc3339, "%Y-%m-%dT%H:%M:%S%Ez"), expected)) << rfc3339;
        ASSERT_TRUE(same_bits(Datetime::parse(rfc3339, "%FT%H:%M:%E3S%z"), expected)) << rfc3339;
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%s %02d:%02d:%02d%s %c%02d%02d", d, m, year_text, s / 3600,
                      s / 60 % 60, s % 60, fraction.c_str(), sign, hh, mm);
        ASSERT_TRUE(same_bits(Datetime::parse(buffer, "%d/%m/%Y %H:%M:%S %z"), expected)) << buffer;
        // The fraction after a comma, the day of the year, and %E*S.
        const int yday = Datetime(y, m, d).day_of_year();
        std::string comma = fraction;
        if (!comma.empty()) {
            comma[0] = ',';
        }
        std::snprintf(buffer, sizeof buffer, "%s-%03d %02d%02d%02d%s%c%02d%02d", year_text, yday, s / 3600, s / 60 % 60,
                      s % 60, comma.c_str(), sign, hh, mm);
        ASSERT_TRUE(same_bits(Datetime::parse(buffer, "%Y-%j %H%M%E*S%z"), expected)) << buffer;
        if (offset == 0) {
            // Unix seconds with the same fraction, counted by std::chrono.
            using namespace std::chrono;
            const sys_days date{year_month_day{std::chrono::year{y}, month{static_cast<unsigned>(m)},
                                               std::chrono::day{static_cast<unsigned>(d)}}};
            const long long since_1970 = date.time_since_epoch().count() * 86400LL + s;
            const std::string seconds = unix_text(since_1970, fraction);
            ASSERT_TRUE(same_bits(Datetime::parse(seconds, "%s"), expected)) << seconds << ' ' << rfc3339;
        }
    }
}

// Seconds before 1970 with a long fraction at the exact midpoint of two
// doubles, where a digit's error in the complement of the fraction would
// round to the other one: -675 (2k - 1) / 2^25 s is the midpoint of the
// Julian dates 2440587.5 - k 2^-31 and the next double up, 25 digits after
// the point. The same instant in RFC 3339 is the oracle.
TEST(PatternReading, NegativeSecondsAtTiesReadAsTheirRfc3339Text) {
    // The 25 digits of numerator / 2^25, below 1.
    const auto fraction_digits = [](std::uint64_t numerator) {
        std::string out;
        for (int i = 0; i < 25; ++i) {
            numerator *= 10;
            out += static_cast<char>('0' + (numerator >> 25));
            numerator &= (1u << 25) - 1;
        }
        return out;
    };
    for (const std::uint64_t k :
         {1ull, 2ull, 3ull, 4ull, 1000ull, 1001ull, 40000ull, 40001ull, 1400000ull, 1400001ull}) {
        const std::uint64_t x = 675 * (2 * k - 1);  // |seconds| times 2^25
        const std::uint64_t whole = x >> 25;
        const std::uint64_t part = x & ((1u << 25) - 1);
        std::string seconds = std::to_string(whole);  // built in steps: g++ 12 -O3 misreads "-" + a temporary
        seconds.insert(seconds.begin(), '-');
        seconds += '.';
        seconds += fraction_digits(part);
        // Before 1970-01-01T00:00:00 by whole + part: second 59 - whole of
        // the minute before, plus 1 - part.
        char second[3];
        std::snprintf(second, sizeof second, "%02d", static_cast<int>(59 - whole));
        const std::string rfc3339 =
            std::string("1969-12-31T23:59:") + second + "." + fraction_digits((1u << 25) - part) + "Z";
        const Datetime expected{rfc3339};
        EXPECT_TRUE(same_bits(Datetime::parse(seconds, "%s"), expected)) << seconds << ' ' << rfc3339;
        const double lower = 2440587.5 - static_cast<double>(k) * 0x1p-31;
        EXPECT_TRUE(stored(expected) == lower || stored(expected) == lower + 0x1p-31) << rfc3339;
    }
}

TEST(PatternReading, TextsFromTheWild) {
    struct Case {
        const char* input;
        const char* pattern;
        const char* rfc3339;  // what the string constructor reads the same instant from
    };
    const Case cases[] = {
        // HTTP's IMF-fixdate and its two obsolete forms.
        {"Thu, 10 Oct 2024 12:57:34 GMT", "%a, %d %b %Y %H:%M:%S GMT", "2024-10-10T12:57:34Z"},
        {"Thu, 10 Oct 2024 12:57:34 GMT", "%a, %d %b %Y %T %Z", "2024-10-10T12:57:34Z"},
        {"Thursday, 10-Oct-24 12:57:34 GMT", "%A, %d-%b-%y %H:%M:%S GMT", "2024-10-10T12:57:34Z"},
        {"Thu Oct  3 12:57:34 2024", "%a %b %e %H:%M:%S %Y", "2024-10-03T12:57:34Z"},
        {"Thu Oct 10 12:57:34 2024", "%a %b %e %H:%M:%S %Y", "2024-10-10T12:57:34Z"},
        // Mail (RFC 5322): an offset, the weekday and the seconds optional.
        {"Thu, 10 Oct 2024 14:57:34 +0200", "%a, %d %b %Y %H:%M:%S %z", "2024-10-10T12:57:34Z"},
        {"10 Oct 2024 07:57:34 -0500", "%d %b %Y %H:%M:%S %z", "2024-10-10T12:57:34Z"},
        {"Thu, 10 Oct 2024 12:57 -0000", "%a, %d %b %Y %H:%M %z", "2024-10-10T12:57:00Z"},
        {"Thu,  3 Oct 2024 12:57:34 +0000", "%a, %e %b %Y %T %z", "2024-10-03T12:57:34Z"},
        // Apache and NCSA logs.
        {"10/Oct/2024:12:57:34 +0000", "%d/%b/%Y:%H:%M:%S %z", "2024-10-10T12:57:34Z"},
        {"[10/Oct/2024:05:57:34 -0700]", "[%d/%b/%Y:%H:%M:%S %z]", "2024-10-10T12:57:34Z"},
        // File names, spreadsheets, clocks.
        {"20241010T125734", "%Y%m%dT%H%M%S", "2024-10-10T12:57:34"},
        {"backup-20241010-125734.tar", "backup-%Y%m%d-%H%M%S.tar", "2024-10-10T12:57:34"},
        {"10/10/2024", "%m/%d/%Y", "2024-10-10"},
        {"1/2/2024", "%m/%d/%Y", "2024-01-02"},
        {"10.10.2024", "%d.%m.%Y", "2024-10-10"},
        {"3.1.2024", "%d.%m.%Y", "2024-01-03"},
        {"10/10/2024 12:57 PM", "%m/%d/%Y %I:%M %p", "2024-10-10T12:57:00"},
        {"10/10/2024 12:05 am", "%m/%d/%Y %I:%M %p", "2024-10-10T00:05:00"},
        {"10/10/2024 1:00 pm", "%m/%d/%Y %I:%M %p", "2024-10-10T13:00:00"},
        {"10/10/2024 11:59:59 PM", "%m/%d/%Y %I:%M:%S %p", "2024-10-10T23:59:59"},
        {"2024-284T12:57:34", "%Y-%jT%H:%M:%S", "2024-10-10T12:57:34"},
        {"2024-W41-4", "%G-W%V-%u", "2024-10-10"},
        {"2024W414", "%GW%V%u", "2024-10-10"},
        {"2024414", "%G%V%u", "2024-10-10"},
        {"2024284125734", "%Y%j%H%M%S", "2024-10-10T12:57:34"},
        {"-00440315", "%Y%m%d", "-0044-03-15"},
        {"2024-W41-4T12:57:34Z", "%G-W%V-%uT%H:%M:%S%z", "2024-10-10T12:57:34Z"},
        {"2020-W53-5", "%G-W%V-%u", "2021-01-01"},
        {"2025-W01-1", "%G-W%V-%u", "2024-12-30"},
        // The last day of int years is in the ISO year beyond.
        {"2147483648-W01-2", "%G-W%V-%u", "2147483647-12-31"},
        // Unix seconds, with a fraction and before 1970.
        {"1728565054", "%s", "2024-10-10T12:57:34Z"},
        {"1728565054.25", "%s", "2024-10-10T12:57:34.25Z"},
        {"-1.5", "%s", "1969-12-31T23:59:58.5Z"},
        {"-0.25", "%s", "1969-12-31T23:59:59.75Z"},
        {"+0", "%s", "1970-01-01T00:00:00Z"},
        {"-86400", "%s", "1969-12-31T00:00:00Z"},
        {"1728565054,5 +0200", "%s %z", "2024-10-10T12:57:34.5Z"},  // seconds count from UTC
        // Names in any case, full or abbreviated, and runs of white space.
        {"THURSDAY, 10 OCTOBER 2024", "%a, %d %b %Y", "2024-10-10"},
        {"thu, 10 oct 2024", "%A, %d %B %Y", "2024-10-10"},
        {"Thu,   10\tOct \n 2024", "%a, %d %b %Y", "2024-10-10"},
        {"2024-10-10\r\n\v\f12:57:34", "%F %T", "2024-10-10T12:57:34"},
        {"Thu,10Oct2024", "%a, %d %b %Y", "2024-10-10"},
        {"2024-10-10\t \t12:57:34", "%F%t%T", "2024-10-10T12:57:34"},
        {"2024-10-10 12:57:34 pM", "%F %I:%M:%S %p", "2024-10-10T12:57:34"},
        // Offsets and zone names.
        {"2024-10-10T12:57:34Z", "%FT%T%z", "2024-10-10T12:57:34Z"},
        {"2024-10-10T12:57:34z", "%FT%T%Ez", "2024-10-10T12:57:34Z"},
        {"2024-10-10T14:57:34+02", "%FT%T%z", "2024-10-10T12:57:34Z"},
        {"2024-10-10T14:57:34+0200", "%FT%T%Ez", "2024-10-10T12:57:34Z"},
        {"2024-10-10T07:27:34-05:30", "%FT%T%z", "2024-10-10T12:57:34Z"},
        {"2024-10-11T12:56:34+23:59", "%FT%T%z", "2024-10-10T12:57:34Z"},
        {"2024-10-10 12:57:34 UTC", "%F %T %Z", "2024-10-10T12:57:34Z"},
        {"2024-10-10 12:57:34 gmt", "%F %T %Z", "2024-10-10T12:57:34Z"},
        {"2024-10-10 12:57:34 Z", "%F %T %Z", "2024-10-10T12:57:34Z"},
        {"2024-10-10 12:57:34 z", "%F %T %Z", "2024-10-10T12:57:34Z"},
        {"2024-10-10 12:57:34.250 +0000 UTC", "%F %H:%M:%E3S %z %Z", "2024-10-10T12:57:34.25Z"},
        // Fractions of any length, years of any sign and length.
        {"2024-10-10 12:57:34.123456789012345678901234", "%F %H:%M:%E*S",
         "2024-10-10T12:57:34.123456789012345678901234"},
        {"2024-10-10 12:57:34.5", "%F %H:%M:%E3S", "2024-10-10T12:57:34.5"},
        {"2024-10-10 12:57:34.5", "%F %T", "2024-10-10T12:57:34.5"},
        {"-0044-03-15", "%F", "-0044-03-15"},
        {"-44-3-15", "%Y-%m-%d", "-0044-03-15"},
        {"12345-01-01", "%F", "12345-01-01T12:00:00"},
        {"%2024-10-10%", "%%%F%%", "2024-10-10"},
        // A field read twice with the same fraction, trailing zeros aside.
        {"2024-10-10 12:57:34.25 12:57:34.250", "%F %H:%M:%E*S %H:%M:%E*S", "2024-10-10T12:57:34.25"},
        {"2024-10-10 12:57:34.123456789012 12:57:34.123456789012", "%F %H:%M:%E*S %H:%M:%E*S",
         "2024-10-10T12:57:34.123456789012"},
        // Numbers without separators, and %e's space where no pattern space takes it.
        {"10102024", "%d%m%Y", "2024-10-10"},
        {"31012024", "%e%m%Y", "2024-01-31"},
        {"Oct 3 2024", "%b%e %Y", "2024-10-03"},
        {"2024-10- 3", "%Y-%m-%e", "2024-10-03"},
        {"10/10/2024 1257PM", "%m/%d/%Y %I%M%p", "2024-10-10T12:57:00"},
        {"12573420241010", "%H%M%S%Y%m%d", "2024-10-10T12:57:34"},
        {"2024W41412", "%GW%V%u%H", "2024-10-10T12:00:00"},
        // A date named more ways than one is checked against the first whole
        // one: year, month and day, else year and day of the year, else the
        // ISO week date. An hour alone is its first minute.
        {"2024-W41-4 2024", "%G-W%V-%u %Y", "2024-10-10"},
        {"2024-W41-4 2024-10", "%G-W%V-%u %Y-%m", "2024-10-10"},
        {"2024-W41-4 10", "%G-W%V-%u %d", "2024-10-10"},
        {"2024-284 10", "%Y-%j %m", "2024-10-10"},
        {"2024-284 10", "%Y-%j %d", "2024-10-10"},
        {"2024-10-10 13", "%F %H", "2024-10-10T13:00:00"},
        // %w counts from Sunday, 0.
        {"2024-10-10 4", "%F %w", "2024-10-10"},
        {"2024-W41-0", "%G-W%V-%w", "2024-10-13"},
        {"2024-W41-1", "%G-W%V-%w", "2024-10-07"},
    };
    for (const Case& c : cases) {
        const std::string input = c.input;
        Datetime read = Datetime::from_julian_date(-1);
        const char* const end = from_chars(input.data(), input.data() + input.size(), read, c.pattern);
        EXPECT_EQ(end, input.data() + input.size())
            << c.input << " by " << c.pattern << ": " << refusal(c.input, c.pattern);
        const Datetime expected{std::string(c.rfc3339)};
        EXPECT_TRUE(same_bits(read, expected)) << c.input << " reads as " << rfc(read) << ", not " << c.rfc3339;
        EXPECT_TRUE(same_bits(Datetime::parse(input, c.pattern), expected)) << c.input;
    }
}

TEST(PatternReading, FromCharsStopsAfterThePattern) {
    const std::string input = "2024-10-10 12:57:34 and more";
    Datetime read;
    const char* const end = from_chars(input.data(), input.data() + input.size(), read, "%F %T");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(end), " and more");
    EXPECT_EQ(read, Datetime(2024, 10, 10, 12, 57, 34));
    // An offset's minutes are two digits; a third is the text after it.
    const std::string offset = "2024-10-10T14:57:34+02:300";
    const char* const after = from_chars(offset.data(), offset.data() + offset.size(), read, "%FT%T%Ez");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(std::string(after), "0");
    EXPECT_EQ(read, Datetime(2024, 10, 10, 12, 27, 34));
    // Without a colon the minutes are two digits or none.
    const std::string short_offset = "2024-10-10T14:57:34+023x";
    const char* const rest =
        from_chars(short_offset.data(), short_offset.data() + short_offset.size(), read, "%FT%T%z");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(std::string(rest), "3x");
    EXPECT_EQ(read, Datetime(2024, 10, 10, 12, 57, 34));
    // An empty range may be two null pointers.
    Datetime untouched = Datetime::from_julian_date(7);
    EXPECT_EQ(from_chars(nullptr, nullptr, untouched, "%F"), nullptr);
    EXPECT_EQ(stored(untouched), 7);
}

// ---- Errors

TEST(PatternErrors, EveryFieldIsCheckedAndTheByteNamed) {
    struct Case {
        const char* input;
        const char* pattern;
        int byte;
        const char* words;
        bool from_chars_refuses;  // false where the text has more after a value
    };
    const Case cases[] = {
        {"2024-13-10", "%Y-%m-%d", 5, "the month must be 1 to 12", true},
        {"2024-00-10", "%Y-%m-%d", 5, "the month must be 1 to 12", true},
        {"2024-02-30", "%F", 8, "the day is not in the month", true},
        {"2023-02-29", "%F", 8, "the day is not in the month", true},
        {"2024-10-32", "%F", 8, "the day must be 1 to 31", true},
        {"2024-10-10 24:00", "%F %H:%M", 11, "the hour must be 0 to 23", true},
        {"2024-10-10 12:60", "%F %H:%M", 14, "the minutes must be 0 to 59", true},
        {"2024-10-10 12:59:60", "%F %T", 17, "leap second", true},
        {"2024-10-10 12:59:61", "%F %T", 17, "the seconds must be 0 to 59", true},
        {"10/10/2024 13:00 PM", "%m/%d/%Y %I:%M %p", 11, "12-hour clock must be 1 to 12", true},
        {"10/10/2024 00:00 PM", "%m/%d/%Y %I:%M %p", 11, "12-hour clock must be 1 to 12", true},
        {"10/10/2024 12:00 XM", "%m/%d/%Y %I:%M %p", 17, "expected AM or PM", true},
        {"10/10/2024 12:00 AX", "%m/%d/%Y %I:%M %p", 17, "expected AM or PM", true},
        {"10/10/2024 12:00 PX", "%m/%d/%Y %I:%M %p", 17, "expected AM or PM", true},
        {"2024-10-10 7", "%F %w", 11, "the weekday must be 0 (Sunday) to 6 (Saturday)", true},
        {"2024-10-10 0", "%F %w", 11, "the weekday is not the date's", true},
        {"2024-10-10 x", "%F %w", 11, "expected a weekday, 0 to 6 (%w)", true},
        {"2024-W53-1", "%G-W%V-%u", 6, "week 53 of a year of 52 weeks", true},
        {"2024-W54-1", "%G-W%V-%u", 6, "the ISO week must be 1 to 53", true},
        {"2024-W01-8", "%G-W%V-%u", 9, "the weekday must be 1 (Monday) to 7", true},
        {"2023-366", "%Y-%j", 5, "day 366 of a common year", true},
        {"2024-367", "%Y-%j", 5, "the day of the year must be 1 to 366", true},
        {"Fri, 10 Oct 2024", "%a, %d %b %Y", 0, "the weekday is not the date's", true},
        {"2024-10-10 3", "%F %u", 11, "the weekday is not the date's", true},
        {"2024-10-10 100", "%F %j", 11, "the day of the year is not the date's", true},
        {"2024-10-10 2025", "%F %G", 11, "the ISO year is not the date's", true},
        {"2024-10-10 40", "%F %V", 11, "the ISO week is not the date's", true},
        {"2024 2025-10-10", "%Y %F", 5, "the year disagrees with one read before", true},
        {"1728565054 13", "%s %H", 11, "the time is not that of the seconds since 1970", true},
        {"86400 01", "%s %H", 6, "the time is not that of the seconds since 1970", true},
        {"2024-W41-4 2025", "%G-W%V-%u %Y", 11, "the year is not the date's", true},
        {"1728565054 2024-10-11", "%s %F", 19, "the day is not the date's", true},
        {"12 12 AM 2024-10-10", "%H %I %p %F", 3, "the hour disagrees with one read before", true},
        {"Octember 10 2024", "%B %d %Y", 3, "expected a day of the month (%d)", true},  // Oct, then "ember"
        {"Oc 10 2024", "%B %d %Y", 0, "expected a month's name", true},
        {"Thurs 10 Oct 2024", "%a %d %b %Y", 3, "expected a day of the month", true},
        {"2024-10-10x", "%F", 10, "unexpected text after the pattern's end", false},
        {"2024-10-10 ", "%F", 10, "unexpected text after the pattern's end", false},
        {"2024-10", "%F", 7, "expected the pattern's text", true},
        {"2024-10-10T12:57", "%FT%T", 16, "expected the pattern's text", true},
        {"2024-10-10 12", "%F %H:%M", 13, "expected the pattern's text", true},
        {"", "%F", 0, "expected a year", true},
        {"10 Oct 2024 12:57:34 GMT", "%d %b %Y %T UTC", 21, "expected the pattern's text", true},
        {"2024-10-10T12:57:34+24:00", "%FT%T%Ez", 19, "within 23:59", true},
        {"2024-10-10T12:57:34+02:60", "%FT%T%Ez", 19, "within 23:59", true},
        {"2024-10-10T12:57:34", "%FT%T%z", 19, "expected an offset", true},
        {"2024/10/10", "%F", 4, "expected the pattern's text", true},
        {"2024-10-00", "%F", 8, "the day must be 1 to 31", true},
        {"2024-10- 0", "%Y-%m-%e", 9, "the day must be 1 to 31", true},
        {"2024-10-32", "%Y-%m-%e", 8, "the day must be 1 to 31", true},
        {"2024-000", "%Y-%j", 5, "the day of the year must be 1 to 366", true},
        {"2024-10-10 12:57:34.25 12:57:34.26", "%F %H:%M:%E*S %H:%M:%E*S", 31, "the fraction disagrees", true},
        {"2024-10-10 12:57:34.123456789012 12:57:34.123456789013", "%F %H:%M:%E*S %H:%M:%E*S", 41,
         "the fraction disagrees", true},
        {"2024-10-10T12:57:34+2", "%FT%T%z", 19, "hours are two digits", true},
        {"2024-10-10T12:57:34+02:3", "%FT%T%z", 19, "minutes are two digits", true},
        {"2024-10-10T12:57:34 EST", "%FT%T %Z", 20, "expected UTC, GMT or Z", true},
        {"2024-10-10T12:57:34 UTX", "%FT%T %Z", 20, "expected UTC, GMT or Z", true},
        {"2024-10-10T12:57:34 GMX", "%FT%T %Z", 20, "expected UTC, GMT or Z", true},
        {"2147483648-01-01", "%F", 0, "does not fit an int", true},
        {"-2147483649-01-01", "%F", 0, "does not fit an int", true},
        {"99999999999999999", "%s", 0, "the year does not fit an int", true},
        {"2147483648-W01-3", "%G-W%V-%u", 12, "the year does not fit an int", true},
        {"2147483649-W01-1", "%G-W%V-%u", 0, "the year does not fit an int", true},
        {"-2147483650-W52-1", "%G-W%V-%u", 0, "the year does not fit an int", true},
        {"1728565054.5 1728565054.25", "%s %s", 23, "the fraction disagrees", true},
        {"2024-10-10 12:57:34.5 12:57:34.25", "%F %H:%M:%E*S %H:%M:%E*S", 30, "the fraction disagrees", true},
        {"20241010T125734", "%Y%m%dT%H%M%S%%", 15, "expected '%'", true},
    };
    for (const Case& c : cases) {
        const std::string message = refusal(c.input, c.pattern);
        const std::string at = ": at byte " + std::to_string(c.byte) + ": ";
        EXPECT_NE(message.find(at), std::string::npos) << c.input << " by " << c.pattern << ": " << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << c.input << " by " << c.pattern << ": " << message;
        EXPECT_EQ(message.rfind("Datetime: \"" + std::string(c.input) + "\"", 0), 0u) << message;
        if (c.from_chars_refuses) {
            const std::string input = c.input;
            Datetime value = Datetime::from_julian_date(-1);
            EXPECT_EQ(from_chars(input.data(), input.data() + input.size(), value, c.pattern), nullptr) << c.input;
            EXPECT_EQ(stored(value), -1) << c.input;
        }
    }
}

TEST(PatternErrors, BadPatternsAreRefusedEverywhere) {
    // Each after a whole date, so that only the directive is wrong: %F is 3 bytes.
    struct Case {
        const char* directive;
        const char* words;
        int byte = 3;
    };
    const Case cases[] = {
        {"%c", "not a directive"},
        {"%x", "not a directive"},
        {"%X", "not a directive"},
        {"%U", "not a directive"},
        {"%W", "not a directive"},
        {"%C", "not a directive"},
        {"%g", "not a directive"},
        {"%D", "not a directive"},
        {"%Ec", "not a directive"},
        {"%E0S", "not a directive"},
        {"%E10S", "not a directive"},
        {"%E", "not a directive"},
        {"%E3", "not a directive"},
        {"%Q", "not a directive"},
        {"%Oy", "not a directive"},
        {"%k", "not a directive"},
        {"%", "a '%' ends the pattern"},
        {"%E3S %E6S", "fraction directives of two precisions", 8},
        {"%E*S %E3S", "fraction directives of two precisions", 8},
    };
    const Datetime d(2024, 10, 10, 12, 57, 34);
    const std::string input = "2024-10-10 12:57:34.250 12:57:34.250000";
    for (const Case& c : cases) {
        const std::string pattern = std::string("%F ") + c.directive;
        const std::string where = "Datetime: the pattern \"" + pattern + "\": at byte " + std::to_string(c.byte) + ": ";
        try {
            (void)to_string(d, pattern);
            ADD_FAILURE() << pattern << " writes";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).rfind(where + c.words, 0), 0u) << e.what();
        }
        EXPECT_THROW((void)to_string(d, pattern.c_str()), std::invalid_argument) << pattern;
        const Written w = write_into(200, d, pattern.c_str());
        EXPECT_TRUE(!w.ok && w.untouched) << pattern;
        const std::string message = refusal(input, pattern.c_str());
        EXPECT_EQ(message.rfind(where + c.words, 0), 0u) << message;
        Datetime value = Datetime::from_julian_date(-1);
        EXPECT_EQ(from_chars(input.data(), input.data() + input.size(), value, pattern.c_str()), nullptr) << pattern;
        EXPECT_EQ(stored(value), -1) << pattern;
    }
    // Two fraction directives of one precision share the rounding.
    EXPECT_EQ(to_string(Datetime("2024-10-10T12:57:34.2504Z"), "%E3S %E3S"), "34.250 34.250");
    // A null pattern.
    EXPECT_THROW((void)to_string(d, static_cast<const char*>(nullptr)), std::invalid_argument);
    char buffer[64];
    EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, d, static_cast<const char*>(nullptr)), nullptr);
    EXPECT_THROW((void)Datetime::parse(input, nullptr), std::invalid_argument);
    Datetime value = Datetime::from_julian_date(-1);
    EXPECT_EQ(from_chars(input.data(), input.data() + input.size(), value, nullptr), nullptr);
    EXPECT_EQ(stored(value), -1);
}

// A pattern that names no whole date, or a 12-hour clock without AM and PM,
// writes as strftime would but reads nothing.
TEST(PatternErrors, ReadingNeedsAWholeDate) {
    struct Case {
        const char* pattern;
        const char* written;
        const char* words;
    };
    const Case cases[] = {
        {"%H:%M", "12:57", "the pattern names no whole date"},
        {"%Y-%m", "2024-10", "the pattern names no whole date"},
        {"%m-%d", "10-10", "the pattern names no whole date"},
        {"%Y-%d", "2024-10", "the pattern names no whole date"},
        {"%Y", "2024", "the pattern names no whole date"},
        {"%j", "284", "the pattern names no whole date"},
        {"%Y %V %u", "2024 41 4", "the pattern names no whole date"},
        {"%G %V", "2024 41", "the pattern names no whole date"},
        {"%G %u", "2024 4", "the pattern names no whole date"},
        {"%V %u", "41 4", "the pattern names no whole date"},
        {"%a %b %d %T", "Thu Oct 10 12:57:34", "the pattern names no whole date"},
        {"%F %I:%M", "2024-10-10 12:57", "%I and %p go together"},
        {"%F %p", "2024-10-10 PM", "%I and %p go together"},
        {"%F %M:%S", "2024-10-10 57:34", "minutes and seconds need an hour"},
    };
    const Datetime d(2024, 10, 10, 12, 57, 34);
    for (const Case& c : cases) {
        EXPECT_EQ(to_string(d, c.pattern), c.written);
        const std::string message = refusal(c.written, c.pattern);
        const std::string where = "Datetime: the pattern \"" + std::string(c.pattern) + "\": at byte " +
                                  std::to_string(std::strlen(c.pattern)) + ": " + c.words;
        EXPECT_EQ(message.rfind(where, 0), 0u) << message;
        const std::string input = c.written;
        Datetime value = Datetime::from_julian_date(-1);
        EXPECT_EQ(from_chars(input.data(), input.data() + input.size(), value, c.pattern), nullptr) << c.pattern;
        EXPECT_EQ(stored(value), -1) << c.pattern;
    }
}

TEST(PatternErrors, ToCharsWritesNothingWhereTheTextDoesNotFit) {
    const char* const patterns[] = {"%a, %d %b %Y %H:%M:%S GMT",
                                    "%A %e %B %Y",
                                    "%FT%H:%M:%E*S%Ez",
                                    "%s",
                                    "%G-W%V-%u %j %I %p %Z %z %%%n%t",
                                    "%E9S",
                                    "%T|%R|%e|%y|%m|%d|%H|%M|%S|%w|%Ez|%B|%b",
                                    "%F %E3S"};
    const Datetime values[] = {Datetime(2024, 10, 10, 12, 57, 34), Datetime("2024-09-03T01:02:03.123456789Z"),
                               Datetime(-44, 3, 15), Datetime(2147483647, 12, 31, 23, 59, 59),
                               Datetime::from_julian_date(0.1)};
    for (const char* pattern : patterns) {
        for (const Datetime& v : values) {
            const std::string expected = to_string(v, pattern);
            const Written exact = write_into(expected.size(), v, pattern);
            EXPECT_TRUE(exact.ok && exact.input == expected && exact.untouched) << pattern << ' ' << expected;
            const Written short_one = write_into(expected.size() - 1, v, pattern);
            EXPECT_TRUE(!short_one.ok && short_one.untouched) << pattern << ' ' << expected;
        }
    }
    // Texts past the string's own buffer: a long literal, and the longest
    // shortest fraction (near Julian date 0).
    const std::string long_pattern = std::string(300, '-') + "%F";
    EXPECT_EQ(to_string(Datetime(2024, 10, 10), long_pattern), std::string(300, '-') + "2024-10-10");
    const Datetime tiny = Datetime::from_julian_date(std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(to_string(tiny, "%FT%H:%M:%E*S"), to_string(tiny, Form::iso, Datetime::shortest));
}

TEST(PatternErrors, AValueWithoutADate) {
    const double no_dates[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 0x1p52, -0x1p53};
    for (const double jd : no_dates) {
        const Datetime v = holding(jd);
        for (const char* pattern : {"%F", "%a, %d %b %Y %H:%M:%S GMT", "%E3S", "%E*S", "literal"}) {
            EXPECT_EQ(to_string(v, pattern), "not-a-date") << jd << ' ' << pattern;
            const Written w = write_into(100, v, pattern);
            EXPECT_TRUE(!w.ok && w.untouched) << jd << ' ' << pattern;
        }
        // The pattern is checked first.
        EXPECT_THROW((void)to_string(v, "%Q"), std::invalid_argument);
    }
}

TEST(PatternErrors, LongTextsAreQuotedToSixtyFourBytes) {
    const std::string input = "2024-10-10" + std::string(70, 'a') + "xx";
    const std::string message = refusal(input, ("%F" + std::string(70, 'a') + "%H").c_str());
    EXPECT_EQ(message, "Datetime: \"" + input.substr(0, 64) + "\"... (82 bytes): at byte 80: expected an hour (%H)");
    const std::string pattern = std::string(98, ' ') + "%F%Q";
    try {
        (void)to_string(Datetime(2024, 10, 10), pattern);
        ADD_FAILURE() << "a bad pattern writes";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Datetime: the pattern \"" + pattern.substr(0, 64) +
                                             "\"... (102 bytes): at byte 100: not a directive of these patterns");
    }
    EXPECT_EQ(refusal("2024-10-10\x01", "%F"),
              "Datetime: \"2024-10-10\\x01\": at byte 10: unexpected text after the pattern's end");
}

}  // namespace
