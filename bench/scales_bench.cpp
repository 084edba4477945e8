// The time scales: UTC to TAI and back, TAI to TT, TT to TDB and GMST,
// beside ERFA's eraUtctai, eraTaiutc, eraTaitt, eraDtdb and eraGmst06 on
// the same doubles,
// and UTC to TAI and back on whole seconds beside Hinnant's utc_clock,
// which reads the system's leap seconds. The rows register themselves
// before main runs.
#include <Datetime/scales.hpp>
#include <cmath>
#include <map>
#include <utility>

#include "bench.hpp"

#ifdef DATETIME_BENCH_ERFA
#include <erfa.h>
#endif
#ifdef DATETIME_BENCH_HINNANT_TZ
#include <date/tz.h>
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

// Whole seconds of UTC, always the same ones, from `first` to `last`
// (UTC midnights as day numbers since 1970), as Datetime values and as
// std::chrono instants; none is a leap second, which a sys_seconds cannot
// name.
struct SecondInputs {
    std::vector<Datetime> utc;
    std::vector<Datetime> tai;  // tai_from_utc of each
    std::vector<std::chrono::sys_seconds> instants;
    SecondInputs(std::int64_t first, std::int64_t last) {
        std::mt19937_64 random(static_cast<std::uint64_t>(first));
        std::uniform_int_distribution<std::int64_t> seconds(first * 86400, last * 86400 - 1);
        while (utc.size() < count) {
            const std::chrono::sys_seconds t{std::chrono::seconds(seconds(random))};
            instants.push_back(t);
            utc.push_back(Datetime::from_time_point(t));
            tai.push_back(tai_from_utc(utc.back()));
        }
    }
};

// 1972-01-01 to 2030-01-01, and 2017-01-01 (the last leap second) to 2030.
const SecondInputs& spread() {
    static const SecondInputs in(730, 21915);
    return in;
}

const SecondInputs& recent() {
    static const SecondInputs in(17167, 21915);
    return in;
}

// TAI as whole seconds since 1970-01-01 00:00:00 TAI, from a TAI value.
std::int64_t tai_seconds(const Datetime& tai) {
    return tai.to_time_point<std::chrono::seconds>().time_since_epoch().count();
}

// Registers "<kind>_<span>/<library>" for both spans, where kind is
// tai_from_utc or utc_from_tai: answer(in, i) must give input i's
// counterpart as whole seconds since 1970 (TAI seconds for TAI) before
// work(in, i) is timed.
template <class Answer, class Work>
void second_rows(const std::string& kind, const std::string& library, Answer answer, Work work) {
    const std::pair<const char*, const SecondInputs& (*)()> spans[] = {{"after_2017", recent}, {"1972_2030", spread}};
    for (const auto& span : spans) {
        const auto span_inputs = span.second;
        std::string name = kind;
        name += std::string("_") + span.first + "/" + library;
        add(name, [kind, span_inputs, answer, work](benchmark::State& state) {
            const SecondInputs& in = span_inputs();
            const bool to_tai = kind == "tai_from_utc";
            const bool agrees = verify(state, [&](std::size_t i) {
                return answer(in, i) == (to_tai ? tai_seconds(in.tai[i]) : in.instants[i].time_since_epoch().count());
            });
            if (agrees) {
                run(state, [&](std::size_t i) { benchmark::DoNotOptimize(work(in, i)); });
            }
        });
    }
}

#ifdef DATETIME_BENCH_HINNANT_TZ
// The TAI inputs as utc_clock's time points, made once a span.
const std::vector<date::utc_seconds>& utc_of(const SecondInputs& in) {
    static std::map<const SecondInputs*, std::vector<date::utc_seconds>> made;
    std::vector<date::utc_seconds>& v = made[&in];
    if (v.empty()) {
        for (const Datetime& tai : in.tai) {
            // cppcheck-suppress useStlAlgorithm
            v.emplace_back(std::chrono::seconds(tai_seconds(tai) - 10));
        }
    }
    return v;
}
#endif

#ifdef DATETIME_BENCH_ERFA
// GMST rows: the inputs as UT1, with TT 69.184 s on, checked within 1e-12
// rad of eraGmst06 before the timing.
template <class Compute>
void gmst_row(const std::string& library, Compute compute) {
    add("gmst/" + library, [=](benchmark::State& state) {
        const ScaleInputs& in = scale_inputs();
        const bool agrees = verify(state, [&](std::size_t i) {
            const double jd = in.values[i].julian_date();
            const double d = std::fabs(compute(i) - eraGmst06(jd, 0, jd + 69.184 / 86400, 0));
            return d <= 1e-12 || d >= 2 * M_PI - 1e-12;
        });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(compute(i)); });
        }
    });
}
#endif

[[maybe_unused]] const bool registered = [] {
    const auto tai = [](const Datetime& d) { return tai_from_utc(d); };
    const auto utc = [](const Datetime& d) { return utc_from_tai(d); };
    const auto tdb = [](const Datetime& d) { return tdb_from_tt(d); };
    row("tai_from_utc", "Datetime", tai, [](std::size_t i) { return stored(tai_from_utc(scale_inputs().values[i])); });
    row("utc_from_tai", "Datetime", utc, [](std::size_t i) { return stored(utc_from_tai(scale_inputs().values[i])); });
    row("tdb_from_tt", "Datetime", tdb, [](std::size_t i) { return stored(tdb_from_tt(scale_inputs().values[i])); });
    const auto tt = [](const Datetime& d) { return tt_from_tai(d); };
    row("tt_from_tai", "Datetime", tt, [](std::size_t i) { return stored(tt_from_tai(scale_inputs().values[i])); });
    second_rows(
        "tai_from_utc", "Datetime",
        [](const SecondInputs& in, std::size_t i) { return tai_seconds(tai_from_utc(in.utc[i])); },
        [](const SecondInputs& in, std::size_t i) { return stored(tai_from_utc(in.utc[i])); });
    second_rows(
        "utc_from_tai", "Datetime",
        [](const SecondInputs& in, std::size_t i) {
            return utc_from_tai(in.tai[i]).to_time_point<std::chrono::seconds>().time_since_epoch().count();
        },
        [](const SecondInputs& in, std::size_t i) { return stored(utc_from_tai(in.tai[i])); });
#ifdef DATETIME_BENCH_HINNANT_TZ
    // utc_clock counts the leap seconds since 1970, TAI - UTC less the 10 s
    // of 1972; its time points of TAI are made once, outside the timing.
    second_rows(
        "tai_from_utc", "HinnantDate_utc_clock",
        [](const SecondInputs& in, std::size_t i) {
            return date::utc_clock::from_sys(in.instants[i]).time_since_epoch().count() + 10;
        },
        [](const SecondInputs& in, std::size_t i) { return date::utc_clock::from_sys(in.instants[i]); });
    second_rows(
        "utc_from_tai", "HinnantDate_utc_clock",
        [](const SecondInputs& in, std::size_t i) {
            return date::utc_clock::to_sys(utc_of(in)[i]).time_since_epoch().count();
        },
        [](const SecondInputs& in, std::size_t i) { return date::utc_clock::to_sys(utc_of(in)[i]); });
#else
    for (const char* kind :
         {"tai_from_utc_after_2017", "tai_from_utc_1972_2030", "utc_from_tai_after_2017", "utc_from_tai_1972_2030"}) {
        missing(std::string(kind) + "/HinnantDate_utc_clock", "libhowardhinnant-date-dev");
    }
#endif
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
    row("tt_from_tai", "ERFA_eraTaitt", tt, [](std::size_t i) {
        double a1 = 0;
        double a2 = 0;
        eraTaitt(2400000.5, scale_inputs().rest[i], &a1, &a2);
        return a1 + a2;
    });
    row("tdb_from_tt", "ERFA_eraDtdb", tdb, [](std::size_t i) {
        const double rest = scale_inputs().rest[i];
        return 2400000.5 + (rest + eraDtdb(2400000.5, rest, 0.0, 0.0, 0.0, 0.0) / 86400);
    });
    gmst_row("Datetime", [](std::size_t i) {
        const double jd = scale_inputs().values[i].julian_date();
        return gmst(ut1_datetime::from_julian_date(jd), tt_datetime::from_julian_date(jd + 69.184 / 86400));
    });
    gmst_row("ERFA_eraGmst06", [](std::size_t i) {
        const double jd = scale_inputs().values[i].julian_date();
        return eraGmst06(jd, 0, jd + 69.184 / 86400, 0);
    });
#else
    missing("tai_from_utc/ERFA_eraUtctai", "liberfa-dev");
    missing("utc_from_tai/ERFA_eraTaiutc", "liberfa-dev");
    missing("tdb_from_tt/ERFA_eraDtdb", "liberfa-dev");
    missing("tt_from_tai/ERFA_eraTaitt", "liberfa-dev");
    missing("gmst/ERFA_eraGmst06", "liberfa-dev");
#endif
    return true;
}();

}  // namespace
}  // namespace bench
