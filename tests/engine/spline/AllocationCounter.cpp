// Replaces the global operator new so tests can prove a loop allocates nothing.
#include "tests/engine/spline/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Atomic because allocations may come from more than one thread.
std::atomic<long> gCount{0};
}

long ih::test::allocations() { return gCount.load(); }

void* operator new(std::size_t n) {
    ++gCount;
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation counts once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
