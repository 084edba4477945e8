// glibc's localtime_r and mktime as a second reader of the zone files, beside
// time_zone: in every zone of the installed tzdata, both ends and the middle
// of every interval from 1902 to 2100 and random instants, and the local
// times every quarter hour around each change; the rule that ends each file,
// and rules of forms no zone uses, as glibc reads them from TZ. Slim files,
// made here with zic -b slim, read as the fat ones, as glibc reads them and
// as Python's zoneinfo reads the same directory.
//
// glibc takes the rule that ends a file from its last transition on, where
// the transition's own type holds at that second (RFC 9636), so that one
// instant of each file is left out of the comparison.
#include <gtest/gtest.h>
#include <stdlib.h>  // setenv, unsetenv, mkdtemp
#include <time.h>    // tzset, localtime_r, mktime

#include <Datetime/zones.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

static_assert(sizeof(time_t) == 8, "the instants reach past 2037: build with _TIME_BITS=64");

constexpr std::int64_t year_1800 = -5364662400;
constexpr std::int64_t year_1902 = -2145916800;
constexpr std::int64_t year_2100 = 4102444800;
constexpr std::int64_t year_10000 = 253402300800;

std::string zone_directory() {
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

// The zones that tzdata.zi defines (its "Z" lines), links left out.
std::vector<std::string> zone_names() {
    std::ifstream in(zone_directory() + "/tzdata.zi");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Z ", 0) == 0) {
            std::istringstream fields(line.substr(2));
            std::string name;
            fields >> name;
            names.push_back(name);
        }
    }
    return names;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The last transition of a TZif file's 64-bit block, read here on its own
// (header counts, then the block after the 32-bit one); none where there
// is no such block or no transition.
std::optional<std::int64_t> last_transition(const std::string& bytes) {
    const auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        }
        return std::size_t{v};
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2') {
        return std::nullopt;
    }
    // isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt at 20 to 43.
    const std::size_t v1 = u32(20) + u32(24) + u32(28) * 8 + u32(32) * 5 + u32(36) * 6 + u32(40);
    const std::size_t header = 44 + v1;
    if (bytes.size() < header + 44) {
        return std::nullopt;
    }
    const std::size_t times = u32(header + 32);
    if (times == 0 || bytes.size() < header + 44 + times * 8) {
        return std::nullopt;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        v = v << 8 | static_cast<unsigned char>(bytes[header + 44 + (times - 1) * 8 + i]);
    }
    return static_cast<std::int64_t>(v);
}

Datetime instant(std::int64_t t) {
    return Datetime::from_time_point(std::chrono::sys_seconds(std::chrono::seconds(t)));
}

std::int64_t seconds_of(const Datetime& d) {
    return d.to_time_point<std::chrono::seconds>().time_since_epoch().count();
}

struct Reading {
    long offset;
    bool dst;
    std::string abbreviation;
    long long year;
    int month, day, hour, minute, second;
};

// glibc's zone: TZ names the file while it lives (or is the rule given).
class GlibcZone {
public:
    explicit GlibcZone(const std::string& path, bool rule = false) {
        setenv("TZ", ((rule ? "" : ":") + path).c_str(), 1);
        tzset();
    }
    ~GlibcZone() {
        unsetenv("TZ");
        tzset();
    }
    GlibcZone(const GlibcZone&) = delete;
    GlibcZone& operator=(const GlibcZone&) = delete;

    static Reading at(std::int64_t t) {
        const time_t when = t;
        tm out{};
        localtime_r(&when, &out);
        return {out.tm_gmtoff, out.tm_isdst > 0, out.tm_zone, out.tm_year + 1900LL, out.tm_mon + 1, out.tm_mday,
                out.tm_hour,   out.tm_min,       out.tm_sec};
    }

    // The instant of wall clock w (seconds as if UTC), glibc choosing the
    // DST flag.
    static std::int64_t from_local(std::int64_t w) {
        const time_t as_utc = w;
        tm fields{};
        gmtime_r(&as_utc, &fields);
        fields.tm_isdst = -1;
        return mktime(&fields);
    }
};

// Counts the disagreements and shows the first few.
class Mismatches {
public:
    void add(const std::string& zone, std::int64_t t, const std::string& what) {
        if (++count_ <= 20) {
            ADD_FAILURE() << zone << " at " << t << " s since 1970 (" << text(instant(t)) << " UTC): " << what;
        }
    }
    ~Mismatches() { EXPECT_EQ(count_, 0u) << "disagreements in all"; }

private:
    static std::string text(const Datetime& d) {
        std::ostringstream os;
        os << d;
        return os.str();
    }
    std::size_t count_ = 0;
};

// Whether the zone's offset, DST flag and abbreviation at t are glibc's, and
// its wall clock glibc's fields.
void compare_with_glibc(const time_zone& zone, std::int64_t t, const std::string& name, Mismatches& bad) {
    const Reading g = GlibcZone::at(t);
    const time_zone::offset_info info = zone.at(instant(t));
    if (info.utc_offset != g.offset || info.is_dst != g.dst || g.abbreviation != info.abbreviation) {
        bad.add(name, t,
                std::to_string(info.utc_offset) + (info.is_dst ? " daylight " : " standard ") + info.abbreviation +
                    ", glibc " + std::to_string(g.offset) + (g.dst ? " daylight " : " standard ") + g.abbreviation);
        return;
    }
    const Datetime::Fields f = to_local(instant(t), zone).fields();
    if (f.year != g.year || f.month != g.month || f.day != g.day || f.hour != g.hour || f.minute != g.minute ||
        f.second != g.second) {
        bad.add(name, t, "to_local's fields are not glibc's");
    }
}

// The instants where an interval of the zone begins, from..to.
std::vector<std::int64_t> changes(const time_zone& zone, std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> out;
    for (std::int64_t t = from;;) {
        const Datetime end = zone.at(instant(t)).end;
        if (!(end < instant(to))) {
            return out;
        }
        t = seconds_of(end);
        out.push_back(t);
    }
}

// Both ends and the middle of every interval from..to and random instants
// in it, in glibc's reading of path; the file's last transition left out.
void compare_intervals(const time_zone& zone, const std::string& path, const std::string& name, std::int64_t from,
                       std::int64_t to, Mismatches& bad) {
    const GlibcZone glibc(path);
    const std::optional<std::int64_t> last = last_transition(file_bytes(path));
    const auto check = [&](std::int64_t t) {
        if (t != last) {
            compare_with_glibc(zone, t, name, bad);
        }
    };
    std::int64_t begin = from;
    for (const std::int64_t change : changes(zone, from, to)) {
        check(begin);
        check(begin + (change - begin) / 2);
        check(change - 1);
        begin = change;
    }
    check(begin);
    std::mt19937_64 random(std::hash<std::string>()(name));
    std::uniform_int_distribution<std::int64_t> any(from, to);
    for (int i = 0; i < 200; ++i) {
        check(any(random));
    }
}

TEST(ZonesGlibc, EveryZoneReadsAsGlibcReadsIt) {
    const std::vector<std::string> names = zone_names();
    if (names.empty()) {
        GTEST_SKIP() << "no tzdata.zi in " << zone_directory();
    }
    Mismatches bad;
    for (const std::string& name : names) {
        compare_intervals(time_zone::locate(name), zone_directory() + "/" + name, name, year_1902, year_2100, bad);
    }
}

// Whether the instants that read as wall clock w in glibc, among those of
// the offsets given, are the ones resolve gives; where there is one,
// whether it is mktime's and from_local's.
void compare_wall(const time_zone& zone, std::int64_t w, const std::set<long>& offsets,
                  const std::optional<std::int64_t>& last, const std::string& name, Mismatches& bad) {
    std::vector<std::int64_t> reading;  // ascending, as the offsets descend
    for (auto o = offsets.rbegin(); o != offsets.rend(); ++o) {
        if (w - *o == last) {
            return;
        }
        if (GlibcZone::at(w - *o).offset == *o) {
            reading.push_back(w - *o);
        }
    }
    const time_zone::local_info r = zone.resolve(instant(w));
    const std::int64_t earlier = seconds_of(r.earlier);
    const std::int64_t later = seconds_of(r.later);
    const std::string got = " (resolve: " + std::to_string(static_cast<int>(r.kind)) + ", " + std::to_string(earlier) +
                            ", " + std::to_string(later) + ")";
    if (reading.size() == 1) {
        if (r.kind != time_zone::local_kind::unique || earlier != reading[0] || later != reading[0]) {
            bad.add(name, w, "wall clock read by one instant" + got);
        } else if (seconds_of(from_local(instant(w), zone)) != GlibcZone::from_local(w)) {
            bad.add(name, w, "from_local is not mktime");
        }
    } else if (reading.size() == 2) {
        if (r.kind != time_zone::local_kind::repeated || earlier != reading[0] || later != reading[1]) {
            bad.add(name, w, "wall clock read by two instants" + got);
        }
    } else if (reading.empty()) {
        // In the gap: the wall clock minus the offsets after and before the
        // change, which glibc gives to each other's instant.
        if (r.kind != time_zone::local_kind::skipped || earlier >= later ||
            earlier + GlibcZone::at(later).offset != w || later + GlibcZone::at(earlier).offset != w) {
            bad.add(name, w, "wall clock in a gap" + got);
        }
    }
}

// Every quarter hour of wall clock from two hours before to two hours after
// each change of offset from 1902 to 2100, in every zone.
TEST(ZonesGlibc, LocalTimesAroundEveryChange) {
    const std::vector<std::string> names = zone_names();
    if (names.empty()) {
        GTEST_SKIP() << "no tzdata.zi in " << zone_directory();
    }
    Mismatches bad;
    for (const std::string& name : names) {
        const std::string path = zone_directory() + "/" + name;
        const time_zone& zone = time_zone::locate(name);
        const GlibcZone glibc(path);
        const std::optional<std::int64_t> last = last_transition(file_bytes(path));
        for (const std::int64_t change : changes(zone, year_1902, year_2100)) {
            const long before = GlibcZone::at(change - 1).offset;
            const long after = GlibcZone::at(change).offset;
            if (before == after || change == last) {
                continue;
            }
            // The offsets a wall clock near the change can read under.
            const std::set<long> offsets = {before, after, GlibcZone::at(change - 86400).offset,
                                            GlibcZone::at(change + 86400).offset};
            const std::int64_t low = change + std::min(before, after) - 7200;
            const std::int64_t high = change + std::max(before, after) + 7200;
            for (std::int64_t w = low - (low % 900 + 900) % 900; w <= high; w += 900) {
                compare_wall(zone, w, offsets, last, name, bad);
            }
        }
    }
}

// A version 3 TZif file of no transition whose footer is the rule, which
// then holds throughout; its one time type is never used.
std::string tzif_of_rule(const std::string& rule) {
    std::string counts(24, '\0');  // isutcnt, isstdcnt, leapcnt, timecnt 0; typecnt 1, charcnt 4
    counts[19] = 1;
    counts[23] = 4;
    const std::string header = "TZif3" + std::string(15, '\0') + counts;
    const std::string block = std::string(6, '\0') + "LMT" + '\0';  // offset 0, no DST, "LMT"
    return header + block + header + block + "\n" + rule + "\n";
}

// The rules that end the installed zone files, each once, and rules of
// forms no zone uses: all-year daylight time, Jn and zero-based days,
// version 3's hours beyond 24 and below 0, seconds in a time, a southern
// rule and one crossing midnight at both ends. (Not one whose end falls in
// the next year: glibc and zoneinfo take each year's dates alone there,
// where the changes follow one another, as tzcode makes them.)
std::set<std::string> rules() {
    std::set<std::string> out = {"EST5EDT,0/0,J365/25",
                                 "<+03>-3<+04>,J60/2,300/3",
                                 "AAA3BBB,M3.2.0/167,M11.1.0/-167",
                                 "<-0330>3:30<-0230>,M3.2.0/2:30:15,M11.1.0/2:00:01",
                                 "AAA-10BBB,M10.1.0,M4.1.0/3",
                                 "AAA0BBB-1,J1/0,J365/24",
                                 "AAA-1BBB-2,M3.5.6/-20,M10.5.6/40"};
    for (const std::string& name : zone_names()) {
        const std::string bytes = file_bytes(zone_directory() + "/" + name);
        const std::size_t end = bytes.size() - 1;  // the footer's closing newline
        const std::size_t start = bytes.rfind('\n', end - 1);
        if (bytes.size() > 2 && bytes[end] == '\n' && start != std::string::npos && start + 1 < end) {
            out.insert(bytes.substr(start + 1, end - start - 1));
        }
    }
    return out;
}

// Each rule as glibc reads it from TZ, from 1970 (glibc works a rule's
// changes out from 1970 on, and takes those of earlier years for 1970's) to
// 2200: each side of every change, random instants, and the wall clock
// around each change.
TEST(ZonesGlibc, RulesReadAsGlibcReadsThem) {
    constexpr std::int64_t year_2200 = 7258118400;
    Mismatches bad;
    for (const std::string& rule : rules()) {
        const std::string bytes = tzif_of_rule(rule);
        const time_zone zone = time_zone::from_tzif(bytes.data(), bytes.size(), rule);
        const GlibcZone glibc(rule, true);
        std::mt19937_64 random(std::hash<std::string>()(rule));
        std::uniform_int_distribution<std::int64_t> any(0, year_2200);
        for (int i = 0; i < 200; ++i) {
            compare_with_glibc(zone, any(random), rule, bad);
        }
        for (const std::int64_t change : changes(zone, 0, year_2200)) {
            compare_with_glibc(zone, change - 1, rule, bad);
            compare_with_glibc(zone, change, rule, bad);
            const long before = GlibcZone::at(change - 1).offset;
            const long after = GlibcZone::at(change).offset;
            const std::set<long> offsets = {before, after};
            for (std::int64_t w = change + std::min(before, after) - 3600; w <= change + std::max(before, after) + 3600;
                 w += 900) {
                compare_wall(zone, w, offsets, std::nullopt, rule, bad);
            }
        }
    }
}

// A directory removed with what it holds at the end of the test.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "datetime-zones-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryDirectory() {
        if (!path_.empty()) {
            std::filesystem::remove_all(path_);
        }
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool same(const time_zone::offset_info& a, const time_zone::offset_info& b) {
    return a.utc_offset == b.utc_offset && a.is_dst == b.is_dst && std::strcmp(a.abbreviation, b.abbreviation) == 0;
}

// Python's zoneinfo on the files of dir: for each (zone, instant) the UTC
// offset and the abbreviation, "offset abbreviation" a line.
std::vector<std::string> zoneinfo_readings(const std::string& dir,
                                           const std::vector<std::pair<std::string, std::int64_t>>& asked) {
    {
        std::ofstream requests(dir + "/requests.txt");
        for (const auto& [name, t] : asked) {
            requests << name << ' ' << t << '\n';
        }
        std::ofstream script(dir + "/read.py");
        script << "import datetime, sys, zoneinfo\n"
                  "dir, requests = sys.argv[1], sys.argv[2]\n"
                  "zones = {}\n"
                  "epoch = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)\n"
                  "for line in open(requests):\n"
                  "    name, t = line.split()\n"
                  "    if name not in zones:\n"
                  "        with open(dir + '/' + name, 'rb') as f:\n"
                  "            zones[name] = zoneinfo.ZoneInfo.from_file(f, key=name)\n"
                  "    local = (epoch + datetime.timedelta(seconds=int(t))).astimezone(zones[name])\n"
                  "    print(int(local.utcoffset().total_seconds()), local.tzname())\n";
    }
    const std::string command = std::string(DATETIME_TEST_PYTHON) + " " + dir + "/read.py " + dir + " " + dir +
                                "/requests.txt > " + dir + "/answers.txt";
    std::vector<std::string> out;
    if (std::system(command.c_str()) == 0) {
        std::ifstream answers(dir + "/answers.txt");
        for (std::string line; std::getline(answers, line);) {
            out.push_back(line);
        }
    }
    return out;
}

// What to ask zoneinfo, and time_zone's answers.
struct Questions {
    std::vector<std::pair<std::string, std::int64_t>> asked;
    std::vector<std::string> expected;
    void add(const std::string& name, std::int64_t t, const time_zone::offset_info& a) {
        asked.emplace_back(name, t);
        expected.push_back(std::to_string(a.utc_offset) + " " + a.abbreviation);
    }
};

// A zone's slim file in dir against its fat one, at each side of every
// change of either from 1800 to 2100 and at random instants to 9999. Where
// the two differ and glibc reads the slim file as time_zone does, zic wrote
// it so (zic_made). The instants but the fat file's changes go to
// questions; the slim file is then compared with glibc as the fat ones are.
void compare_slim(const std::string& dir, const std::string& name, Mismatches& bad, std::set<std::string>& zic_made,
                  Questions& questions) {
    const std::string path = dir + "/" + name;
    const std::string bytes = file_bytes(path);
    EXPECT_LE(bytes.size(), file_bytes(zone_directory() + "/" + name).size()) << name << " is not slim";
    const time_zone slim = time_zone::from_tzif(bytes.data(), bytes.size(), name);
    const time_zone& fat = time_zone::locate(name);
    std::mt19937_64 random(std::hash<std::string>()(name));
    std::uniform_int_distribution<std::int64_t> any(year_1800, year_10000 - 1);
    std::vector<std::int64_t> instants(100);
    std::generate(instants.begin(), instants.end(), [&] { return any(random); });
    for (const std::int64_t change : changes(slim, year_1800, year_2100)) {
        instants.insert(instants.end(), {change - 1, change});
    }
    for (const std::int64_t t : instants) {
        questions.add(name, t, slim.at(instant(t)));
    }
    for (const std::int64_t change : changes(fat, year_1800, year_2100)) {
        instants.insert(instants.end(), {change - 1, change});
    }
    {
        const GlibcZone glibc(path);
        const std::optional<std::int64_t> last = last_transition(bytes);
        for (const std::int64_t t : instants) {
            const time_zone::offset_info a = slim.at(instant(t));
            if (same(a, fat.at(instant(t)))) {
                continue;
            }
            const Reading g = GlibcZone::at(t);
            if (t == last || g.offset != a.utc_offset || g.abbreviation != a.abbreviation) {
                bad.add(name, t, "the slim file reads otherwise than the fat one, and than glibc");
            } else {
                zic_made.insert(name);
            }
        }
    }
    compare_intervals(slim, path, name + " (slim)", year_1902, year_2100, bad);
}

TEST(ZonesSlim, SlimFilesReadAsTheFatOnes) {
    const std::vector<std::string> names = zone_names();
    const std::string source = zone_directory() + "/tzdata.zi";
    if (names.empty() || std::string(DATETIME_TEST_ZIC).empty()) {
        GTEST_SKIP() << "no tzdata.zi in " << zone_directory() << " or no zic";
    }
    const TemporaryDirectory slim;
    ASSERT_FALSE(slim.path().empty());
    const std::string command = std::string(DATETIME_TEST_ZIC) + " -b slim -d " + slim.path() + " " + source;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    Mismatches bad;
    std::set<std::string> zic_made;
    Questions questions;
    for (const std::string& name : names) {
        compare_slim(slim.path(), name, bad, zic_made, questions);
    }
    if (!zic_made.empty()) {
        std::cout << "zic's slim files say otherwise than its fat ones in";
        for (const std::string& name : zic_made) {
            std::cout << ' ' << name;
        }
        std::cout << '\n';
    }
    if (std::string(DATETIME_TEST_PYTHON).empty()) {
        GTEST_SKIP() << "no Python to read the slim files with zoneinfo";
    }
    const std::vector<std::string> got = zoneinfo_readings(slim.path(), questions.asked);
    ASSERT_EQ(got.size(), questions.asked.size()) << "Python's zoneinfo did not answer";
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != questions.expected[i]) {
            bad.add(questions.asked[i].first + " (slim, zoneinfo)", questions.asked[i].second,
                    questions.expected[i] + ", zoneinfo " + got[i]);
        }
    }
}

}  // namespace
