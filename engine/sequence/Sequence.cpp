#include "engine/sequence/Sequence.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Wait ends are compared with a small tolerance: a clock built from repeated frame times
// (1/60 summed thirty times) lands a hair below the exact half second.
constexpr double kClockTolerance = 1e-6;
} // namespace

namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kBuckets = 32; // frames up to 2 KiB are pooled
struct FreeBlock {
    FreeBlock* next;
};
struct Pool {
    FreeBlock* free[kBuckets] = {};
    std::size_t heapBlocks = 0;
};
// Never destroyed: sequences owned by static objects may end during static destruction.
Pool& FramePool() {
    static Pool* pool = new Pool;
    return *pool;
}
std::size_t BucketOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}
} // namespace

void* SequenceFramePool::Allocate(std::size_t size) {
    const std::size_t b = BucketOf(size);
    if (b >= kBuckets) return ::operator new(size);
    Pool& pool = FramePool();
    if (FreeBlock* block = pool.free[b]) {
        pool.free[b] = block->next;
        return block;
    }
    ++pool.heapBlocks;
    return ::operator new((b + 1) * kGranule);
}

void SequenceFramePool::Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t b = BucketOf(size);
    if (b >= kBuckets) {
        ::operator delete(p);
        return;
    }
    Pool& pool = FramePool();
    auto* block = static_cast<FreeBlock*>(p);
    block->next = pool.free[b];
    pool.free[b] = block;
}

std::size_t SequenceFramePool::heapBlocks() {
    return FramePool().heapBlocks;
}

void Sequence::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        Log::Error("Sequence stopped by an exception: ", e.what());
    } catch (...) {
        Log::Error("Sequence stopped by an unknown exception");
    }
}

bool Sequence::Step() {
    if (!handle_ || handle_.done()) return false;
    // Copy the handle: resuming may move this Sequence object (runner storage growing).
    Handle h = handle_;
    promise_type& root = h.promise();
    WaitState& w = root.wait;
    switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame:
        break;
    case WaitKind::ScaledUntil:
        if (Time::timeAsDouble() + kClockTolerance < w.until) return true;
        break;
    case WaitKind::RealUntil:
        if (Time::realtimeAsDouble() + kClockTolerance < w.until) return true;
        break;
    case WaitKind::Predicate:
        if (!w.test(w.context)) return true;
        break;
    }
    w = {};
    Handle target = root.leaf ? root.leaf : h;
    target.resume();
    return !h.done();
}

std::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
    promise_type& child = handle_.promise();
    child.parent = parent;
    child.root = parent.promise().root;
    child.root->leaf = handle_;
    return handle_;
}

} // namespace engine
