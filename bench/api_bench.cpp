// The routes besides operator<< and the string constructor, each beside its
// closest peer: text into a buffer or a string, with and without fraction
// digits, formatters, from_chars, operator>>, fields(), to_time_point and
// the calendar.
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "bench.hpp"

#ifdef DATETIME_BENCH_HINNANT
#include <date/date.h>
#include <date/iso_week.h>
#endif
#ifdef DATETIME_BENCH_FMT
#include <fmt/chrono.h>

#include <Datetime/fmt.hpp>
#endif
#if defined(__has_include)
#if __has_include(<format>) && defined(__cpp_lib_format)
#include <Datetime/format.hpp>
// Set only when <format> exists and a header above has already defined __cpp_lib_format; otherwise
// the std::format row is left out.
#define DATETIME_BENCH_STD_FORMAT 1
#endif
#endif

namespace bench {
namespace {

// Registers "<kind>/<library>": text(i) must give input i's text before it is timed.
template <class Text>
void text_row(const std::string& kind, const std::string& library, Text text_of) {
    // text_of is copied into the row, because the row runs later, when add_api has returned.
    // Building a std::string from its result lets one comparison serve both views of buffer and
    // strings.
    add(kind + "/" + library, [text_of](benchmark::State& state) {
        if (verify(state, [&](std::size_t i) { return std::string(text_of(i)) == inputs().texts[i]; })) {
            // The conversion to std::string is left out of the timed call, so that allocs counts
            // what text_of itself allocates.
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(text_of(i)); });
        }
    });
}

// A buffer that the to_chars rows write into and hand back as a view.
thread_local char buffer[64];

// end must point into buffer, one past the last character written: 19 past the start for a
// whole-second text. The view's characters last only until the next write into buffer on this
// thread.
std::string_view view(const char* end) { return {buffer, static_cast<std::size_t>(end - buffer)}; }

// The digits of YYYY:MM:DDTHH:MM:SS with no checks at all: the floor of
// reading this text.
double parse_floor(const std::string& t) {
    // Joins the two digits at a fixed offset, '5' and '7' giving 57. The offsets below rest on the
    // exact shape of the text, so t must hold at least 19 characters.
    const auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    const int year = two(0) * 100 + two(2);
    const auto days = std::chrono::sys_days(std::chrono::year{year} / two(5) / two(8)).time_since_epoch().count();
    // 2440587.5 is the Julian date of 1970-01-01 at midnight. For 2024:10:10T12:57:34 there are
    // 20006 days and 46654 seconds: 2460593.5 + 0.53998 = 2460594.03998. The divisor is a double,
    // as an integer division would drop the time of day.
    return static_cast<double>(days) + 2440587.5 + (two(11) * 3600 + two(14) * 60 + two(17)) / 86400.0;
}

// Registers "<kind>/<library>": read(i) must return input i as a Julian date in a double, within a
// millisecond of Datetime's stored value, or the row is skipped.
template <class Read>
void read_row(const std::string& kind, const std::string& library, Read read) {
    add(kind + "/" + library, [read](benchmark::State& state) {
        const auto expected = [](std::size_t i) { return stored(inputs().values[i]); };
        if (verify(state, [&](std::size_t i) { return close(read(i), expected(i)); })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(read(i)); });
        }
    });
}

// Reads all the texts from one stream, one value a row step.
template <class Read>
void stream_row(const std::string& library, Read read) {
    add("stream_in/" + library, [read](benchmark::State& state) {
        std::istringstream in(inputs().stream_text);
        // Counts on i running upwards from 0, as it does in both verify and run: only i == 0 moves
        // the stream back, and each later call reads on from where the one before it stopped.
        const auto next = [&](std::size_t i) {
            if (i == 0) {
                // clear must come before seekg, which does not move a stream whose failbit is set;
                // one failed read would otherwise spoil the passes after it.
                in.clear();
                in.seekg(0);
            }
            return read(in);
        };
        if (verify(state, [&](std::size_t i) { return close(next(i), stored(inputs().values[i])); })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(next(i)); });
        }
    });
}

// Registers "bulk/<library>": ten million values written, one per line,
// through a std::ofstream to the null device; reports MB/s too.
template <class Write>
void bulk_row(const std::string& library, Write write) {
    // Has its own loop instead of run, since one iteration here is ten million writes and not one
    // pass over the inputs. Nothing is verified: the output goes to the null device.
    add("bulk/" + library, [write](benchmark::State& state) {
        const std::size_t values = 10000000;
        inputs();  // made before the timing starts
        std::ofstream out("/dev/null");
        // Taken once the inputs and the stream exist, so that their own allocations stay out of
        // the count.
        const std::size_t before = allocations();
        for (auto _ : state) {
            for (std::size_t i = 0; i < values; ++i) {
                // The inputs repeat, about 2441 times over in one iteration.
                write(out, i % count);
            }
        }
        // Read after the loop, when iterations() is final. As an inverted rate, the counter below
        // shows time per value: 10000000 values in 0.5 s come out as 50 ns.
        const double done = static_cast<double>(state.iterations()) * static_cast<double>(values);
        state.counters["per_value"] =
            benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations() - before) / done);
        state.SetBytesProcessed(static_cast<std::int64_t>(done) * 20);  // every line is 19 characters and '\n'
    });
}

// The inputs with milliseconds, as logs hold them: each value moved on by
// 0 to 999 ms.
const std::vector<Datetime>& with_milliseconds() {
    // Built on the first call and kept. timed_row makes that call before its loop starts, so the
    // building is not timed.
    static const std::vector<Datetime> moved = [] {
        std::vector<Datetime> v;
        for (std::size_t i = 0; i < count; ++i) {
            // 7919 and 1000 share no factor, so the offsets run through all 1000 milliseconds
            // before one repeats: 0, 919, 838, 757 and so on.
            v.push_back(inputs().values[i] + std::chrono::milliseconds(static_cast<long long>(i * 7919 % 1000)));
        }
        return v;
    }();
    return moved;
}

// The inputs as they are.
const std::vector<Datetime>& whole_seconds() { return inputs().values; }

// Registers "<kind>/<library>", timing of(value) for each of values(); a
// row of this kind is checked by the tests, not here.
template <class Of>
void timed_row(const std::string& kind, const std::string& library, const std::vector<Datetime>& (*values)(), Of of) {
    // values is a function and not a vector, so that registering a row builds no inputs; they are
    // made when the row runs.
    add(kind + "/" + library, [values, of](benchmark::State& state) {
        const std::vector<Datetime>& v = values();
        run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(v[i])); });
    });
}

// Registers "<kind>/<library>", timing of(value) for each whole-second
// input once it has matched ours(value), Datetime's answer, on every one.
template <class Of, class Ours>
void calendar_row(const std::string& kind, const std::string& library, Of of, Ours ours) {
    add(kind + "/" + library, [of, ours](benchmark::State& state) {
        const std::vector<Datetime>& v = whole_seconds();
        // Compared with ==, with no tolerance, so of and ours must return numbers on the same
        // scale, such as weekdays counted from the same day.
        if (verify(state, [&](std::size_t i) { return of(v[i]) == ours(v[i]); })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(v[i])); });
        }
    });
}

// The day that std::chrono's calendar gives a stored double, as a program
// without Datetime would find it: the second rounded half up, floored to
// the day.
std::chrono::sys_days chrono_day(const Datetime& value) {
    // The double seldom holds a whole second exactly, so the nearest one is taken. floor keeps
    // this right before 1970, where many inputs lie: -0.99998 + 0.5 floors to -1, while a plain
    // cast would give 0.
    const double s = std::floor((value.julian_date() - 2440587.5) * 86400 + 0.5);
    // floor and not duration_cast, which rounds towards zero and would put one second before 1970
    // on day 0 instead of day -1.
    return std::chrono::floor<std::chrono::days>(
        std::chrono::sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(s))));
}

}  // namespace

// Only registers rows; the inputs are made and the checks done when a row runs. The lambdas must
// therefore hold what they need by copy, not by reference to locals of this function.
void add_api() {
    // Ends the line with '\n' and not std::endl, whose flush on each line would outweigh the
    // formatting.
    bulk_row("Datetime", [](std::ostream& out, std::size_t i) { out << inputs().values[i] << '\n'; });
#ifdef DATETIME_BENCH_FMT
    bulk_row("fmt", [](std::ostream& out, std::size_t i) {
        // Writes straight into the stream's buffer, with no string in between. FMT_STRING has the
        // format checked at compile time, so that is not part of the timed work.
        fmt::format_to(std::ostreambuf_iterator<char>(out), FMT_STRING("{:%Y:%m:%dT%H:%M:%S}\n"), inputs().instants[i]);
    });
#endif
    bulk_row("strftime+write", [](std::ostream& out, std::size_t i) {
        // The count of a sys_seconds is whole seconds since 1970, the same scale as std::time_t on
        // POSIX systems.
        const std::time_t t = inputs().instants[i].time_since_epoch().count();
        std::tm tm{};
        gmtime_r(&t, &tm);
        char line[32] = {};
        // strftime returns the length without the closing null, here 20 with the line end, so the
        // null stays out of the stream. The array must have room for both, 21 characters.
        out.write(line, static_cast<std::streamsize>(std::strftime(line, sizeof line, "%Y:%m:%dT%H:%M:%S\n", &tm)));
    });

    text_row("to_chars", "Datetime",
             [](std::size_t i) { return view(to_chars(buffer, buffer + sizeof buffer, inputs().values[i])); });
#ifdef DATETIME_BENCH_BASELINE
    text_row("to_chars", "Datetime_baseline", [](std::size_t i) {
        // bit_cast hands the baseline type the very same stored double, so both rows print one
        // value and no conversion is timed. It compiles only while both types have the same size
        // and are trivially copyable.
        return view(to_chars(buffer, buffer + sizeof buffer, std::bit_cast<baseline::Datetime>(inputs().values[i])));
    });
#endif
    text_row("to_chars", "chrono_digit_table_floor",
             [](std::size_t i) { return view(chrono_digit_table(buffer, inputs().instants[i])); });
    text_row("to_chars", "strftime", [](std::size_t i) {
        const std::time_t t = inputs().instants[i].time_since_epoch().count();
        std::tm tm{};
        gmtime_r(&t, &tm);
        // strftime returns a length and not an end pointer, so buffer is added to get what view
        // expects.
        return view(buffer + std::strftime(buffer, sizeof buffer, "%Y:%m:%dT%H:%M:%S", &tm));
    });
    // With fraction digits, of values that hold milliseconds, beside the
    // whole-second text of the same values.
    timed_row("to_chars_fraction", "Datetime_whole_seconds", with_milliseconds,
              [](const Datetime& value) { return to_chars(buffer, buffer + sizeof buffer, value, '-'); });
    // Asks for no digits through the overload that takes a form and a digit count, to set the cost
    // of that route against the '-' call above on the same values.
    timed_row("to_chars_fraction", "Datetime_0_digits", with_milliseconds, [](const Datetime& value) {
        return to_chars(buffer, buffer + sizeof buffer, value, Datetime::form::iso, 0);
    });
    timed_row("to_chars_fraction", "Datetime_3_digits", with_milliseconds, [](const Datetime& value) {
        return to_chars(buffer, buffer + sizeof buffer, value, Datetime::form::iso, 3);
    });
    timed_row("to_chars_fraction", "Datetime_9_digits", with_milliseconds, [](const Datetime& value) {
        return to_chars(buffer, buffer + sizeof buffer, value, Datetime::form::rfc3339, 9);
    });
    timed_row("to_chars_fraction", "Datetime_shortest", with_milliseconds, [](const Datetime& value) {
        return to_chars(buffer, buffer + sizeof buffer, value, Datetime::form::iso, Datetime::shortest);
    });
    // The same call as the row above, on values that have no fraction to print; the difference
    // between the two is the cost of the fraction.
    timed_row("to_chars_fraction", "Datetime_shortest_of_whole_seconds", whole_seconds, [](const Datetime& value) {
        return to_chars(buffer, buffer + sizeof buffer, value, Datetime::form::iso, Datetime::shortest);
    });
#ifdef DATETIME_BENCH_FMT
    timed_row("to_chars_fraction", "fmt_chrono_milliseconds", with_milliseconds, [](const Datetime& value) {
        // Leaving the double is part of the timed work here, as it is for the Datetime rows, which
        // start from the same stored value. The cast fixes the type at milliseconds, whatever
        // precision to_time_point returns.
        const auto t =
            std::chrono::time_point_cast<std::chrono::milliseconds>(value.to_time_point<std::chrono::milliseconds>());
        return fmt::format_to(buffer, FMT_STRING("{:%FT%T}"), t);
    });
#endif

    // The calendar of the printed day, one kind of work a row, beside
    // std::chrono's route from the same double (the second rounded, floored
    // to the day), each answer checked against Datetime's first.
    const auto datetime_weekday = [](const Datetime& value) { return value.weekday(); };
    // Datetime's own row passes one function as both of and ours. It goes through the same code as
    // its peers, and its check compares the answer with itself.
    calendar_row("weekday", "Datetime", datetime_weekday, datetime_weekday);
    // iso_encoding counts Monday as 1 to Sunday as 7, where c_encoding would make Sunday 0 and
    // fail the comparison on Sundays.
    calendar_row(
        "weekday", "std::chrono",
        [](const Datetime& value) { return static_cast<int>(std::chrono::weekday(chrono_day(value)).iso_encoding()); },
        datetime_weekday);
    const auto datetime_day_of_year = [](const Datetime& value) { return value.day_of_year(); };
    calendar_row("day_of_year", "Datetime", datetime_day_of_year, datetime_day_of_year);
    calendar_row(
        "day_of_year", "std::chrono",
        [](const Datetime& value) {
            const std::chrono::sys_days day = chrono_day(value);
            const std::chrono::year_month_day date(day);
            // The distance from 1 January starts at 0, hence the + 1: 2024-10-10 lies 283 days
            // after it and is day 284.
            return static_cast<int>((day - std::chrono::sys_days(date.year() / 1 / 1)).count() + 1);
        },
        datetime_day_of_year);
    // The week and its year in one number, so that both are checked.
    const auto datetime_iso_week = [](const Datetime& value) {
        const Datetime::IsoWeek w = value.iso_week();
        // A week number is at most 53, so a factor of 100 keeps year and week apart: week 41 of
        // 2024 is 202441. The peers below must pack theirs in the same way.
        return w.year * 100 + w.week;
    };
    calendar_row("iso_week", "Datetime", datetime_iso_week, datetime_iso_week);
    calendar_row(
        "iso_week", "std::chrono_thursday",
        [](const Datetime& value) {
            const std::chrono::sys_days day = chrono_day(value);
            const int weekday = static_cast<int>(std::chrono::weekday(day).iso_encoding());
            // An ISO week belongs to the year that holds its Thursday. The step runs from 3 days
            // forward on a Monday to 3 back on a Sunday, so 2024-12-30, a Monday, goes to
            // 2025-01-02.
            const std::chrono::sys_days thursday = day + std::chrono::days(4 - weekday);
            const std::chrono::year year = std::chrono::year_month_day(thursday).year();
            // Whole sevens since 1 January, plus one, number the week. 2025-01-02 is 1 day on, 1 /
            // 7 is 0, so the week is 1 and the result 202501, although the day itself lies in
            // 2024.
            return static_cast<long long>(static_cast<int>(year)) * 100 +
                   (thursday - std::chrono::sys_days(year / 1 / 1)).count() / 7 + 1;
        },
        datetime_iso_week);
#ifdef DATETIME_BENCH_HINNANT
    calendar_row(
        "iso_week", "HinnantDate",
        [](const Datetime& value) {
            // Starts from chrono_day like the row above, so that the two differ only in how they
            // find the week.
            const iso_week::year_weeknum_weekday w(chrono_day(value));
            return static_cast<long long>(static_cast<int>(w.year())) * 100 + static_cast<unsigned>(w.weeknum());
        },
        datetime_iso_week);
#endif
    // 13 months on, the day clamped to the new month's last.
    const auto datetime_plus_months = [](const Datetime& value) {
        // Compares all 64 bits of the result, so a peer must keep the time of day exactly and not
        // just reach the same date.
        return std::bit_cast<std::uint64_t>(value.plus_months(13));
    };
    calendar_row("plus_months", "Datetime", datetime_plus_months, datetime_plus_months);
    calendar_row(
        "plus_months", "std::chrono_clamped",
        [](const Datetime& value) {
            const std::chrono::sys_days day = chrono_day(value);
            const std::chrono::year_month_day date(day);
            // year_month arithmetic carries into the year and leaves the day aside: 2024-01 plus
            // 13 months is 2025-02.
            const std::chrono::year_month moved = date.year() / date.month() + std::chrono::months(13);
            const std::chrono::day last = (moved / std::chrono::last).day();
            // The last day wins when the new month is too short: 31 January 2024 becomes 28
            // February 2025. The inputs have days 1 to 28, so the clamp does not change them, but
            // its cost is timed.
            const std::chrono::sys_days to(moved / (date.day() < last ? date.day() : last));
            // Adds the whole days moved, 394 in that example, to the original double instead of
            // building a new date, which carries the time of day over.
            return std::bit_cast<std::uint64_t>(value.julian_date() + static_cast<double>((to - day).count()));
        },
        datetime_plus_months);

    // Here the string is part of the result. Its 19 characters exceed the 15 that libstdc++ keeps
    // inside a string, so with that library allocs shows at least one per value.
    text_row("to_string", "Datetime", [](std::size_t i) { return to_string(inputs().values[i]); });
#ifdef DATETIME_BENCH_BASELINE
    text_row("to_string", "Datetime_baseline",
             [](std::size_t i) { return to_string(std::bit_cast<baseline::Datetime>(inputs().values[i])); });
#endif
#ifdef DATETIME_BENCH_FMT
    // Goes through the formatter for Datetime, while the next row has fmt format the std::chrono
    // instant of the same input.
    text_row("to_string", "Datetime_fmt_format", [](std::size_t i) { return fmt::format("{}", inputs().values[i]); });
    text_row("to_string", "fmt_format_chrono",
             [](std::size_t i) { return fmt::format("{:%Y:%m:%dT%H:%M:%S}", inputs().instants[i]); });
#else
    // Keeps the row's name in the report, with an error that names the package to install.
    missing("to_string/Datetime_fmt_format", "libfmt-dev");
#endif
#ifdef DATETIME_BENCH_STD_FORMAT
    text_row("to_string", "Datetime_std_format", [](std::size_t i) { return std::format("{}", inputs().values[i]); });
#endif
#ifdef DATETIME_BENCH_HINNANT
    text_row("to_string", "HinnantDate_format",
             [](std::size_t i) { return date::format("%Y:%m:%dT%H:%M:%S", inputs().instants[i]); });
#endif

    read_row("from_chars", "Datetime", [](std::size_t i) {
        const std::string& t = inputs().texts[i];
        Datetime value(0);
        // The return value is dropped: verify has compared the parsed value for each input before
        // the timing starts.
        from_chars(t.data(), t.data() + t.size(), value);
        return value.julian_date();
    });
#ifdef DATETIME_BENCH_BASELINE
    read_row("from_chars", "Datetime_baseline", [](std::size_t i) {
        const std::string& t = inputs().texts[i];
        baseline::Datetime value(0);
        // The type of value selects the baseline's from_chars, though the call reads the same as
        // in the row above.
        from_chars(t.data(), t.data() + t.size(), value);
        return value.julian_date();
    });
#endif
    // A string literal, read as a char array or through a std::string.
    const auto literal_row = [](const std::string& library, double (*read)()) {
        // read is a plain function pointer, which a lambda without captures converts to, so it can
        // be copied into the row.
        add("literal/" + library, [read](benchmark::State& state) {
            // The index is ignored, as there is only the one text. == is enough here because both
            // sides are Datetime's own answers.
            if (verify(state, [&](std::size_t) { return read() == stored(Datetime(2024, 10, 10, 12, 57, 34)); })) {
                run(state, [&](std::size_t) { benchmark::DoNotOptimize(read()); });
            }
        });
    };
    literal_row("Datetime", [] { return Datetime("2024:10:10T12:57:34").julian_date(); });
    // Builds the std::string inside the timed call, so its allocation counts as part of this
    // route.
    literal_row("Datetime_from_std_string", [] { return Datetime(std::string("2024:10:10T12:57:34")).julian_date(); });
    read_row("from_chars", "digits_without_checks_floor", [](std::size_t i) { return parse_floor(inputs().texts[i]); });
    read_row("from_chars", "strptime+timegm", [](std::size_t i) {
        // Zeroed first, because strptime sets only the fields its format names.
        std::tm tm{};
        strptime(inputs().texts[i].c_str(), "%Y:%m:%dT%H:%M:%S", &tm);
        // timegm takes the fields as UTC; mktime would shift them by the local time zone. The cast
        // comes before the division, which would otherwise drop the time of day.
        return static_cast<double>(timegm(&tm)) / 86400 + 2440587.5;
    });

    stream_row("Datetime", [](std::istream& in) {
        // A fresh value for each read, so that one left over from the previous input cannot pass
        // for this one.
        Datetime value(0);
        in >> value;
        return value.julian_date();
    });
#ifdef DATETIME_BENCH_BASELINE
    stream_row("Datetime_baseline", [](std::istream& in) {
        baseline::Datetime value(0);
        in >> value;
        return value.julian_date();
    });
#endif
    stream_row("std_get_time", [](std::istream& in) {
        std::tm tm{};
        in >> std::get_time(&tm, "%Y:%m:%dT%H:%M:%S");
        return static_cast<double>(timegm(&tm)) / 86400 + 2440587.5;
    });
#ifdef DATETIME_BENCH_HINNANT
    stream_row("HinnantDate_parse", [](std::istream& in) {
        date::sys_seconds t{};
        in >> std::ws >> date::parse("%Y:%m:%dT%H:%M:%S", t);  // date::parse does not skip the line end
        return static_cast<double>(t.time_since_epoch().count()) / 86400 + 2440587.5;
    });
#endif

    // Compares with the numbers the inputs were built from and not with Datetime's answer, so the
    // Datetime rows are put to a real test too.
    const auto same_fields = [](std::size_t i, int year, int month, int day, int hour, int minute, int second) {
        const Fields& f = fields()[i];
        return f.year == year && f.month == month && f.day == day && f.hours == hour && f.minutes == minute &&
               f.seconds == second;
    };
    add("fields/Datetime", [same_fields](benchmark::State& state) {
        const auto of = [](std::size_t i) { return inputs().values[i].fields(); };
        if (verify(state, [&](std::size_t i) {
                // Takes all the fields from a single call, the same call that is timed below.
                const Datetime::Fields f = of(i);
                return same_fields(i, static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second);
            })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });
#ifdef DATETIME_BENCH_BASELINE
    add("fields/Datetime_baseline", [same_fields](benchmark::State& state) {
        const auto of = [](std::size_t i) { return std::bit_cast<baseline::Datetime>(inputs().values[i]).fields(); };
        if (verify(state, [&](std::size_t i) {
                const auto f = of(i);
                return same_fields(i, static_cast<int>(f.year), f.month, f.day, f.hour, f.minute, f.second);
            })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });
#endif
    // std::chrono's fields from the same double, as a program without
    // Datetime would take them: the second rounded half up, then split.
    add("fields/std::chrono_from_julian_date", [same_fields](benchmark::State& state) {
        const auto of = [](std::size_t i) {
            // Rounding must come before the split: a second stored as 33.99998 would otherwise
            // come out as 33 and not 34.
            const double s = std::floor((inputs().values[i].julian_date() - 2440587.5) * 86400 + 0.5);
            return civil(std::chrono::sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(s))));
        };
        if (verify(state, [&](std::size_t i) {
                const Civil c = of(i);
                return same_fields(i, c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
            })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });
    add("fields/std::chrono", [same_fields](benchmark::State& state) {
        // Starts from a ready instant, so set against the row above it shows what leaving the
        // double costs.
        const auto of = [](std::size_t i) { return civil(inputs().instants[i]); };
        if (verify(state, [&](std::size_t i) {
                const Civil c = of(i);
                return same_fields(i, c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
            })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });

    // Seconds since 1970 by plain double arithmetic, which rounds twice.
    add("to_time_point/Datetime", [](benchmark::State& state) {
        // Must match the instant to the exact second; no tolerance is given as in the reading
        // rows.
        const auto of = [](std::size_t i) { return inputs().values[i].to_time_point<std::chrono::seconds>(); };
        if (verify(state, [&](std::size_t i) { return of(i) == inputs().instants[i]; })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });
#ifdef DATETIME_BENCH_BASELINE
    add("to_time_point/Datetime_baseline", [](benchmark::State& state) {
        const auto of = [](std::size_t i) {
            return std::bit_cast<baseline::Datetime>(inputs().values[i]).to_time_point<std::chrono::seconds>();
        };
        if (verify(state, [&](std::size_t i) { return of(i) == inputs().instants[i]; })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });
#endif
    add("to_time_point/double_arithmetic", [](benchmark::State& state) {
        const auto of = [](std::size_t i) {
            // The same steps as in chrono_day, kept at the second instead of floored to the day.
            const double s = std::floor((inputs().values[i].julian_date() - 2440587.5) * 86400 + 0.5);
            return std::chrono::sys_seconds(std::chrono::seconds(static_cast<std::int64_t>(s)));
        };
        if (verify(state, [&](std::size_t i) { return of(i) == inputs().instants[i]; })) {
            run(state, [&](std::size_t i) { benchmark::DoNotOptimize(of(i)); });
        }
    });
}

}  // namespace bench
