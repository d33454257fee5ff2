#pragma once
// Multicast callbacks. Listeners may be added or removed while the event is being raised:
// a listener removed mid-dispatch is not called afterwards, one added mid-dispatch is first
// called by the next raise.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

class EventBase {
public:
    virtual ~EventBase() = default;
    virtual void Remove(uint32_t id) = 0;
};

/// Disconnects its listener when destroyed (or when Disconnect is called). Must not outlive its event
/// unless Release() was called.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(EventBase* ev, uint32_t id) : event_(ev), id_(id) {}
    ScopedConnection(ScopedConnection&& o) noexcept : event_(o.event_), id_(o.id_) { o.event_ = nullptr; }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            event_ = o.event_;
            id_ = o.id_;
            o.event_ = nullptr;
        }
        return *this;
    }
    ~ScopedConnection() { Disconnect(); }
    void Disconnect() {
        if (event_) event_->Remove(id_);
        event_ = nullptr;
    }
    void Release() { event_ = nullptr; }
    bool connected() const { return event_ != nullptr; }

private:
    EventBase* event_ = nullptr;
    uint32_t id_ = 0;
};

template <class... Args> class Event : public EventBase {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Returns the listener's id, for Remove().
    uint32_t Add(Callback cb) {
        listeners_.push_back({nextId_, std::move(cb), true});
        return nextId_++;
    }
    [[nodiscard]] ScopedConnection Connect(Callback cb) { return ScopedConnection(this, Add(std::move(cb))); }

    void Remove(uint32_t id) override {
        for (auto& l : listeners_) {
            if (l.id == id && l.alive) {
                l.alive = false;
                ++removed_;
            }
        }
        if (depth_ == 0) Compact();
    }
    void Clear() {
        for (auto& l : listeners_)
            l.alive = false;
        removed_ = listeners_.size();
        if (depth_ == 0) Compact();
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            // The deque keeps a running callable in place while others are added, and a removed
            // listener is only flagged until the outermost raise ends, so nothing moves under it.
            if (listeners_[i].alive) listeners_[i].cb(args...);
        }
        if (--depth_ == 0 && removed_ > 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t count() const { return listeners_.size() - removed_; }
    bool empty() const { return count() == 0; }

private:
    struct Listener {
        uint32_t id;
        Callback cb;
        bool alive = true;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Listener& l) { return !l.alive; });
        removed_ = 0;
    }
    std::deque<Listener> listeners_;
    uint32_t nextId_ = 1;
    int depth_ = 0;
    size_t removed_ = 0;
};

} // namespace engine
