// Reading RFC 3339 and the text a default stream writes, through the string
// constructor, from_chars and operator>>, which share one reader.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "oracle.hpp"

namespace {

// Every form the reader takes is the value the constructors give for it,
// bit for bit.
TEST(Read, EveryFormIsTheValueItNames) {
    struct Row {
        const char* text;
        Datetime same;
    };
    const Datetime noon_utc(2024, 10, 10, 12, 57, 34);
    const Row rows[] = {
        // The text form and ISO 8601; a date alone is noon.
        {"2024:10:10T12:57:34", noon_utc},
        {"2024-10-10T12:57:34", noon_utc},
        {"2024:10:10", Datetime(2024, 10, 10)},
        {"2024-10-10", Datetime(2024, 10, 10)},
        {"+2024-10-10", Datetime(2024, 10, 10)},
        {"02024-10-10", Datetime(2024, 10, 10)},
        {"0000-02-29", Datetime(0, 2, 29)},
        {"2000-02-29", Datetime(2000, 2, 29)},
        {"2024-12-31T23:59:59", Datetime(2024, 12, 31, 23, 59, 59)},
        {"2024-01-01T00:00:00", Datetime(2024, 1, 1, 0, 0, 0)},
        {"-0001-01-01", Datetime(-1, 1, 1)},
        {"-4713:11:24T12:00:00", Datetime(0)},
        {"10000:01:01T12:00:00", Datetime(10000, 1, 1)},
        {"2147483647-12-31T23:59:59", Datetime(INT_MAX, 12, 31, 23, 59, 59)},
        {"-2147483648-01-01", Datetime(INT_MIN, 1, 1)},
        // RFC 3339: a zone or offset, a lower-case t, a fraction of zeros.
        {"2024-10-10T12:57:34Z", noon_utc},
        {"2024-10-10t12:57:34z", noon_utc},
        {"2024-10-10T14:57:34+02:00", noon_utc},
        {"2024-10-10T10:27:34-02:30", noon_utc},
        {"2024-10-10T12:57:34+00:00", noon_utc},
        {"2024-10-10T12:57:34-00:00", noon_utc},
        {"2024-10-11T00:30:00+01:00", Datetime(2024, 10, 10, 23, 30, 0)},
        {"2024-12-31T23:30:00-01:00", Datetime(2025, 1, 1, 0, 30, 0)},
        {"2024-03-01T00:00:00+23:59", Datetime(2024, 2, 29, 0, 1, 0)},
        {"2024-10-10T12:57:34.000", noon_utc},
        {"2024-10-10T12:57:34.0Z", noon_utc},
        // What a default stream writes for years -999 to -1, the fill before the sign.
        {"00-1:01:01T12:00:00", Datetime(-1, 1, 1)},
        {"0-44:03:15T12:00:00", Datetime(-44, 3, 15)},
        {"-123:12:31T23:59:59", Datetime(-123, 12, 31, 23, 59, 59)},
        {"-999:01:01", Datetime(-999, 1, 1)},
        {"-1000:01:01", Datetime(-1000, 1, 1)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bits_of(stored(Datetime(std::string(row.text)))), bits_of(stored(row.same))) << row.text;
    }
}

// Without a fraction every form is the six-field value bit for bit: every
// second of a day and every month of the years 0000 to 9999, in the
// 19-character forms with both separators (which take a path of their own),
// with a space before the time, and in the basic form with and without Z,
// through the string and char array constructors and from_chars. The texts
// are made by snprintf.
TEST(Read, TextsWithoutAFractionAreTheSixFieldValueBitForBit) {
    const auto differs = [](int y, int mo, int d, int h, int mi, int s) -> std::string {
        const std::uint64_t expected = bits_of(stored(Datetime(y, mo, d, h, mi, s)));
        char texts[5][80];
        std::snprintf(texts[0], sizeof texts[0], "%04d:%02d:%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
        std::snprintf(texts[1], sizeof texts[1], "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
        std::snprintf(texts[2], sizeof texts[2], "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        std::snprintf(texts[3], sizeof texts[3], "%04d%02d%02dT%02d%02d%02d", y, mo, d, h, mi, s);
        std::snprintf(texts[4], sizeof texts[4], "%04d%02d%02dT%02d%02d%02dZ", y, mo, d, h, mi, s);
        for (const auto& t : texts) {
            const std::size_t n = std::strlen(t);
            Datetime read = holding(-7.0);
            const char* const end = from_chars(t, t + n, read);
            if (bits_of(stored(Datetime(std::string(t)))) != expected || bits_of(stored(Datetime(t))) != expected ||
                end != t + n || bits_of(stored(read)) != expected) {
                return std::string(t);
            }
        }
        return std::string();
    };
    for (int s = 0; s < 86400; ++s) {
        ASSERT_EQ(differs(2024, 10, 10, s / 3600, s / 60 % 60, s % 60), "");
    }
    for (int y = 0; y <= 9999; ++y) {
        for (int mo = 1; mo <= 12; ++mo) {
            ASSERT_EQ(differs(y, mo, 1 + (y + mo) % 28, y * 7 % 24, (y * 13 + mo) % 60, (y * 17 + mo * 3) % 60), "");
        }
    }
}

// "" where the string constructor and from_chars take `t` exactly as the
// general reader does: the same value, or none. operator>> always reads
// one character at a time, so it is the general reader; the others take a
// 19-character text on a path of their own that checks every byte at once.
std::string differs_from_the_general_reader(const std::string& t) {
    const double untouched = -7.0;
    std::istringstream in(t);
    in >> std::noskipws;
    Datetime general = holding(untouched);
    in >> general;
    const bool general_took = !in.fail();
    in.clear();
    const std::size_t taken = general_took ? static_cast<std::size_t>(in.tellg()) : 0;
    if (!general_took && bits_of(stored(general)) != bits_of(untouched)) {
        return "operator>> changed the target";
    }

    const std::vector<char> chars(t.begin(), t.end());  // exact size, for AddressSanitizer
    Datetime fast = holding(untouched);
    const char* const end = from_chars(chars.data(), chars.data() + chars.size(), fast);
    if (general_took != (end != nullptr) || bits_of(stored(fast)) != bits_of(stored(general)) ||
        (end != nullptr && static_cast<std::size_t>(end - chars.data()) != taken)) {
        return "from_chars differs";
    }

    const bool whole = general_took && taken == t.size();
    try {
        const Datetime constructed{std::string(t)};
        if (!whole || bits_of(stored(constructed)) != bits_of(stored(general))) {
            return "the constructor differs";
        }
    } catch (const std::invalid_argument&) {
        if (whole) {
            return "the constructor refused it";
        }
    }
    return "";
}

// Every byte position of a 19-character text, changed to each byte that
// could be mistaken for a digit or a separator, is read as the general reader
// reads it, alone and followed by more text: the path takes a fraction of up
// to nine digits and a Z after the 19 characters, and leaves the rest.
TEST(Read, EveryByteOfANineteenCharacterTextIsCheckedAsTheGeneralReaderChecksIt) {
    const std::string texts[] = {"2024:10:10T12:57:34", "2024-02-29T23:59:59", "0000-01-01T00:00:00",
                                 "9999:12:31T00:00:00"};
    std::string bytes = "0123456789:-Tt /.Z+zaxAO";
    bytes += {'\0', '\x7f', '\x80', '\xb0', '\xb9', '\xff'};
    const std::string tails[] = {"",         " x",         "Z",           ".5",          "+02:00", "-",
                                 ",",        "0",          ".",           ".Z",          ".250Z",  ".250z x",
                                 ".5+02:00", ".123456789", ".123456789Z", ".1234567890", ".000",   ".0900 ",
                                 "Zx",       ".5-",        ".5Z+02:00",   ".5.5",        "z"};
    for (const std::string& valid : texts) {
        for (std::size_t position = 0; position < valid.size(); ++position) {
            for (const char byte : bytes) {
                std::string changed = valid;
                changed[position] = byte;
                for (const std::string& tail : tails) {
                    const std::string t = changed + tail;
                    ASSERT_EQ(differs_from_the_general_reader(t), "") << testing::PrintToString(t);
                }
            }
        }
    }
}

// A space before the time, as logs write RFC 3339, and the ISO 8601 basic
// form name the same instants as the extended form with a 'T', bit for bit,
// through all three readers.
TEST(Read, SpaceSeparatedAndBasicFormsAreTheValuesTheyName) {
    struct Row {
        const char* text;
        const char* same;  // the extended form of the same fields
    };
    const Row rows[] = {
        {"2024-10-10 12:57:34", "2024-10-10T12:57:34"},
        {"2024:10:10 12:57:34", "2024:10:10T12:57:34"},
        {"2024-10-10 12:57:34Z", "2024-10-10T12:57:34Z"},
        {"2024-10-10 14:57:34.25+02:00", "2024-10-10T14:57:34.25+02:00"},
        {"-0001-01-01 00:00:00", "-0001-01-01T00:00:00"},
        {"10000-01-01 23:59:59", "10000-01-01T23:59:59"},
        {"20241010", "2024-10-10"},
        {"00000229", "0000-02-29"},
        {"99991231T235959", "9999-12-31T23:59:59"},
        {"20241010T125734", "2024-10-10T12:57:34"},
        {"20241010t125734z", "2024-10-10T12:57:34Z"},
        {"20241010T145734+0200", "2024-10-10T14:57:34+02:00"},
        {"20241010T102734-0230", "2024-10-10T10:27:34-02:30"},
        {"20241010T145734.25+0200", "2024-10-10T14:57:34.25+02:00"},
        {"20241231T233000.999999-0100", "2024-12-31T23:30:00.999999-01:00"},
        {"20241010 125734Z", "2024-10-10T12:57:34Z"},
        // Eight digits and the year's separator are a long year.
        {"20241010-01-01", "20241010-01-01T12:00:00"},
        {"20241010:01:01 12:00:00", "20241010:01:01T12:00:00"},
    };
    for (const Row& row : rows) {
        const std::string t = row.text;
        const std::uint64_t expected = bits_of(stored(Datetime(std::string(row.same))));
        EXPECT_EQ(bits_of(stored(Datetime(t))), expected) << t;
        EXPECT_EQ(differs_from_the_general_reader(t), "") << t;
    }
    EXPECT_EQ(bits_of(stored(Datetime(std::string("20241010T125734Z")))),
              bits_of(stored(Datetime(2024, 10, 10, 12, 57, 34))));
    EXPECT_EQ(bits_of(stored(Datetime(std::string("20241010")))), bits_of(stored(Datetime(2024, 10, 10))));
}

// A space followed by a digit starts a time, which must then be complete: the
// string constructor says what is missing, from_chars gives nullptr and
// operator>> sets failbit, each leaving its target alone. A space followed by
// anything else ends the value after the date.
TEST(Read, ASpaceBeforeADigitStartsATimeThatMustBeComplete) {
    struct Row {
        const char* text;
        const char* why;
    };
    const Row rows[] = {
        {"2024-10-10 12:57", "expected ':' after the minutes"},
        {"2024-10-10 1", "hours must be two digits"},
        {"2024-10-10 2024-10-11", "expected ':' after the hours"},
        {"2024-10-10 12:57:34.", "fraction of a second needs a digit after the '.'"},
        {"2024-10-10 12:57:34+02", "offset must be +HH:MM or -HH:MM"},
        {"20241010T", "hours must be two digits"},
        {"20241010T1257", "seconds must be two digits"},
        {"20241010T12:57:34", "minutes must be two digits"},
        {"20241010 1257", "seconds must be two digits"},
        {"20241010T125734+02", "offset must be +HHMM or -HHMM"},
        {"20241010T125734+02:00", "offset must be +HHMM or -HHMM"},
        {"20241010T125734.", "fraction of a second needs a digit after the '.'"},
    };
    for (const Row& row : rows) {
        const std::string t = row.text;
        try {
            const Datetime value(t);
            ADD_FAILURE() << t << " accepted as " << text(value);
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Datetime: \"" + t + "\": " + row.why) << t;
        }
        Datetime value = holding(-7.0);
        EXPECT_EQ(from_chars(t.data(), t.data() + t.size(), value), nullptr) << t;
        EXPECT_EQ(bits_of(stored(value)), bits_of(-7.0)) << t;
        std::istringstream in(t);
        in >> value;
        EXPECT_TRUE(in.fail()) << t;
        EXPECT_FALSE(in.bad()) << t;
        EXPECT_EQ(bits_of(stored(value)), bits_of(-7.0)) << t;
    }
    // Not followed by a digit, the space stays after the value in all three.
    for (const std::string t : {"2024-10-10 x", "2024-10-10 ", "2024-10-10  12:57:34", "20241010 x", "20241010 "}) {
        const std::size_t date = t.find(' ');
        Datetime value = holding(-7.0);
        EXPECT_EQ(from_chars(t.data(), t.data() + t.size(), value), t.data() + date) << t;
        EXPECT_EQ(bits_of(stored(value)), bits_of(stored(Datetime(t.substr(0, date))))) << t;
        EXPECT_EQ(differs_from_the_general_reader(t), "") << t;
        try {
            const Datetime whole(t);
            ADD_FAILURE() << t << " accepted as " << text(whole);
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Datetime: \"" + t + "\": expected 'T' or the end after the day") << t;
        }
        std::istringstream in(t);
        value = holding(-7.0);
        in >> value;
        EXPECT_FALSE(in.fail()) << t;
        EXPECT_EQ(bits_of(stored(value)), bits_of(stored(Datetime(t.substr(0, date))))) << t;
        EXPECT_FALSE(in.eof()) << t;
        EXPECT_EQ(in.rdbuf()->sgetc(), ' ') << t;
    }
}

// Dates in a stream separated by one space would be a date and a time: the
// second date is not a time, so the read fails; any other separator reads
// both.
TEST(Read, StreamsOfDatesNeedASeparatorOtherThanOneSpace) {
    std::istringstream spaced("2024-10-10 2024-10-11");
    Datetime a = holding(-7.0);
    spaced >> a;
    EXPECT_TRUE(spaced.fail());
    EXPECT_EQ(bits_of(stored(a)), bits_of(-7.0));

    for (const char* two : {"2024-10-10,2024-10-11", "2024-10-10  2024-10-11", "2024-10-10\n2024-10-11",
                            "20241010,20241011", "2024-10-10 12:00:00 2024-10-11 12:57:34Z"}) {
        std::istringstream in(two);
        Datetime first = holding(-7.0);
        Datetime second = holding(-7.0);
        in >> first;
        if (in.peek() == ',') {
            in.get();
        }
        in >> second;
        EXPECT_FALSE(in.fail()) << two;
        EXPECT_EQ(text(first), "2024:10:10T12:00:00") << two;
        EXPECT_EQ(text(second).substr(0, 10), "2024:10:11") << two;
    }
}

// A fraction reads to the nearest double, so the milliseconds come back
// through to_time_point for every year from 0 to 9999.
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
    for (int year = -20000; year <= 20000; ++year) {
        const Datetime value(year, 2, 28, 23, 59, 59);
        const std::string printed = text(value);
        ASSERT_EQ(text(Datetime(printed)), printed);
        const std::string iso = to_string(value, '-');
        ASSERT_EQ(to_string(Datetime(iso), '-'), iso);
    }
    const Datetime values[] = {
        Datetime(INT_MIN, 12, 31, 12, 0, 0),
        Datetime(INT_MAX, 12, 31, 12, 0, 0),
        Datetime(2024, 10, 10, 12, 57, 34),
        Datetime(0, 1, 1),
        Datetime(1, 1, 1, 0, 0, 0),
        Datetime(10000, 1, 1, 23, 59, 59),
        Datetime(-4713, 11, 24),
        Datetime(9999, 12, 31, 23, 59, 59),
    };
    for (const Datetime& value : values) {
        const std::string printed = text(value);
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
        {"2024-10-10 12:57:34", 19},
        {"2024-10-10 x", 10},
        {"20241010T125734Z,next", 16},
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
            EXPECT_EQ(bits_of(stored(value)), bits_of(stored(Datetime(row.text.substr(0, row.length))))) << row.text;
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
    const Datetime literal("2024-10-10T12:57:34");
    EXPECT_EQ(bits_of(stored(literal)), bits_of(stored(Datetime(2024, 10, 10, 12, 57, 34))));
    char buffer[64] = "2024-10-10T14:57:34+02:00";
    EXPECT_EQ(bits_of(stored(Datetime(buffer))), bits_of(stored(literal)));
    const char no_nul[10] = {'2', '0', '2', '4', '-', '1', '0', '-', '1', '0'};
    EXPECT_EQ(bits_of(stored(Datetime(no_nul))), bits_of(stored(Datetime(2024, 10, 10))));
    try {
        const Datetime bad("2024-10-10T25:00:00");
        ADD_FAILURE() << "accepted as " << text(bad);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Datetime: \"2024-10-10T25:00:00\": hours must be 00 to 23");
    }
}

}  // namespace
