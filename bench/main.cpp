// Runs every benchmark; allocations.cpp counts the heap allocations per
// value.
#include "bench.hpp"

int main(int argc, char** argv) {
    bench::add_construction();
    bench::add_printing();
    bench::add_parsing();
    bench::add_api();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
