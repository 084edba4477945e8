// Building a Julian date from three and from six calendar fields.
#include "bench.hpp"

#ifdef DATETIME_BENCH_HINNANT
#include <date/date.h>
#endif
#ifdef DATETIME_BENCH_ERFA
#include <erfa.h>
#endif
#ifdef DATETIME_BENCH_BOOST
#include <boost/date_time/gregorian/gregorian.hpp>
#endif

namespace bench {
namespace {

// The classic 32-bit formula with truncating divisions.
int plain32(int year, int month, int day) {
    // 1 for January and February, otherwise 0: (14 - 2) / 12 is 1 and (14 - 3) / 12 is 0. Those
    // two months count as the end of the year before, which puts the leap day last.
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    // Months from March: March is 0, January 10, February 11.
    const int m = month + 12 * a - 3;
    // (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61 and so on. For 2024-10-10,
    // y is 6824 and m is 7: 10 + 214 + 2490760 + 1706 - 68 + 17 - 32045 = 2460594. Truncation
    // equals floor only while y is not negative.
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Registers "<kind>/<library>", checking date_of(fields) against Datetime
// before it is timed; exactly for three fields, to a millisecond for six.
template <class Compute>
void row(const std::string& kind, const std::string& library, Compute compute) {
    add(kind + "/" + library, [compute, kind](benchmark::State& state) {
        const std::vector<Fields>& in = fields();
        // The kind's text picks the check, so it must match the name used in add_construction;
        // another text would get the three-field check.
        const bool six = kind == "build_from_6_fields";
        const bool agrees = verify(state, [&](std::size_t i) {
            const Fields& f = in[i];
            const double ours = six ? stored(Datetime(f.year, f.month, f.day, f.hours, f.minutes, f.seconds))
                                    : stored(Datetime(f.year, f.month, f.day));
            // Three fields give a whole day number, which a double holds exactly, so == is fair.
            // Six involve a fraction of a day, which the libraries may round differently.
            return six ? close(compute(f), ours) : compute(f) == ours;
        });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(compute(in[i])); });
        }
    });
}

// The double factors also keep the callers' division by 86400 from being an integer one.
double seconds_of_day(const Fields& f) { return f.hours * 3600.0 + f.minutes * 60.0 + f.seconds; }

}  // namespace

void add_construction() {
    const std::string three = "build_from_3_fields";
    const std::string six = "build_from_6_fields";
    row(three, "Datetime", [](const Fields& f) { return stored(Datetime(f.year, f.month, f.day)); });
#ifdef DATETIME_BENCH_BASELINE
    row(three, "Datetime_baseline",
        [](const Fields& f) { return std::bit_cast<double>(baseline::Datetime(f.year, f.month, f.day)); });
    row(six, "Datetime_baseline", [](const Fields& f) {
        return std::bit_cast<double>(baseline::Datetime(f.year, f.month, f.day, f.hours, f.minutes, f.seconds));
    });
#endif
    // A date alone counts as its noon, so 1970-01-01 is 2440588; the six-field rows start at
    // midnight and use 2440587.5.
    row(three, "std::chrono",
        [](const Fields& f) { return static_cast<double>(chrono_days(f).time_since_epoch().count() + 2440588); });
    row(three, "plain_32_bit_formula",
        [](const Fields& f) { return static_cast<double>(plain32(f.year, f.month, f.day)); });
    row(six, "Datetime",
        [](const Fields& f) { return stored(Datetime(f.year, f.month, f.day, f.hours, f.minutes, f.seconds)); });
    row(six, "std::chrono", [](const Fields& f) {
        return static_cast<double>(chrono_days(f).time_since_epoch().count()) + 2440587.5 + seconds_of_day(f) / 86400;
    });
#ifdef DATETIME_BENCH_HINNANT
    const auto hinnant_days = [](const Fields& f) {
        return date::sys_days{date::year{f.year} / f.month / f.day}.time_since_epoch().count();
    };
    // [=] copies hinnant_days into the row, which outlives this function's locals.
    row(three, "HinnantDate", [=](const Fields& f) { return static_cast<double>(hinnant_days(f) + 2440588); });
    row(six, "HinnantDate",
        [=](const Fields& f) { return static_cast<double>(hinnant_days(f)) + 2440587.5 + seconds_of_day(f) / 86400; });
#else
    missing(three + "/HinnantDate", "libhowardhinnant-date-dev");
    missing(six + "/HinnantDate", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_ERFA
    row(three, "ERFA_eraCal2jd", [](const Fields& f) {
        double djm0 = 0;
        double djm = 0;
        eraCal2jd(f.year, f.month, f.day, &djm0, &djm);
        // ERFA gives midnight in two parts; their sum plus 0.5 is the noon that the three-field
        // rows compare.
        return djm0 + djm + 0.5;
    });
    row(six, "ERFA_eraDtf2d", [](const Fields& f) {
        double d1 = 0;
        double d2 = 0;
        // TT has no leap seconds, so each day is 86400 seconds long, as in the other rows.
        eraDtf2d("TT", f.year, f.month, f.day, f.hours, f.minutes, f.seconds, &d1, &d2);
        return d1 + d2;
    });
#else
    missing(three + "/ERFA_eraCal2jd", "liberfa-dev");
    missing(six + "/ERFA_eraDtf2d", "liberfa-dev");
#endif
#ifdef DATETIME_BENCH_BOOST
    const auto boost_day = [](const Fields& f) {
        const boost::gregorian::date d(static_cast<unsigned short>(f.year), static_cast<unsigned short>(f.month),
                                       static_cast<unsigned short>(f.day));
        return static_cast<double>(d.julian_day());
    };
    row(three, "Boost.Date_Time", boost_day);
    // julian_day() is the noon number, so half a day comes off before the time of day is added.
    row(six, "Boost.Date_Time", [=](const Fields& f) { return boost_day(f) - 0.5 + seconds_of_day(f) / 86400; });
#else
    missing(three + "/Boost.Date_Time", "libboost-date-time-dev");
    missing(six + "/Boost.Date_Time", "libboost-date-time-dev");
#endif
}

}  // namespace bench
