#pragma once
// Heap allocations counted in this process (bench/common/AllocationCounter.cpp, linked
// into the benchmark programs): the difference across a stretch of work is what it
// allocated.
//
// Where they come from: between recordSites(true) and recordSites(false) every
// allocation on the thread that turned recording on adds one to its call stack's row;
// printSites() then lists the rows, most frequent first, with function, file and line.
//
//   ih::bench::recordSites(true);
//   for (int f = 0; f < 600; ++f) world.frame(1.f / 60.f);
//   ih::bench::recordSites(false);
//   ih::bench::printSites(stdout, 30, 8);

#include <cstdio>

namespace ih::bench {

/// Every operator new, malloc, calloc, realloc and aligned allocation so far (under
/// AddressSanitizer, operator new only).
long allocations();
/// The C++ allocations among them (operator new): in the window, what the game's own
/// code and the C++ libraries ask for, without the C graphics driver's mallocs.
long newCalls();

/// Starts or stops recording the call stack of each allocation made on this thread
/// (starting clears the rows of an earlier recording). C allocations are recorded only
/// where malloc is replaced (not under AddressSanitizer).
void recordSites(bool on);
/// The recorded rows, most frequent first: at most `rows` of them, each with its count,
/// whether it came through operator new or malloc, and `depth` frames of its stack
/// (the counter's own frames left out), names and lines found by addr2line.
void printSites(std::FILE* out, int rows, int depth);
/// Allocations recorded since recordSites(true), and how many other threads made
/// meanwhile (those are counted, not recorded).
long recordedSites();
long otherThreadAllocations();

}  // namespace ih::bench
