// Datetime: an instant held as a Julian date, built from proleptic Gregorian
// calendar fields and written as YYYY:MM:DDTHH:MM:SS.
//
// A Datetime is one double: the Julian date, in days. A whole number is noon
// of a civil day, the day number of that day (2451545 is 1 January 2000, and
// 0 is 24 November -4713, i.e. 4714 BC); the fraction is the part of a day
// since that noon, so N - 0.5 is the midnight that begins day N. Years are
// astronomical: year 0 precedes year 1. The calendar is Gregorian throughout,
// with no switch to the Julian calendar in 1582.
//
//   Datetime d(2024, 10, 10, 12, 57, 34);  // holds 2460594.039976852
//   std::cout << d;                        // 2024:10:10T12:57:34
//   Datetime noon(2000, 1, 1);             // holds 2451545.0 exactly
//   d += Datetime(30);                     // 2024:11:09T12:57:34
//   Datetime t("2024-10-10T00:05:07");     // reads the ISO 8601 form too
//
// What it promises:
// - Integer fields are taken as they come and carried like a calendar
//   would: (2024, 13, 1) is 1 January 2025, (2024, 3, 0) is 29 February 2024
//   and hour 24 is midnight of the next day. A month above 14 is reduced by a
//   truncating division, so (2024, 15, 1) is 3 March 2025, not 1 March. No
//   int arguments give undefined behaviour, and every date with a month from
//   1 to 12 is exact (1 January -2147483648 holds -784350575245.0).
// - Sums add the stored numbers: Datetime(30) is day number 30, so adding it
//   moves a value 30 days on, and adding Datetime(1, 1, 1) (1721426.0) moves
//   it 1721426 days on. Subtraction is the same on the other sign.
// - Printing rounds the time of day to the nearest second (a half second
//   goes up); 23:59:59.5 becomes 00:00:00 of the next day. The date is the
//   calendar's for every value of magnitude below 2^52 days, where a double
//   still holds the half day between noon and midnight; a year of more than
//   four digits is written whole. A value of 2^52 days or more, an infinity
//   or a NaN writes nothing and sets failbit on the stream.
// - The numbers go through the stream's own integer formatting, so the
//   caller's base, adjustment, showpos and locale apply to them; the fill
//   character is left as '0'. Under the default adjustment the fill goes
//   before a minus sign: year -1 prints as 00-1.
// - A double resolves about 40 microseconds at today's Julian dates, so a
//   value built from six fields prints back those fields for every year
//   within about +-10 million.
// - Text is outside input and is checked: Datetime(std::string) throws
//   std::invalid_argument for anything but a real date (and time) in the
//   forms it reads.

#ifndef DATETIME_DATETIME_HPP
#define DATETIME_DATETIME_HPP

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <string>

namespace datetime_detail {

// Floor of a / b for b > 0; the built-in division truncates toward zero.
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) { return (a >= 0 ? a : a - (b - 1)) / b; }

// Day number of year/month/day, for every int argument.
//
// Months are counted from March, so that the leap day ends the year. The
// truncating division that gives `a` is kept on purpose: it is 1 for January
// and February and 0 for March to December, and it also fixes how months
// outside 1..12 carry (a month of 15 gives m = 12, day 3 of March next year).
// The leap-day sums over the years since March -4800 are taken per 400-year
// era with a floor division, so years before -4800 follow the calendar too;
// from March -4800 on this is the classic 32-bit formula, digit for digit.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order, as in the constructors
inline std::int64_t days_from_civil(int year, int month, int days) {
    const std::int64_t a = (14 - static_cast<std::int64_t>(month)) / 12;  // [-178956969, 178956971]
    const std::int64_t y = static_cast<std::int64_t>(year) + 4800 - a;    // years since March -4800, |y| < 2^32
    const std::int64_t m = month + 12 * a - 3;                            // [0, 22]; 0 is March, 10 and 11 Jan and Feb
    const std::int64_t era = floor_div(y, 400);                           // 400-year cycles of 146097 days
    const std::int64_t yoe = y - 400 * era;                               // [0, 399]
    return days + (153 * m + 2) / 5 + 146097 * era + 365 * yoe + yoe / 4 - yoe / 100 - 32045;
}

struct civil {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

// Calendar date of day number n, for |n| < 2^52. Inverse of days_from_civil
// for months 1..12.
//
// One floor division splits the days since 1 March -4800 into 400-year eras;
// everything after it works on the day of the era and is non-negative, so the
// truncating divisions below are floors and the classic formula applies.
inline civil civil_from_days(std::int64_t n) {
    const std::int64_t a = n + 32044;  // days since 1 March -4800
    const std::int64_t era = floor_div(a, 146097);
    const std::int64_t doe = a - 146097 * era;      // [0, 146096]
    const std::int64_t b = (4 * doe + 3) / 146097;  // [0, 3] centuries completed
    const std::int64_t c = doe - 146097 * b / 4;    // [0, 36524] day of the century
    const std::int64_t d = (4 * c + 3) / 1461;      // [0, 99] years completed
    const std::int64_t e = c - 1461 * d / 4;        // [0, 365] day of the year from 1 March
    const std::int64_t m = (5 * e + 2) / 153;       // [0, 11] month from March
    const civil date = {400 * era + 100 * b + d - 4800 + m / 10, static_cast<int>(m + 3 - 12 * (m / 10)),
                        static_cast<int>(e - (153 * m + 2) / 5 + 1)};
    return date;
}

struct instant {
    bool valid;        // false: NaN, an infinity or 2^52 days or more
    std::int64_t day;  // day number of the civil day
    int second;        // 0..86399 since its midnight
};

// Splits a Julian date into the civil day it falls on and the second of that
// day, rounded to the nearest, a half second up; a time that rounds to a
// full day is the next day's second 0.
inline instant split(double jd) {
    instant result = {false, 0, 0};
    if (!(std::fabs(jd) < 4503599627370496.0)) {
        return result;
    }
    const double t = jd + 0.5;  // days since the midnight of day 0; exact below 2^52
    const double n = std::floor(t);
    const double f = t - n;        // fraction of the day, exact, [0, 1)
    const double p = f * 86400.0;  // seconds, rounded once
    double s = std::floor(p);
    const double r = p - s;  // exact
    // A product that rounded onto a half second is settled by its exact error.
    if (r > 0.5 || (r == 0.5 && std::fma(f, 86400.0, -p) >= 0.0)) {
        s += 1.0;
    }
    result.valid = true;
    result.day = static_cast<std::int64_t>(n);
    result.second = static_cast<int>(s);
    if (result.second == 86400) {
        ++result.day;
        result.second = 0;
    }
    return result;
}

inline bool is_leap(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

inline int days_in_month(std::int64_t year, int month) {
    static const int length[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : length[month - 1];
}

// The text in double quotes, with bytes outside printable ASCII, '"' and '\\'
// written as \xNN, so that a message never carries control characters or an
// early NUL.
inline std::string quote(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
            quoted += c;
        } else {
            quoted += "\\x";
            quoted += hex[u >> 4];
            quoted += hex[u & 0xf];
        }
    }
    return quoted + '"';
}

[[noreturn]] inline void reject(const std::string& text, const char* why) {
    throw std::invalid_argument("Datetime: " + quote(text) + ": " + why);
}

// Reads text from the front, throwing std::invalid_argument with the reason
// given at the first thing that is not there. Never reads past the end.
class reader {
public:
    explicit reader(const std::string& text) : text_(text) {}

    bool at_end() const { return i_ == text_.size(); }

    [[noreturn]] void fail(const char* why) const { reject(text_, why); }

    void expect(char c, const char* why) {
        if (at_end() || text_[i_] != c) {
            fail(why);
        }
        ++i_;
    }

    char either(char a, char b, const char* why) {
        if (at_end() || (text_[i_] != a && text_[i_] != b)) {
            fail(why);
        }
        return text_[i_++];
    }

    int two_digits(const char* why) {
        if (text_.size() - i_ < 2 || !digit(i_) || !digit(i_ + 1)) {
            fail(why);
        }
        i_ += 2;
        return (text_[i_ - 2] - '0') * 10 + (text_[i_ - 1] - '0');
    }

    // An optional sign and at least four digits, within the range of int.
    int year() {
        const bool negative = !at_end() && text_[i_] == '-';
        if (!at_end() && (text_[i_] == '-' || text_[i_] == '+')) {
            ++i_;
        }
        const std::size_t first = i_;
        std::int64_t magnitude = 0;
        for (; !at_end() && digit(i_); ++i_) {
            magnitude = magnitude * 10 + (text_[i_] - '0');
            if (magnitude > 2147483648) {
                fail("year does not fit an int");
            }
        }
        if (i_ - first < 4) {
            fail("year needs at least four digits");
        }
        const std::int64_t value = negative ? -magnitude : magnitude;
        if (value > 2147483647) {
            fail("year does not fit an int");
        }
        return static_cast<int>(value);
    }

private:
    bool digit(std::size_t i) const { return text_[i] >= '0' && text_[i] <= '9'; }

    const std::string& text_;
    std::size_t i_ = 0;
};

struct fields {
    int year, month, day, hour, minute, second;
    bool has_time;
};

// Reads [+-]YYYY:MM:DD or [+-]YYYY-MM-DD, optionally followed by THH:MM:SS,
// the whole text and nothing else, and checks that it names a real instant.
inline fields parse(const std::string& text) {
    reader in(text);
    fields f = {0, 0, 0, 12, 0, 0, false};
    f.year = in.year();
    const char separator = in.either(':', '-', "expected ':' or '-' after the year");
    f.month = in.two_digits("month must be two digits");
    in.expect(separator, "expected the year's separator after the month");
    f.day = in.two_digits("day must be two digits");
    if (!in.at_end()) {
        f.has_time = true;
        in.expect('T', "expected 'T' or the end after the day");
        f.hour = in.two_digits("hours must be two digits");
        in.expect(':', "expected ':' after the hours");
        f.minute = in.two_digits("minutes must be two digits");
        in.expect(':', "expected ':' after the minutes");
        f.second = in.two_digits("seconds must be two digits");
        if (!in.at_end()) {
            in.fail("unexpected text after the seconds");
        }
    }
    if (f.month < 1 || f.month > 12) {
        in.fail("month must be 01 to 12");
    }
    if (f.day < 1 || f.day > days_in_month(f.year, f.month)) {
        in.fail("day is not in the month");
    }
    if (f.hour > 23) {
        in.fail("hours must be 00 to 23");
    }
    if (f.minute > 59) {
        in.fail("minutes must be 00 to 59");
    }
    if (f.second > 59) {
        in.fail("seconds must be 00 to 59");
    }
    return f;
}

}  // namespace datetime_detail

class Datetime {
    double julian_days;

    // Noon of day number `days`.
    void init(int days) { julian_days = days; }

    // Noon of the date: its day number.
    void init(int year, int month, int days) {
        julian_days = static_cast<double>(datetime_detail::days_from_civil(year, month, days));
    }

    // The day number plus the time of day as a fraction counted from noon.
    // The hours are shifted to noon before the division and the terms are
    // summed in this order, so 12:00:00 adds exactly 0.0 and the value equals
    // the date-only one bit for bit. The subtraction is done in double so
    // that no int hour can overflow.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the calendar's field order is the interface
    void init(int year, int month, int days, int hours, int minuts, int seconds) {
        init(year, month, days);
        julian_days += ((static_cast<double>(hours) - 12.0) / 24.0 + minuts / 1440.0) + seconds / 86400.0;
    }

public:
    // Day number `days` at noon: Datetime(2451545) is 2000:01:01T12:00:00.
    // Implicit by design: an int is a count of days, so d += 30 moves d on.
    // cppcheck-suppress noExplicitConstructor
    Datetime(int days) { init(days); }  // NOLINT(google-explicit-constructor)

    Datetime(int year, int month, int days) { init(year, month, days); }

    Datetime(int year, int month, int days, int hours, int minuts, int seconds) {
        init(year, month, days, hours, minuts, seconds);
    }

    // Reads "YYYY:MM:DDTHH:MM:SS", as operator<< writes it, and the ISO 8601
    // extended form "YYYY-MM-DDTHH:MM:SS"; either date alone means noon. The
    // year has an optional sign and at least four digits, every other field
    // exactly two. Throws std::invalid_argument, quoting the text and saying
    // what is wrong, for any other text, a date the calendar does not have,
    // a time past 23:59:59, or a year that does not fit an int.
    // Implicit and by value as the interface has it.
    // cppcheck-suppress noExplicitConstructor
    Datetime(std::string text) {  // NOLINT(google-explicit-constructor,performance-unnecessary-value-param)
        const datetime_detail::fields f = datetime_detail::parse(text);
        if (f.has_time) {
            init(f.year, f.month, f.day, f.hour, f.minute, f.second);
        } else {
            init(f.year, f.month, f.day);
        }
    }

    // Writes the value as YYYY:MM:DDTHH:MM:SS; see the promises above. The
    // interface takes a modifiable reference; the value is not changed.
    // cppcheck-suppress constParameter
    friend std::ostream& operator<<(std::ostream& os, Datetime& dt) { return os << static_cast<const Datetime&>(dt); }

    // The same for const values and temporaries, such as the result of a + b.
    friend std::ostream& operator<<(std::ostream& os, const Datetime& dt) {
        const datetime_detail::instant at = datetime_detail::split(dt.julian_days);
        if (!at.valid) {
            os.setstate(std::ios_base::failbit);
            return os;
        }
        const datetime_detail::civil date = datetime_detail::civil_from_days(at.day);
        const std::int64_t year = date.year;
        const int month = date.month;
        const int mday = date.day;
        const int second = at.second;
        os << std::setw(4) << std::setfill('0');
        if (year >= -2147483647 - 1 && year <= 2147483647) {
            os << static_cast<int>(year);  // as an int, so that hex and octal read as for any int
        } else {
            os << year;
        }
        return os << ':' << std::setw(2) << std::setfill('0') << month << ':' << std::setw(2) << std::setfill('0')
                  << mday << 'T' << std::setw(2) << std::setfill('0') << second / 3600 << ':' << std::setw(2)
                  << std::setfill('0') << second / 60 % 60 << ':' << std::setw(2) << std::setfill('0') << second % 60;
    }

    Datetime& operator+=(const Datetime& r) {
        julian_days += r.julian_days;
        return *this;
    }

    Datetime operator+(const Datetime& r) const {
        Datetime sum(*this);
        return sum += r;
    }

    Datetime& operator-=(const Datetime& r) {
        julian_days -= r.julian_days;
        return *this;
    }

    Datetime operator-(const Datetime& r) const {
        Datetime difference(*this);
        return difference -= r;
    }
};

#endif  // DATETIME_DATETIME_HPP
