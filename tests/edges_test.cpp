// What user code can trip over: day counts wider than int, free functions
// found for the wrong argument, separators no reader takes, empty ranges,
// huge bad texts, a stream buffer that throws std::ios_base::failure, and a
// value without a calendar date on a shared stream.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <ios>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>

#include "support.hpp"

namespace {

// Found only through a Datetime argument: neither an int nor a long reaches
// them through the implicit day-count constructor.
template <class T>
concept string_of = requires(T t) {
    to_string(t);
};
template <class T>
concept chars_of = requires(T t, char* p) {
    to_chars(p, p, t);
};
template <class T>
concept chars_of_with_separator = requires(T t, char* p) {
    to_chars(p, p, t, '-');
};
static_assert(string_of<Datetime> && chars_of<Datetime> && chars_of_with_separator<Datetime>);
static_assert(!string_of<int> && !string_of<long> && !string_of<const char*>);
static_assert(!chars_of<int> && !chars_of<long long> && !chars_of_with_separator<int>);

TEST(Edges, DayCountsOfEveryIntegerTypeAreTheExactDayNumber) {
    struct Row {
        Datetime value;
        double julian_date;
    };
    const Row rows[] = {
        {Datetime(5000000000LL), 5000000000.0},
        {Datetime(-5000000000LL), -5000000000.0},
        {Datetime(static_cast<short>(-7)), -7.0},
        {Datetime(static_cast<std::int16_t>(-32768)), -32768.0},
        {Datetime(4294967295u), 4294967295.0},
        {Datetime(std::numeric_limits<long long>::min()), -9223372036854775808.0},
        {Datetime(std::numeric_limits<unsigned long long>::max()), 18446744073709551616.0},  // the nearest double
        {Datetime((1LL << 53) + 1), 9007199254740992.0},                                     // a tie, to even
        {Datetime(std::size_t{2451545}), 2451545.0},
        {Datetime(INT_MAX), 2147483647.0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(stored(row.value), row.julian_date);
    }
    Datetime d(2000, 1, 1);
    const long long n = 3000000000;
    d += n;
    EXPECT_EQ(stored(d), 3002451545.0);
    d -= n;
    EXPECT_EQ(stored(d + 4000000000u), 4002451545.0);
    // Python's calendar, 20534 cycles of 400 years after 2000-01-01 plus 210 days.
    EXPECT_EQ(text(Datetime(2000, 1, 1) + 3000000000LL), "8215721:01:08T12:00:00");
}

TEST(Edges, OnlyColonAndHyphenSeparateTheDate) {
    const Datetime d(2024, 10, 10, 12, 57, 34);
    char buffer[32];
    for (int c = CHAR_MIN; c <= CHAR_MAX; ++c) {
        const char separator = static_cast<char>(c);
        std::string(sizeof buffer, '#').copy(buffer, sizeof buffer);
        char* const end = to_chars(buffer, buffer + sizeof buffer, d, separator);
        if (separator == ':' || separator == '-') {
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(Datetime(std::string(buffer, end)), d);
            EXPECT_EQ(to_string(d, separator), std::string(buffer, end));
            continue;
        }
        EXPECT_EQ(end, nullptr) << c;
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#')) << c;
        EXPECT_THROW(static_cast<void>(to_string(d, separator)), std::invalid_argument) << c;
    }
}

TEST(Edges, FromCharsOfAnEmptyRangeFormsNoPointer) {
    Datetime value(7);
    EXPECT_EQ(from_chars(nullptr, nullptr, value), nullptr);
    EXPECT_EQ(stored(value), 7.0);
}

// A message quotes the first 64 bytes, escaped, and gives the length of the
// whole, so that a bad 10 MB text makes a short message.
TEST(Edges, MessagesQuoteAtMost64Bytes) {
    const auto message = [](const std::string& input) {
        try {
            static_cast<void>(Datetime(input));
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    const std::string date = "2024-10-10T12:57:34";
    const std::string sixty_four = date + std::string(64 - date.size(), 'x');
    EXPECT_EQ(message(sixty_four), "Datetime: \"" + sixty_four + "\": unexpected text after the seconds");
    EXPECT_EQ(message(sixty_four + "y"),
              "Datetime: \"" + sixty_four + "\"... (65 bytes): unexpected text after the seconds");
    const std::string huge(std::size_t{10} << 20, '\x01');
    std::string escaped;
    for (int i = 0; i < 64; ++i) {
        escaped += "\\x01";
    }
    EXPECT_EQ(message(huge), "Datetime: \"" + escaped + "\"... (10485760 bytes): year needs at least four digits");
}

// Gives its text, then throws from underflow: std::ios_base::failure, as
// a file buffer does on a read error, or another exception.
class ThrowingSource : public std::streambuf {
public:
    ThrowingSource(std::string text, bool failure) : text_(std::move(text)), failure_(failure) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override {
        if (failure_) {
            throw std::ios_base::failure("read error");
        }
        throw std::runtime_error("read error");
    }

private:
    std::string text_;
    bool failure_;
};

struct Outcome {
    std::ios_base::iostate state;
    std::string thrown;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "state " << o.state << " thrown '" << o.thrown << "'";
}

template <class T>
Outcome extract(std::istream& is) {
    Outcome o{};
    try {
        T target(0);
        is >> target;
    } catch (const std::ios_base::failure&) {
        o.thrown = "failure";
    } catch (const std::runtime_error& e) {
        o.thrown = e.what();
    }
    o.state = is.rdstate();
    return o;
}

// Whatever the buffer throws, std::ios_base::failure included, reading a
// Datetime leaves the stream as reading an int does on the same library:
// badbit, and the buffer's exception only if badbit is in exceptions().
// Where the buffer throws while the sentry skips white space, libc++'s own
// extractors let the exception out and leave badbit unset; there the
// standard's rule is the reference.
struct Case {
    std::string text;
    bool failure;  // the buffer throws std::ios_base::failure, else std::runtime_error
    bool skip;
    std::ios_base::iostate mask;
};

template <class Read>
Outcome run(const Case& c, Read read) {
    ThrowingSource source(c.text, c.failure);
    std::istream is(&source);
    if (!c.skip) {
        is.unsetf(std::ios_base::skipws);
    }
    is.exceptions(c.mask);
    return read(is);
}

void check(const Case& c) {
#ifdef _LIBCPP_VERSION
    const bool libcxx = true;
#else
    const bool libcxx = false;
#endif
    const Outcome as_datetime = run(c, [](std::istream& is) { return extract<Datetime>(is); });
    const std::string rethrown = (c.mask & std::ios_base::badbit) == 0 ? "" : c.failure ? "failure" : "read error";
    const bool in_the_sentry = c.skip && c.text.find_first_not_of(' ') == std::string::npos;
    if (c.text.find('-') != std::string::npos) {  // an int would stop at the '-'
        EXPECT_EQ(as_datetime.state & std::ios_base::badbit, std::ios_base::badbit);
    } else if (in_the_sentry && libcxx) {
        EXPECT_EQ(as_datetime, (Outcome{std::ios_base::badbit, rethrown}));
    } else {
        EXPECT_EQ(as_datetime, run(c, [](std::istream& is) { return extract<int>(is); }));
    }
}

TEST(Edges, ABufferThatThrowsIsReportedAsTheStandardExtractorsReportIt) {
    using Mask = std::ios_base::iostate;
    for (const bool failure : {true, false}) {
        for (const std::string input : {"", "  ", "2024", "2024-10-10T12:57:34"}) {
            for (const bool skip : {true, false}) {
                for (const Mask mask : {Mask(), std::ios_base::badbit, std::ios_base::failbit,
                                        std::ios_base::eofbit | std::ios_base::failbit}) {
                    SCOPED_TRACE('"' + input + "\" failure " + std::to_string(failure) + " skip " +
                                 std::to_string(skip) + " mask " + std::to_string(mask));
                    check(Case{input, failure, skip, mask});
                }
            }
        }
    }
}

// libstdc++'s file buffer throws std::ios_base::failure when a read fails,
// as it does for a directory; libc++'s reports the end of the file.
TEST(Edges, ReadingADirectoryIsReportedAsReadingAnIntIs) {
    for (const bool skip : {true, false}) {
        const auto read_directory = [skip](auto read) {
            std::ifstream f("/");
            if (!skip) {
                f.unsetf(std::ios_base::skipws);
            }
            return read(f);
        };
        EXPECT_EQ(read_directory([](std::istream& is) { return extract<Datetime>(is); }),
                  read_directory([](std::istream& is) { return extract<int>(is); }))
            << skip;
    }
}

// A value without a calendar date prints a short text that is plainly not a
// date, leaves the stream good for what follows, and reads as no instant.
TEST(Edges, AValueWithoutADatePrintsNotADateAndTheStreamGoesOn) {
    for (const double jd : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity(), std::ldexp(1.0, 52), -std::ldexp(1.0, 60)}) {
        const Datetime value = Datetime::from_julian_date(jd);
        std::ostringstream os;
        os << std::setw(20) << value << ' ' << Datetime(2451545) << ' ' << std::setw(3) << 7;
        EXPECT_EQ(os.str(), "not-a-date 2000:01:01T12:00:00 007") << jd;
        EXPECT_TRUE(os.good());
        EXPECT_EQ(os.fill(), '0');
        char buffer[32];
        EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, value), nullptr);
        EXPECT_THROW(static_cast<void>(value.fields()), std::out_of_range);
    }
    try {
        static_cast<void>(Datetime("not-a-date"));
        ADD_FAILURE() << "not-a-date was read";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Datetime: \"not-a-date\": the text of a value that has no calendar date");
    }
    Datetime target(7);
    const std::string no_date = "not-a-date";
    EXPECT_EQ(from_chars(no_date.data(), no_date.data() + no_date.size(), target), nullptr);
    std::istringstream is(no_date);
    is >> target;
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(stored(target), 7.0);
}

}  // namespace
