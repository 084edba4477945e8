// The time scales: UTC to TAI and back and TT to TDB, beside ERFA's
// eraUtctai, eraTaiutc and eraDtdb on the same doubles. The rows register
// themselves before main runs.
#include <Datetime/scales.hpp>
#include <cmath>

#include "bench.hpp"

#ifdef DATETIME_BENCH_ERFA
#include <erfa.h>
#endif

namespace bench {
namespace {

// Pseudo-random instants from 1960 to 2100, always the same ones, as
// Julian dates and as ERFA's two parts (MJD zero point and the rest),
// split here so that neither side pays for it in the loop. ERFA stretches
// each day that ends in a step of TAI - UTC, where the two differ by
// design: no input falls on such a day.
struct ScaleInputs {
    std::vector<Datetime> values;
    std::vector<double> rest;  // the value - 2400000.5, exact
    ScaleInputs() {
        std::mt19937_64 random(19600101);
        std::uniform_real_distribution<double> days(2436935.5, 2488069.5);
        while (values.size() < count) {
            const double jd = days(random);
            const double next_midnight = std::floor(jd + 0.5) + 0.5;
            const double step = tai_minus_utc(Datetime::from_julian_date(next_midnight)) -
                                tai_minus_utc(Datetime::from_julian_date(next_midnight - 1e-6));
            if (step > 1e-3 || step < -1e-3) {
                continue;
            }
            values.push_back(Datetime::from_julian_date(jd));
            rest.push_back(jd - 2400000.5);
        }
    }
};

const ScaleInputs& scale_inputs() {
    static const ScaleInputs in;
    return in;
}

double ulps_apart(double a, double b) {
    const double u = std::nextafter(a, 1e300) - a;
    return (a > b ? a - b : b - a) / u;
}

// Registers "<kind>/<library>", checked against Datetime's function first:
// within an ulp for the offsets, and for TDB within 5 microseconds and an
// ulp, the accuracy its series promises.
template <class Ours, class Compute>
void row(const std::string& kind, const std::string& library, Ours ours, Compute compute) {
    add(kind + "/" + library, [=](benchmark::State& state) {
        const ScaleInputs& in = scale_inputs();
        const bool tdb = kind == "tdb_from_tt";
        const bool agrees = verify(state, [&](std::size_t i) {
            const double a = stored(ours(in.values[i]));
            const double b = compute(i);
            return tdb ? (a > b ? a - b : b - a) <= 5e-6 / 86400 + (std::nextafter(a, 1e300) - a)
                       : ulps_apart(a, b) <= 1;
        });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(compute(i)); });
        }
    });
}

[[maybe_unused]] const bool registered = [] {
    const auto tai = [](const Datetime& d) { return tai_from_utc(d); };
    const auto utc = [](const Datetime& d) { return utc_from_tai(d); };
    const auto tdb = [](const Datetime& d) { return tdb_from_tt(d); };
    row("tai_from_utc", "Datetime", tai, [](std::size_t i) { return stored(tai_from_utc(scale_inputs().values[i])); });
    row("utc_from_tai", "Datetime", utc, [](std::size_t i) { return stored(utc_from_tai(scale_inputs().values[i])); });
    row("tdb_from_tt", "Datetime", tdb, [](std::size_t i) { return stored(tdb_from_tt(scale_inputs().values[i])); });
#ifdef DATETIME_BENCH_ERFA
    row("tai_from_utc", "ERFA_eraUtctai", tai, [](std::size_t i) {
        double a1 = 0;
        double a2 = 0;
        eraUtctai(2400000.5, scale_inputs().rest[i], &a1, &a2);
        return a1 + a2;
    });
    row("utc_from_tai", "ERFA_eraTaiutc", utc, [](std::size_t i) {
        double a1 = 0;
        double a2 = 0;
        eraTaiutc(2400000.5, scale_inputs().rest[i], &a1, &a2);
        return a1 + a2;
    });
    row("tdb_from_tt", "ERFA_eraDtdb", tdb, [](std::size_t i) {
        const double rest = scale_inputs().rest[i];
        return 2400000.5 + (rest + eraDtdb(2400000.5, rest, 0.0, 0.0, 0.0, 0.0) / 86400);
    });
#else
    missing("tai_from_utc/ERFA_eraUtctai", "liberfa-dev");
    missing("utc_from_tai/ERFA_eraTaiutc", "liberfa-dev");
    missing("tdb_from_tt/ERFA_eraDtdb", "liberfa-dev");
#endif
    return true;
}();

}  // namespace
}  // namespace bench
