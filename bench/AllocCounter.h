#pragma once
// Heap allocations made so far by this benchmark binary (operator new is replaced in FrameBench.cpp).

namespace bench {
long long AllocationCount();
} // namespace bench
