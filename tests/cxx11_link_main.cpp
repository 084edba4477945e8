#include <Datetime/Datetime.hpp>
#include <algorithm>

const int& shortest_here();

int main() { return &shortest_here() == &Datetime::shortest && std::max(Datetime::shortest, -2) == -1 ? 0 : 1; }
