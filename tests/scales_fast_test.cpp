// The time scales' fast paths held to exact integers written here: the sum
// within one binade against the nearest double found in unsigned __int128
// rationals, and the entry index of the leap-second table against a scan
// of the entries, on lists made to put steps where the index is weakest
// (every day, at a bucket's first day, past the buckets it holds).
#include <gtest/gtest.h>

#include <Datetime/scales.hpp>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

__extension__ using i128 = __int128;

// The double nearest to x + n / (d * 2^s), ties to even, for x in
// [2^21, 2^22), s <= 32 and a sum in [2^20, 2^23), into sum; false for a
// sum outside (no NaN for it: -ffast-math may assume there is none). In
// units of 1 / (d 2^(s + 31)) days the sum is Z = M d 2^s + n 2^31 (M the
// significand of x), below 2^126, rounded to the ulp of its binade.
bool nearest_sum(double x, std::int64_t n, std::uint64_t d, unsigned s, double& sum) {
    const std::uint64_t m = (std::bit_cast<std::uint64_t>(x) & 0xfffffffffffffu) | 1ull << 52;
    const i128 unit = static_cast<i128>(d) << s;  // 2^-31 days
    const i128 z = static_cast<i128>(m) * unit + (static_cast<i128>(n) << 31);
    for (int shift = -1; shift <= 1; ++shift) {  // ulps of 2^-32, 2^-31 and 2^-30 days
        const i128 ulp = shift < 0 ? unit / 2 : unit << shift;
        if (shift < 0 && unit % 2 != 0) {
            continue;  // d 2^s odd: a half ulp is not an integer here, the sum is not below 2^21
        }
        i128 q = z / ulp;
        const i128 r = z % ulp;
        if (2 * r > ulp || (2 * r == ulp && q % 2 != 0)) {
            ++q;
        }
        if (q >= (static_cast<i128>(1) << 52) && q <= (static_cast<i128>(1) << 53)) {
            sum = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(q)), -31 + shift);
            return true;
        }
    }
    return false;
}

// The same where the sum is known to lie there.
double nearest_sum(double x, std::int64_t n, std::uint64_t d, unsigned s) {
    double sum = 0;
    EXPECT_TRUE(nearest_sum(x, n, d, s, sum)) << std::hexfloat << x << " + " << n;
    return sum;
}

struct offset_kind {
    const char* what;
    std::uint64_t d;
    unsigned s;
    std::int64_t most;  // |n| up to this
};

// The callers' offsets: milliseconds of TAI - UTC, TT - TAI and GPS
// (84375 * 2^10 per day), the 1960s' 10^-7 s in units of 2^-31
// (864 * 10^9 * 2^31), and others that reach the limits of |n|, d and s.
const offset_kind kinds[] = {
    {"milliseconds", 84375, 10, 100000 * 1000ll + 32184},
    {"the 1960s", 864000000000u, 31, 1ll << 60},
    {"halves: ties", 1, 32, 1ll << 20},
    {"d = 3, s = 0", 3, 0, (1ll << 31) - 1},
    {"largest |n|", 84375, 32, std::int64_t(0x7fffffffffffffff)},
};

TEST(ScalesFast, SumsInTheBinadeOf1029To6770AreTheNearestDouble) {
    std::mt19937_64 random(1029);
    std::uniform_int_distribution<std::uint64_t> field(0, (1ull << 52) - 1);
    const std::uint64_t edges[] = {0, 1, 2, 3, (1ull << 52) - 3, (1ull << 52) - 2, (1ull << 52) - 1};
    for (const offset_kind& k : kinds) {
        std::uniform_int_distribution<std::int64_t> offset(-k.most, k.most);
        for (int i = 0; i < 20000; ++i) {
            const std::uint64_t f = i < 49 ? edges[i % 7] : field(random);
            const double x = std::bit_cast<double>(1044ull << 52 | f);
            // Small offsets too, where the sum lies next to x, and the
            // offsets that reach the binade's ends from the edges.
            std::int64_t n = i % 3 == 0 ? offset(random) % 4096 : offset(random);
            if (i < 49) {
                n = (i / 7 % 2 == 0 ? 1 : -1) * static_cast<std::int64_t>(i / 14 + 1);
            }
            double want = 0;
            if (!nearest_sum(x, n, k.d, k.s, want)) {
                continue;  // the sum is outside [2^20, 2^23): no oracle here
            }
            double fast = 0;
            const bool taken = datetime_detail::scale::add_in_binade(x, n, k.d, k.s, fast);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(datetime_detail::scale::add_exact(x, n, k.d, k.s)),
                      std::bit_cast<std::uint64_t>(want))
                << k.what << std::hexfloat << ": " << x << " + " << n << " / (" << k.d << " 2^" << k.s << ")";
            if (taken) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(want))
                    << k.what << std::hexfloat << ": " << x << " + " << n << " / (" << k.d << " 2^" << k.s << ")";
                ASSERT_EQ(std::bit_cast<std::uint64_t>(datetime_detail::scale::add_general(x, n, k.d, k.s)),
                          std::bit_cast<std::uint64_t>(want));
            }
        }
    }
}

// A list of entries at the given days after 1972-01-01 (the first is 0),
// each 1 s up on the one before, or down where `down` says so.
leap_second_table list_of(const std::vector<std::int64_t>& days, bool alternate) {
    std::ostringstream text;
    int offset = 10;
    for (std::size_t i = 0; i < days.size(); ++i) {
        if (i > 0) {
            offset += alternate && i % 2 == 0 ? -1 : 1;
        }
        text << (2272060800 + days[i] * 86400) << ' ' << offset << '\n';
    }
    text << "#@ " << (2272060800 + (days.back() + 1) * 86400) << '\n';
    std::istringstream in(text.str());
    return leap_second_table::read(in, leap_second_table::hash_line::optional);
}

// TAI - UTC at UTC x by a scan of the entries.
int offset_by_scan(const leap_second_table& t, double x) {
    int offset = 0;
    for (const leap_second_table::entry& e : t.entries()) {
        if (x >= e.utc.julian_date()) {
            // cppcheck-suppress useStlAlgorithm
            offset = e.tai_minus_utc;
        }
    }
    return offset;
}

// UTC of TAI tai by a scan: the last entry whose midnight, converted to
// TAI, is at or before it, and the last double before the next midnight
// where the reading reaches it (inside a positive step), into utc; false
// before the first, in the drift of the 1960s.
bool utc_by_scan(const leap_second_table& t, double tai, double& utc) {
    const std::vector<leap_second_table::entry>& entries = t.entries();
    if (tai < nearest_sum(entries[0].utc.julian_date(), entries[0].tai_minus_utc * 1000ll, 84375, 10)) {
        return false;
    }
    std::size_t found = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (tai >= nearest_sum(entries[i].utc.julian_date(), entries[i].tai_minus_utc * 1000ll, 84375, 10)) {
            found = i;
        }
    }
    utc = nearest_sum(tai, -entries[found].tai_minus_utc * 1000ll, 84375, 10);
    if (found + 1 < entries.size() && utc >= entries[found + 1].utc.julian_date()) {
        utc = std::nextafter(entries[found + 1].utc.julian_date(), 0.0);
    }
    return true;
}

// Where utc_from_tai of TAI t differs from the scan's: a message, or "".
std::string utc_differs(const leap_second_table& t, double tai) {
    double want = 0;
    if (!utc_by_scan(t, tai, want)) {
        return "";  // the 1960s: not this table's
    }
    const double got = utc_from_tai(Datetime::from_julian_date(tai), t).julian_date();
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want)) {
        return "";
    }
    std::ostringstream out;
    out << std::hexfloat << "TAI " << tai << " gives " << got << ", not " << want;
    return out.str();
}

// Where TAI - UTC, tai_from_utc or utc_from_tai at UTC x, or utc_from_tai
// at x taken as TAI, differs from the scan's: a message, or "".
std::string differs_at(const leap_second_table& t, double x) {
    const int offset = offset_by_scan(t, x);
    std::ostringstream out;
    out << std::hexfloat;
    if (tai_minus_utc(Datetime::from_julian_date(x), t) != offset) {
        out << "TAI - UTC at " << x;
        return out.str();
    }
    if (x >= 4194000) {
        return "";  // the sums' oracle takes the binade below 2^22
    }
    const double tai = tai_from_utc(Datetime::from_julian_date(x), t).julian_date();
    if (std::bit_cast<std::uint64_t>(tai) != std::bit_cast<std::uint64_t>(nearest_sum(x, offset * 1000ll, 84375, 10))) {
        out << "TAI of " << x;
        return out.str();
    }
    const std::string back = utc_differs(t, tai);
    return back.empty() ? utc_differs(t, x) : back;
}

// The dates to try on a list: around each entry's midnight, the second
// inside each step taken as TAI (the midnight plus the old offset, which a
// positive step skips and a negative one repeats), and 5000 anywhere up to
// 300 days past the last entry.
std::string check_list(const leap_second_table& t, const std::vector<std::int64_t>& days, std::mt19937_64& random) {
    const double first = 2441317.5;
    const std::vector<leap_second_table::entry>& entries = t.entries();
    for (std::size_t i = 1; i < entries.size() && entries[i].utc.julian_date() < 4194000; ++i) {
        for (const double part : {0.0, 0.25, 0.5, 0.999}) {
            std::string d =
                utc_differs(t, entries[i].utc.julian_date() + (entries[i - 1].tai_minus_utc + part) / 86400);
            if (!d.empty()) {
                return d;
            }
        }
    }
    std::vector<double> xs;
    for (const std::int64_t d : days) {
        for (const double around : {-1e-9, 0.0, 1e-9, 0.5, 0.9999}) {
            // cppcheck-suppress useStlAlgorithm
            xs.push_back(first + static_cast<double>(d) + around);
        }
    }
    std::uniform_real_distribution<double> anywhere(first, first + static_cast<double>(days.back()) + 300);
    for (int i = 0; i < 5000; ++i) {
        xs.push_back(anywhere(random));
    }
    for (const double x : xs) {
        std::string d = x < first ? "" : differs_at(t, x);
        if (!d.empty()) {
            return d;
        }
    }
    return "";
}

TEST(ScalesFast, TheEntryIndexFindsTheEntryTheScanFinds) {
    const std::int64_t far = (std::int64_t(1) << 22) + 5;  // past the index's 2^14 buckets of 64 days
    struct list {
        const char* what;
        std::vector<std::int64_t> days;
        bool alternate;
    };
    std::vector<list> lists = {
        {"the built-in days", {}, false},
        {"every day", {}, true},
        {"at the buckets' first days", {0, 64, 128, 129, 192, 640, 641, 642, 700}, true},
        {"two in a bucket, then none for long", {0, 3, 5, 2623, 2624}, false},  // 2624 = 41 * 64
        {"past the buckets", {0, 181, 365, far - 64, far, far + 1, far + 200}, true},
    };
    for (const leap_second_table::entry& e : leap_second_table::built_in().entries()) {
        lists[0].days.push_back(std::llround(e.utc.julian_date() - 2441317.5));
    }
    for (std::int64_t d = 0; d < 300; ++d) {
        lists[1].days.push_back(d);
    }
    std::mt19937_64 random(64);
    for (const list& l : lists) {
        EXPECT_EQ(check_list(list_of(l.days, l.alternate), l.days, random), "") << l.what;
    }
}

}  // namespace
