/*
 * Checks which texts the Datetime string constructor refuses, and with what message. One test runs
 * a table of bad texts against the exact wording, one takes the last day of each month from
 * std::chrono and tries that day and the next, and one checks how unprintable bytes are quoted in
 * the message. A refusal is a std::invalid_argument whose text quotes the input and then gives the
 * reason, so a reworded reason must be changed here too. The tests share no state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support.hpp"

namespace {

TEST(Parse, RejectsAnythingElseSayingWhy) {
    // Holds only the reason; the prefix and the quoted input are put in front of it when the
    // message is compared.
    struct Row {
        std::string text;
        const char* why;
    };
    // Each text gets the one reason expected for it, so the table also fixes how near misses are
    // told apart: second 60 has its own message while 61 is out of range, and 2147483648 and
    // -2147483649 lie one past either end of int.
    const Row rows[] = {
        {"", "year needs at least four digits"},
        {"024-01-01", "year needs at least four digits"},
        {"+-2024-01-01", "year needs at least four digits"},
        {"+024-01-01", "year needs at least four digits"},
        {"-024-01-01", "year needs at least four digits"},
        {" 2024-01-01", "year needs at least four digits"},
        {"2024", "expected ':' or '-' after the year"},
        {"2024/01/01", "expected ':' or '-' after the year"},
        {"2147483648-01-01", "year does not fit an int"},
        {"-2147483649-01-01", "year does not fit an int"},
        {"99999999999999999999999-01-01", "year does not fit an int"},
        {"2024-1-01", "month must be two digits"},
        {"2024-", "month must be two digits"},
        {"2024-01:01", "expected the year's separator after the month"},
        {"2024:01-01", "expected the year's separator after the month"},
        {"2024-01-1", "day must be two digits"},
        {"2024-01-01 ", "expected 'T' or the end after the day"},
        {"2024-01-01T", "hours must be two digits"},
        {"2024-01-01T1a:00:00", "hours must be two digits"},
        {"2024-01-01T12", "expected ':' after the hours"},
        {"2024-01-01T12:00", "expected ':' after the minutes"},
        {"2024-01-01T12:0:00", "minutes must be two digits"},
        {"2024-01-01T12:00:0", "seconds must be two digits"},
        {"2024-01-01T12:00:00 ", "unexpected text after the seconds"},
        {"2024-01-01T12:00:00.5x", "unexpected text after the seconds"},
        {"2024-01-01T12:00:00Zz", "unexpected text after the offset"},
        {"2024-01-01T12:00:00.", "fraction of a second needs a digit after the '.'"},
        {"2024-01-01T12:00:00.Z", "fraction of a second needs a digit after the '.'"},
        {"2024-01-01T12:00:00+02", "offset must be +HH:MM or -HH:MM"},
        {"2024-01-01T12:00:00+0200", "offset must be +HH:MM or -HH:MM"},
        {"2024-01-01T12:00:00+2:00", "offset must be +HH:MM or -HH:MM"},
        {"2024-01-01T12:00:00-", "offset must be +HH:MM or -HH:MM"},
        {"2024-01-01T12:00:00+24:00", "offset must be within 23:59 of the zero meridian"},
        {"2024-01-01T12:00:00-01:60", "offset must be within 23:59 of the zero meridian"},
        {"2024-01-01Z", "expected 'T' or the end after the day"},
        {"000-1:01:01T12:00:00", "year needs at least four digits"},
        {"0-01:01:01T12:00:00", "year needs at least four digits"},
        {"00-0:01:01T12:00:00", "year needs at least four digits"},
        {"00-1-01-01", "year needs at least four digits"},
        {"-123-01-01", "year needs at least four digits"},
        {"-012:01:01", "year needs at least four digits"},
        {"0-123:01:01", "year needs at least four digits"},
        {"+123:01:01", "year needs at least four digits"},
        {"2024-13-01", "month must be 01 to 12"},
        {"2024-00-01", "month must be 01 to 12"},
        {"2024-01-00", "day is not in the month"},
        {"2024-04-31", "day is not in the month"},
        {"2023-02-29", "day is not in the month"},
        {"1900-02-29", "day is not in the month"},
        {"-0001-02-29", "day is not in the month"},
        {"2024-01-01T24:00:00", "hours must be 00 to 23"},
        {"2024-01-01T23:60:00", "minutes must be 00 to 59"},
        {"2024-01-01T23:59:60", "leap second 60 cannot be represented"},
        {"2024-01-01T23:59:61", "seconds must be 00 to 59"},
    };
    for (const Row& row : rows) {
        try {
            // Reaching the next line means the text was accepted. ADD_FAILURE does not end the
            // test, so the remaining rows still run.
            const Datetime value(row.text);
            ADD_FAILURE() << '"' << row.text << "\" was accepted as " << text(value);
        } catch (const std::invalid_argument& e) {
            // Compares the whole message. The row's text can be pasted in as it is because no row
            // holds a byte that would be escaped.
            EXPECT_EQ(std::string(e.what()), "Datetime: \"" + row.text + "\": " + row.why) << row.text;
        }
    }
}

// Every month of leap and common years, centuries among them, ends on the
// day std::chrono says: that day reads, the next is rejected.
TEST(Parse, EveryMonthEndsWhereTheCalendarSays) {
    // 2000, 0 and -400 are leap centuries, 1900 and -100 common ones; 2024 is an ordinary leap
    // year, 2023 and -1 are common.
    for (const int year : {2023, 2024, 1900, 2000, 0, -1, -100, -400}) {
        for (unsigned month = 1; month <= 12; ++month) {
            const unsigned last = static_cast<unsigned>(std::chrono::year_month_day_last{
                std::chrono::year{year} / std::chrono::month{month} / std::chrono::last}
                                                            .day());
            char buffer[32];
            const auto date = [&](unsigned day) {
                // The sign is written apart because %04d counts it in the width: -1 would give
                // "-001", three digits, and be refused for its year instead of its day.
                std::snprintf(buffer, sizeof buffer, "%s%04d-%02u-%02u", year < 0 ? "-" : "", std::abs(year), month,
                              day);
                // Returns a copy, as the next call overwrites the shared buffer.
                return std::string(buffer);
            };
            EXPECT_EQ(stored(Datetime(date(last))),
                      stored(Datetime(year, static_cast<int>(month), static_cast<int>(last))))
                << date(last);
            // One day more still has two digits, such as 2023-02-29 or 2023-01-32, so the form is
            // right and only the day is wrong.
            EXPECT_THROW(Datetime(date(last + 1)), std::invalid_argument) << date(last + 1);
        }
    }
}

// Printable ASCII, space and '~' included, stays as it is.
TEST(Parse, MessagesQuoteControlCharactersAsEscapes) {
    try {
        // The length of 17 is needed because the text holds a zero byte; without it the string
        // would end after the '~'.
        const Datetime value(std::string("2024-01-01 ~\0\"\\\x7f\xff", 17));
        ADD_FAILURE() << "accepted as " << text(value);
    } catch (const std::invalid_argument& e) {
        // The quote and the backslash are escaped too, though printable, so neither can be taken
        // for the closing quote or the start of an escape.
        EXPECT_EQ(std::string(e.what()),
                  "Datetime: \"2024-01-01 ~\\x00\\x22\\x5c\\x7f\\xff\": expected 'T' or the end after the day");
    }
}

}  // namespace
