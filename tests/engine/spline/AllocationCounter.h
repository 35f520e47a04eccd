#pragma once
// Heap allocations made by this test program so far (global operator new).

namespace ih::test {
long allocations();
}
