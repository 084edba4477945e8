// Patterns in a zone: the fields are the zone's wall clock and %z, %Ez and
// %Z its offset and abbreviation, as glibc's localtime_r and strftime give
// them for the same whole-second instants from the same tzdata; the one
// rounding carries across local midnight, and the text reads back as the
// instant.
#include <gtest/gtest.h>

#include <Datetime/zones.hpp>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {

// glibc's text of a Unix second under TZ=zone.
std::string glibc_text(const char* zone, std::int64_t unix_seconds, const char* pattern) {
    setenv("TZ", zone, 1);
    tzset();
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm fields{};
    localtime_r(&t, &fields);
    char text[128];
    const std::size_t n = std::strftime(text, sizeof text, pattern, &fields);
    return std::string(text, n);
}

TEST(ZonePattern, FieldsOffsetsAndNamesAreGlibcs) {
    const char* const zones[] = {"Europe/Berlin",    "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
                                 "America/St_Johns", "Pacific/Chatham",  "Europe/Dublin",       "UTC"};
    const char* const pattern = "%a %A %d %b %B %Y %j %H:%M:%S %I %p %Z %z %s %G-W%V-%u %w";
    const char* const without_offset = "%a %A %d %b %B %Y %j %H:%M:%S %I %p %Z %s %G-W%V-%u %w";
    std::mt19937_64 random(20241010);
    // 1902 to 2037: glibc reads the files' transitions there.
    std::uniform_int_distribution<std::int64_t> second(-2145916800, 2145916799);
    for (const char* name : zones) {
        const time_zone& zone = time_zone::locate(name);
        for (int i = 0; i < 3000; ++i) {
            const std::int64_t s = second(random);
            const Datetime utc =
                Datetime::from_time_point(std::chrono::system_clock::time_point(std::chrono::seconds(s)));
            // glibc drops the seconds of an offset that has them from %z,
            // where this library writes them (+052110, as Python does).
            const char* const p = zone.at(utc).utc_offset % 60 == 0 ? pattern : without_offset;
            ASSERT_EQ(to_string(utc, zone, p), glibc_text(name, s, p)) << name << ' ' << s;
        }
    }
    unsetenv("TZ");
    tzset();
}

TEST(ZonePattern, OneRoundingAcrossLocalMidnight) {
    const time_zone& berlin = time_zone::locate("Europe/Berlin");
    const Datetime utc("2024-10-10T21:59:59.9996Z");
    EXPECT_EQ(to_string(utc, berlin, "%a %d %b %Y %H:%M:%E3S %Ez %Z"), "Fri 11 Oct 2024 00:00:00.000 +02:00 CEST");
    EXPECT_EQ(to_string(utc, berlin, "%s %E3S"), "1728597600 00.000");
    EXPECT_EQ(to_string(utc, berlin, "%F %T.%E*S"), "2024-10-10 23:59:59.59.9996");
    // Local mean time has an offset with seconds, which %z and %Ez write.
    EXPECT_EQ(to_string(Datetime(1890, 1, 1, 12, 0, 0), berlin, "%T %z %Ez %Z"), "12:53:28 +005328 +00:53:28 LMT");
}

TEST(ZonePattern, TextReadsBackAsTheInstant) {
    const char* const zones[] = {"Europe/Berlin", "America/New_York", "Asia/Kathmandu"};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> jd(2415020.5, 2488069.5);  // 1900 to 2100
    for (const char* name : zones) {
        const time_zone& zone = time_zone::locate(name);
        for (int i = 0; i < 2000; ++i) {
            const Datetime utc = Datetime::from_julian_date(jd(random));
            if (zone.at(utc).utc_offset % 60 != 0) {
                continue;  // an offset with seconds has no %Ez to read
            }
            for (const char* pattern : {"%FT%H:%M:%E*S%Ez", "%a, %d %b %Y %H:%M:%E*S %z"}) {
                ASSERT_EQ(Datetime::parse(to_string(utc, zone, pattern), pattern).julian_date(), utc.julian_date())
                    << name << ' ' << pattern << ' ' << to_string(utc, zone, pattern);
            }
        }
    }
}

TEST(ZonePattern, BadPatternsAndValuesWithoutADate) {
    const time_zone& zone = time_zone::locate("Europe/Berlin");
    const Datetime d(2024, 10, 10);
    EXPECT_THROW(to_string(d, zone, "%Q"), std::invalid_argument);
    EXPECT_THROW(to_string(d, zone, static_cast<const char*>(nullptr)), std::invalid_argument);
    EXPECT_EQ(to_string(Datetime::from_julian_date(1e300), zone, "%F"), "not-a-date");
    char buffer[16] = {};
    EXPECT_EQ(to_chars(buffer, buffer + sizeof buffer, d, zone, "%Q"), nullptr);
    EXPECT_EQ(to_chars(buffer, buffer + 9, d, zone, "%F %Z"), nullptr);
    EXPECT_EQ(buffer[0], '\0');
    char* const end = to_chars(buffer, buffer + sizeof buffer, d, zone, "%F %Z");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(buffer + 0, end), "2024-10-10 CEST");
}

}  // namespace
