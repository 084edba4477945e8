// Reading YYYY:MM:DDTHH:MM:SS (or the ISO form where a peer takes only that),
// and RFC 3339 with a fraction of a second.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "bench.hpp"

#ifdef DATETIME_BENCH_HINNANT
#include <date/date.h>
#endif
#ifdef DATETIME_BENCH_BOOST
#include <boost/date_time/posix_time/posix_time.hpp>
#endif

namespace bench {
namespace {

struct Texts {
    std::vector<std::string> colons;  // as operator<< writes them
    std::vector<std::string> iso;     // YYYY-MM-DDTHH:MM:SS
    std::vector<double> julian_days;
    Texts() {
        for (const Datetime& value : values()) {
            colons.push_back(text(value));
            std::string t = colons.back();
            std::replace(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.find('T')), ':', '-');
            iso.push_back(t);
            julian_days.push_back(stored(value));
        }
    }
};

const Texts& texts() {
    static const Texts t;
    return t;
}

double julian_days(std::int64_t unix_seconds) { return static_cast<double>(unix_seconds) / 86400 + 2440587.5; }

// Registers "read/<library>": read(i) must give Datetime's Julian date for
// text i to within a millisecond before it is timed.
template <class Read>
void row(const std::string& library, Read read) {
    add("read/" + library, [read](benchmark::State& state) {
        const bool agrees = verify(state, [&](std::size_t i) { return close(read(i), texts().julian_days[i]); });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(read(i)); });
        }
    });
}

// The same instants with a fraction of a second as RFC 3339 writes it, in
// the ISO form: `digits` pseudo-random digits and Z, or +02:00 with the
// local time two hours on.
struct Fractions {
    std::vector<std::string> texts;
    std::vector<double> julian_days;
    Fractions(int digits, bool offset) {
        std::mt19937 random(static_cast<unsigned>(digits));
        for (const Datetime& value : values()) {
            std::string t = text(offset ? value + std::chrono::hours(2) : value);
            std::replace(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.find('T')), ':', '-');
            double fraction = 0;
            double place = 1;
            t += '.';
            for (int d = 0; d < digits; ++d) {
                const auto digit = static_cast<unsigned>(random() % 10);
                t += static_cast<char>('0' + digit);
                place /= 10;
                fraction += digit * place;
            }
            texts.push_back(t + (offset ? "+02:00" : "Z"));
            julian_days.push_back(stored(value) + fraction / 86400);
        }
    }
};

// Registers "read/<library>_<digits>digits_<zone>": read(text) must give
// the Julian date of text i to within a millisecond before it is timed.
template <class Read>
void fraction_row(const std::string& library, int digits, bool offset, Read read) {
    const std::string name = "read/" + library + "_" + std::to_string(digits) + "digits" + (offset ? "_offset" : "_Z");
    const auto f = std::make_shared<const Fractions>(digits, offset);
    add(name, [f, read](benchmark::State& state) {
        const bool agrees = verify(state, [&](std::size_t i) { return close(read(f->texts[i]), f->julian_days[i]); });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(read(f->texts[i])); });
        }
    });
}

}  // namespace

void add_parsing() {
    row("Datetime", [](std::size_t i) { return stored(Datetime(texts().colons[i])); });
#ifdef DATETIME_BENCH_BASELINE
    row("Datetime_baseline",
        [](std::size_t i) { return std::bit_cast<double>(baseline::Datetime(texts().colons[i])); });
#endif
    struct Form {
        int digits;
        bool offset;
    };
    for (const Form form : {Form{3, false}, Form{6, false}, Form{9, true}, Form{30, false}}) {
        fraction_row("Datetime", form.digits, form.offset, [](const std::string& t) { return stored(Datetime(t)); });
#ifdef DATETIME_BENCH_BASELINE
        fraction_row("Datetime_baseline", form.digits, form.offset,
                     [](const std::string& t) { return std::bit_cast<double>(baseline::Datetime(t)); });
#endif
    }
    // The same text read through a std::string_view, which copies nothing:
    // the reader's own cost beside the floor, which copies nothing either.
    fraction_row("Datetime_string_view", 3, false,
                 [](const std::string& t) { return stored(Datetime(std::string_view(t))); });
    // The floor of the 3-digit form: its 17 digits taken as they come, no
    // checks, std::chrono for the day number, the time in milliseconds.
    fraction_row("digits_without_checks_floor", 3, false, [](const std::string& t) {
        const auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
        const int year = two(0) * 100 + two(2);
        const auto days = std::chrono::sys_days(std::chrono::year{year} / two(5) / two(8)).time_since_epoch().count();
        const int ms = ((two(11) * 60 + two(14)) * 60 + two(17)) * 1000 + two(20) * 10 + (t[22] - '0');
        return static_cast<double>(days) + 2440587.5 + ms / 86400000.0;
    });
    row("strptime+timegm", [](std::size_t i) {
        std::tm tm{};
        strptime(texts().colons[i].c_str(), "%Y:%m:%dT%H:%M:%S", &tm);
        return julian_days(timegm(&tm));
    });
#ifdef DATETIME_BENCH_HINNANT
    add("read/HinnantDate_parse", [](benchmark::State& state) {
        std::istringstream is;
        const auto read = [&is](std::size_t i) {
            is.clear();
            is.str(texts().colons[i]);
            date::sys_seconds t{};
            is >> date::parse("%Y:%m:%dT%H:%M:%S", t);
            return julian_days(t.time_since_epoch().count());
        };
        if (verify(state, [&](std::size_t i) { return close(read(i), texts().julian_days[i]); })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(read(i)); });
        }
    });
#else
    missing("read/HinnantDate_parse", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_BOOST
    row("Boost_from_iso_extended_string", [](std::size_t i) {
        const boost::posix_time::ptime t = boost::posix_time::from_iso_extended_string(texts().iso[i]);
        return julian_days((t - boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1))).total_seconds());
    });
#else
    missing("read/Boost_from_iso_extended_string", "libboost-date-time-dev");
#endif
}

}  // namespace bench
