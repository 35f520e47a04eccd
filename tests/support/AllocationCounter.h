#pragma once
// Counts the heap allocations of the test program, so a test can prove a loop
// allocates nothing: the programs that link ih_test_allocations have global
// operator new (every form) replaced by a counting one.
//
//   const long before = ih::test::allocations();
//   for (int i = 0; i < 600; ++i) world().frame(1.f / 60.f);
//   EXPECT_EQ(ih::test::allocations() - before, 0);

namespace ih::test {

/// Allocations through operator new so far, on every thread.
long allocations();

}  // namespace ih::test
