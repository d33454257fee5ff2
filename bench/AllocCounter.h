#pragma once
// Heap allocations made by this benchmark binary so far (operator new is replaced in AllocCounter.cpp).

namespace bench {
long long AllocationCount();
/// Allocations Bullet made through its own allocator (malloc underneath, so not in
/// AllocationCount): the broadphase's nodes, collision shapes, the world's arrays.
long long BulletAllocationCount();

/// Marks the measured part of a benchmark. While armed, and when the environment variable
/// RAILWILD_ALLOC_TRACE=N is set, the first N allocations print their call stack to stderr (raw
/// addresses: `addr2line -f -C -e railwild_bench OFFSET` names them), so a counted allocation can be
/// found at its cause. Without the variable arming costs nothing.
void ArmAllocationTrace(bool armed);
} // namespace bench
