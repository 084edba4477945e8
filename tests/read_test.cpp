// Reading RFC 3339 and the text a default stream writes, through the string
// constructor, from_chars and operator>>, which share one reader.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracle.hpp"

namespace {

std::uint64_t bits_of(const Datetime& value) { return std::bit_cast<std::uint64_t>(value.julian_date()); }

TEST(Read, TakesRfc3339Timestamps) {
    struct Row {
        const char* text;
        Datetime same;
    };
    const Datetime noon_utc(2024, 10, 10, 12, 57, 34);
    const Row rows[] = {
        {"2024-10-10T12:57:34Z", noon_utc},
        {"2024-10-10t12:57:34z", noon_utc},
        {"2024-10-10T14:57:34+02:00", noon_utc},
        {"2024-10-10T10:27:34-02:30", noon_utc},
        {"2024-10-10T12:57:34+00:00", noon_utc},
        {"2024-10-10T12:57:34-00:00", noon_utc},
        {"2024-10-11T00:30:00+01:00", Datetime(2024, 10, 10, 23, 30, 0)},
        {"2024-12-31T23:30:00-01:00", Datetime(2025, 1, 1, 0, 30, 0)},
        {"2024-03-01T00:00:00+23:59", Datetime(2024, 2, 29, 0, 1, 0)},
        {"2024:10:10T12:57:34", noon_utc},
        {"2024-10-10T12:57:34.000", noon_utc},
        {"2024-10-10T12:57:34.0Z", noon_utc},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bits_of(Datetime(std::string(row.text))), bits_of(row.same)) << row.text;
    }
}

// A fraction is kept as far as the double holds it: the milliseconds come
// back through to_time_point for every year from 0 to 9999.
TEST(Read, KeepsTheFractionOfASecond) {
    for (int year = 0; year <= 9999; ++year) {
        for (const char* fraction : {".250", ".999", ".001", ".123456789"}) {
            char line[64];
            std::snprintf(line, sizeof line, "%04d-06-15T23:59:59%s+01:00", year, fraction);
            const Datetime value{std::string(line)};
            const auto ms = value.to_time_point<std::chrono::milliseconds>().time_since_epoch().count();
            const auto expected = (chrono_day_number(year, 6, 15) - 2440588) * 86400000 + 82799000 +
                                  std::atoi(std::string(fraction + 1, 3).c_str());
            ASSERT_EQ(ms, expected) << line;
        }
    }
    EXPECT_EQ(text(Datetime(std::string("2024-10-10T12:57:34.6"))), "2024:10:10T12:57:35");
    EXPECT_EQ(text(Datetime(std::string("2024-10-10T12:57:34.4999999999999999999999"))), "2024:10:10T12:57:34");
}

// Everything a default stream writes for a year that fits an int reads
// back: the years -999 to -1 with the fill before the sign among them.
TEST(Read, TakesBackWhatADefaultStreamWrites) {
    struct Row {
        const char* text;
        Datetime same;
    };
    const Row rows[] = {
        {"00-1:01:01T12:00:00", Datetime(-1, 1, 1)},
        {"0-44:03:15T12:00:00", Datetime(-44, 3, 15)},
        {"-123:12:31T23:59:59", Datetime(-123, 12, 31, 23, 59, 59)},
        {"-999:01:01", Datetime(-999, 1, 1)},
        {"-1000:01:01", Datetime(-1000, 1, 1)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bits_of(Datetime(std::string(row.text))), bits_of(row.same)) << row.text;
    }
    for (int year = -20000; year <= 20000; ++year) {
        const Datetime value(year, 2, 28, 23, 59, 59);
        const std::string printed = text(value);
        ASSERT_EQ(text(Datetime(printed)), printed);
        const std::string iso = to_string(value, '-');
        ASSERT_EQ(to_string(Datetime(iso), '-'), iso);
    }
    for (const int year : {INT_MIN, INT_MAX}) {
        const std::string printed = text(Datetime(year, 12, 31, 12, 0, 0));
        EXPECT_EQ(text(Datetime(printed)), printed);
    }
}

TEST(Read, FromCharsTakesOneValueAndSaysWhereItEnds) {
    struct Row {
        std::string text;
        std::size_t length;  // of the value at the front; 0: none
    };
    const Row rows[] = {
        {"2024-10-10T12:57:34Z,next", 20},
        {"2024-10-10T12:57:34.25 rest", 22},
        {"2024-10-10 12:57:34", 10},
        {"2024:10:10T12:57:34+02:00x", 25},
        {"2024-10-10T12:57:34", 19},
        {"2024-10-10T", 0},
        {"2024-10-10T12:57", 0},
        {"2024-10-10T12:57:34.", 0},
        {"2024-10-10T12:57:34+02", 0},
        {"2024-10-10T12:57:34+02:0", 0},
        {"2024-13-10T12:57:34", 0},
        {"2024-10-10T12:57:60Z", 0},
        {" 2024-10-10", 0},
        {"", 0},
    };
    for (const Row& row : rows) {
        // an exact-size copy, so that AddressSanitizer sees any read past the end
        const std::vector<char> chars(row.text.begin(), row.text.end());
        const char* const first = chars.data();
        Datetime value = Datetime::from_julian_date(-7.0);
        const char* const end = from_chars(first, first + chars.size(), value);
        if (row.length == 0) {
            EXPECT_EQ(end, nullptr) << row.text;
            EXPECT_EQ(value.julian_date(), -7.0) << row.text;
        } else {
            ASSERT_NE(end, nullptr) << row.text;
            EXPECT_EQ(static_cast<std::size_t>(end - first), row.length) << row.text;
            EXPECT_EQ(bits_of(value), bits_of(Datetime(row.text.substr(0, row.length)))) << row.text;
        }
    }
}

TEST(Read, StreamsReadOneValueAfterAnother) {
    std::istringstream in("2024-10-10T12:57:34Z 2024-10-11\n  1999-12-31T23:59:59+01:00,2000-01-01");
    Datetime a = Datetime::from_julian_date(0);
    Datetime b = a;
    Datetime c = a;
    in >> a >> b >> c;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(text(a), "2024:10:10T12:57:34");
    EXPECT_EQ(text(b), "2024:10:11T12:00:00");
    EXPECT_EQ(text(c), "1999:12:31T22:59:59");
    EXPECT_EQ(in.get(), ',');
    Datetime d = a;
    in >> d;
    EXPECT_EQ(text(d), "2000:01:01T12:00:00");
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.fail());

    std::istringstream log("2024-10-10T12:00:00Z\n2024-10-10T13:00:00Z\n2024-10-10T14:00:00.6Z\n");
    std::vector<std::string> seen;
    for (Datetime value = a; log >> value;) {
        seen.push_back(text(value));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"2024:10:10T12:00:00", "2024:10:10T13:00:00", "2024:10:10T14:00:01"}));
}

TEST(Read, TextThatIsNotAValueFailsAndLeavesTheTarget) {
    for (const char* bad : {"2024-10-10T12:57:34.", "2024-10-10T12:57:34+02", "2024-10-10T", "2024-02-30", "x",
                            "2024-10-10T24:00:00", ""}) {
        std::istringstream in(bad);
        Datetime value = Datetime::from_julian_date(-7.0);
        in >> value;
        EXPECT_TRUE(in.fail()) << bad;
        EXPECT_FALSE(in.bad()) << bad;
        EXPECT_EQ(value.julian_date(), -7.0) << bad;
    }
    std::istringstream throws("nonsense");
    throws.exceptions(std::ios_base::failbit);
    Datetime value = Datetime::from_julian_date(-7.0);
    EXPECT_THROW(throws >> value, std::ios_base::failure);

    std::istringstream empty("   ");
    empty.exceptions(std::ios_base::failbit);
    EXPECT_THROW(empty >> value, std::ios_base::failure);
    EXPECT_EQ(empty.rdstate(), std::ios_base::failbit | std::ios_base::eofbit);

    std::istringstream no_skip(" 2024-10-10");
    no_skip >> std::noskipws >> value;
    EXPECT_TRUE(no_skip.fail());
}

// Reaching the end of the input while reading sets eofbit, as it does for
// a number; a value that cannot go on does not look further.
TEST(Read, EofbitIsSetWhereReadingReachedTheEnd) {
    struct Row {
        const char* text;
        bool eof;
    };
    const Row rows[] = {
        {"2024-10-10", true},   {"2024-10-10T12:57:34", true},   {"2024-10-10T12:57:34.25", true},
        {"2024-10-10x", false}, {"2024-10-10T12:57:34Z", false}, {"2024-10-10T12:57:34+02:00", false},
    };
    for (const Row& row : rows) {
        std::istringstream in(row.text);
        Datetime value = Datetime::from_julian_date(0);
        in >> value;
        EXPECT_FALSE(in.fail()) << row.text;
        EXPECT_EQ(in.eof(), row.eof) << row.text;
    }
}

// A stream buffer that throws while the value is read: badbit, and the
// exception goes on only where badbit is among the exceptions().
TEST(Read, AThrowingStreamBufferSetsBadbit) {
    struct Throwing : std::streambuf {
        int_type underflow() override { throw std::runtime_error("read error"); }
    };
    for (const bool asked : {false, true}) {
        Throwing buffer;
        std::istream in(&buffer);
        in.exceptions(asked ? std::ios_base::badbit : std::ios_base::goodbit);
        Datetime value = Datetime::from_julian_date(-7.0);
        if (asked) {
            EXPECT_THROW(in >> value, std::runtime_error);
        } else {
            EXPECT_NO_THROW(in >> value);
        }
        EXPECT_TRUE(in.bad());
        EXPECT_EQ(value.julian_date(), -7.0);
    }
}

// A char array reads up to its first NUL, as the string would.
TEST(Read, CharArraysReadLikeStrings) {
    const Datetime literal = "2024-10-10T12:57:34";
    EXPECT_EQ(bits_of(literal), bits_of(Datetime(2024, 10, 10, 12, 57, 34)));
    char buffer[64] = "2024-10-10T14:57:34+02:00";
    EXPECT_EQ(bits_of(Datetime(buffer)), bits_of(literal));
    const char no_nul[10] = {'2', '0', '2', '4', '-', '1', '0', '-', '1', '0'};
    EXPECT_EQ(bits_of(Datetime(no_nul)), bits_of(Datetime(2024, 10, 10)));
    try {
        const Datetime bad = "2024-10-10T25:00:00";
        ADD_FAILURE() << "accepted as " << text(bad);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Datetime: \"2024-10-10T25:00:00\": hours must be 00 to 23");
    }
}

}  // namespace
