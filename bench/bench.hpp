// Shared by the benchmarks: the inputs, the loop that times one value per
// iteration and counts heap allocations, and rows for peers not installed.
#ifndef DATETIME_BENCH_BENCH_HPP
#define DATETIME_BENCH_BENCH_HPP

#include <benchmark/benchmark.h>

#include <Datetime/Datetime.hpp>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// An earlier version of the header, for before-and-after rows in one run:
// configure with -DDATETIME_BENCH_BASELINE=/path/to/old/Datetime.hpp (its
// detail/ folder beside it, where it has one). Every standard header an
// earlier version includes comes first, so that only its own code lands in
// the namespace.
#ifdef DATETIME_BENCH_BASELINE
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iomanip>
#include <ios>
#include <istream>
#include <locale>
#include <ostream>
#include <ratio>
#include <stdexcept>
#include <streambuf>
#include <type_traits>
namespace baseline {
#include DATETIME_BENCH_BASELINE
}
#endif

namespace bench {

// Counts calls of the global operator new (replaced in main.cpp).
std::size_t allocations();

struct Fields {
    int year, month, day, hours, minutes, seconds;
};

constexpr std::size_t count = 4096;  // a power of two

// Pseudo-random instants that every peer can represent (Boost.Date_Time
// takes years 1400 to 9999), always the same ones.
inline const std::vector<Fields>& fields() {
    static const std::vector<Fields> all = [] {
        std::mt19937 random(20241010);
        const auto in = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<Fields> v(count);
        std::generate(v.begin(), v.end(),
                      [&in] { return Fields{in(1400, 9999), in(1, 12), in(1, 28), in(0, 23), in(0, 59), in(0, 59)}; });
        return v;
    }();
    return all;
}

inline std::chrono::sys_days chrono_days(const Fields& f) {
    return std::chrono::year{f.year} / std::chrono::month{static_cast<unsigned>(f.month)} /
           std::chrono::day{static_cast<unsigned>(f.day)};
}

inline std::chrono::sys_seconds chrono_seconds(const Fields& f) {
    return chrono_days(f) + std::chrono::hours{f.hours} + std::chrono::minutes{f.minutes} +
           std::chrono::seconds{f.seconds};
}

// std::chrono's fields of an instant, as the peers' rows take them.
struct Civil {
    int year, month, day, hours, minutes, seconds;
};

inline Civil civil(std::chrono::sys_seconds t) {
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{t - day};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(time.hours().count()),
            static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())};
}

// The floor of writing the text: std::chrono's fields of t put down with a
// digit-pair table, 19 characters at out.
inline char* chrono_digit_table(char* out, std::chrono::sys_seconds t) {
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const Civil c = civil(t);
    const auto two = [&](int at, int v) { std::copy_n(pairs + 2 * static_cast<std::ptrdiff_t>(v), 2, out + at); };
    two(0, c.year / 100);
    two(2, c.year % 100);
    two(5, c.month);
    two(8, c.day);
    two(11, c.hours);
    two(14, c.minutes);
    two(17, c.seconds);
    out[4] = out[7] = out[13] = out[16] = ':';
    out[10] = 'T';
    return out + 19;
}

inline std::vector<Datetime> values() {
    std::vector<Datetime> v;
    std::transform(fields().begin(), fields().end(), std::back_inserter(v),
                   [](const Fields& f) { return Datetime(f.year, f.month, f.day, f.hours, f.minutes, f.seconds); });
    return v;
}

inline std::string text(const Datetime& value) {
    std::ostringstream os;
    os << value;
    return os.str();
}

// The inputs as values, as std::chrono instants and as text, made once.
struct Inputs {
    std::vector<Datetime> values = bench::values();
    std::vector<std::chrono::sys_seconds> instants;
    std::vector<std::string> texts;
    std::string stream_text;  // all the texts, one per line
    Inputs() {
        for (std::size_t i = 0; i < count; ++i) {
            instants.push_back(chrono_seconds(fields()[i]));
            texts.push_back(text(values[i]));
            stream_text += texts.back() + '\n';
        }
    }
};

inline const Inputs& inputs() {
    static const Inputs in;
    return in;
}

inline double stored(const Datetime& value) { return std::bit_cast<double>(value); }

// Julian dates that agree to within a millisecond; a double resolves about
// 40 microseconds at today's dates, so formulas that round differently may
// differ in the last bits.
inline bool close(double a, double b) { return (a > b ? a - b : b - a) < 1e-3 / 86400; }

// Times body(i) over all the inputs in each iteration and reports the cost
// per value ("per_value") and the heap allocations per value ("allocs").
template <class Body>
void run(benchmark::State& state, Body body) {
    const std::size_t before = allocations();
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            body(i);
        }
    }
    const double done = static_cast<double>(state.iterations()) * count;
    state.counters["per_value"] = benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations() - before) / done);
}

// Skips the row unless agrees(i) holds for every input.
template <class Agrees>
bool verify(benchmark::State& state, Agrees agrees) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!agrees(i)) {
            state.SkipWithError(("differs from Datetime at input " + std::to_string(i)).c_str());
            return false;
        }
    }
    return true;
}

template <class Function>
void add(const std::string& name, Function function) {
    benchmark::RegisterBenchmark(name.c_str(), function);
}

inline void missing(const std::string& name, const std::string& package) {
    add(name, [package](benchmark::State& state) {
        state.SkipWithError(("peer not installed (Debian package " + package + ")").c_str());
        for (auto _ : state) {
        }
    });
}

void add_construction();
void add_printing();
void add_parsing();
void add_api();

}  // namespace bench

#endif
