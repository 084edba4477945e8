// time_zone::from_tzif on arbitrary bytes: it either refuses them with
// std::invalid_argument or gives a zone that answers sanely, never reading
// past the bytes (AddressSanitizer watches) nor crashing. At a few fixed
// instants, 1800 to 9999, and along the first intervals from each: an
// offset within what a TZif file may hold (-89999 s to 93599 s), an
// interval that holds the instant and meets its neighbours, an abbreviation
// that ends; resolve and from_local on the wall clock of the instant give
// it back, each side of every change too, where no other change lies
// within three days; the text in the zone is written, to a buffer of just
// its size too.
#include <Datetime/zones.hpp>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

Datetime instant(std::int64_t t) {
    return Datetime::from_time_point(
        std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>(std::chrono::seconds(t)));
}

std::int64_t seconds_of(const Datetime& d) {
    return static_cast<std::int64_t>(d.to_time_point<std::chrono::seconds>().time_since_epoch().count());
}

const double three_days = 3;
const std::int64_t three_days_in_seconds = 259200;

bool finite(const Datetime& d) { return std::isfinite(d.julian_date()); }

// Within 2^35 days of Julian date 0 (94 million years) the double grid is
// finer than 0.7 s, so the nearest double to a whole second prints as it;
// beyond, an interval's end cannot be told to the second.
bool resolves_seconds(const Datetime& d) { return std::fabs(d.julian_date()) < 34359738368.0; }

// The text is what to_chars writes into a buffer of just its size (on the
// heap, so that AddressSanitizer sees a byte past it), and a byte less
// takes nothing.
template <class Form>
void check_text_fits(const std::string& text, const Datetime& utc, const time_zone& zone, Form form) {
    std::vector<char> buffer(text.size());
    char* const first = buffer.data();
    require(to_chars(first, first + buffer.size(), utc, zone, form) == first + buffer.size());
    require(std::string(first, buffer.size()) == text);
    require(to_chars(first, first + buffer.size() - 1, utc, zone, form) == nullptr);
}

void check_text(const Datetime& utc, const time_zone& zone) {
    const std::string rfc3339 = to_string(utc, zone, 3);
    require(rfc3339.size() >= 24);  // 2024-10-10T14:57:34.250Z at the least
    check_text_fits(rfc3339, utc, zone, 3);
    const char* const pattern = "%Y-%m-%dT%H:%M:%S%z %Ez %Z";
    const std::string text = to_string(utc, zone, pattern);
    require(text.size() >= 32);  // 2024-10-10T14:57:34+0200 +02:00 and the abbreviation
    check_text_fits(text, utc, zone, pattern);
}

// The wall clock of t reads back as t, alone, where the interval holding t
// runs three days either side: offsets lie within 26 h, so no other instant
// can read so.
void check_local(std::int64_t t, const time_zone::offset_info& info, const time_zone& zone) {
    const Datetime utc = instant(t);
    const Datetime wall = to_local(utc, zone);
    const time_zone::local_info r = zone.resolve(wall);
    require(!(r.later < r.earlier));
    require(r.kind != time_zone::local_kind::unique || r.earlier == r.later);
    const Datetime compatible = from_local(wall, zone);
    require(compatible == (r.kind == time_zone::local_kind::skipped ? r.later : r.earlier));
    require(from_local(wall, zone, disambiguation::earlier) == r.earlier);
    require(from_local(wall, zone, disambiguation::later) == r.later);
    try {
        require(from_local(wall, zone, disambiguation::reject) == r.earlier);
        require(r.kind == time_zone::local_kind::unique);
    } catch (const std::invalid_argument&) {
        require(r.kind != time_zone::local_kind::unique);
    }
    const bool alone = (utc - info.begin).julian_date() > three_days && (info.end - utc).julian_date() > three_days;
    if (alone) {
        require(r.kind == time_zone::local_kind::unique && seconds_of(r.earlier) == t);
        require(seconds_of(wall) == t + info.utc_offset);
    }
}

// Where at most one change lies within three days of t, the wall clock of
// t reads back as t: alone, or as the earlier or later of two readings.
void check_round_trip(std::int64_t t, const time_zone& zone) {
    const time_zone::offset_info info = zone.at(instant(t));
    const Datetime low = instant(t - three_days_in_seconds);
    const Datetime high = instant(t + three_days_in_seconds);
    if (!(info.begin < low)) {
        if (!resolves_seconds(info.begin) || !(high < info.end) ||
            !(zone.at(instant(seconds_of(info.begin) - 1)).begin < low)) {
            return;
        }
    } else if (!(high < info.end) && !(high < zone.at(info.end).end)) {
        return;
    }
    const time_zone::local_info r = zone.resolve(to_local(instant(t), zone));
    require(r.kind != time_zone::local_kind::skipped);
    require(seconds_of(r.earlier) == t || seconds_of(r.later) == t);
}

// The interval holding t, and up to eight after it, in a zone read from
// size bytes.
void check_from(std::int64_t t, const time_zone& zone, std::size_t size) {
    for (int step = 0; step < 9; ++step) {
        const Datetime utc = instant(t);
        const time_zone::offset_info info = zone.at(utc);
        require(info.utc_offset >= -89999 && info.utc_offset <= 93599);
        require(info.abbreviation != nullptr && std::strlen(info.abbreviation) <= size);  // from the bytes
        require(!(utc < info.begin) && utc < info.end);
        if (resolves_seconds(info.begin)) {
            const time_zone::offset_info first = zone.at(info.begin);
            require(first.begin == info.begin && first.end == info.end);
        }
        check_local(t, info, zone);
        check_round_trip(t, zone);
        check_round_trip(t - 1, zone);
        check_text(utc, zone);
        if (!finite(info.end) || info.end > instant(253402300799)) {
            return;
        }
        require(zone.at(info.end).begin == info.end);
        t = seconds_of(info.end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const time_zone zone = time_zone::from_tzif(reinterpret_cast<const char*>(data), size, "fuzz");
        require(zone.name() == "fuzz");
        // 1800, 1901-12-13 (-2^31 s), 1970, 2024, 2038 (2^31 s), 2100, 2500
        // and 9999.
        static const std::int64_t instants[] = {
            -5364662400LL, -2147483648LL, 0, 1711846800LL, 2147483648LL, 4102444800LL, 16725225600LL, 253402214400LL};
        for (const std::int64_t t : instants) {
            check_from(t, zone, size);
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
