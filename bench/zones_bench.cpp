// The time zones beside Hinnant's tz (reading the system's files, as Debian
// builds it), Abseil and glibc, on the same instants in Europe/Berlin: the
// offset at an instant from 1970 to 2037 and from 2038 to 2100 (the file's
// rule), the wall clock's fields, the instant of a wall clock, and loading a
// zone. Each contender's answers are checked against Datetime's before it is
// timed; a row that disagrees says so instead of timing. Its own program, as
// the peers bring their own libraries: taskset -c 3 ./zones_bench.
#include <stdlib.h>  // setenv
#include <time.h>    // tzset, localtime_r, mktime

#include <Datetime/zones.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench.hpp"

#ifdef DATETIME_BENCH_HINNANT_TZ
#include <date/tz.h>
#endif
#ifdef DATETIME_BENCH_ABSEIL
#include <absl/time/civil_time.h>
#include <absl/time/time.h>
#endif

namespace bench {
namespace {

const char* const zone_name = "Europe/Berlin";

std::string zone_directory() {
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

Datetime instant(std::int64_t t) {
    return Datetime::from_time_point(std::chrono::sys_seconds(std::chrono::seconds(t)));
}

std::int64_t seconds_of(const Datetime& d) {
    return d.to_time_point<std::chrono::seconds>().time_since_epoch().count();
}

// The zone, and pseudo-random instants in it, always the same ones: UTC
// seconds from 1970 to 2037 and from 2038 to 2100, and wall clocks that
// one instant reads, from 1970 to 2037, as seconds (as if UTC) and as
// glibc's fields.
struct ZoneInputs {
    const time_zone& zone = time_zone::locate(zone_name);
    std::vector<std::int64_t> before_2038, after_2037, walls;
    std::vector<Datetime> before_values, after_values, wall_values;
    std::vector<tm> wall_fields;
    ZoneInputs() {
        std::mt19937_64 random(20241010);
        std::uniform_int_distribution<std::int64_t> early(0, 2147483647);
        std::uniform_int_distribution<std::int64_t> late(2147483648, 4102444799);
        while (before_2038.size() < count) {
            before_2038.push_back(early(random));
            after_2037.push_back(late(random));
            before_values.push_back(instant(before_2038.back()));
            after_values.push_back(instant(after_2037.back()));
        }
        while (walls.size() < count) {
            const Datetime wall = instant(early(random));
            if (zone.resolve(wall).kind == time_zone::local_kind::unique) {
                walls.push_back(seconds_of(wall));
                wall_values.push_back(wall);
                const time_t as_utc = walls.back();
                wall_fields.emplace_back();
                gmtime_r(&as_utc, &wall_fields.back());
                wall_fields.back().tm_isdst = -1;
            }
        }
    }
};

const ZoneInputs& zone_inputs() {
    static const ZoneInputs in;
    return in;
}

// glibc's zone is the process's: each glibc row sets it first.
void glibc_zone() {
    setenv("TZ", (std::string(":") + zone_directory() + "/" + zone_name).c_str(), 1);
    tzset();
}

tm glibc_local(std::int64_t t) {
    const time_t when = t;
    tm out{};
    localtime_r(&when, &out);
    return out;
}

bool same_fields(const Datetime::Fields& f, int year, int month, int day, int hour, int minute, int second) {
    return f.year == year && f.month == month && f.day == day && f.hour == hour && f.minute == minute &&
           f.second == second;
}

// Registers "<kind>/<library>": offset(i) is the library's UTC offset in
// seconds at input i of the instants, checked against Datetime's first.
template <class Offset>
void offset_row(const std::string& kind, const std::string& library, bool late, Offset offset) {
    add(kind + "/" + library, [=](benchmark::State& state) {
        if (library.rfind("glibc", 0) == 0) {
            glibc_zone();
        }
        const ZoneInputs& in = zone_inputs();
        const std::vector<Datetime>& values = late ? in.after_values : in.before_values;
        if (verify(state, [&](std::size_t i) { return offset(i) == in.zone.at(values[i]).utc_offset; })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(offset(i)); });
        }
    });
}

// Registers "to_local_fields/<library>": fields(i) gives the library's wall
// clock fields at input i, as year, month, day, hour, minute, second.
template <class Fields>
void fields_row(const std::string& library, Fields fields) {
    add("to_local_fields/" + library, [=](benchmark::State& state) {
        if (library.rfind("glibc", 0) == 0) {
            glibc_zone();
        }
        const ZoneInputs& in = zone_inputs();
        const bool agrees = verify(state, [&](std::size_t i) {
            const auto f = fields(i);
            return same_fields(to_local(in.before_values[i], in.zone).fields(), f[0], f[1], f[2], f[3], f[4], f[5]);
        });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(fields(i)); });
        }
    });
}

// Registers "from_local/<library>": utc(i) is the library's UTC seconds of
// wall clock i.
template <class Utc>
void from_local_row(const std::string& library, Utc utc) {
    add("from_local/" + library, [=](benchmark::State& state) {
        if (library.rfind("glibc", 0) == 0) {
            glibc_zone();
        }
        const ZoneInputs& in = zone_inputs();
        if (verify(state,
                   [&](std::size_t i) { return utc(i) == seconds_of(from_local(in.wall_values[i], in.zone)); })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(utc(i)); });
        }
    });
}

// The zones of tzdata.zi (its "Z" lines) that every peer knows: Hinnant's
// tz has no Factory.
std::vector<std::string> zone_names() {
    std::ifstream in(zone_directory() + "/tzdata.zi");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Z ", 0) == 0) {
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
#ifdef DATETIME_BENCH_HINNANT_TZ
    const date::tzdb& known = date::get_tzdb();  // the list only: each zone is read at its first use
    const auto unknown = [&](const std::string& name) {
        return std::none_of(known.zones.begin(), known.zones.end(),
                            [&](const date::time_zone& z) { return z.name() == name; });
    };
    names.erase(std::remove_if(names.begin(), names.end(), unknown), names.end());
#endif
    return names;
}

// Registers "load_first_use/<library>": first(name) is a library's first
// use of a zone, timed once over every zone of tzdata.zi, per zone. The
// rows run before any other, so that every zone is new to each library
// (its Europe/Berlin aside, where it was met in checking).
template <class First>
void first_use_row(const std::string& library, First first) {
    const auto body = [=](benchmark::State& state) {
        const std::vector<std::string> names = zone_names();
        const std::size_t before = allocations();
        for (auto _ : state) {
            for (const std::string& name : names) {
                benchmark::DoNotOptimize(first(name));
            }
        }
        const double done = static_cast<double>(names.size());
        state.counters["per_value"] =
            benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations() - before) / done);
    };
    benchmark::RegisterBenchmark(("load_first_use/" + library).c_str(), body)->Iterations(1);
}

const bool registered = [] {
    first_use_row("Datetime_locate", [](const std::string& name) { return time_zone::locate(name).at(instant(0)); });
#ifdef DATETIME_BENCH_HINNANT_TZ
    first_use_row("Hinnant_locate_zone", [](const std::string& name) {
        return date::locate_zone(name)->get_info(date::sys_seconds(std::chrono::seconds(0))).offset;
    });
#else
    missing("load_first_use/Hinnant_locate_zone", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_ABSEIL
    first_use_row("Abseil_LoadTimeZone", [](const std::string& name) {
        absl::TimeZone tz;
        absl::LoadTimeZone(name, &tz);
        return tz.At(absl::UnixEpoch()).offset;
    });
#else
    missing("load_first_use/Abseil_LoadTimeZone", "libabsl-dev");
#endif

    // A zone from the bytes of its file, read once; glibc's tzset reads the
    // file each time TZ names another, here two in turn.
    add("load_from_bytes/Datetime_from_tzif", [](benchmark::State& state) {
        std::ifstream file(zone_directory() + "/" + zone_name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const time_zone& zone = time_zone::locate(zone_name);
        const time_zone read = time_zone::from_tzif(bytes.data(), bytes.size(), zone_name);
        if (read.at(instant(0)).utc_offset != zone.at(instant(0)).utc_offset) {
            state.SkipWithError("the zone from the bytes differs from the located one");
            return;
        }
        const std::size_t before = allocations();
        for (auto _ : state) {
            benchmark::DoNotOptimize(time_zone::from_tzif(bytes.data(), bytes.size(), zone_name));
        }
        const double done = static_cast<double>(state.iterations());
        state.counters["per_value"] =
            benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations() - before) / done);
    });
    add("load_from_bytes/glibc_tzset_from_file", [](benchmark::State& state) {
        const std::string berlin = ":" + zone_directory() + "/" + zone_name;
        const std::string new_york = ":" + zone_directory() + "/America/New_York";
        bool flip = false;
        for (auto _ : state) {
            setenv("TZ", (flip ? berlin : new_york).c_str(), 1);
            tzset();
            flip = !flip;
        }
        const double done = static_cast<double>(state.iterations());
        state.counters["per_value"] =
            benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    });

    for (const bool late : {false, true}) {
        const std::string kind = late ? "at_2038_2100" : "at_1970_2037";
        const auto seconds = [late](std::size_t i) {
            return late ? zone_inputs().after_2037[i] : zone_inputs().before_2038[i];
        };
        offset_row(kind, "Datetime", late, [late](std::size_t i) {
            const ZoneInputs& in = zone_inputs();
            return in.zone.at((late ? in.after_values : in.before_values)[i]).utc_offset;
        });
#ifdef DATETIME_BENCH_HINNANT_TZ
        offset_row(kind, "Hinnant_get_info", late, [seconds](std::size_t i) {
            static const date::time_zone* const zone = date::locate_zone(zone_name);
            return static_cast<int>(zone->get_info(date::sys_seconds(std::chrono::seconds(seconds(i)))).offset.count());
        });
#else
        missing(kind + "/Hinnant_get_info", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_ABSEIL
        offset_row(kind, "Abseil_At", late, [seconds](std::size_t i) {
            static const absl::TimeZone zone = [] {
                absl::TimeZone tz;
                absl::LoadTimeZone(zone_name, &tz);
                return tz;
            }();
            return zone.At(absl::FromUnixSeconds(seconds(i))).offset;
        });
#else
        missing(kind + "/Abseil_At", "libabsl-dev");
#endif
        offset_row(kind, "glibc_localtime_r", late,
                   [seconds](std::size_t i) { return static_cast<int>(glibc_local(seconds(i)).tm_gmtoff); });
    }

    fields_row("Datetime", [](std::size_t i) {
        const ZoneInputs& in = zone_inputs();
        const Datetime::Fields f = to_local(in.before_values[i], in.zone).fields();
        return std::array<int, 6>{static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second};
    });
#ifdef DATETIME_BENCH_HINNANT_TZ
    fields_row("Hinnant_zoned_time", [](std::size_t i) {
        static const date::time_zone* const zone = date::locate_zone(zone_name);
        const date::zoned_seconds zoned(zone, date::sys_seconds(std::chrono::seconds(zone_inputs().before_2038[i])));
        const date::local_seconds local = zoned.get_local_time();
        const date::local_days day = date::floor<date::days>(local);
        const date::year_month_day ymd(day);
        const date::hh_mm_ss<std::chrono::seconds> time(local - day);
        return std::array<int, 6>{static_cast<int>(ymd.year()),
                                  static_cast<int>(static_cast<unsigned>(ymd.month())),
                                  static_cast<int>(static_cast<unsigned>(ymd.day())),
                                  static_cast<int>(time.hours().count()),
                                  static_cast<int>(time.minutes().count()),
                                  static_cast<int>(time.seconds().count())};
    });
#else
    missing("to_local_fields/Hinnant_zoned_time", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_ABSEIL
    fields_row("Abseil_ToCivilSecond", [](std::size_t i) {
        static const absl::TimeZone zone = [] {
            absl::TimeZone tz;
            absl::LoadTimeZone(zone_name, &tz);
            return tz;
        }();
        const absl::CivilSecond c = absl::ToCivilSecond(absl::FromUnixSeconds(zone_inputs().before_2038[i]), zone);
        return std::array<int, 6>{static_cast<int>(c.year()), c.month(), c.day(), c.hour(), c.minute(), c.second()};
    });
#else
    missing("to_local_fields/Abseil_ToCivilSecond", "libabsl-dev");
#endif
    fields_row("glibc_localtime_r", [](std::size_t i) {
        const tm t = glibc_local(zone_inputs().before_2038[i]);
        return std::array<int, 6>{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    });

    // The wall clock alone, and the fields of the UTC instants without a
    // zone: the two parts of to_local_fields.
    add("to_local_value/Datetime", [](benchmark::State& state) {
        const ZoneInputs& in = zone_inputs();
        run(state, [&](std::size_t i) { benchmark::DoNotOptimize(to_local(in.before_values[i], in.zone)); });
    });
    add("utc_fields/Datetime", [](benchmark::State& state) {
        const ZoneInputs& in = zone_inputs();
        run(state, [&](std::size_t i) { benchmark::DoNotOptimize(in.before_values[i].fields()); });
    });
    add("utc_fields/glibc_gmtime_r", [](benchmark::State& state) {
        const ZoneInputs& in = zone_inputs();
        const auto fields = [&](std::size_t i) {
            const time_t when = in.before_2038[i];
            tm out{};
            gmtime_r(&when, &out);
            return out;
        };
        const bool agrees = verify(state, [&](std::size_t i) {
            const tm t = fields(i);
            return same_fields(in.before_values[i].fields(), t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                               t.tm_min, t.tm_sec);
        });
        if (agrees) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(fields(i)); });
        }
    });

    from_local_row("Datetime", [](std::size_t i) {
        const ZoneInputs& in = zone_inputs();
        return seconds_of(from_local(in.wall_values[i], in.zone));
    });
#ifdef DATETIME_BENCH_HINNANT_TZ
    from_local_row("Hinnant_to_sys", [](std::size_t i) {
        static const date::time_zone* const zone = date::locate_zone(zone_name);
        const date::local_seconds wall(std::chrono::seconds(zone_inputs().walls[i]));
        return static_cast<std::int64_t>(zone->to_sys(wall, date::choose::earliest).time_since_epoch().count());
    });
#else
    missing("from_local/Hinnant_to_sys", "libhowardhinnant-date-dev");
#endif
#ifdef DATETIME_BENCH_ABSEIL
    from_local_row("Abseil_FromCivil", [](std::size_t i) {
        static const absl::TimeZone zone = [] {
            absl::TimeZone tz;
            absl::LoadTimeZone(zone_name, &tz);
            return tz;
        }();
        static const std::vector<absl::CivilSecond> walls = [] {
            std::vector<absl::CivilSecond> v;
            for (const tm& f : zone_inputs().wall_fields) {
                v.emplace_back(f.tm_year + 1900, f.tm_mon + 1, f.tm_mday, f.tm_hour, f.tm_min, f.tm_sec);
            }
            return v;
        }();
        return static_cast<std::int64_t>(absl::ToUnixSeconds(absl::FromCivil(walls[i], zone)));
    });
#else
    missing("from_local/Abseil_FromCivil", "libabsl-dev");
#endif
    from_local_row("glibc_mktime", [](std::size_t i) {
        tm fields = zone_inputs().wall_fields[i];  // mktime writes its fields back
        return static_cast<std::int64_t>(mktime(&fields));
    });
    return true;
}();

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    static_cast<void>(bench::registered);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
