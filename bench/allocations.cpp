// The heap allocations a benchmark program makes, counted by replacing the
// global operator new; each program links this once.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "bench.hpp"

namespace {
std::size_t allocation_count = 0;
}

std::size_t bench::allocations() { return allocation_count; }

// g++ sees the replaced operator new inlined into a delete of a file that
// includes it and takes the two for a mismatched pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++allocation_count;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }
