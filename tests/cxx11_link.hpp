// The objects that the header's inline functions share, as each file that
// includes the headers names them: one definition is one address in every
// file. A macro, so that each file takes the addresses in code of its own.
#ifndef DATETIME_TESTS_CXX11_LINK_HPP
#define DATETIME_TESTS_CXX11_LINK_HPP

#include <Datetime/Datetime.hpp>
#include <Datetime/detail/format_options.hpp>
#include <Datetime/scales.hpp>

struct shared_objects {
    const int* shortest;
    const void* no_date;
    const void* powers_of_ten;
    const void* format_options_error;
    const void* drift_rows;
    const void* tdb_terms;
    const void* tdb_t_terms;
    const void* format_pattern_error;
    const void* weekday_names;
    const void* month_names;
};

#define DATETIME_TEST_SHARED_OBJECTS                                                                               \
    {                                                                                                              \
        &Datetime::shortest, datetime_detail::common_constants<>::no_date,                                         \
            datetime_detail::wide_constants<>::powers_of_ten,                                                      \
            datetime_detail::format_constants<>::format_options_error,                                             \
            datetime_detail::scale::table_constants<>::drift_rows,                                                 \
            datetime_detail::scale::series_constants<>::tdb_terms,                                                 \
            datetime_detail::scale::series_constants<>::tdb_t_terms,                                               \
            datetime_detail::format_constants<>::format_pattern_error,                                             \
            datetime_detail::pattern_constants<>::weekday_names, datetime_detail::pattern_constants<>::month_names \
    }

shared_objects objects_in_the_other_file();

#endif
