#pragma once
// Heap allocations made by this benchmark binary so far (operator new is replaced in AllocCounter.cpp).

namespace bench {
long long AllocationCount();
} // namespace bench
