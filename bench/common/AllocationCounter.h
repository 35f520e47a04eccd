#pragma once
// Heap allocations counted in this process (bench/common/AllocationCounter.cpp, linked
// into the benchmark programs): the difference across a stretch of work is what it
// allocated.

namespace ih::bench {

/// Every operator new, malloc, calloc, realloc and aligned allocation so far (under
/// AddressSanitizer, operator new only).
long allocations();
/// The C++ allocations among them (operator new): in the window, what the game's own
/// code and the C++ libraries ask for, without the C graphics driver's mallocs.
long newCalls();

}  // namespace ih::bench
