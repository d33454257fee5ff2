#pragma once
// Resumable sequences: C++20 coroutines that wait for frames, seconds or conditions.
//
//   engine::Sequence Blink(Renderer& r) {
//       for (int i = 0; i < 3; ++i) {
//           r.enabled = !r.enabled;
//           co_await engine::WaitSeconds(0.2f);
//       }
//   }
//
// A sequence does nothing until stepped; Step() resumes it to its next wait. `co_await` of
// another Sequence runs the child inside its parent: the parent goes on when the child ends.

#include "engine/core/Time.h"

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, ScaledUntil, RealUntil, Predicate };

/// Coroutine frames come from per-size free lists, so a sequence started every time a piece is laid
/// reuses the memory of the one that ended before it instead of going to the heap each time.
class SequenceFramePool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
    /// Blocks taken from the heap so far (they are kept for reuse, never given back).
    static std::size_t heapBlocks();
};

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    bool (*test)(void*) = nullptr;
    void* context = nullptr;
};

class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitState wait;
        promise_type* root = this;
        Handle leaf;   // on the root: the innermost running coroutine
        Handle parent; // on a child: who awaits it

        static void* operator new(std::size_t size) { return SequenceFramePool::Allocate(size); }
        static void operator delete(void* p, std::size_t size) noexcept { SequenceFramePool::Free(p, size); }

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                promise_type& p = h.promise();
                if (p.parent) {
                    p.root->leaf = p.parent;
                    return p.parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Destroy(); }

    /// Resumes to the next wait if the current wait is over. Returns true while the sequence still runs.
    bool Step();
    bool IsDone() const { return !handle_ || handle_.done(); }
    bool valid() const { return static_cast<bool>(handle_); }
    explicit operator bool() const { return valid(); }

    // Awaiting a sequence runs it as a child.
    bool await_ready() const noexcept { return IsDone(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    explicit Sequence(Handle h) : handle_(h) {}
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// ---- Awaitables ----

/// Resumes at the next step (the next frame for runner-driven sequences).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().root->wait = {WaitKind::NextFrame}; }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of the scaled clock: resumes at the first step whose clock has reached the end.
/// A wait of 0 or less still yields to the next step.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().root->wait = {WaitKind::ScaledUntil, Time::timeAsDouble() + seconds};
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of the unscaled clock (runs on while the game is paused).
struct WaitRealSeconds {
    explicit WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().root->wait = {WaitKind::RealUntil, Time::realtimeAsDouble() + seconds};
    }
    void await_resume() const noexcept {}
};

/// Waits until pred() is true, tested once per step (not tested at the moment of awaiting:
/// like any wait, it yields at least one step).
template <class Pred> struct WaitUntilT {
    Pred pred;
    static bool Test(void* ctx) { return static_cast<WaitUntilT*>(ctx)->pred(); }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        h.promise().root->wait = {WaitKind::Predicate, 0.0, &WaitUntilT::Test, this};
    }
    void await_resume() const noexcept {}
};
template <class Pred> WaitUntilT<Pred> WaitUntil(Pred pred) {
    return WaitUntilT<Pred>{std::move(pred)};
}

} // namespace engine
