// Tools for checking Datetime against independent calendars over whole
// ranges: a printer into a fixed buffer, a reference text made by the
// standard library's own stream formatting, a day-by-day calendar walker and
// a way to split a sweep across the machine's threads.
#ifndef DATETIME_TESTS_ORACLE_HPP
#define DATETIME_TESTS_ORACLE_HPP

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support.hpp"

// Prints values into a fixed buffer, so that a sweep allocates nothing; on
// a stream that setup may give settings of its own.
class Printer {
public:
    Printer() = default;
    explicit Printer(const std::function<void(std::ostream&)>& setup) { setup(stream_); }
    std::string_view operator()(const Datetime& value) {
        buffer_.reset();
        stream_.clear();
        stream_ << value;
        return buffer_.view();
    }

private:
    struct Buffer : std::streambuf {
        char data[128]{};
        void reset() { setp(data, data + sizeof data); }
        std::string_view view() const { return {pbase(), static_cast<std::size_t>(pptr() - pbase())}; }
    };
    Buffer buffer_;
    std::ostream stream_{&buffer_};
};

struct Civil {
    std::int64_t year;
    int month, day;
    bool operator==(const Civil&) const = default;
};

inline bool leap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

inline int month_length(std::int64_t y, int m) {
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : lengths[m - 1];
}

// The calendar day after c, counted the way a wall calendar is turned.
inline Civil next_day(Civil c) {
    if (++c.day > month_length(c.year, c.month)) {
        c.day = 1;
        if (++c.month > 12) {
            c.month = 1;
            ++c.year;
        }
    }
    return c;
}

// std::chrono's date for a day number (its epoch, 1970-01-01, is day 2440588).
inline Civil chrono_date(std::int64_t day_number) {
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day_number - 2440588}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

inline std::int64_t chrono_day_number(int y, int m, int d) {
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    return std::chrono::sys_days{ymd}.time_since_epoch().count() + 2440588;
}

// Inserts a date and time into os the way the text form is defined: width
// and fill before each number, which the standard library then formats.
inline std::ostream& insert_reference(std::ostream& os, const Civil& c, int hours = 12, int minutes = 0,
                                      int seconds = 0) {
    os << std::setw(4) << std::setfill('0');
    if (c.year >= INT32_MIN && c.year <= INT32_MAX) {
        os << static_cast<int>(c.year);
    } else {
        os << c.year;
    }
    return os << ':' << std::setw(2) << std::setfill('0') << c.month << ':' << std::setw(2) << std::setfill('0')
              << c.day << 'T' << std::setw(2) << std::setfill('0') << hours << ':' << std::setw(2) << std::setfill('0')
              << minutes << ':' << std::setw(2) << std::setfill('0') << seconds;
}

// The same on a fresh stream, as a string.
inline std::string reference_text(const Civil& c, int hours = 12, int minutes = 0, int seconds = 0) {
    std::ostringstream os;
    insert_reference(os, c, hours, minutes, seconds);
    return os.str();
}

// The same text as reference_text, made without a stream where the year has
// four digits or more and so takes no fill.
class FastText {
public:
    std::string_view operator()(const Civil& c, int hours = 12, int minutes = 0, int seconds = 0) {
        if (c.year > -1000 && c.year < 1000) {
            slow_ = reference_text(c, hours, minutes, seconds);
            return slow_;
        }
        char* p = std::to_chars(buffer_, buffer_ + 24, c.year).ptr;
        const auto two = [&p](char separator, int v) {
            *p++ = separator;
            *p++ = static_cast<char>('0' + v / 10);
            *p++ = static_cast<char>('0' + v % 10);
        };
        two(':', c.month);
        two(':', c.day);
        two('T', hours);
        two(':', minutes);
        two(':', seconds);
        return {buffer_, static_cast<std::size_t>(p - buffer_)};
    }

private:
    char buffer_[48]{};
    std::string slow_;
};

// "" where the fast and the general day-number paths agree on year y, for
// months 0 to 13 (those outside 1..12 take the general path) and days 1 and
// 31; else the year and month where they differ.
inline std::string fast_and_general_disagree(std::int64_t y) {
    const int year = static_cast<int>(y);
    for (int month = 0; month <= 13; ++month) {
        const auto differs = [&](int day) {
            return datetime_detail::days_from_civil(year, month, day) !=
                   datetime_detail::days_from_civil_general(year, month, day);
        };
        if (differs(1) || differs(31)) {
            return std::to_string(y) + "-" + std::to_string(month);
        }
    }
    return "";
}

// The cores this process may run on, which under taskset or a container's
// limit are fewer than the machine's.
inline std::int64_t usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs check(first, last) on slices of [first, last) in parallel; each call
// returns "" or a description of its first failure. Returns the first
// failure of the lowest slice, or "".
template <class Check>
std::string in_parallel(std::int64_t first, std::int64_t last, Check check) {
    const std::int64_t threads = usable_cores();
    const std::int64_t slices = threads * 4;
    std::vector<std::string> failures(static_cast<std::size_t>(slices));
    std::vector<std::thread> workers;
    std::int64_t next = 0;
    std::mutex mutex;
    for (std::int64_t t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (;;) {
                std::int64_t slice = 0;
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    slice = next++;
                }
                if (slice >= slices) {
                    return;
                }
                const std::int64_t begin = first + (last - first) / slices * slice;
                const std::int64_t end = slice + 1 == slices ? last : first + (last - first) / slices * (slice + 1);
                failures[static_cast<std::size_t>(slice)] = check(begin, end);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const auto failure = std::find_if(failures.begin(), failures.end(), [](const auto& f) { return !f.empty(); });
    return failure == failures.end() ? std::string() : *failure;
}

#endif
