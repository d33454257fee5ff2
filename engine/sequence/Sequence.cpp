#include "engine/sequence/Sequence.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
// Wait ends are compared with a small tolerance: a clock built from repeated frame times
// (1/60 summed thirty times) lands a hair below the exact half second.
constexpr double kClockTolerance = 1e-6;
} // namespace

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
    case WaitKind::NextFrame: break;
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
