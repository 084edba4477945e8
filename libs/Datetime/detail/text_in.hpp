// Text in: one reader for the string constructor, from_chars and
// operator>>, over a source of characters that it takes one at a time and
// never reads past, so that a stream gives up only the characters of the
// value; its checks, messages, and the Julian date of what it read. A new
// form of text goes here.
#ifndef DATETIME_DETAIL_TEXT_IN_HPP
#define DATETIME_DETAIL_TEXT_IN_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ios>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "calendar.hpp"
#include "common.hpp"
#include "wide.hpp"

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

// How many digits of a fraction of a second are kept; a non-zero digit
// beyond them is kept as one more digit 1, a sticky digit.
//
// Why that rounds as the whole text does: the result is the double nearest
// to the instant, so it changes only where the instant crosses a midpoint
// between two adjacent doubles. Those are odd multiples of 2^-1075 days or
// coarser multiples of it, and 2^-1075 days is 86400 * 2^-1075 = 675 *
// 2^-1068 seconds, so a midpoint is a whole number of seconds from the
// day's midnight plus k * 2^-1068 = k * 5^1068 / 10^1068 of a second: its
// fraction ends within 1068 digits. Let T be the text's seconds, T_K those
// cut to K >= 1068 digits and T' those with the sticky digit. Both T and T'
// lie in [T_K, T_K + 10^-K), which holds no midpoint but T_K itself, and
// each equals T_K exactly when the rest is zero: T and T' are on the same
// side of every midpoint, and round alike.
const int fraction_kept = 1100;

// The digits of a fraction as they were read (values 0 to 9), beside the
// fields rather than in them, so that parsed stays small: a stream shows
// each character once, so they cannot be read again from where they were.
struct fraction_digits {
    unsigned char digit[fraction_kept + 1];
};

struct parsed {
    int year, month, day, hour, minute, second;
    bool has_time;
    bool has_fraction;
    bool has_zone;
    int offset;              // minutes east of the zero meridian
    int fraction_length;     // digits up to the last non-zero one, [0, fraction_kept + 1]
    std::uint32_t fraction;  // their value where fraction_length <= 9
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

// The digits of a fraction of a second after the '.', of any number.
// The first nine are taken as a number, all the fast path needs; from the
// tenth on the digits go into kept (the first nine too, from that number),
// fraction_kept of them, and any non-zero digit after those makes one
// sticky digit 1. Trailing zeros are not counted in the length. Locals
// carry the loop, since a store of a digit may alias anything.
template <class Source>
const char* read_fraction(Source& in, parsed& f, fraction_digits& kept) {
    int c = in.peek();
    if (!is_digit(c)) {
        return "fraction of a second needs a digit after the '.'";
    }
    int count = 0;
    int length = 0;
    std::uint32_t value = 0;  // of the first count digits, below 10^9
    std::uint32_t significant = 0;
    for (; count < 9 && is_digit(c); c = in.peek()) {
        const unsigned d = static_cast<unsigned>(c - '0');
        value = value * 10 + d;
        ++count;
        length = d != 0 ? count : length;
        significant = d != 0 ? value : significant;
        in.next();
    }
    f.fraction = significant;
    if (is_digit(c)) {
        for (int i = 8; i >= 0; --i, value /= 10) {
            kept.digit[i] = static_cast<unsigned char>(value % 10);
        }
        bool rest_nonzero = false;
        for (; is_digit(c); c = in.peek()) {
            const unsigned d = static_cast<unsigned>(c - '0');
            if (count < fraction_kept) {
                kept.digit[count] = static_cast<unsigned char>(d);
                ++count;
                length = d != 0 ? count : length;
            } else {
                rest_nonzero = rest_nonzero || d != 0;
            }
            in.next();
        }
        if (rest_nonzero) {
            kept.digit[fraction_kept] = 1;
            length = fraction_kept + 1;
        }
    }
    f.fraction_length = length;
    f.has_fraction = true;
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
const char* read(Source& in, parsed& f, fraction_digits& kept) {
    const parsed start = {0, 0, 0, 12, 0, 0, false, false, false, 0, 0, 0};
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
        if (const char* why = read_fraction(in, f, kept)) {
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

// The double of a sign and a magnitude whose leading bit is 2^exponent,
// exponent in [-1075, 41]: q holds the magnitude's bits from that one down
// to half a unit in the last place, precision + 1 of them (precision 53, or
// fewer below 2^-1022 so that the last place is 2^-1074, subnormal), and
// sticky says whether anything non-zero lies below them. Rounds half to
// even; a significand rounded up to 2^53 (a subnormal one to 2^52) carries
// into the exponent field, which makes the next binade's first double.
inline double double_of(bool negative, std::uint64_t q, bool sticky, int exponent) {
    std::uint64_t m = q >> 1;
    m += ((q & 1u) != 0 && (sticky || (m & 1u) != 0)) ? 1u : 0u;
    std::uint64_t bits = exponent >= -1022 ? (static_cast<std::uint64_t>(exponent + 1022) << 52) + m : m;
    bits |= negative ? 1ull << 63 : 0u;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The numerator and denominator of an instant with the longest fraction
// kept, in 118 limbs: the numerator is below 2^57 * 10^(fraction_kept + 1)
// < 2^3715 (|seconds since Julian date 0| < 2^57 for every int year) and
// the denominator 86400 * 10^(fraction_kept + 1) below 2^3675; aligned, both
// are below 2^3715, and the division's remainder, shifted by up to 30 bits,
// and the multiples of the divisor it takes off stay below 2^3745 < 2^3776.
typedef wide<118> quotient_wide;

// Digits [first, last) of F, or, to complement, those of 10^length - F:
// the nines' complement of F's digits but the last, which is ten's (F's
// last digit is not 0, so no digit borrows).
inline std::uint32_t digit_group(const fraction_digits& kept, int first, int last, int length, bool complement) {
    std::uint32_t group = 0;
    for (int j = first; j < last; ++j) {
        const unsigned d = kept.digit[j];
        group = group * 10u + (!complement ? d : j + 1 == length ? 10u - d : 9u - d);
    }
    return group;
}

// y = 86400 * 10^length and x = |J| * y for J = (whole + F / 10^length) /
// 86400 days, F being f.fraction up to nine digits and the digits in kept
// beyond: x = |whole| * 10^length + F, or for a negative whole (|whole| -
// 1) * 10^length + (10^length - F).
inline void quotient_terms(std::int64_t whole, const parsed& f, const fraction_digits& kept, quotient_wide& x,
                           quotient_wide& y) {
    const int length = f.fraction_length;
    const bool negative = whole < 0;
    const std::uint64_t magnitude =
        negative ? 0u - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    x = quotient_wide(negative && length > 0 ? magnitude - 1u : magnitude);
    y = quotient_wide(86400);
    if (length <= 9) {  // the digits were not kept
        const std::uint32_t power = wide_constants<>::powers_of_ten[length];
        x.multiply(power, negative && length > 0 ? power - f.fraction : f.fraction);
        y.multiply(power, 0);
        return;
    }
    for (int i = 0; i < length; i += 9) {
        const int end = length - i < 9 ? length : i + 9;
        x.multiply(wide_constants<>::powers_of_ten[end - i], digit_group(kept, i, end, length, negative));
        y.multiply(wide_constants<>::powers_of_ten[end - i], 0);
    }
}

// The double nearest to J = (whole + F / 10^length) / 86400 days, exactly:
// every case the fast path leaves, for any length, near Julian date 0 and
// below 2^-1074. |J| = x / y from quotient_terms; aligning the two to the
// same bit count, and once more where x is then the smaller, gives 1 <= x
// / y < 2 and |J| = x / y * 2^e, the quotient's leading bit. Its next bits
// come up to 30 at a time as long division does, the remainder x below y:
// x * 2^k / y < 2^k is estimated from the top bits, x_t = floor(x / 2^s)
// over y_t = floor(y / 2^s) with y_t in [2^31, 2^32) (exact where y has
// fewer bits), x_t below 2^62. x / y < (x_t + 1) / y_t bounds the digit by
// floor(x_t / y_t), and x / y > x_t / (y_t + 1) keeps it above that less
// x_t / (y_t (y_t + 1)) + 1 < 2: the estimate is the digit or one more.
DATETIME_DETAIL_OUT_OF_LINE inline double exact_quotient(std::int64_t whole, const parsed& f,
                                                         const fraction_digits& kept) {
    const bool negative = whole < 0;
    quotient_wide x(0);
    quotient_wide y(0);
    quotient_terms(whole, f, kept, x, y);
    if (x.is_zero()) {
        return 0.0;
    }
    int e = static_cast<int>(x.bit_count()) - static_cast<int>(y.bit_count());
    if (e > 0) {
        y.shift_left(static_cast<unsigned>(e));
    } else {
        x.shift_left(static_cast<unsigned>(-e));
    }
    if (compare(x, y) < 0) {
        x.shift_left(1);
        --e;
    }
    const int precision = e >= -1022 ? 53 : e + 1075;  // bits of the significand
    if (precision < 0) {
        return double_of(negative, 0, false, -1075);  // below 2^-1075: zero
    }
    x.subtract(y);
    std::uint64_t q = 1;
    const int s = static_cast<int>(y.bit_count()) - 32;
    const std::uint64_t top = y.bits_from(s);  // [2^31, 2^32), or all of y
    for (int left = precision; left > 0;) {
        const int k = left < 30 ? left : 30;
        left -= k;
        x.shift_left(static_cast<unsigned>(k));
        std::uint32_t digit = static_cast<std::uint32_t>(x.bits_from(s) / top);
        if (x.subtract_multiple(y, digit)) {
            --digit;
        }
        q = q << k | digit;
    }
    return double_of(negative, q, !x.is_zero(), e);
}

// Phi = floor(n / (86400 * 10^l) * 2^64) and whether a remainder is left,
// for n < 86400 * 10^l and l <= 9. The divisor is 2^(7 + l) * d with d =
// 675 * 5^l odd and below 2^31, so that n * 2^(25 - l) < 2^32 * d < 2^63
// over d is the top 32 bits of Phi, and the remainder, below 2^31, shifted
// by 32 over d the next 32 where fine asks for them (else they are left
// to the sticky bit). Inlined with a constant d, each division is a
// multiplication.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a dividend, then its divisor
inline std::uint64_t fraction_bits(std::uint64_t n, std::uint64_t d, unsigned l, bool fine, bool& sticky) {
    const std::uint64_t t = n << (25u - l);
    std::uint64_t phi = t / d << 32;
    std::uint64_t r = t % d;
    if (fine) {
        r <<= 32;
        phi |= r / d;
        r %= d;
    }
    sticky = r != 0;
    return phi;
}

// The Julian date noon + (sigma + F / 10^length) / 86400, exact, for
// sigma in [0, 86400) seconds since that noon and F below 10^length.
//
// With at most nine significant digits and |J| >= 1 this is done in 64
// bits: phi = (sigma * 10^length + F) / (86400 * 10^length) is below 1 and
// both terms below 86400 * 10^9 < 2^47, so fraction_bits gives its first
// 64 bits and a sticky bit. |J| = I + f with I >= 1 whole days of
// bit_length b <= 41: the significand is I's b bits and the top 53 - b of
// f's, the next is the round bit (bit 10 + b of Phi) and the bits under it
// with the sticky bit say whether anything lies below: only bits of Phi
// from 10 + b up must be exact, and from b >= 22 (|I| >= 2^21 days: from
// the year 1029 on, and before -10455) the top 32 suffice. A negative
// J = noon + phi with noon <= -2 has the magnitude -noon - 1 + (1 - phi),
// that is 2^64 - Phi - sticky in units of 2^-64 with the same sticky
// (-noon when phi is 0). The rest, from 10 digits or |J| < 1, goes to
// exact_quotient.
inline double julian_date_with_fraction(std::int64_t noon, std::uint32_t sigma, const parsed& f,
                                        const fraction_digits& kept) {
    const int length = f.fraction_length;
    if (length > 9 || noon == 0 || noon == -1) {
        return exact_quotient(noon * 86400 + sigma, f, kept);
    }
    const std::uint64_t n = static_cast<std::uint64_t>(sigma) * wide_constants<>::powers_of_ten[length] + f.fraction;
    const bool fine = noon > -2097153 && noon < 2097152;  // may have I < 2^21
    bool sticky = false;
    std::uint64_t phi = 0;
    switch (length) {
        case 0:
            phi = fraction_bits(n, 675u, 0u, fine, sticky);
            break;
        case 1:
            phi = fraction_bits(n, 3375u, 1u, fine, sticky);
            break;
        case 2:
            phi = fraction_bits(n, 16875u, 2u, fine, sticky);
            break;
        case 3:
            phi = fraction_bits(n, 84375u, 3u, fine, sticky);
            break;
        case 4:
            phi = fraction_bits(n, 421875u, 4u, fine, sticky);
            break;
        case 5:
            phi = fraction_bits(n, 2109375u, 5u, fine, sticky);
            break;
        case 6:
            phi = fraction_bits(n, 10546875u, 6u, fine, sticky);
            break;
        case 7:
            phi = fraction_bits(n, 52734375u, 7u, fine, sticky);
            break;
        case 8:
            phi = fraction_bits(n, 263671875u, 8u, fine, sticky);
            break;
        case 9:
            phi = fraction_bits(n, 1318359375u, 9u, fine, sticky);
            break;
    }
    std::uint64_t whole = static_cast<std::uint64_t>(noon);
    if (noon < 0) {
        whole = 0u - whole;
        if (phi != 0 || sticky) {
            --whole;
            phi = 0u - phi - (sticky ? 1u : 0u);
        }
    }
    const unsigned b = bit_length(whole);  // [1, 41]
    const unsigned below = 10u + b;        // bits of phi under the round bit
    const std::uint64_t q = whole << (54u - b) | phi >> below;
    return double_of(noon < 0, q, sticky || (phi & ((1ull << below) - 1u)) != 0, static_cast<int>(b) - 1);
}

// The Julian date of checked fields without a fraction: the six-field
// constructor's value bit for bit (or the three-field one's for a date
// alone), an offset being taken off the fields first, so that 14:57:34+02:00
// equals 12:57:34Z.
inline double julian_date_of(const parsed& f) {
    if (f.offset == 0) {  // and any text without a time
        const double day = static_cast<double>(days_from_civil(f.year, f.month, f.day));
        return f.has_time ? day + time_of_day(f.hour, f.minute, f.second) : day;
    }
    int t = f.hour * 3600 + f.minute * 60 + f.second - f.offset * 60;  // (-86400, 172800)
    const int carry = t < 0 ? -1 : t >= 86400 ? 1 : 0;
    t -= carry * 86400;
    return static_cast<double>(days_from_civil(f.year, f.month, f.day + carry)) +
           time_of_day(t / 3600, t / 60 % 60, t % 60);
}

// The same for any checked fields. With a fraction, of any digits, zeros
// too, it is the double nearest to the instant, half to even: the day
// number - 1/2 + (seconds since midnight, the offset taken off, + the
// fraction) / 86400.
inline double julian_date_of(const parsed& f, const fraction_digits& kept) {
    if (!f.has_fraction) {
        return julian_date_of(f);
    }
    int t = f.hour * 3600 + f.minute * 60 + f.second - f.offset * 60;  // (-86400, 172800)
    const int carry = t < 0 ? -1 : t >= 86400 ? 1 : 0;
    t -= carry * 86400;
    const std::int64_t day = days_from_civil(f.year, f.month, f.day + carry);  // |day| < 2^40 for every int year
    return t >= 43200 ? julian_date_with_fraction(day, static_cast<std::uint32_t>(t - 43200), f, kept)
                      : julian_date_with_fraction(day - 1, static_cast<std::uint32_t>(t + 43200), f, kept);
}

// The text in double quotes, with bytes outside printable ASCII, '"' and '\\'
// written as \xNN, so that a message never carries control characters or an
// early NUL.
// Beyond the first 64 bytes only the length is given, so that a message
// stays short whatever the input.
DATETIME_DETAIL_RARE inline std::string quote(const char* text, std::size_t n) {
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
// YYYY-MM-DDTHH:MM:SS with a four-digit year, then a fraction of one to nine
// digits or none, and a Z or none, with nothing after them that could
// continue the value: the 19 characters read in one pass with every digit
// and separator checked at once. Returns the characters read, or 0, which
// leaves the text to read(), which takes the same text to the same fields:
// an offset, ten fraction digits or more, and every other form.
inline std::size_t read_common(const char* p, const char* last, parsed& f) {
    if (last - p < 19) {
        return 0;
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
        return 0;
    }
    const auto two = [&digit](int i) { return static_cast<int>(digit(i) * 10u + digit(i + 1)); };
    const parsed common = {
        two(0) * 100 + two(2), two(5), two(8), two(11), two(14), two(17), true, false, false, 0, 0, 0};
    f = common;
    const char* q = p + 19;
    if (q != last && *q == '.') {
        // As read_fraction takes its first nine digits: their value up to
        // the last that is not 0, and how many that is.
        const char* const digits = ++q;
        std::uint32_t value = 0;
        for (; q != last && q - digits < 9 && is_digit(static_cast<unsigned char>(*q)); ++q) {
            value = value * 10 + static_cast<std::uint32_t>(*q - '0');
            if (*q != '0') {
                f.fraction = value;
                f.fraction_length = static_cast<int>(q - digits) + 1;
            }
        }
        if (q == digits || (q != last && is_digit(static_cast<unsigned char>(*q)))) {
            return 0;
        }
        f.has_fraction = true;
    }
    if (q != last && (*q == 'Z' || *q == 'z')) {
        f.has_zone = true;
        ++q;
    } else if (q != last && (*q == '+' || *q == '-')) {
        return 0;
    }
    return static_cast<std::size_t>(q - p);
}

// The kept digits of a fraction of nine digits or fewer, which are not
// kept, as read_common reads them: never read, and zeros.
inline const fraction_digits& no_digits() {
    static const fraction_digits none = {};
    return none;
}

// Throws std::invalid_argument that quotes text and says what is wrong.
[[noreturn]] DATETIME_DETAIL_RARE inline void reading_error(const char* text, std::size_t n, const char* why) {
    if (n == sizeof common_constants<>::no_date - 1 && std::memcmp(text, common_constants<>::no_date, n) == 0) {
        why = "the text of a value that has no calendar date";
    }
    DATETIME_DETAIL_THROW(std::invalid_argument("Datetime: " + quote(text, n) + ": " + why));
}

// Reads the whole of text, throwing std::invalid_argument that quotes it and
// says what is wrong.
inline double julian_date_of_text(const char* text, std::size_t n) {
    parsed f;
    if (n != 0 && read_common(text, text + n, f) == n && check(f) == nullptr) {
        return julian_date_of(f, no_digits());
    }
    fraction_digits kept;
    char_source in(text, text + n);
    const char* why = read(in, f, kept);
    if (why == nullptr && !in.at_end()) {
        why = f.has_zone   ? "unexpected text after the offset"
              : f.has_time ? "unexpected text after the seconds"
                           : "expected 'T' or the end after the day";
    }
    if (why == nullptr) {
        why = check(f);
    }
    if (why != nullptr) {
        reading_error(text, n, why);
    }
    return julian_date_of(f, kept);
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
    const std::size_t common = read_common(first, last, f);
    if (common != 0) {
        if (check(f) != nullptr) {
            return nullptr;
        }
        jd = julian_date_of(f, no_digits());
        return first + common;
    }
    fraction_digits kept;
    char_source in(first, last);
    if (read(in, f, kept) != nullptr || check(f) != nullptr) {
        return nullptr;
    }
    jd = julian_date_of(f, kept);
    return in.position();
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
        fraction_digits kept;
        if (read(in, f, kept) == nullptr && check(f) == nullptr) {
            jd = julian_date_of(f, kept);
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
