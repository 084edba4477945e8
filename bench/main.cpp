// Runs every benchmark; replaces the global operator new to count heap
// allocations per value.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "bench.hpp"

namespace {
std::size_t allocation_count = 0;
}

std::size_t bench::allocations() { return allocation_count; }

void* operator new(std::size_t size) {
    ++allocation_count;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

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
