// Demonstration: builds a date-time and a date, prints both, adds the second
// to the first and prints the sum.
#include <iostream>

#include "Datetime.hpp"

int main() {
    Datetime d2(2024, 10, 10, 12, 57, 34);
    std::cout << d2 << std::endl;
    Datetime d3(1, 1, 1);
    std::cout << d3 << std::endl;
    d2 += d3;
    std::cout << d2 << std::endl;
    return 0;
}
