// Counts every heap allocation of the benchmark binary, so benchmarks can report allocations per
// frame; a steady frame must allocate nothing.

#include "AllocCounter.h"

#include <LinearMath/btAlignedAllocator.h>
#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_bulletAllocations{0};
std::atomic<bool> g_traceArmed{false};
std::atomic<long long> g_tracesLeft{0};
// backtrace() may itself allocate (the first call loads the unwinder); those are not traced.
thread_local bool t_inTrace = false;

void TraceAllocation(std::size_t n) {
    if (t_inTrace || g_tracesLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
    t_inTrace = true;
    void* frames[48];
    const int depth = backtrace(frames, 48);
    char head[64];
    const int len = snprintf(head, sizeof head, "--- counted allocation of %zu bytes\n", n);
    if (len > 0) (void)!write(2, head, static_cast<size_t>(len));
    backtrace_symbols_fd(frames, depth, 2); // writes straight to the descriptor, no heap
    t_inTrace = false;
}

void* CountedBulletAlloc(size_t n) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    if (g_traceArmed.load(std::memory_order_relaxed)) TraceAllocation(n);
    return std::malloc(n);
}
void BulletFree(void* p) {
    std::free(p);
}
// Installed before main, so before Bullet allocates anything.
const bool kBulletCounted = [] {
    btAlignedAllocSetCustom(CountedBulletAlloc, BulletFree);
    return true;
}();
} // namespace

long long bench::AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

long long bench::BulletAllocationCount() {
    return g_bulletAllocations.load(std::memory_order_relaxed);
}

void bench::ArmAllocationTrace(bool armed) {
    if (armed && g_tracesLeft.load() == 0) {
        const char* n = std::getenv("RAILWILD_ALLOC_TRACE");
        if (!n || std::atoll(n) <= 0) return;
        void* warm[2];
        t_inTrace = true;
        backtrace(warm, 2); // load the unwinder now, outside the measured frames
        t_inTrace = false;
        g_tracesLeft.store(std::atoll(n));
    }
    g_traceArmed.store(armed, std::memory_order_relaxed);
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_traceArmed.load(std::memory_order_relaxed)) TraceAllocation(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
