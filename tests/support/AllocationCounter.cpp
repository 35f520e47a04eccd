/*
 * Replaces the program's global operator new and delete, so that allocations made through new can
 * be counted. The forms of new funnel into allocate, which raises one shared atomic counter; the
 * throwing forms go there through allocateOrThrow, the nothrow ones directly. The forms of delete
 * end in release: a plain free suits both malloc and posix_memalign blocks, so no delete needs the
 * size or alignment.
 */
#include "tests/support/AllocationCounter.h"

#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <new>

namespace {

// Constant-initialized, so it is ready even for allocations made by other files' static
// initializers.
std::atomic<long> gCount{0};

void* allocate(std::size_t size, std::size_t align = 0) {
    // Counted before the outcome is known, so a failed allocation counts too. Relaxed order is
    // enough: the number guards no other memory.
    gCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which allocateOrThrow would take for a failure.
    if (size == 0) size = 1;
    void* p = nullptr;
    // The unaligned forms pass 0 and take malloc, whose blocks already suit max_align_t.
    if (align > alignof(std::max_align_t)) {
        if (::posix_memalign(&p, align, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

void* allocateOrThrow(std::size_t size, std::size_t align = 0) {
    if (void* p = allocate(size, align)) return p;
    throw std::bad_alloc();
}

// Out of line, so the compiler does not pair an inlined new with free and warn.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }

}  // namespace

long ih::test::allocations() { return gCount.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
