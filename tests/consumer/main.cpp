/*
 * Builds a Datetime from six numbers and streams it to standard output.
 */
#include <Datetime/Datetime.hpp>
#include <iostream>

int main() { std::cout << Datetime(2024, 10, 10, 12, 57, 34) << '\n'; }
