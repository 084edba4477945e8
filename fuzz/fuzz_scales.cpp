// The time scales on arbitrary bytes. The first byte picks what the rest is:
// a leap-seconds.list, which leap_second_table::read (the hash line
// optional, as random bytes rarely hash) either refuses with
// std::invalid_argument or takes as a table that keeps its invariants (and
// then converts round trip); doubles, which convert UTC -> TAI -> UTC,
// TAI -> TT -> TAI and TAI -> GPS -> TAI back to themselves bit for bit where
// the two scales share a binade (see comes_back), outside steps, and whose
// UTC text reads back
// within a nanosecond and an ulp, and whose typed conversions, whole units
// and GPS weeks agree; or a UTC text, which
// tai_from_utc_string refuses or reads to an instant whose text reads back
// the same.
#include <Datetime/scales.hpp>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::uint64_t bits_of(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

unsigned exponent_of(double v) { return static_cast<unsigned>(bits_of(v) >> 52) & 0x7ffu; }

// Whether x + c, rounded, comes back to x after c is taken off: where x and
// the sum share a binade and x is not its power of two, the sum is
// x + c + d, |d| below half an ulp, and x + d rounds to x.
bool comes_back(double x, double sum) {
    return exponent_of(sum) == exponent_of(x) && exponent_of(x) != 0 && (bits_of(x) & 0xfffffffffffffull) != 0;
}

double ulp_of(double v) {
    const std::uint64_t b = bits_of(v) + 1;
    double next = 0;
    std::memcpy(&next, &b, sizeof next);
    return next - v;
}

// UTC x converts to TAI and back to itself, where both lie in one binade
// and x is not in the overlap before a negative step of the 1960s.
void check_utc(double x, const leap_second_table& table) {
    const Datetime tai = tai_from_utc(Datetime::from_julian_date(x), table);
    const double midnight = std::floor(x + 0.5) + 0.5;  // the next one
    const double before = tai_minus_utc(Datetime::from_julian_date(x), table);
    const double after = tai_minus_utc(Datetime::from_julian_date(midnight), table);
    const bool overlapped = after < before && (midnight - x) * 86400 <= before - after + 1e-6;
    if (comes_back(x, tai.julian_date()) && !overlapped) {
        require(bits_of(utc_from_tai(tai, table).julian_date()) == bits_of(x));
        require(bits_of(utc_from_tt(tt_from_utc(Datetime::from_julian_date(x), table), table).julian_date()) ==
                bits_of(x));
    }
    // The text of the reading, to nine digits, reads back within a
    // nanosecond and an ulp of the TAI (of two ulps where it is read in
    // another binade).
    const std::string text = utc_string(tai_datetime(tai), 9, table);
    const double back = tai_from_utc_string(text, table).datetime().julian_date();
    const double d = back > tai.julian_date() ? back - tai.julian_date() : tai.julian_date() - back;
    require(d <= 1.01e-9 / 86400 + 2 * ulp_of(tai.julian_date()));
}

void check_fixed(double x) {
    const Datetime value = Datetime::from_julian_date(x);
    const Datetime tt = tt_from_tai(value);
    if (comes_back(x, tt.julian_date())) {
        require(bits_of(tai_from_tt(tt).julian_date()) == bits_of(x));
    }
    const Datetime gps = gps_from_tai(value);
    if (comes_back(x, gps.julian_date())) {
        require(bits_of(tai_from_gps(gps).julian_date()) == bits_of(x));
    }
    require(bits_of(to_gps(tai_datetime(value)).julian_date()) == bits_of(gps.julian_date()));
    // Below 2^40 days: whole units a unit apart at most and in order, and
    // a GPS week and second that give back the instant within half a
    // millisecond.
    if (std::fabs(x) < 1099511627776.0) {
        const Datetime low = value.floor(std::chrono::hours(6));
        const Datetime high = value.ceil(std::chrono::hours(6));
        require(low <= high && high.julian_date() - low.julian_date() <= 0.25 + std::fabs(x) * 8.881784197001252e-16);
        const gps_week_time w = gps_week(gps_datetime(value), 3);
        const double back = from_gps_week(w.week, w.second_of_week).julian_date();
        // Half a millisecond from the rounding, the second of the week's own
        // double (an ulp of up to 604800 s is 1.2e-10 s) and the result's.
        require(std::fabs(back - x) <=
                (0.0005 + ulp_of(std::fabs(w.second_of_week))) / 86400 + std::fabs(x) * 8.881784197001252e-16);
    }
}

void check_table(const std::string& text) {
    std::istringstream in(text);
    try {
        const leap_second_table table = leap_second_table::read(in, leap_second_table::hash_line::optional);
        const std::vector<leap_second_table::entry>& e = table.entries();
        require(!e.empty() && e[0].tai_minus_utc == 10 && e[0].utc == Datetime(1972, 1, 1, 0, 0, 0));
        for (std::size_t i = 1; i < e.size(); ++i) {
            const int step = e[i].tai_minus_utc - e[i - 1].tai_minus_utc;
            require(e[i - 1].utc < e[i].utc && (step == 1 || step == -1));
            const double jd = e[i].utc.julian_date();
            require(jd - static_cast<double>(static_cast<std::int64_t>(jd)) == 0.5);  // a midnight
        }
        require(e.back().utc < table.expires());
        require(table.expired(table.expires()) && !table.expired(e.back().utc));
        for (const leap_second_table::entry& entry : e) {
            if (entry.utc.julian_date() < 536870912.0) {
                check_utc(entry.utc.julian_date(), table);
                check_utc(entry.utc.julian_date() - 0.3 / 86400, table);
            }
        }
    } catch (const std::invalid_argument&) {
    }
}

void check_text(const std::string& text) {
    try {
        const Datetime tai = tai_from_utc_string(text).datetime();
        const std::string written = utc_string(tai_datetime(tai), 9);
        const double back = tai_from_utc_string(written).datetime().julian_date();
        const double d = back > tai.julian_date() ? back - tai.julian_date() : tai.julian_date() - back;
        require(d <= 1.01e-9 / 86400 + 2 * ulp_of(tai.julian_date()));
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            check_table(rest);
            break;
        case 1:
            for (std::size_t i = 0; i + 8 <= rest.size(); i += 8) {
                double x = 0;
                std::memcpy(&x, rest.data() + i, sizeof x);
                const unsigned e = exponent_of(x);
                if (e == 0x7ffu) {
                    continue;
                }
                check_fixed(x);
                // A UTC date from the same bits: mostly 1960 to 2124, in
                // units of 2^-32 days, else up to 2^27 days on.
                const std::uint64_t b = bits_of(x);
                const double utc =
                    2436934.5 + ((b >> 63) != 0 ? static_cast<double>(b & 0x7fffffffffffffffull) / 68719476736.0
                                                : static_cast<double>((b >> 32) % 60000) +
                                                      static_cast<double>(b & 0xffffffffu) / 4294967296.0);
                if (utc < 536870912.0) {
                    check_utc(utc, leap_second_table::built_in());
                }
            }
            break;
        default:
            check_text(rest);
            break;
    }
    return 0;
}
