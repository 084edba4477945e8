// What a program does with a value besides printing it: numbers in and out,
// durations, fields, order and hashing, text without a stream, and reading
// from streams (std::chrono time points are in chrono_test.cpp). Conversions
// are held against std::chrono over whole ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "oracle.hpp"

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// Integer day counts of every type convert; floating-point ones do not.
static_assert(std::is_convertible_v<int, Datetime>);
static_assert(std::is_convertible_v<long, Datetime>);
static_assert(std::is_convertible_v<std::size_t, Datetime>);
static_assert(std::is_convertible_v<short, Datetime>);
// A std::string converts implicitly as well, so one can stand where a Datetime parameter is
// expected and is read as text there.
static_assert(std::is_convertible_v<std::string, Datetime>);
static_assert(!std::is_convertible_v<double, Datetime>);
static_assert(!std::is_convertible_v<float, Datetime>);
// Even the explicit constructor is closed to floating-point types: a fractional day number comes
// in by name, through from_julian_date or from_modified_julian_date, so it cannot be mistaken for
// a count of whole days.
static_assert(!std::is_constructible_v<Datetime, double>);
static_assert(!std::is_constructible_v<Datetime, long double>);
static_assert(std::is_constructible_v<Datetime, long>);
static_assert(std::is_default_constructible_v<Datetime>);
// A requires-expression is never evaluated. Each of these three concepts asks only whether the
// operator compiles for T, and inside a template a failure to compile makes the concept false
// instead of stopping the build.
template <class T>
concept addable = requires(Datetime d, T t) {
    d += t;
};
template <class T>
concept summable = requires(Datetime d, T t) {
    d + t;
};
template <class T>
concept comparable = requires(Datetime d, T t) {
    d == t;
};
static_assert(addable<std::size_t> && addable<int> && addable<long> && addable<minutes>);
static_assert(!addable<double> && !addable<float>);
static_assert(!summable<double> && summable<int>);
// Comparing needs both sides as a Datetime, so closing the conversion from double closes == with
// it.
static_assert(!comparable<double> && comparable<Datetime>);
// The duration may stand on the left too, which takes an operator+ of its own because
// std::chrono's one knows nothing of Datetime.
static_assert(requires(Datetime d) { minutes(90) + d; });

// bool and the character types are integers to the language, not day
// counts: Datetime(true), d += true and Datetime c = 'A' do not compile.
template <class T>
concept a_day_count = std::is_constructible_v<Datetime, T> || std::is_convertible_v<T, Datetime> || addable<T> ||
    summable<T> || comparable<T> || requires(Datetime d, T t) {
    d -= t;
};
// The concept joins every route with ||, so its negation proves that construction, conversion, +=,
// +, == and -= are all closed to the type. The positive assertions further down prove only that at
// least one route is open.
static_assert(!a_day_count<bool> && !a_day_count<char> && !a_day_count<signed char> && !a_day_count<unsigned char>);
static_assert(!a_day_count<wchar_t> && !a_day_count<char8_t> && !a_day_count<char16_t> && !a_day_count<char32_t>);
// References and cv-qualified forms are tried separately, since a constraint that compared T with
// bool or char directly would let const bool& and volatile char through.
static_assert(!a_day_count<const bool&> && !a_day_count<volatile char>);
static_assert(a_day_count<short> && a_day_count<unsigned short> && a_day_count<long long> &&
              a_day_count<unsigned long long>);

// A literal reads only when asked: d += "2000-01-01" would add 2451545 days
// and d == "yesterday" would throw. std::string still converts, and a
// std::string_view reads explicitly.
static_assert(std::is_constructible_v<Datetime, const char (&)[11]>);
static_assert(!std::is_convertible_v<const char (&)[11], Datetime>);
// The array sizes count the terminating NUL: "2000-01-01" is 10 characters and so char[11],
// "yesterday" is 9 and so char[10].
static_assert(!addable<const char (&)[11]> && !summable<const char (&)[11]> && !comparable<const char (&)[10]>);
static_assert(std::is_constructible_v<Datetime, std::string_view> &&
              !std::is_convertible_v<std::string_view, Datetime>);
// A plain pointer and a non-const std::string lvalue are tried too, because overloads added for
// literals and views could capture them or make the call ambiguous.
static_assert(std::is_constructible_v<Datetime, const char*> && std::is_constructible_v<Datetime, std::string&>);
static_assert(comparable<std::string>);

// Nothing of the library's machinery joins a user's overload set through a
// Datetime argument: a user's take(d, 'x') is the user's, and a function of
// the machinery's namespace is not found by argument-dependent lookup.
}  // namespace
namespace datetime_detail {
// A declaration without a definition is enough, as the probe is only named in an unevaluated
// expression. Argument-dependent lookup would find it if Datetime had a base class or a template
// argument from datetime_detail, because those make their namespace an associated one.
struct found_by_lookup {};
found_by_lookup probe_of_lookup(const Datetime&);
}  // namespace datetime_detail
namespace users_code {
// A return type of its own marks the user's overloads: if another function won the overload
// resolution, the same_as checks below would fail.
struct taken {};
// Names the machinery has: the reader's take, the printer's write and split.
taken take(const Datetime&, char);
taken write(const Datetime&, int);
taken split(const Datetime&);
template <class T>
concept calls_its_own = requires(T& d, const T& c) {
    { take(d, 'x') } -> std::same_as<taken>;
    { take(c, 'x') } -> std::same_as<taken>;
    { write(d, 0) } -> std::same_as<taken>;
    { split(d) } -> std::same_as<taken>;
};
template <class T>
concept finds_the_machinery = requires(const T& d) {
    // The call is unqualified and no probe_of_lookup is visible from users_code, so
    // argument-dependent lookup is the only way it could be found.
    probe_of_lookup(d);
};
static_assert(calls_its_own<Datetime> && !finds_the_machinery<Datetime>);
// Without a public base Datetime::shortest is still a static constexpr int.
static_assert(std::is_same_v<decltype(Datetime::shortest), const int> && Datetime::shortest == -1);
}  // namespace users_code
namespace {

// What cannot throw says so.
static_assert(requires(Datetime d, const Datetime c, const minutes m, const std::chrono::system_clock::time_point t,
                       char* p, const char* q) {
    { Datetime() }
    // The noexcept after the braces is part of the requirement: the expression must compile and
    // must also be declared not to throw, or the whole assertion fails.
    noexcept;
    { Datetime(1) }
    noexcept;
    { Datetime(1LL) }
    noexcept;
    { Datetime(2024, 10, 10) }
    noexcept;
    { Datetime(2024, 10, 10, 12, 57, 34) }
    noexcept;
    { Datetime::from_julian_date(0.0) }
    noexcept;
    { Datetime::from_modified_julian_date(0.0) }
    noexcept;
    { Datetime::from_time_point(t) }
    noexcept;
    { Datetime::now() }
    noexcept;
    { c.julian_date() }
    noexcept;
    { c.modified_julian_date() }
    noexcept;
    { elapsed(c, c) }
    noexcept;
    { c == c }
    noexcept;
    { c != c }
    noexcept;
    { c < c }
    noexcept;
    { c <= c }
    noexcept;
    { c > c }
    noexcept;
    { c >= c }
    noexcept;
    { d += c }
    noexcept;
    { d -= c }
    noexcept;
    { c + c }
    noexcept;
    { c - c }
    noexcept;
    { d += m }
    noexcept;
    { d -= m }
    noexcept;
    { c + m }
    noexcept;
    { c - m }
    noexcept;
    { m + c }
    noexcept;
    { from_chars(q, q, d) }
    noexcept;
    { to_chars(p, p, c) }
    noexcept;
    { to_chars(p, p, c, '-') }
    noexcept;
    { to_chars(p, p, c, Datetime::form::iso, 3) }
    noexcept;
    { Datetime::is_leap_year(2024) }
    noexcept;
    { std::hash<Datetime>()(c) }
    noexcept;
});
// What may throw does not say it cannot.
static_assert(
    !requires(const std::string s) {
        { Datetime(s) }
        // Outside a template an expression that does not compile is an error, not a false result.
        // The negation therefore holds for one reason only: the expression is valid and may throw.
        noexcept;
    } &&
    !requires {
        { Datetime("") }
        noexcept;
    } &&
    !requires(const std::string_view v) {
        { Datetime(v) }
        noexcept;
    });
static_assert(
    !requires(const Datetime c) {
        { c.fields() }
        // fields() and to_time_point throw std::out_of_range for a value without a date, and
        // to_string returns a std::string, whose allocation can fail.
        noexcept;
    } &&
    !requires(const Datetime c) {
        { to_string(c) }
        noexcept;
    } &&
    !requires(const Datetime c) {
        { c.to_time_point<seconds>() }
        noexcept;
    });

// A std::string_view reads its whole length and no further, as a std::string
// of it would, NUL or no NUL after it.
TEST(Read, StringViewsReadLikeStrings) {
    const char line[] = "2024-10-10T14:57:34+02:00 and more";
    // The lengths cut the line after the date (10), after the time (19) and after the offset (25).
    // The characters that follow in memory are a trap for a reader that runs past the view's end.
    for (const std::size_t n : {std::size_t{10}, std::size_t{19}, std::size_t{25}}) {
        const std::string_view view(line, n);
        EXPECT_EQ(bits_of(stored(Datetime(view))), bits_of(stored(Datetime(std::string(view))))) << view;
    }
    // 14:57:34 at +02:00 is 12:57:34 UTC, so the offset is subtracted on the way in.
    EXPECT_EQ(Datetime(std::string_view(line, 25)), Datetime(2024, 10, 10, 12, 57, 34));
    // The view over this string is 20 characters long, a complete date and time and then a NUL.
    // Reading that stopped at the NUL, as for a C string, would wrongly accept it.
    const std::string padded = std::string(line, 19) + '\0';
    // A default-constructed view has a null data pointer as well as no length, so the empty case
    // also covers reading from null.
    for (const std::string_view bad : {std::string_view(line), std::string_view(padded), std::string_view()}) {
        std::string viewed;
        std::string copied;
        try {
            static_cast<void>(Datetime(bad));
        } catch (const std::invalid_argument& e) {
            viewed = e.what();
        }
        try {
            static_cast<void>(Datetime(std::string(bad)));
        } catch (const std::invalid_argument& e) {
            copied = e.what();
        }
        // Without this check the test would pass if neither call threw, since both messages would
        // then be empty and equal.
        EXPECT_FALSE(viewed.empty()) << bad;
        EXPECT_EQ(viewed, copied);
    }
    const char* pointer = line + 26;  // "and more": a pointer still takes the std::string constructor
    EXPECT_THROW(static_cast<void>(Datetime(pointer)), std::invalid_argument);
}

TEST(Numbers, JulianDateIsTheStoredNumberBothWays) {
    for (const double jd : {2451545.0, -0.0, 2460594.039976852, std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::infinity(), std::ldexp(1.0, 60)}) {
        // Bits are compared because == would fail for the NaN, which equals nothing, and would let
        // -0.0 come back as 0.0.
        EXPECT_EQ(bits_of(Datetime::from_julian_date(jd).julian_date()), bits_of(jd));
        EXPECT_EQ(bits_of(stored(Datetime::from_julian_date(jd))), bits_of(jd));
    }
    // Julian days begin at noon: 2451545 is 12:00 on 1 January 2000, and 18:00 is six hours, a
    // quarter of a day, later.
    EXPECT_EQ(Datetime(2000, 1, 1, 18, 0, 0).julian_date(), 2451545.25);
}

TEST(Numbers, DurationsMoveAValueByTheirLength) {
    struct Row {
        Datetime value;
        const char* text;
    };
    const Datetime d(2024, 10, 10, 12, 57, 34);
    Datetime moved = d;
    moved += minutes(90);
    Datetime back = moved;
    back -= minutes(90);
    // Text shows the nearest second, so adding 600 ms to 12:57:34 prints :35 while adding 0.25 s
    // still prints :34. The row of -3651 days lands on 12 October because ten years back from 10
    // October 2024 are 3653 days, with three leap days among them.
    const Row rows[] = {
        {moved, "2024:10:10T14:27:34"},
        {back, "2024:10:10T12:57:34"},
        {d + hours(12), "2024:10:11T00:57:34"},
        {d - seconds(35), "2024:10:10T12:56:59"},
        {minutes(90) + d, "2024:10:10T14:27:34"},
        {d + milliseconds(600), "2024:10:10T12:57:35"},
        {d + days(-3651), "2014:10:12T12:57:34"},
        {d + std::chrono::duration<double>(0.25), "2024:10:10T12:57:34"},
        {d + std::chrono::duration<double, std::ratio<86400>>(0.5), "2024:10:11T00:57:34"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(text(row.value), row.text);
    }
    // As an operand Datetime(1) is a length of one day, and 24 hours must give exactly the same
    // double, not merely the same text.
    EXPECT_EQ(stored(d + hours(24)), stored(d + Datetime(1)));
}

TEST(Fields, AreWhatOperatorPrints) {
    const Datetime::Fields f = Datetime(2024, 10, 10, 23, 59, 59).fields();
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 10);
    EXPECT_EQ(f.day, 10);
    EXPECT_EQ(f.hour, 23);
    EXPECT_EQ(f.minute, 59);
    EXPECT_EQ(f.second, 59);
    // 2451545.5 is the midnight that begins 2 January 2000. A tenth of a second earlier is
    // 23:59:59.9 on the 1st, and rounding must carry through minute and hour into the day.
    const Datetime::Fields carried = holding(2451545.5 - 0.1 / 86400).fields();  // rounds to midnight
    EXPECT_EQ(carried.day, 2);
    EXPECT_EQ(carried.hour, 0);
    // Doubles just below 2^52 are half a day apart, so this is 2^52 - 0.5, the largest value that
    // still has a date; 2^52 itself throws in the next test.
    EXPECT_EQ(holding(std::nextafter(std::ldexp(1.0, 52), 0.0)).fields().year, 12330436971736);
}

TEST(Fields, ThrowForAValueThatPrintsNothing) {
    for (const double jd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            std::ldexp(1.0, 52), -std::ldexp(1.0, 52)}) {
        // The same dateless value is reported in three ways: an exception from fields and
        // to_time_point, nullptr from to_chars, and the text "not-a-date" from to_string.
        EXPECT_THROW(holding(jd).fields(), std::out_of_range) << jd;
        EXPECT_THROW(holding(jd).to_time_point<seconds>(), std::out_of_range) << jd;
        char buffer[64];
        EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, holding(jd)), nullptr);
        EXPECT_EQ(to_string(holding(jd)), "not-a-date");
        EXPECT_EQ(to_string(holding(jd), '-'), "not-a-date");
        EXPECT_EQ(to_string(holding(jd), Datetime::form::iso, Datetime::shortest), "not-a-date");
    }
}

// fields(), to_chars, to_string, ISO text and to_time_point<seconds> say
// what operator<< says, over every day std::chrono can name at a time of
// day that moves through the day, and random doubles of every exponent.
TEST(Fields, EveryRouteOutAgreesWithOperatorPrint) {
    // Returns an empty string where all routes agree and otherwise a description of the first
    // difference, so that a worker can hand its failure back to the test instead of asserting by
    // itself.
    const auto agree = [](const Datetime& value, Printer& print) -> std::string {
        const std::string printed(print(value));
        const Datetime::Fields f = value.fields();
        const std::string from_fields = reference_text({f.year, f.month, f.day}, f.hour, f.minute, f.second);
        // The longest text has a sign and a 14-digit year and is 30 characters, so 32 suffice for
        // every value that has a date.
        char buffer[32];
        char* const end = to_chars(buffer, buffer + sizeof buffer, value);
        const std::string chars = end == nullptr ? "(nullptr)" : std::string(buffer, end);
        if (printed != from_fields || printed != chars || printed != to_string(value)) {
            return printed + " but fields " + from_fields + ", to_chars " + chars;
        }
        const std::string iso = to_string(value, '-');
        Datetime back = Datetime::from_julian_date(0);
        // Reading back is judged by the text and not by the number: the text holds whole seconds,
        // so the double read from it may differ from the original.
        if (f.year >= -10000000 && f.year <= 10000000 &&  // within the round-trip promise
            (from_chars(iso.data(), iso.data() + iso.size(), back) != iso.data() + iso.size() ||
             to_string(back, '-') != iso)) {
            return "ISO text " + iso + " does not read back";
        }
        // std::chrono::year stops at -32767 and 32767, so only values in that range can be checked
        // against the calendar of std::chrono.
        if (f.year >= -32767 && f.year <= 32767) {
            const sys_seconds tp = value.to_time_point<seconds>();
            // floor, and not a truncating cast, keeps the time of day from 0 up to 24 hours for
            // instants before 1970 as well.
            const sys_days day = std::chrono::floor<days>(tp);
            const std::chrono::hh_mm_ss<seconds> time(tp - day);
            // 2440588 is the Julian day number of 1 January 1970, which turns days since the Unix
            // epoch into Julian day numbers.
            const std::string from_chrono = reference_text(
                chrono_date(day.time_since_epoch().count() + 2440588), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
            if (from_chrono != printed) {
                return printed + " but to_time_point " + from_chrono;
            }
        }
        return "";
    };
    const std::string failure = in_parallel(-10246840, 13689326, [&](std::int64_t a, std::int64_t b) {
        Printer print;
        for (std::int64_t n = a; n < b; n += 7) {
            // Subtracting 0.5 goes from noon to the midnight before it, and n % 86400 serves as
            // the second of the day. For n = 2451545 the remainder is 32345, giving 08:59:05 on 1
            // January 2000. A negative n has a remainder of zero or less, so its value lies at or
            // before that midnight.
            const double jd = static_cast<double>(n) + static_cast<double>(n % 86400) / 86400.0 - 0.5;
            std::string failed = agree(holding(jd), print);
            if (!failed.empty()) {
                return failed;
            }
        }
        return std::string();
    });
    EXPECT_EQ(failure, "");
    // The seed is fixed, so each run tries the same values and a failure can be repeated.
    std::mt19937_64 random(3);
    Printer print;
    for (int i = 0; i < 200000; ++i) {
        // The biased exponent runs from 955 to 1074, for magnitudes from 2^-68 up to just under
        // 2^52, so every value drawn has a date.
        const std::uint64_t exponent = 1075 - 1 - random() % 120;
        // The mask keeps the random sign and the 52 fraction bits and clears the exponent field,
        // which the shifted exponent then fills.
        const double jd = std::bit_cast<double>((random() & 0x800fffffffffffffu) | exponent << 52);
        ASSERT_EQ(agree(holding(jd), print), "") << std::hexfloat << jd;
    }
}

TEST(Text, ToCharsWritesNothingWhereTheTextDoesNotFit) {
    // The two separators treat a negative year differently: with ':' the sign stands inside a
    // zero-padded width of four, 00-1, while with '-' it leads and four digits follow, -0001.
    const struct {
        Datetime value;
        char separator;
        const char* text;
    } rows[] = {
        {Datetime(2024, 10, 10, 12, 57, 34), ':', "2024:10:10T12:57:34"},
        {Datetime(2024, 10, 10, 12, 57, 34), '-', "2024-10-10T12:57:34"},
        {Datetime(-1, 1, 1), ':', "00-1:01:01T12:00:00"},
        {Datetime(-1, 1, 1), '-', "-0001-01-01T12:00:00"},
        {Datetime(-12345, 6, 7), '-', "-12345-06-07T12:00:00"},
        {Datetime(10000, 1, 1), '-', "10000-01-01T12:00:00"},
        {holding(std::nextafter(-std::ldexp(1.0, 52), 0.0)), '-', "-12330436981161-05-22T00:00:00"},
    };
    for (const auto& row : rows) {
        const std::string expected = row.text;
        EXPECT_EQ(to_string(row.value, row.separator), expected);
        // The loop includes room equal to the text's length, which must succeed: no terminating
        // NUL is written or needs space.
        for (std::size_t room = 0; room <= expected.size(); ++room) {
            std::string buffer(32, '#');
            char* const end = to_chars(buffer.data(), buffer.data() + room, row.value, row.separator);
            if (room < expected.size()) {
                EXPECT_EQ(end, nullptr) << room;
                // The whole buffer is compared, so a partial text before the refusal shows up, and
                // so does a write beyond the room given.
                EXPECT_EQ(buffer, std::string(32, '#')) << room;
            } else {
                EXPECT_EQ(std::string(buffer.data(), end), expected);
            }
        }
    }
}

TEST(Order, ComparesAndHashesTheStoredNumbers) {
    const Datetime a(2000, 1, 1);
    const Datetime b(2000, 1, 1, 12, 0, 1);
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b && !(a == b));
    EXPECT_TRUE(a == Datetime(2451545) && a <= Datetime(2451545) && a >= Datetime(2451545));
    EXPECT_TRUE(Datetime::from_julian_date(0.0) == Datetime::from_julian_date(-0.0));
    const std::hash<Datetime> hash;
    // Since 0.0 and -0.0 compare equal they must hash alike, or an unordered container could miss
    // a key it holds. A hash of the raw bits would break this.
    EXPECT_EQ(hash(Datetime::from_julian_date(0.0)), hash(Datetime::from_julian_date(-0.0)));
    EXPECT_EQ(hash(a), hash(Datetime(2000, 1, 1, 12, 0, 0)));

    std::vector<Datetime> values = {b, Datetime(1970, 1, 1), a, Datetime(2024, 10, 10)};
    std::sort(values.begin(), values.end());
    EXPECT_EQ(text(values.front()), "1970:01:01T12:00:00");
    EXPECT_EQ(text(*std::max_element(values.begin(), values.end())), "2024:10:10T12:00:00");
    std::map<Datetime, int> by_time{{b, 2}, {a, 1}};
    EXPECT_EQ(by_time.begin()->second, 1);
    // A date without a time means noon, so a and Datetime(2451545) are one key and the set keeps
    // two of the three.
    std::set<Datetime> unique{a, Datetime(2451545), b};
    EXPECT_EQ(unique.size(), 2u);
    std::unordered_map<Datetime, std::string> names{{a, "new millennium"}};
    EXPECT_EQ(names.at(Datetime(2000, 1, 1)), "new millennium");
}

}  // namespace
