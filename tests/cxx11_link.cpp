// Built as C++11 with cxx11_link_main.cpp: Datetime::shortest taken by
// reference in two files links, with one definition, and every table the
// inline functions read is one object in both files.
#include "cxx11_link.hpp"

shared_objects objects_in_the_other_file() {
    const shared_objects here = DATETIME_TEST_SHARED_OBJECTS;
    return here;
}
