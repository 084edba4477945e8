// Reading YYYY:MM:DDTHH:MM:SS (or the ISO form where a peer takes only that).
#include <algorithm>
#include <ctime>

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

}  // namespace

void add_parsing() {
    row("Datetime", [](std::size_t i) { return stored(Datetime(texts().colons[i])); });
#ifdef DATETIME_BENCH_BASELINE
    row("Datetime_baseline",
        [](std::size_t i) { return std::bit_cast<double>(baseline::Datetime(texts().colons[i])); });
#endif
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
