/*
 * Compares the addresses this file sees for the header's shared objects with those the other file
 * reports, prints the name of each that differs, and turns the result into the exit status.
 */
#include <algorithm>
#include <cstdio>

#include "cxx11_link.hpp"

int main() {
    const shared_objects here = DATETIME_TEST_SHARED_OBJECTS;
    const shared_objects there = objects_in_the_other_file();
    // The three arrays run in parallel: a new member of shared_objects needs an entry at the same
    // index in each, and the loop's bound of 10 raised.
    const void* const ours[] = {here.shortest,      here.no_date,    here.powers_of_ten, here.format_options_error,
                                here.drift_rows,    here.tdb_terms,  here.tdb_t_terms,   here.format_pattern_error,
                                here.weekday_names, here.month_names};
    const void* const theirs[] = {
        there.shortest,  there.no_date,     there.powers_of_ten,        there.format_options_error, there.drift_rows,
        there.tdb_terms, there.tdb_t_terms, there.format_pattern_error, there.weekday_names,        there.month_names};
    const char* const names[] = {"shortest",      "no_date",    "powers_of_ten", "format_options_error",
                                 "drift_rows",    "tdb_terms",  "tdb_t_terms",   "format_pattern_error",
                                 "weekday_names", "month_names"};
    int failures = 0;
    for (int i = 0; i < 10; ++i) {
        if (ours[i] != theirs[i]) {
            std::printf("%s: two objects, one in each file\n", names[i]);
            ++failures;
        }
    }
    // std::max takes its arguments by reference, so Datetime::shortest needs a definition here;
    // the result is -1 only if shortest is -1, since -2 is smaller.
    return failures == 0 && std::max(Datetime::shortest, -2) == -1 ? 0 : 1;
}
