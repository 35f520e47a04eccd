// The heap allocation counter every benchmark program links: operator new and, outside
// AddressSanitizer, malloc and its kin are replaced and counted, so that a Bullet cache
// or a C library buffer that grows does not pass for allocation-free.

#include "bench/common/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement pairs malloc with free on purpose; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> gAllocations{0};
std::atomic<long> gNews{0};
}  // namespace

long ih::bench::newCalls() { return gNews.load(std::memory_order_relaxed); }

long ih::bench::allocations() { return gAllocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    // std::malloc is counted below where it is replaced; count here where it is not.
#if defined(__SANITIZE_ADDRESS__)
    gAllocations.fetch_add(1, std::memory_order_relaxed);
#endif
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    gNews.fetch_add(1, std::memory_order_relaxed);
#if defined(__SANITIZE_ADDRESS__)
    gAllocations.fetch_add(1, std::memory_order_relaxed);
#endif
    const std::size_t al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
// Bullet allocates through malloc, not new: count those too, so that a step
// that grows one of its caches does not pass for allocation-free. (Not under
// AddressSanitizer, which owns malloc.)
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* malloc(std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t al, std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(al, n);
}
int posix_memalign(void** out, std::size_t al, std::size_t n) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(al, n);
    return *out ? 0 : 12;  // ENOMEM
}
}
#endif

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
