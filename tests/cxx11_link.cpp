// Built as C++11 with cxx11_link_main.cpp: Datetime::shortest taken by
// reference in two files links, with one definition.
#include <Datetime/Datetime.hpp>

const int& shortest_here() { return Datetime::shortest; }
