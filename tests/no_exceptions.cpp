// Built with -fno-exceptions: printing, text without a stream and reading
// work and report as they do with exceptions. With the argument "fields",
// fields() of a value without a calendar date, with "text", the string
// constructor of a bad text, with "moves", a move by months past every
// date, with "digits", to_string of ten fraction digits, with "scales",
// tai_from_utc of a date before UTC began, with "list",
// leap_second_table::from_system() where TZDIR names a folder without a
// list, with "pattern", to_string by a bad pattern, and with "by_pattern",
// Datetime::parse of a text the pattern does not take, write their message
// to stderr and call std::abort().
#include <Datetime/Datetime.hpp>
#include <Datetime/scales.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

int failures = 0;

void expect(bool condition, const char* what) {
    if (!condition) {
        std::printf("failed: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "fields") == 0) {
        return Datetime::from_julian_date(NAN).fields().year == 0 ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
        return Datetime(std::string("2024-13-01")) == Datetime(0) ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "moves") == 0) {
        return Datetime(2024, 1, 31).plus_months(LLONG_MAX) == Datetime(0) ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "digits") == 0) {
        return to_string(Datetime(0), Datetime::form::iso, 10).empty() ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "scales") == 0) {
        return tai_from_utc(Datetime(1950, 1, 1)) == Datetime(0) ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "list") == 0) {
        return leap_second_table::from_system().entries().empty() ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "pattern") == 0) {
        return to_string(Datetime(0), "%F %Q").empty() ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "by_pattern") == 0) {
        return Datetime::parse("2024-13-10", "%F") == Datetime(0) ? 0 : 1;
    }
    const Datetime d(2024, 10, 10, 12, 57, 34);
    std::ostringstream os;
    os << d << ' ' << Datetime::from_julian_date(INFINITY);
    expect(os.str() == "2024:10:10T12:57:34 not-a-date" && os.good(), "operator<<");
    expect(to_string(d, '-') == "2024-10-10T12:57:34", "to_string");
    expect(to_string(Datetime::from_julian_date(INFINITY)) == "not-a-date" &&
               to_string(Datetime::from_julian_date(NAN), Datetime::form::rfc3339, 3) == "not-a-date",
           "to_string of a value without a date");
    char small[4];
    expect(to_chars(small, small + sizeof small, d) == nullptr, "to_chars into too little room");
    expect(to_string(Datetime("2024-10-10T12:57:34.25Z"), Datetime::form::rfc3339, 3) == "2024-10-10T12:57:34.250Z" &&
               to_chars(small, small + sizeof small, d, Datetime::form::iso, 11) == nullptr,
           "fraction digits");
    const char text[] = "2024-10-10T14:57:34+02:00 rest";
    Datetime read = Datetime::from_julian_date(0);
    const char* end = from_chars(text, text + std::strlen(text), read);
    expect(end != nullptr && *end == ' ' && read == d, "from_chars");
    expect(from_chars(text, text + 11, read) == nullptr, "from_chars of an incomplete tail");
    std::istringstream in("2024-10-10T12:57:34Z nonsense");
    Datetime streamed = Datetime::from_julian_date(0);
    in >> streamed;
    expect(in.good() && streamed == d, "operator>>");
    in >> streamed;
    expect(in.fail() && streamed == d, "operator>> of nonsense");
    expect(d.fields().second == 34 && d.to_time_point<std::chrono::seconds>().time_since_epoch().count() == 1728565054,
           "fields and to_time_point");
    expect(Datetime(std::string("2024:10:10T12:57:34")) == d, "the string constructor");
    expect(d.weekday() == 4 && d.iso_week().week == 41 &&
               to_string(Datetime(2024, 1, 31).plus_months(1)) == "2024:02:29T12:00:00",
           "the calendar");
    char line[40];
    const char* const http = "%a, %d %b %Y %H:%M:%S GMT";
    const char* const written = to_chars(line, line + sizeof line, d, http);
    expect(to_string(d, http) == "Thu, 10 Oct 2024 12:57:34 GMT" && written == line + 29 &&
               to_chars(line, line + sizeof line, d, "%Q") == nullptr && to_chars(line, line + 28, d, http) == nullptr,
           "text by a pattern");
    Datetime by_pattern = Datetime::from_julian_date(0);
    const char log[] = "10/Oct/2024:12:57:34 +0000";
    expect(from_chars(log, log + std::strlen(log), by_pattern, "%d/%b/%Y:%H:%M:%S %z") == log + std::strlen(log) &&
               by_pattern == d && from_chars(log, log + std::strlen(log), by_pattern, "%H:%M") == nullptr &&
               Datetime::parse(log, "%d/%b/%Y:%T %z") == d,
           "reading by a pattern");
    return failures == 0 ? 0 : 1;
}
