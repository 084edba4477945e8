// The tables of TAI - UTC for the time scales and the reader of a
// leap-seconds.list: the drift rows of 1960 to 1972, the days and fixed
// offsets that the conversions share, and the line-by-line checks that turn
// a list into its entries. A change to what a list may hold, or to the
// offsets of the 1960s, goes here.
#ifndef DATETIME_DETAIL_SCALES_TABLE_HPP
#define DATETIME_DETAIL_SCALES_TABLE_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common.hpp"
#include "scales_sha1.hpp"
#include "text_in.hpp"

namespace datetime_detail {
namespace scale {

// A row of TAI - UTC from 1960 to 1972: from the midnight that begins day
// number `day`, a + (MJD - c) * r, a in units of 10^-7 s and r in 10^-7 s
// per day (USNO tai-utc.dat).
struct drift_row {
    std::int64_t day;
    std::int64_t a;
    std::int64_t c;
    std::int64_t r;
};

// One definition for every translation unit, as common_constants has it.
template <class Unused = void>
struct table_constants {
    static constexpr drift_row drift_rows[] = {
        {2436935, 14178180, 37300, 12960},  // 1960-01-01
        {2437301, 14228180, 37300, 12960},  // 1961-01-01
        {2437513, 13728180, 37300, 12960},  // 1961-08-01
        {2437666, 18458580, 37665, 11232},  // 1962-01-01
        {2438335, 19458580, 37665, 11232},  // 1963-11-01
        {2438396, 32401300, 38761, 12960},  // 1964-01-01
        {2438487, 33401300, 38761, 12960},  // 1964-04-01
        {2438640, 34401300, 38761, 12960},  // 1964-09-01
        {2438762, 35401300, 38761, 12960},  // 1965-01-01
        {2438821, 36401300, 38761, 12960},  // 1965-03-01
        {2438943, 37401300, 38761, 12960},  // 1965-07-01
        {2439005, 38401300, 38761, 12960},  // 1965-09-01
        {2439127, 43131700, 39126, 25920},  // 1966-01-01
        {2439888, 42131700, 39126, 25920},  // 1968-02-01
    };
};
#if __cplusplus < 201703L
template <class Unused>
constexpr drift_row table_constants<Unused>::drift_rows[];
#endif
const std::size_t drift_row_count = sizeof table_constants<>::drift_rows / sizeof table_constants<>::drift_rows[0];

const std::int64_t first_utc_day = 2436935;  // 1960-01-01
const std::int64_t leap_era_day = 2441318;   // 1972-01-01, the table's first entry
const std::int64_t ntp_epoch_day = 2415021;  // 1900-01-01, from which the list counts seconds

// 10^-7 s per day: 864 * 10^9. Offsets of the 1960s are in units of 10^-7 s,
// so a row's offset a + (x - J) * r, with x - J = e / 2^31 days exact for
// the dates of those years, is (a * 2^31 + e * r) / (K * 2^31) days; a
// below 2^29 and |e * r| below 2^59 (|x - J| < 2^13 days, r < 2^15).
const std::uint64_t units_per_day = 864000000000u;

// TT - TAI in units of 10^-7 s and in milliseconds; a millisecond is
// 1 / (84375 * 2^10) of a day.
const std::int64_t tt_minus_tai_units = 321840000;
const std::int64_t tt_minus_tai_ms = 32184;
const std::uint64_t ms_day_odd = 84375;
const unsigned ms_day_shift = 10;

// (4800001 + 2c) * 2^30: the row's J = 2400000.5 + c in units of 2^-31 days.
inline std::int64_t row_origin(const drift_row& row) { return (4800001 + 2 * row.c) << 30; }

// The row's offset at the midnight that begins it, in units of 10^-7 s.
inline std::int64_t row_start_offset(const drift_row& row) { return row.a + (row.day - 2400001 - row.c) * row.r; }

inline void throw_before_1960() {
    DATETIME_DETAIL_THROW(std::out_of_range("Datetime: UTC has no offset from TAI before 1960-01-01"));
}

// The longest line a list may have, its '\r' counted: published lines are
// under 100 characters, and a bound keeps a stream without line ends from
// growing one line until allocation fails.
const std::size_t max_line_length = 4096;

// A run of decimal digits at p, its value and its text; false where there
// is none or it passes 2^63.
inline bool read_decimal(const std::string& line, std::size_t& p, std::int64_t& value, std::string& digits) {
    const std::size_t first = p;
    value = 0;
    while (p < line.size() && is_digit(line[p])) {
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            return false;
        }
        value = value * 10 + (line[p] - '0');
        ++p;
    }
    digits = line.substr(first, p - first);
    return p > first;
}

// The value of a hexadecimal digit, or -1.
inline int hex_digit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

inline void skip_blanks(const std::string& line, std::size_t& p) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) {
        ++p;
    }
}

// The state of reading a leap-seconds.list, one character at a time; each
// method takes one kind of line and throws, naming it, where it is wrong.
struct list_reader {
    list_reader(bool hash_required, std::string source) : require_hash(hash_required), name(std::move(source)) {}

    struct step {
        std::int64_t time;  // NTP seconds
        int tai_minus_utc;
    };
    std::vector<step> steps;
    std::string hashed;  // the numbers the #h line covers, in file order
    long long line_number = 0;
    long long expiry_line = 0;
    long long hash_line = 0;
    std::int64_t expiry = 0;
    std::uint32_t hash[5] = {};
    bool require_hash;
    std::string name;     // the file's path, or empty for a stream
    std::string current;  // the line being read

    std::string title() const { return "Datetime: leap-seconds list" + (name.empty() ? std::string() : " " + name); }

    [[noreturn]] void fail(long long line, const std::string& what) const {
        DATETIME_DETAIL_THROW(std::invalid_argument(title() + ", line " + std::to_string(line) + ": " + what));
    }

    // "#$" or "#@" and a number of seconds.
    void number_line(const std::string& line) {
        std::size_t p = 2;
        skip_blanks(line, p);
        std::int64_t value = 0;
        std::string digits;
        if (!read_decimal(line, p, value, digits)) {
            fail(line_number, "expected a number of seconds after " + line.substr(0, 2));
        }
        skip_blanks(line, p);
        if (p != line.size()) {
            fail(line_number, "unexpected text after the number");
        }
        hashed += digits;
        if (line[1] == '@') {
            if (expiry_line != 0) {
                fail(line_number, "a second expiry line");
            }
            expiry_line = line_number;
            expiry = value;
        }
    }

    // "#h" and five hexadecimal words, which may lack leading zeros.
    void hash_words(const std::string& line) {
        if (hash_line != 0) {
            fail(line_number, "a second hash line");
        }
        hash_line = line_number;
        std::size_t p = 2;
        for (std::uint32_t& word : hash) {
            skip_blanks(line, p);
            std::size_t length = 0;
            word = 0;
            for (int v = 0; p < line.size() && (v = hex_digit(line[p])) >= 0; ++p, ++length) {
                word = word << 4 | static_cast<std::uint32_t>(v);
            }
            if (length == 0 || length > 8) {
                fail(line_number, "the hash must be five hexadecimal words of up to 8 digits");
            }
        }
        skip_blanks(line, p);
        if (p != line.size()) {
            fail(line_number, "the hash must be five hexadecimal words of up to 8 digits");
        }
    }

    // An NTP time and TAI - UTC, perhaps followed by a comment.
    void entry_line(const std::string& line, std::size_t p) {
        std::int64_t time = 0;
        std::int64_t offset = 0;
        std::string time_digits;
        std::string offset_digits;
        if (!read_decimal(line, p, time, time_digits)) {
            fail(line_number,
                 "expected an NTP time (seconds since 1900), not " + quote(line.data() + p, line.size() - p));
        }
        const std::size_t after_time = p;
        skip_blanks(line, p);
        if (p == line.size() || line[p] == '#') {
            fail(line_number, "the line ends after the time: expected TAI - UTC");
        }
        if (p == after_time || !read_decimal(line, p, offset, offset_digits) || offset > 100000) {
            fail(line_number, "expected TAI - UTC in whole seconds after the time");
        }
        skip_blanks(line, p);
        if (p != line.size() && line[p] != '#') {
            fail(line_number, "unexpected text after TAI - UTC");
        }
        if (time % 86400 != 0) {
            fail(line_number, "the time is not a UTC midnight");
        }
        const step s = {time, static_cast<int>(offset)};
        check_order(s);
        steps.push_back(s);
        hashed += time_digits;
        hashed += offset_digits;
    }

    void check_order(const step& s) const {
        if (steps.empty()) {
            if (s.time != 2272060800 || s.tai_minus_utc != 10) {
                fail(line_number, "the first entry must be 10 s on 1972-01-01 (2272060800)");
            }
            return;
        }
        if (s.time <= steps.back().time) {
            fail(line_number, "the entries are out of order: not after the one before");
        }
        const int change = s.tai_minus_utc - steps.back().tai_minus_utc;
        if (change != 1 && change != -1) {
            fail(line_number, "a step of " + std::to_string(change) + " s: each step is +1 s or -1 s");
        }
    }

    void put(char c) {
        if (c == '\n') {
            line(current);
            current.clear();
            return;
        }
        if (current.size() == max_line_length) {
            fail(line_number + 1, "the line is longer than " + std::to_string(max_line_length) + " characters");
        }
        current += c;
    }

    // The end of the input: a read that failed before it is an error, not a
    // shorter list.
    void end(bool failed) {
        if (failed) {
            fail(line_number + 1, "reading failed before the end of the list");
        }
        if (!current.empty()) {
            line(current);
        }
        finish();
    }

    void line(std::string text) {
        ++line_number;
        if (!text.empty() && text[text.size() - 1] == '\r') {
            text.erase(text.size() - 1);
        }
        if (text.compare(0, 2, "#$") == 0 || text.compare(0, 2, "#@") == 0) {
            number_line(text);
        } else if (text.compare(0, 2, "#h") == 0) {
            hash_words(text);
        } else if (text.empty() || text[0] == '#') {
            return;
        } else {
            std::size_t p = 0;
            skip_blanks(text, p);
            if (p < text.size()) {
                entry_line(text, p);
            }
        }
    }

    // What can only be checked at the end: entries, the expiry, the hash.
    void finish() const {
        if (line_number == 0) {  // no line to name
            DATETIME_DETAIL_THROW(std::invalid_argument(title() + ": the list is empty"));
        }
        if (steps.empty()) {
            fail(line_number, "no entries");
        }
        if (expiry_line == 0) {
            fail(line_number, "no #@ expiry line");
        }
        if (expiry <= steps.back().time) {
            fail(expiry_line, "the expiry is not after the last entry");
        }
        if (hash_line == 0) {
            if (require_hash) {  // the #h line comes last
                fail(line_number, "no #h hash line: the list may be cut short");
            }
            return;
        }
        const sha1_digest digest = sha1(hashed.data(), hashed.size());
        for (unsigned i = 0; i < 5; ++i) {
            if (digest.word[i] != hash[i]) {
                fail(hash_line, "the #h hash is not the SHA-1 of the numbers");
            }
        }
    }
};

struct file_closer {
    explicit file_closer(std::FILE* opened) : file(opened) {}
    file_closer(const file_closer&) = delete;
    file_closer& operator=(const file_closer&) = delete;
    ~file_closer() { (void)std::fclose(file); }
    std::FILE* file;
};

// Gives reader the bytes of the file at path; false where it cannot be
// opened. C's streams, as <fstream> would cost every includer its
// compile time.
inline bool read_file(const std::string& path, list_reader& reader) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    const file_closer closer(file);
    for (int c = 0; (c = std::fgetc(closer.file)) != EOF;) {
        reader.put(static_cast<char>(c));
    }
    reader.end(std::ferror(closer.file) != 0);
    return true;
}

// Where to start looking for the entry in force at a Julian date, by
// 64-day bucket from 1972-01-01: the entry in force at each bucket's first
// midnight, up to the last entry's bucket (2^14 buckets, 2,800 years, at
// most). One load finds the entry but where a step falls in the bucket,
// where a search costs a mispredicted branch at each of its steps. The
// index is a start only: the caller walks from it over the exact
// starts, so a date that rounds into another bucket still finds its entry.
struct entry_index {
    static const unsigned bucket_shift = 6;
    static const std::size_t max_buckets = std::size_t(1) << 14;

    // TAI - UTC through a bucket of UTC: `before` up to `step`, the UTC
    // Julian date of the one step inside it, `after` from there (the
    // bucket's end where none is); both `several` where more steps than one
    // fall inside.
    struct offsets {
        double step;
        std::int32_t before;
        std::int32_t after;
    };
    static const std::int32_t several = -2147483647 - 1;

    std::vector<std::uint32_t> first;
    std::vector<offsets> utc;
    double end = 0;          // days from 1972-01-01 to the end of the last entry's bucket
    std::uint32_t last = 0;  // the last entry indexed, for every date after it
    bool complete = true;    // false once an entry lies past max_buckets

    // Entry i begins day number `day` with TAI - UTC `offset`; entries come
    // in increasing order, the first on 1972-01-01.
    void add(std::int64_t day, std::size_t i, int offset) {
        const auto b = static_cast<std::uint64_t>(day - leap_era_day) >> bucket_shift;
        if (b >= max_buckets || i >= 0xffffffffu) {
            complete = false;
            return;
        }
        const std::int32_t in_force = utc.empty() ? offset : utc.back().after;
        for (std::size_t k = utc.size(); k <= b; ++k) {
            const offsets none = {
                static_cast<double>(leap_era_day + static_cast<std::int64_t>((k + 1) << bucket_shift)) - 0.5, in_force,
                in_force};
            utc.push_back(none);
        }
        offsets& here = utc.back();
        if (((day - leap_era_day) & ((1 << bucket_shift) - 1)) == 0) {
            here.before = here.after = offset;  // the first entry of the bucket, at its first midnight
        } else if (here.before != here.after || here.before == several) {
            here.before = here.after = several;
        } else {
            here.step = static_cast<double>(day) - 0.5;
            here.after = offset;
        }
        last = static_cast<std::uint32_t>(i);
        first.resize(static_cast<std::size_t>(b) + 1, last == 0 ? 0 : last - 1);
        if (((day - leap_era_day) & ((1 << bucket_shift) - 1)) == 0) {
            first[static_cast<std::size_t>(b)] = last;
        }
        end = static_cast<double>((b + 1) << bucket_shift);
    }

    // The days from 1972-01-01 to Julian date x: exact for every x from
    // then to 2^52 days, as 2441317.5 is a multiple of x's ulp.
    static double days_of(double x) { return x - (static_cast<double>(leap_era_day) - 0.5); }

    static std::size_t bucket_of(double days) {
        return days > 0 ? static_cast<std::size_t>(static_cast<std::int64_t>(days)) >> bucket_shift : 0;
    }

    // The entry to start from for Julian date x, or false where x lies
    // past the index and an entry there is not in it.
    bool start(double x, std::size_t& i) const {
        const double days = days_of(x);
        if (!(days < end)) {
            i = last;
            return complete;
        }
        i = first[bucket_of(days)];
        return true;
    }

    // TAI - UTC at UTC Julian date x (from 1972-01-01) in one load and a
    // selection, without the entry: false past the index or where several
    // steps share x's bucket.
    bool offset_at(double x, int& offset) const {
        const double days = days_of(x);
        if (!(days < end)) {
            return false;
        }
        const offsets& k = utc[bucket_of(days)];
        offset = x >= k.step ? k.after : k.before;
        return offset != several;
    }
};

// From entry i of n, the last whose start(j) is at or before x, or 0 where
// x is before every start: the starts increase.
template <class Start>
inline std::size_t walk(std::size_t i, std::size_t n, double x, Start start) {
    while (i + 1 < n && x >= start(i + 1)) {
        ++i;
    }
    while (i > 0 && x < start(i)) {
        --i;
    }
    return i;
}

// The leap-second table's index helpers, which are not part of its
// interface, for the machinery of the conversions (the table's friend).
struct table_access {
    template <class Table>
    static std::size_t index_at_utc(const Table& table, double x) {
        return table.index_at_utc(x);
    }
    template <class Table>
    static std::size_t index_at_double(const Table& table, double t, bool tt) {
        return table.index_at_double(t, tt);
    }
    template <class Table>
    static bool offset_at_utc(const Table& table, double x, int& offset) {
        return table.index_.offset_at(x, offset);
    }
    template <class Table>
    static std::int64_t day(const Table& table, std::size_t i) {
        return table.day(i);
    }
};

}  // namespace scale
}  // namespace datetime_detail

#endif  // DATETIME_DETAIL_SCALES_TABLE_HPP
