// Reading a fraction of a second: every text with a fraction reads to the
// double nearest to the instant it names, ties to even, through all three
// readers, for any number of digits, checked against nearest.hpp's exact
// comparisons with the midpoints to the result's neighbours. The sets are
// where a floating-point sum goes wrong: every millisecond of a day, random
// texts over every int year, every short fraction either side of Julian
// date 0 where results are tiny, subnormal or negative, either side of 2^k
// days with the exact ties, offsets that carry the day, and fractions longer
// than any double needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "nearest.hpp"
#include "oracle.hpp"

namespace {

// Day number of a proleptic Gregorian date, counted as a wall calendar
// does: the days of the years since 0000 (a leap year) with floor
// divisions, the months before, the day. 1 January 0000 is day 1721060.
std::int64_t day_number(std::int64_t y, int m, int d) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
    const std::int64_t leap_days = floor_div(y + 3, 4) - floor_div(y + 99, 100) + floor_div(y + 399, 400);
    const bool leap_year = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    return 1721060 + 365 * y + leap_days + before[m - 1] + (m > 2 && leap_year ? 1 : 0) + d - 1;
}

// What a text names and how it is written.
struct Named {
    std::int64_t year;
    int month, day, hour, minute, second;
    std::string digits;  // of the fraction
    int offset;          // minutes east; written as Z where 0 and zone is set
    bool zone;
};

std::string write(const Named& n) {
    char head[64];
    std::snprintf(head, sizeof head, "%0*lld-%02d-%02dT%02d:%02d:%02d", n.year < 0 ? 5 : 4,
                  static_cast<long long>(n.year), n.month, n.day, n.hour, n.minute, n.second);
    std::string t = std::string(head) + "." + n.digits;
    if (n.zone && n.offset == 0) {
        t += 'Z';
    } else if (n.zone || n.offset != 0) {
        char zone[24];
        const int a = n.offset < 0 ? -n.offset : n.offset;
        std::snprintf(zone, sizeof zone, "%c%02d:%02d", n.offset < 0 ? '-' : '+', a / 60, a % 60);
        t += zone;
    }
    return t;
}

nearest::Instant instant_of(const Named& n) {
    return nearest::instant(day_number(n.year, n.month, n.day),
                            n.hour * 3600 + n.minute * 60 + n.second - n.offset * 60, n.digits);
}

// "" where the string constructor, from_chars and operator>> all read t to
// the same double; otherwise which differs. The value goes to `value`.
std::string read_three_ways(const std::string& t, double& value) {
    const std::vector<char> chars(t.begin(), t.end());  // exact size, for AddressSanitizer
    Datetime read = holding(-7.0);
    if (from_chars(chars.data(), chars.data() + chars.size(), read) != chars.data() + chars.size()) {
        return "from_chars did not take it all";
    }
    value = stored(read);
    if (bits_of(stored(Datetime(t))) != bits_of(value)) {
        return "the string constructor differs";
    }
    std::istringstream in(t);
    Datetime streamed = holding(-7.0);
    in >> streamed;
    if (in.fail() || bits_of(stored(streamed)) != bits_of(value)) {
        return "operator>> differs";
    }
    return "";
}

// A text for a message: a long fraction by its length.
std::string shortened(const std::string& t) {
    return t.size() <= 100 ? t : t.substr(0, 60) + "... (" + std::to_string(t.size()) + " bytes)";
}

// "" where every reader gives the nearest double to what n names.
std::string misread(const Named& n) {
    const std::string t = write(n);
    double value = 0;
    std::string why = read_three_ways(t, value);
    if (why.empty()) {
        why = nearest::failure(value, instant_of(n));
    }
    return why.empty() ? why : shortened(t) + ": " + why;
}

std::string random_digits(std::mt19937_64& random, std::size_t n) {
    std::string d(n, '0');
    std::generate(d.begin(), d.end(), [&random] { return static_cast<char>('0' + random() % 10); });
    return d;
}

#ifdef __SIZEOF_INT128__
// from_chars of a text of three fraction digits, Z, on day `day` at
// `millisecond` of it, against the 128-bit form of the oracle: at today's
// dates the magnitude, below 2^48 milliseconds, is shifted by 33 bits and
// the midpoints' k < 2^55 times 86400000 stays below 2^82.
std::string misread_millisecond(char* text, std::size_t n, std::int64_t day, std::int64_t millisecond) {
    Datetime read;
    if (from_chars(text, text + n, read) != text + n) {
        return std::string(text, n) + ": not read";
    }
    const std::int64_t units = (day * 86400 - 43200) * 1000 + millisecond;  // of 10^-3 s from Julian date 0
    const nearest::uint128 magnitude = static_cast<std::uint64_t>(units);
    const std::string why = nearest::failure(stored(read), false, magnitude, nearest::uint128{86400000});
    return why.empty() ? why : std::string(text, n) + ": " + why;
}
#endif

// Every millisecond of 10 October 2024 is the nearest double, an hour per
// case. The texts are counted up in place.
class EveryMillisecond : public testing::TestWithParam<int> {};

TEST_P(EveryMillisecond, OfAnHourIsTheNearestDouble) {
#ifdef __SIZEOF_INT128__
    const int hour = GetParam();
    const std::int64_t day = day_number(2024, 10, 10);
    EXPECT_EQ(day, chrono_day_number(2024, 10, 10));
    const std::string failure = in_parallel(0, 3600000, [&](std::int64_t first, std::int64_t last) -> std::string {
        char text[32];
        const int n =
            std::snprintf(text, sizeof text, "2024-10-10T%02d:%02d:%02d.%03dZ", hour, static_cast<int>(first / 60000),
                          static_cast<int>(first / 1000 % 60), static_cast<int>(first % 1000));
        std::string why;
        // cppcheck-suppress knownConditionTrueFalse ; it does not see into the 128-bit oracle
        for (std::int64_t i = first; i < last && why.empty(); ++i) {
            why = misread_millisecond(text, static_cast<std::size_t>(n), day, std::int64_t{hour} * 3600000 + i);
            // The next millisecond: digits from the last, each wrapping at its base.
            static const int places[] = {22, 21, 20, 18, 17, 15, 14};
            static const char tops[] = {'9', '9', '9', '9', '5', '9', '5'};
            for (int p = 0; p < 7 && text[places[p]]++ == tops[p]; ++p) {
                text[places[p]] = '0';
            }
        }
        return why;
    });
    EXPECT_EQ(failure, "");
#else
    GTEST_SKIP() << "the sweep's oracle needs 128-bit integers";
#endif
}

INSTANTIATE_TEST_SUITE_P(Read, EveryMillisecond, testing::Range(0, 24));

// Random texts of 1 to 30 digits, every time of day and offset, over the
// years people write and over every int year.
TEST(ReadFraction, RandomTextsAreTheNearestDouble) {
    struct Years {
        std::int64_t first, last;
    };
    const Years ranges[] = {{-4713, 10000}, {INT_MIN, INT_MAX}};
    std::mt19937_64 random(11);
    for (const Years& years : ranges) {
        for (int i = 0; i < 40000; ++i) {
            Named n;
            n.year = years.first +
                     static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(years.last - years.first + 1));
            n.month = static_cast<int>(random() % 12) + 1;
            n.day = static_cast<int>(random() % static_cast<std::uint64_t>(month_length(n.year, n.month))) + 1;
            n.hour = static_cast<int>(random() % 24);
            n.minute = static_cast<int>(random() % 60);
            n.second = static_cast<int>(random() % 60);
            n.digits = random_digits(random, static_cast<std::size_t>(1 + random() % 30));
            n.zone = random() % 2 == 0;
            n.offset = n.zone ? static_cast<int>(random() % (2 * 1439 + 1)) - 1439 : 0;
            ASSERT_EQ(misread(n), "");
        }
    }
}

// Zeros are a fraction too: every second of a day with .0 and .000000 is
// the nearest double, which away from 2^k days is the six-field value.
TEST(ReadFraction, AFractionOfZerosIsTheNearestDouble) {
    for (const char* zeros : {"0", "000000"}) {
        for (int s = 0; s < 86400; s += 7) {
            const Named n = {2024, 10, 10, s / 3600, s / 60 % 60, s % 60, zeros, 0, false};
            ASSERT_EQ(misread(n), "");
        }
    }
}

// "" where every fraction of `length` digits on n reads to the nearest double.
std::string misread_every_fraction(Named n, int length) {
    int count = 1;
    for (int k = 0; k < length; ++k) {
        count *= 10;
    }
    for (int f = 0; f < count; ++f) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%0*d", length, f);
        n.digits = digits;
        std::string why = misread(n);
        if (!why.empty()) {
            return why;
        }
    }
    return "";
}

// Either side of Julian date 0, noon of 24 November -4713, results are
// tiny, subnormal, zero or negative: every text of 1 to 4 digits from
// 11:59:57 to 12:00:02 UTC, and random ones of 5 to 12 digits, written in
// UTC and with offsets that move the day.
TEST(ReadFraction, NearJulianDateZeroTheNearestDouble) {
    std::mt19937_64 random(5);
    for (const int offset : {0, 13 * 60, -13 * 60}) {
        for (int s = 43197; s < 43203; ++s) {
            const int local = s + offset * 60;  // seconds from the midnight of 24 November in local time
            const int t = (local + 86400) % 86400;
            const int day = local < 0 ? 23 : local < 86400 ? 24 : 25;
            Named n = {-4713, 11, day, t / 3600, t / 60 % 60, t % 60, "", offset, true};
            for (int length = 1; length <= 4; ++length) {
                ASSERT_EQ(misread_every_fraction(n, length), "");
            }
            for (int length = 5; length <= 12; ++length) {
                for (int i = 0; i < 300; ++i) {
                    n.digits = random_digits(random, static_cast<std::size_t>(length));
                    ASSERT_EQ(misread(n), "");
                }
            }
        }
    }
}

// The fields of whole_seconds + r / 2^s seconds after the midnight of day
// `day`, for r < 2^s, with all s digits of the fraction (5^s r / 10^s).
Named at(std::int64_t day, std::uint64_t whole_seconds, std::uint64_t r, int s) {
    std::vector<int> digits;  // of r * 5^s, least significant first
    for (std::uint64_t v = r; v != 0; v /= 10) {
        digits.push_back(static_cast<int>(v % 10));
    }
    for (int i = 0; i < s; ++i) {
        int carry = 0;
        for (int& d : digits) {
            const int p = d * 5 + carry;
            d = p % 10;
            carry = p / 10;
        }
        if (carry != 0) {
            digits.push_back(carry);
        }
    }
    std::string fraction(static_cast<std::size_t>(s), '0');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        fraction[fraction.size() - 1 - i] = static_cast<char>('0' + digits[i]);
    }
    const std::string date = text(holding(static_cast<double>(day)));  // noon of the day, proven elsewhere
    Named n;
    n.year = std::stoll(date.substr(0, date.find(':', 1)));
    n.month = std::stoi(date.substr(date.size() - 14, 2));
    n.day = std::stoi(date.substr(date.size() - 11, 2));
    n.hour = static_cast<int>(whole_seconds / 3600);
    n.minute = static_cast<int>(whole_seconds / 60 % 60);
    n.second = static_cast<int>(whole_seconds % 60);
    n.digits = fraction;
    n.offset = 0;
    n.zone = false;
    return n;
}

// A tie's fraction, then one digit below it and one above, and above it
// by a digit past those the reader keeps, and the same below.
std::vector<std::string> around(const std::string& digits) {
    std::string below = digits;
    std::size_t i = below.size();
    while (below[--i] == '0') {
        below[i] = '9';
    }
    --below[i];
    const std::string far(1200, '0');
    return {digits, below + "9", digits + "1", digits + far + "1", below + std::string(1200, '9')};
}

// Either side of noon of day +-2^k, for k from 0 to 39 (day numbers of int
// years), the doubles' spacing halves below 2^k: the exact ties to the
// neighbours of 2^k and of the double next to it read to the even one,
// and a digit either way reads to that side.
TEST(ReadFraction, TiesEitherSideOfPowersOfTwoDays) {
    for (int k = 0; k <= 39; ++k) {
        for (const int sign : {1, -1}) {
            const std::int64_t noon = sign * (std::int64_t{1} << k);
            // The midpoints nearest to it, noon + j * 2^(k - 54) days, or j
            // * 675 * 2^(k - 47) seconds: the spacing is 2^(k - 53) days
            // on the side of smaller magnitude and 2^(k - 52) on the other.
            const std::vector<int> js = sign > 0 ? std::vector<int>{-3, -1, 2, 6} : std::vector<int>{-6, -2, 1, 3};
            for (const int j : js) {
                const int s = 47 - k;  // [8, 47]
                const std::int64_t after_midnight =
                    (std::int64_t{43200} << s) + std::int64_t{j} * 675;  // in units of 2^-s s
                const std::uint64_t whole = static_cast<std::uint64_t>(after_midnight >> s);
                const std::uint64_t r = static_cast<std::uint64_t>(after_midnight) & ((std::uint64_t{1} << s) - 1);
                Named tie = at(noon, whole, r, s);
                for (const std::string& digits : around(tie.digits)) {
                    tie.digits = digits;
                    ASSERT_EQ(misread(tie), "") << "k " << k << " j " << j;
                }
            }
        }
    }
}

// The finest midpoint, 2^-1075 days after Julian date 0, is 675 * 2^-1068
// seconds, whose fraction ends at digit 1068: it ties to 0.0, and any
// non-zero digit after it, however far, rounds up to 2^-1074, the least
// subnormal. So do the ties between subnormal and small normal doubles.
TEST(ReadFraction, TiesBelowTheLeastNormalDouble) {
    const std::int64_t zero = day_number(-4713, 11, 24);
    const Named finest = at(zero, 43200, 675, 1068);
    ASSERT_EQ(finest.digits.size(), 1068u);
    EXPECT_EQ(finest.digits.back(), '5');
    struct Row {
        std::string digits;
        std::uint64_t bits;
    };
    const std::string padded = finest.digits + std::string(1100 - 1068, '0');
    const Row rows[] = {
        {finest.digits, 0},
        {padded, 0},
        {padded + "1", 1},
        {padded + std::string(100000, '0') + "3", 1},
        {finest.digits + "000001", 1},
    };
    for (const Row& row : rows) {
        Named n = finest;
        n.digits = row.digits;
        double value = 0;
        ASSERT_EQ(read_three_ways(write(n), value), "");
        EXPECT_EQ(bits_of(value), row.bits) << row.digits.size();
        EXPECT_EQ(misread(n), "");
    }
    // The ties to the neighbours of (2m + 1) * 2^-1075 days for m from 0 to
    // 9 and of the least normal 2^-1022 and 2^-1021, and the same before
    // noon, negative.
    std::vector<std::uint64_t> odd;
    for (std::uint64_t m = 0; m < 10; ++m) {
        odd.push_back(2 * m + 1);
    }
    for (const std::uint64_t m : {std::uint64_t{1} << 53, std::uint64_t{1} << 54}) {
        for (const std::uint64_t d : {1u, 2u, 3u, 6u}) {
            odd.push_back(m - d);
            odd.push_back(m + d);
        }
    }
    for (const std::uint64_t j : odd) {
        // j * 2^-1075 days = j * 675 * 2^-1068 s; before noon 1 - that, less a second.
        const Named after = at(zero, 43200, j * 675, 1068);
        for (const std::string& digits : around(after.digits)) {
            Named n = after;
            n.digits = digits;
            ASSERT_EQ(misread(n), "") << j;
        }
        std::string before = after.digits;  // 10^1068 - r * 5^1068: the nines' and then ten's complement
        std::transform(before.begin(), before.end(), before.begin(),
                       [](char c) { return static_cast<char>('9' - (c - '0')); });
        std::size_t i = before.size();
        while (before[--i] == '9') {
            before[i] = '0';
        }
        ++before[i];
        for (const std::string& digits : around(before)) {
            Named n = after;
            n.hour = 11;
            n.minute = 59;
            n.second = 59;
            n.digits = digits;
            ASSERT_EQ(misread(n), "") << "-" << j;
        }
    }
}

// Offsets that carry the day, the month and the year, either way, near
// Julian date 0 and at the ends of the int years.
TEST(ReadFraction, OffsetsThatCarryTheDayAreTheNearestDouble) {
    const Named rows[] = {
        {2024, 10, 11, 0, 30, 0, "25", 60, true},
        {2024, 12, 31, 23, 30, 0, "999999", -60, true},
        {2025, 1, 1, 0, 0, 0, "000000001", 23 * 60 + 59, true},
        {2024, 3, 1, 0, 0, 0, "5", 1, true},
        {2024, 2, 29, 23, 59, 59, "999999999999", -1, true},
        {-4713, 11, 25, 0, 59, 59, "9999999999999999999", 13 * 60, true},
        {-4713, 11, 24, 0, 0, 0, "0000001", -(11 * 60 + 59), true},
        {-4713, 11, 23, 23, 0, 0, "0000001", -13 * 60, true},
        {INT_MAX, 12, 31, 23, 59, 59, "123456789", 0, true},
        {INT_MAX, 12, 31, 23, 59, 59, "5", -23 * 60 - 59, true},
        {INT_MIN, 1, 1, 0, 0, 0, "000000000000000000000001", 23 * 60 + 59, true},
        {INT_MIN, 1, 1, 0, 0, 0, "5", 0, false},
    };
    for (const Named& row : rows) {
        EXPECT_EQ(misread(row), "");
    }
}

// Fractions longer than any double needs: 1,100 and 100,000 random
// digits, zeros then a non-zero digit far away, and 10 MB of digits, which
// are read in one pass with nothing allocated for them.
TEST(ReadFraction, LongFractionsAreTheNearestDouble) {
    std::mt19937_64 random(9);
    for (const std::size_t length : {1099u, 1100u, 1101u, 1200u, 100000u}) {
        for (const std::int64_t year : {2024, -4713}) {
            Named n = {year, 11, 24, 11, 59, 59, random_digits(random, length), 0, false};
            EXPECT_EQ(misread(n), "") << length;
            n.hour = 12;
            n.second = 0;
            n.digits = std::string(length - 1, '0') + "7";
            EXPECT_EQ(misread(n), "") << length;
            n.digits = "5" + std::string(length - 2, '0') + "1";
            EXPECT_EQ(misread(n), "") << length;
        }
    }
    // 10^-10^7 s before 12:57:35, where no midpoint lies (their fractions
    // end within 1068 digits, and 12:57:35 is none): the double of 35.0.
    const Named next = {2024, 10, 10, 12, 57, 35, "0", 0, true};
    ASSERT_EQ(misread(next), "");
    double value = 0;
    double expected = 0;
    // NOLINTNEXTLINE(bugprone-string-constructor): 10 MB of digits on purpose
    ASSERT_EQ(read_three_ways("2024-10-10T12:57:34." + std::string(10000000, '9') + "Z", value), "");
    ASSERT_EQ(read_three_ways(write(next), expected), "");
    EXPECT_EQ(bits_of(value), bits_of(expected));
}

}  // namespace
