// Writing YYYY:MM:DDTHH:MM:SS to a reused std::ostringstream.
#include <algorithm>
#include <ctime>
#include <iomanip>
#include <iterator>
#include <locale>

#include "bench.hpp"

#ifdef DATETIME_BENCH_HINNANT
#include <date/date.h>
#endif
#ifdef DATETIME_BENCH_BOOST
#include <boost/date_time/posix_time/posix_time.hpp>
#endif
#ifdef DATETIME_BENCH_FMT
#include <fmt/chrono.h>
#endif

namespace bench {
namespace {

// The stream is reused: its buffer grows to hold one pass over the inputs
// and is rewound before the next, so that a row times the printing and not
// the seeking.
void rewind_before(std::ostringstream& os, std::size_t i) {
    if (i == 0) {
        os.seekp(0);
    }
}

// Registers "print/<library>": write(os, i) must write the same text as
// Datetime for input i, on a stream made ready by prepare, before it is timed.
template <class Write, class Prepare>
void row(const std::string& library, Write write, Prepare prepare) {
    add("print/" + library, [write, prepare](benchmark::State& state) {
        const Inputs& in = inputs();
        const bool agrees = verify(state, [&](std::size_t i) {
            std::ostringstream os;
            prepare(os);
            write(os, i);
            return os.str() == in.texts[i];
        });
        if (agrees) {
            std::ostringstream os;
            prepare(os);
            run(state, [&](std::size_t i) {
                rewind_before(os, i);
                write(os, i);
            });
        }
    });
}

template <class Write>
void row(const std::string& library, Write write) {
    row(library, write, [](std::ostream&) {});
}

}  // namespace

void add_printing() {
    row("Datetime", [](std::ostream& os, std::size_t i) { os << inputs().values[i]; });
    // A locale that is not the classic one, though it writes the same
    // digits, sends the numbers through the stream's own formatting.
    row(
        "Datetime_through_stream_formatting", [](std::ostream& os, std::size_t i) { os << inputs().values[i]; },
        [](std::ostream& os) { os.imbue(std::locale(std::locale::classic(), new std::numpunct<char>)); });
#ifdef DATETIME_BENCH_BASELINE
    row("Datetime_baseline",
        [](std::ostream& os, std::size_t i) { os << std::bit_cast<baseline::Datetime>(inputs().values[i]); });
#endif
    row("strftime+write", [](std::ostream& os, std::size_t i) {
        const std::time_t t = inputs().instants[i].time_since_epoch().count();
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buffer[32] = {};
        os.write(buffer, static_cast<std::streamsize>(std::strftime(buffer, sizeof buffer, "%Y:%m:%dT%H:%M:%S", &tm)));
    });
    row("six_setw_setfill_insertions", [](std::ostream& os, std::size_t i) {
        const Civil c = civil(inputs().instants[i]);
        os << std::setw(4) << std::setfill('0') << c.year << ':' << std::setw(2) << std::setfill('0') << c.month << ':'
           << std::setw(2) << std::setfill('0') << c.day << 'T' << std::setw(2) << std::setfill('0') << c.hours << ':'
           << std::setw(2) << std::setfill('0') << c.minutes << ':' << std::setw(2) << std::setfill('0') << c.seconds;
    });
    row("digit_table_floor", [](std::ostream& os, std::size_t i) {
        char buffer[19];
        const char* const end = chrono_digit_table(buffer, inputs().instants[i]);
        os.write(buffer, end - buffer);
    });
#ifdef DATETIME_BENCH_FMT
    row("fmt", [](std::ostream& os, std::size_t i) {
        fmt::format_to(std::ostreambuf_iterator<char>(os), FMT_STRING("{:%Y:%m:%dT%H:%M:%S}"), inputs().instants[i]);
    });
#else
    missing("print/fmt", "libfmt-dev");
#endif
#ifdef DATETIME_BENCH_HINNANT
    row("HinnantDate_format",
        [](std::ostream& os, std::size_t i) { os << date::format("%Y:%m:%dT%H:%M:%S", inputs().instants[i]); });
#else
    missing("print/HinnantDate_format", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_BOOST
    // Boost writes the ISO form, YYYY-MM-DDTHH:MM:SS; its date separators
    // are changed after the timed call only for the check.
    add("print/Boost_to_iso_extended_string", [](benchmark::State& state) {
        const Inputs& in = inputs();
        const auto ptime = [&](std::size_t i) {
            return boost::posix_time::from_time_t(in.instants[i].time_since_epoch().count());
        };
        const bool agrees = verify(state, [&](std::size_t i) {
            std::string iso = boost::posix_time::to_iso_extended_string(ptime(i));
            std::replace(iso.begin(), iso.begin() + static_cast<std::ptrdiff_t>(iso.find('T')), '-', ':');
            return iso == in.texts[i];
        });
        if (agrees) {
            std::ostringstream os;
            run(state, [&](std::size_t i) {
                rewind_before(os, i);
                os << boost::posix_time::to_iso_extended_string(ptime(i));
            });
        }
    });
#else
    missing("print/Boost_to_iso_extended_string", "libboost-date-time-dev");
#endif
}

}  // namespace bench
