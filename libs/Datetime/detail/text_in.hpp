// Text in: one reader for the string constructor, from_chars and
// operator>>, over a source of characters that it takes one at a time and
// never reads past, so that a stream gives up only the characters of the
// value; its checks, messages, and the Julian date of what it read. A new
// form of text goes here.
#ifndef DATETIME_DETAIL_TEXT_IN_HPP
#define DATETIME_DETAIL_TEXT_IN_HPP

#include <Datetime/detail/calendar.hpp>
#include <Datetime/detail/common.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ios>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace datetime_detail {

#if DATETIME_DETAIL_EXCEPTIONS
// Reports the exception being handled, which a stream buffer threw while
// a value was read, as the standard streams do: badbit, the exception going
// on only if badbit is among the stream's exceptions().
inline void report_buffer_exception(std::ios& stream) {
    const std::exception_ptr error = std::current_exception();
    try {
        stream.setstate(std::ios_base::badbit);
    } catch (const std::ios_base::failure&) {
        std::rethrow_exception(error);
    }
}
#endif

// Characters of [first, last).
class char_source {
public:
    char_source(const char* first, const char* last) : p_(first), last_(last) {}
    int peek() const { return p_ == last_ ? -1 : static_cast<unsigned char>(*p_); }
    void next() { ++p_; }
    const char* position() const { return p_; }
    bool at_end() const { return p_ == last_; }
    // Takes a space only where a digit follows it.
    bool take_space_before_digit() {
        if (last_ - p_ < 2 || *p_ != ' ' || !is_digit(static_cast<unsigned char>(p_[1]))) {
            return false;
        }
        ++p_;
        return true;
    }

private:
    const char* p_;
    const char* last_;
};

// Characters of a stream buffer; remembers reaching its end.
class stream_source {
public:
    explicit stream_source(std::streambuf& buffer) : buffer_(buffer) {}
    int peek() {
        typedef std::char_traits<char> traits;
        const traits::int_type c = buffer_.sgetc();
        if (traits::eq_int_type(c, traits::eof())) {
            reached_end_ = true;
            return -1;
        }
        return static_cast<unsigned char>(traits::to_char_type(c));
    }
    void next() { buffer_.sbumpc(); }
    bool reached_end() const { return reached_end_; }
    // Takes a space only where a digit follows it: the buffer shows one
    // character at a time, so the space is taken to see the next and put
    // back where that is no digit (a buffer that cannot put back loses it).
    // The end of the input after the space is not the end of the value,
    // which ends before the space.
    bool take_space_before_digit() {
        typedef std::char_traits<char> traits;
        if (peek() != ' ') {
            return false;
        }
        buffer_.sbumpc();
        const traits::int_type c = buffer_.sgetc();
        if (!traits::eq_int_type(c, traits::eof()) && is_digit(static_cast<unsigned char>(traits::to_char_type(c)))) {
            return true;
        }
        buffer_.sputbackc(' ');
        return false;
    }

private:
    std::streambuf& buffer_;
    bool reached_end_ = false;
};

struct parsed {
    int year, month, day, hour, minute, second;
    bool has_time;
    double fraction;  // of a second, [0, 1)
    bool has_zone;
    int offset;  // minutes east of the zero meridian
};

template <class Source>
bool take(Source& in, char c) {
    if (in.peek() != static_cast<unsigned char>(c)) {
        return false;
    }
    in.next();
    return true;
}

template <class Source>
bool read_two_digits(Source& in, int& value) {
    const int tens = in.peek();
    if (!is_digit(tens)) {
        return false;
    }
    in.next();
    const int ones = in.peek();
    if (!is_digit(ones)) {
        return false;
    }
    in.next();
    value = (tens - '0') * 10 + (ones - '0');
    return true;
}

// A year: an optional sign and at least four digits, within the range of
// int; or, for -999 to -1, the four characters a default stream writes
// with the fill before the sign (00-1, 0-44, -123), followed by ':'.
// eight_digits tells read() that the year was exactly eight digits without
// a sign, which is a basic-form date YYYYMMDD unless the year's separator
// follows: 20241010 is 10 October 2024, 20241010-01-01 the year 20241010.
template <class Source>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the year read, then what it was written as
const char* read_year(Source& in, int& year, bool& eight_digits) {
    const int sign = in.peek();
    if (sign == '-' || sign == '+') {
        in.next();
    }
    const int first = in.peek();
    std::int64_t magnitude = 0;
    int digits = 0;
    for (int c = first; is_digit(c); c = in.peek()) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 2147483648) {
            return "year does not fit an int";
        }
        digits += digits < 9 ? 1 : 0;  // only 1 to 8 matter; a run of zeros may be longer than an int counts
        in.next();
    }
    eight_digits = digits == 8 && sign != '-' && sign != '+';
    const bool filled_sign = sign == '-' && digits == 3 && first != '0';                                   // -123
    const bool filled_zeros = sign != '-' && sign != '+' && digits >= 1 && digits <= 2 && magnitude == 0;  // 00-1
    if (filled_zeros && take(in, '-')) {
        const int lead = in.peek();
        int more = 0;
        for (int c = lead; is_digit(c) && digits + 1 + more < 4; c = in.peek()) {
            magnitude = magnitude * 10 + (c - '0');
            ++more;
            in.next();
        }
        if (digits + 1 + more != 4 || lead == '0' || in.peek() != ':') {
            return "year needs at least four digits";
        }
        year = static_cast<int>(-magnitude);
        return nullptr;
    }
    if (digits < 4 && !(filled_sign && in.peek() == ':')) {
        return "year needs at least four digits";
    }
    const std::int64_t value = sign == '-' ? -magnitude : magnitude;
    if (value > 2147483647) {
        return "year does not fit an int";
    }
    year = static_cast<int>(value);
    return nullptr;
}

// HH:MM:SS after the 'T', or HHMMSS in the basic form.
template <class Source>
const char* read_time(Source& in, parsed& f, bool basic) {
    if (!read_two_digits(in, f.hour)) {
        return "hours must be two digits";
    }
    if (!basic && !take(in, ':')) {
        return "expected ':' after the hours";
    }
    if (!read_two_digits(in, f.minute)) {
        return "minutes must be two digits";
    }
    if (!basic && !take(in, ':')) {
        return "expected ':' after the minutes";
    }
    if (!read_two_digits(in, f.second)) {
        return "seconds must be two digits";
    }
    return nullptr;
}

// The digits of a fraction of a second after the '.'. The first 18 are
// kept, below 10^18 and so exact in 64 bits; later ones are below the
// double's resolution.
template <class Source>
const char* read_fraction(Source& in, parsed& f) {
    std::uint64_t digits = 0;
    std::uint64_t scale = 1;
    int count = 0;
    for (int c = in.peek(); is_digit(c); c = in.peek(), count += count < 18 ? 1 : 0) {
        if (count < 18) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            scale *= 10;
        }
        in.next();
    }
    if (count == 0) {
        return "fraction of a second needs a digit after the '.'";
    }
    f.fraction = static_cast<double>(digits) / static_cast<double>(scale);
    return nullptr;
}

// HH:MM after the sign of an offset, or HHMM in the basic form.
template <class Source>
const char* read_offset(Source& in, parsed& f, bool negative, bool basic) {
    int hours = 0;
    int minutes = 0;
    if (!read_two_digits(in, hours) || (!basic && !take(in, ':')) || !read_two_digits(in, minutes)) {
        return basic ? "offset must be +HHMM or -HHMM" : "offset must be +HH:MM or -HH:MM";
    }
    if (hours > 23 || minutes > 59) {
        return "offset must be within 23:59 of the zero meridian";
    }
    f.offset = (negative ? -1 : 1) * (hours * 60 + minutes);
    return nullptr;
}

// Reads [+-]YYYY:MM:DD or [+-]YYYY-MM-DD, then optionally T, t or one space
// and HH:MM:SS, a fraction of a second of any length and Z, z or an offset
// +HH:MM or -HH:MM; or the ISO 8601 basic form YYYYMMDD, then optionally
// HHMMSS, a fraction and Z, z or +HHMM or -HHMM after the same separators.
// A space starts the time only where a digit follows it, so that a date
// followed by a space and a word reads as before. Returns
// the reason where the text is not that. A tail once started must be
// complete. The fields are checked by check().
template <class Source>
const char* read(Source& in, parsed& f) {
    const parsed start = {0, 0, 0, 12, 0, 0, false, 0.0, false, 0};
    f = start;
    bool basic = false;
    if (const char* why = read_year(in, f.year, basic)) {
        return why;
    }
    const int separator = in.peek();
    basic = basic && separator != ':' && separator != '-';
    if (basic) {
        f.day = f.year % 100;
        f.month = f.year / 100 % 100;
        f.year /= 10000;
    } else {
        if (separator != ':' && separator != '-') {
            return "expected ':' or '-' after the year";
        }
        in.next();
        if (!read_two_digits(in, f.month)) {
            return "month must be two digits";
        }
        if (!take(in, static_cast<char>(separator))) {
            return "expected the year's separator after the month";
        }
        if (!read_two_digits(in, f.day)) {
            return "day must be two digits";
        }
    }
    if (!take(in, 'T') && !take(in, 't') && !in.take_space_before_digit()) {
        return nullptr;
    }
    f.has_time = true;
    if (const char* why = read_time(in, f, basic)) {
        return why;
    }
    if (take(in, '.')) {
        if (const char* why = read_fraction(in, f)) {
            return why;
        }
    }
    if (take(in, 'Z') || take(in, 'z')) {
        f.has_zone = true;
        return nullptr;
    }
    const int sign = in.peek();
    if (sign != '+' && sign != '-') {
        return nullptr;
    }
    in.next();
    f.has_zone = true;
    return read_offset(in, f, sign == '-', basic);
}

// The reason the fields read are not an instant, or nullptr.
inline const char* check(const parsed& f) {
    if (f.month < 1 || f.month > 12) {
        return "month must be 01 to 12";
    }
    if (f.day < 1 || f.day > days_in_month(f.year, f.month)) {
        return "day is not in the month";
    }
    if (f.hour > 23) {
        return "hours must be 00 to 23";
    }
    if (f.minute > 59) {
        return "minutes must be 00 to 59";
    }
    if (f.second == 60) {
        return "leap second 60 cannot be represented";
    }
    if (f.second > 59) {
        return "seconds must be 00 to 59";
    }
    return nullptr;
}

// The Julian date of checked fields. Without a fraction it is the six-field
// constructor's value bit for bit (or the three-field one's for a date
// alone), an offset being taken off the fields first, so that 14:57:34+02:00
// equals 12:57:34Z; with a fraction, the day number plus the seconds from
// noon over 86400, within half an ulp or so of the instant.
inline double julian_date_of(const parsed& f) {
    if (!f.has_time) {
        return static_cast<double>(days_from_civil(f.year, f.month, f.day));
    }
    if (f.offset == 0 && f.fraction <= 0) {  // fraction is in [0, 1): no fraction, or zeros
        return static_cast<double>(days_from_civil(f.year, f.month, f.day)) + time_of_day(f.hour, f.minute, f.second);
    }
    int t = f.hour * 3600 + f.minute * 60 + f.second - f.offset * 60;  // (-86400, 172800)
    const int carry = t < 0 ? -1 : t >= 86400 ? 1 : 0;
    t -= carry * 86400;
    const double day = static_cast<double>(days_from_civil(f.year, f.month, f.day + carry));
    if (f.fraction <= 0) {
        return day + time_of_day(t / 3600, t / 60 % 60, t % 60);
    }
    return day + (static_cast<double>(t - 43200) + f.fraction) / 86400.0;
}

// The text in double quotes, with bytes outside printable ASCII, '"' and '\\'
// written as \xNN, so that a message never carries control characters or an
// early NUL.
// Beyond the first 64 bytes only the length is given, so that a message
// stays short whatever the input.
inline std::string quote(const char* text, std::size_t n) {
    static const char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (std::size_t i = 0; i < n && i < 64; ++i) {
        const unsigned char u = static_cast<unsigned char>(text[i]);
        if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\') {
            quoted += text[i];
        } else {
            quoted += "\\x";
            quoted += hex[u >> 4];
            quoted += hex[u & 0xf];
        }
    }
    quoted += '"';
    if (n > 64) {
        quoted += "... (" + std::to_string(n) + " bytes)";
    }
    return quoted;
}

// The forms a program writes most, YYYY:MM:DDTHH:MM:SS and
// YYYY-MM-DDTHH:MM:SS with a four-digit year and nothing after the seconds
// that could continue the value, read in one pass over 19 characters with
// every digit and separator checked at once; false leaves the text to
// read(), which takes the same text to the same fields.
inline bool read_common(const char* p, const char* last, parsed& f) {
    if (last - p < 19) {
        return false;
    }
    if (last - p > 19) {
        const char next = p[19];
        if (next == '.' || next == 'Z' || next == 'z' || next == '+' || next == '-') {
            return false;
        }
    }
    const auto digit = [p](int i) { return static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0'; };
    const auto not_digit = [&digit](int i) { return static_cast<unsigned>(digit(i) > 9u); };  // below '0' wraps
    const auto differs = [p](int i, char c) { return static_cast<unsigned>(p[i] != c); };
    const char separator = p[4];
    const unsigned wrong = static_cast<unsigned>(separator != ':' && separator != '-') | differs(7, separator) |
                           differs(10, 'T') | differs(13, ':') | differs(16, ':') | not_digit(0) | not_digit(1) |
                           not_digit(2) | not_digit(3) | not_digit(5) | not_digit(6) | not_digit(8) | not_digit(9) |
                           not_digit(11) | not_digit(12) | not_digit(14) | not_digit(15) | not_digit(17) |
                           not_digit(18);
    if (wrong != 0) {
        return false;
    }
    const auto two = [&digit](int i) { return static_cast<int>(digit(i) * 10u + digit(i + 1)); };
    const parsed common = {two(0) * 100 + two(2), two(5), two(8), two(11), two(14), two(17), true, 0.0, false, 0};
    f = common;
    return true;
}

// Reads the whole of text, throwing std::invalid_argument that quotes it and
// says what is wrong.
inline double julian_date_of_text(const char* text, std::size_t n) {
    parsed f;
    if (read_common(text, text + n, f) && n == 19 && check(f) == nullptr) {
        return julian_date_of(f);
    }
    char_source in(text, text + n);
    const char* why = read(in, f);
    if (why == nullptr && !in.at_end()) {
        why = f.has_zone   ? "unexpected text after the offset"
              : f.has_time ? "unexpected text after the seconds"
                           : "expected 'T' or the end after the day";
    }
    if (why == nullptr) {
        why = check(f);
    }
    if (why != nullptr && n == sizeof no_date - 1 && std::memcmp(text, no_date, n) == 0) {
        why = "the text of a value that has no calendar date";
    }
    if (why != nullptr) {
        DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: " + quote(text, n) + ": " + why));
    }
    return julian_date_of(f);
}

// The characters of a char array before its first NUL.
inline std::size_t length_before_nul(const char* text, std::size_t n) {
    const void* const nul = std::memchr(text, 0, n);
    return nul == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(nul) - text);
}

// Reads one value at first into jd and returns one past it, or nullptr
// with jd unchanged. No pointer is formed beyond last.
inline const char* from_chars(const char* first, const char* last, double& jd) {
    parsed f;
    const char* end = nullptr;
    if (read_common(first, last, f)) {
        end = first + 19;
    } else {
        char_source in(first, last);
        if (read(in, f) != nullptr) {
            return nullptr;
        }
        end = in.position();
    }
    if (check(f) != nullptr) {
        return nullptr;
    }
    jd = julian_date_of(f);
    return end;
}

// operator>>: a formatted extraction of one value into jd. A stream buffer
// that throws anything, even while the sentry skips white space (libc++'s
// sentry lets that out), sets badbit as the standard extractors do; only
// the sentry's own setstate, as exceptions() asked, is let through as it
// is.
inline std::istream& extract(std::istream& is, double& jd) {
    std::ios_base::iostate state = std::ios_base::goodbit;
#if DATETIME_DETAIL_EXCEPTIONS
    try {
#endif
        const std::istream::sentry ok(is);
        if (!ok) {
            return is;
        }
        stream_source in(*is.rdbuf());
        parsed f;
        if (read(in, f) == nullptr && check(f) == nullptr) {
            jd = julian_date_of(f);
        } else {
            state |= std::ios_base::failbit;
        }
        if (in.reached_end()) {
            state |= std::ios_base::eofbit;
        }
#if DATETIME_DETAIL_EXCEPTIONS
    } catch (...) {
        if ((is.rdstate() & is.exceptions()) != 0) {
            throw;
        }
        report_buffer_exception(is);
        return is;
    }
#endif
    is.setstate(state);
    return is;
}

}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_TEXT_IN_HPP
