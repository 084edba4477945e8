// Prints values holding arbitrary doubles and values built from arbitrary
// int fields: no undefined behaviour, the stream stays good, and the output
// is either "not-a-date" or has the shape of the text form, with a day the
// month has.
// A held double prints exactly the day and second its value rounds to.
// With fraction digits its text has the shape of its form, names an
// instant within half a last digit of the value, and the shortest reads
// back as the same double where nothing shorter does.
#include <Datetime/Datetime.hpp>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>

#include "exact.hpp"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Reads exactly two digits from [low, high] at text[i].
int field(const std::string& text, std::size_t i, int low, int high) {
    require(i + 2 <= text.size() && text[i] >= '0' && text[i] <= '9' && text[i + 1] >= '0' && text[i + 1] <= '9');
    const int value = (text[i] - '0') * 10 + (text[i + 1] - '0');
    require(value >= low && value <= high);
    return value;
}

// The Gregorian leap rule, written out here rather than taken from the header.
int month_length(std::int64_t year, int month) {
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Checks YEAR:MM:DDTHH:MM:SS, the year padded with zeros to four characters
// and any minus sign after the padding.
void check_shape(const std::string& text) {
    const std::size_t colon = text.find(':');
    require(colon != std::string::npos && colon >= 4 && text.size() == colon + 15);
    std::size_t i = 0;
    while (i + 1 < colon && text[i] == '0') {
        ++i;
    }
    const bool negative = text[i] == '-';
    if (negative) {
        ++i;
    }
    require(i < colon && (text[i] != '0' || i + 1 == colon));
    std::int64_t year = 0;
    for (; i < colon; ++i) {
        require(text[i] >= '0' && text[i] <= '9');
        year = year * 10 + (text[i] - '0');
    }
    year = negative ? -year : year;
    const int month = field(text, colon + 1, 1, 12);
    require(text[colon + 3] == ':');
    require(field(text, colon + 4, 1, 31) <= month_length(year, month));
    require(text[colon + 6] == 'T');
    field(text, colon + 7, 0, 23);
    require(text[colon + 9] == ':');
    field(text, colon + 10, 0, 59);
    require(text[colon + 12] == ':');
    field(text, colon + 13, 0, 59);
}

void check(const Datetime& value, bool must_print) {
    std::ostringstream os;
    os << value;
    require(os.good());
    if (os.str() == "not-a-date") {
        require(!must_print);
    } else {
        check_shape(os.str());
    }
}

Datetime holding(double julian_days) {
    Datetime value(0);
    std::memcpy(&value, &julian_days, sizeof julian_days);
    return value;
}

std::string text(const Datetime& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

// The text of a held double against the exact oracle: the time is the
// rounded second, the date that of noon of the rounded day.
void check_exact(double julian_days) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &julian_days, sizeof bits);
    if ((bits >> 52 & 0x7ff) == 0x7ff) {
        return;
    }
    const exact::Instant at = exact::instant(julian_days);
    const std::string printed = text(holding(julian_days));
    require((printed == "not-a-date") == !at.valid);
    if (!at.valid) {
        return;
    }
    char time[16];
    std::snprintf(time, sizeof time, "T%02d:%02d:%02d", at.second / 3600, at.second / 60 % 60, at.second % 60);
    require(printed.compare(printed.size() - 9, 9, time) == 0);
    if (at.day < (std::int64_t{1} << 52)) {
        const std::string noon = text(holding(static_cast<double>(at.day)));
        require(printed.compare(0, printed.size() - 9, noon, 0, noon.size() - 9) == 0);
    }
}

// The double that text reads back as; the text must read whole.
double read_back(const std::string& text) {
    Datetime value(0);
    require(from_chars(text.data(), text.data() + text.size(), value) == text.data() + text.size());
    return value.julian_date();
}

// The count of fraction digits of a text, which has the shape of its form.
unsigned fraction_digits_of(const std::string& text, Datetime::form form) {
    const bool zone = form == Datetime::form::rfc3339;
    require(!zone || text.back() == 'Z');
    const std::string bare = zone ? text.substr(0, text.size() - 1) : text;
    const std::size_t dot = bare.find('.');
    const std::string head = dot == std::string::npos ? bare : bare.substr(0, dot);
    const std::size_t t = head.find('T');
    require(t != std::string::npos && head.size() == t + 9 && head[t + 3] == ':' && head[t + 6] == ':');
    field(head, t + 1, 0, 23);
    field(head, t + 4, 0, 59);
    field(head, t + 7, 0, 59);
    require(head[t - 3] == (form == Datetime::form::text ? ':' : '-'));
    if (dot == std::string::npos) {
        return 0;
    }
    const std::string digits = bare.substr(dot + 1);
    require(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos);
    return static_cast<unsigned>(digits.size());
}

void check_fractions(double julian_days, unsigned choice) {
    const Datetime held = holding(julian_days);
    const Datetime::form forms[] = {Datetime::form::text, Datetime::form::iso, Datetime::form::rfc3339};
    const Datetime::form form = forms[choice % 3];
    const int digits = static_cast<int>(choice / 3 % 11) - 1;  // shortest, 0 to 9
    char buffer[1200];
    char* const end = to_chars(buffer, buffer + sizeof buffer, held, form, digits);
    const std::string written = to_string(held, form, digits);
    require(end == nullptr ? written == "not-a-date" : written == std::string(buffer, end));
    require((end == nullptr) == !(std::fabs(julian_days) < 4503599627370496.0));
    if (end == nullptr) {
        return;
    }
    const unsigned count = fraction_digits_of(written, form);
    require(digits < 0 || count == static_cast<unsigned>(digits));
    const long long year = held.fields().year;
    if (year < -2147483647 - 1 || year > 2147483647) {
        return;  // the reader takes the years of an int
    }
    const double back = read_back(written);
    if (digits >= 0) {
        // Half a last digit, in days, and the ulps of the two doubles.
        const double half = 0.5 * std::pow(10.0, -digits) / 86400;
        const double slack = std::fabs(julian_days) * 4.5e-16 + 1e-300;
        require(std::fabs(back - julian_days) <= half + slack);
        return;
    }
    require(back == julian_days || (back == 0 && julian_days == 0));
    if (count >= 1 && count <= 10) {
        const std::string fewer = to_string(held, form, static_cast<int>(count) - 1);
        require(read_back(fewer) != julian_days || julian_days == 0);
    }
}

template <class T>
T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static_assert(sizeof(Datetime) == sizeof(double) && std::is_trivially_copyable<Datetime>::value, "one double");
    const double julian_days = take<double>(data, size);
    const Datetime held = holding(julian_days);
    check(held, std::fabs(julian_days) < 4503599627370496.0);
    check_exact(julian_days);
    check_fractions(julian_days, take<unsigned char>(data, size));

    int f[6];
    std::generate(std::begin(f), std::end(f), [&] { return take<int>(data, size); });
    check(Datetime(f[0]), true);
    check(Datetime(f[0], f[1], f[2]), true);
    const Datetime full(f[0], f[1], f[2], f[3], f[4], f[5]);
    check(full, true);
    Datetime sum = full;
    sum += held;
    check(sum, false);
    return 0;
}
