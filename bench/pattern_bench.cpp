// Text by a pattern: writing an HTTP date (IMF-fixdate) with to_chars beside
// glibc's gmtime_r and strftime and Hinnant's date::format, and reading an
// Apache log time with from_chars beside glibc's strptime and timegm and
// Hinnant's date::parse from an istringstream, all on the same instants.
// Every contender's answer is checked for every input before it is timed.
// The rows register themselves before main runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench.hpp"

#ifdef DATETIME_BENCH_HINNANT
#include <date/date.h>
#endif

namespace bench {
namespace {

const char* const http_pattern = "%a, %d %b %Y %H:%M:%S GMT";
const char* const log_pattern = "%d/%b/%Y:%H:%M:%S %z";

// The HTTP dates as Datetime writes them, checked against glibc's strftime
// once below; each writer must give the same text.
const std::vector<std::string>& http_dates() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        std::transform(inputs().values.begin(), inputs().values.end(), std::back_inserter(v),
                       [](const Datetime& value) { return to_string(value, http_pattern); });
        return v;
    }();
    return all;
}

// Registers "write_http_date/<library>": write(buffer, i) puts the HTTP date
// of input i at buffer and returns one past it.
template <class Write>
void write_row(const std::string& library, Write write) {
    add("write_http_date/" + library, [write](benchmark::State& state) {
        char buffer[64];
        const bool agrees = verify(state, [&](std::size_t i) {
            const char* const end = write(buffer, i);
            return end != nullptr && std::string(static_cast<const char*>(buffer), end) == http_dates()[i];
        });
        if (agrees) {
            run(state, [&](std::size_t i) {
                benchmark::DoNotOptimize(write(buffer, i));
                benchmark::ClobberMemory();
            });
        }
    });
}

// Apache log times of the same instants in the local time of an offset
// from a few that logs carry (-07:00, +00:00, +01:00, +05:30, +09:00),
// always the same ones, and the Unix seconds each names.
struct LogTimes {
    std::vector<std::string> texts;
    std::vector<std::int64_t> unix_seconds;
    LogTimes() {
        static const int offsets[] = {-420, 0, 60, 330, 540};
        std::mt19937 random(20241010);
        for (std::size_t i = 0; i < count; ++i) {
            const int minutes = offsets[random() % 5];
            const Datetime local = inputs().values[i] + std::chrono::minutes(minutes);
            const int magnitude = minutes < 0 ? -minutes : minutes;
            char offset[16];
            std::snprintf(offset, sizeof offset, "%c%02d%02d", minutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
            texts.push_back(to_string(local, "%d/%b/%Y:%H:%M:%S ") + offset);
            unix_seconds.push_back(inputs().instants[i].time_since_epoch().count());
        }
    }
};

const LogTimes& log_times() {
    static const LogTimes t;
    return t;
}

// Registers "read_apache_log/<library>": read(i) gives the Unix seconds of
// log time i, and agrees(i) checks the reading itself where it is richer.
template <class Read, class Agrees>
void read_row(const std::string& library, Read read, Agrees agrees) {
    add("read_apache_log/" + library, [read, agrees](benchmark::State& state) {
        if (verify(state, agrees)) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(read(i)); });
        }
    });
}

template <class Read>
void read_row(const std::string& library, Read read) {
    read_row(library, read, [read](std::size_t i) { return read(i) == log_times().unix_seconds[i]; });
}

[[maybe_unused]] const bool registered = [] {
    write_row("Datetime_to_chars", [](char* buffer, std::size_t i) {
        return to_chars(buffer, buffer + 64, inputs().values[i], http_pattern);
    });
    write_row("gmtime_r+strftime", [](char* buffer, std::size_t i) -> char* {
        const std::time_t t = inputs().instants[i].time_since_epoch().count();
        std::tm tm{};
        gmtime_r(&t, &tm);
        return buffer + std::strftime(buffer, 64, http_pattern, &tm);
    });
#ifdef DATETIME_BENCH_HINNANT
    // date::format gives a std::string, as users take it; the copy to the
    // buffer is for the check.
    write_row("HinnantDate_format", [](char* buffer, std::size_t i) {
        const std::string text = date::format(http_pattern, inputs().instants[i]);
        return std::copy(text.begin(), text.end(), buffer);
    });
#else
    missing("write_http_date/HinnantDate_format", "libhowardhinnant-date-dev");
#endif

    // Datetime gives a double: it must be the six-field value of the
    // instant, bit for bit; the timed body returns it as it is.
    read_row(
        "Datetime_from_chars",
        [](std::size_t i) {
            const std::string& text = log_times().texts[i];
            Datetime value;
            from_chars(text.data(), text.data() + text.size(), value, log_pattern);
            return value;
        },
        [](std::size_t i) {
            const std::string& text = log_times().texts[i];
            Datetime value;
            const char* const end = from_chars(text.data(), text.data() + text.size(), value, log_pattern);
            return end == text.data() + text.size() && stored(value) == stored(inputs().values[i]);
        });
    // timegm takes the fields as UTC and leaves the offset that strptime
    // read into tm_gmtoff to the caller.
    read_row("strptime+timegm", [](std::size_t i) -> std::int64_t {
        std::tm tm{};
        if (strptime(log_times().texts[i].c_str(), log_pattern, &tm) == nullptr) {
            return -1;
        }
        const long offset = tm.tm_gmtoff;  // timegm sets it to 0
        return timegm(&tm) - offset;
    });
#ifdef DATETIME_BENCH_HINNANT
    add("read_apache_log/HinnantDate_parse", [](benchmark::State& state) {
        std::istringstream is;
        const auto read = [&is](std::size_t i) -> std::int64_t {
            is.clear();
            is.str(log_times().texts[i]);
            date::sys_seconds t{};
            is >> date::parse(log_pattern, t);
            return is.fail() ? -1 : t.time_since_epoch().count();
        };
        if (verify(state, [&](std::size_t i) { return read(i) == log_times().unix_seconds[i]; })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(read(i)); });
        }
    });
#else
    missing("read_apache_log/HinnantDate_parse", "libhowardhinnant-date-dev");
#endif
    return true;
}();

}  // namespace
}  // namespace bench
