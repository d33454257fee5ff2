#pragma once
// Multicast callbacks. Listeners may be added or removed while the event is being raised:
// a listener removed mid-dispatch is not called afterwards, one added mid-dispatch is first
// called by the next raise.
//
// A connection may outlive its event in either order of destruction: the event shares a liveness
// token with its connections and drops it when destroyed, so a later Disconnect does nothing. The
// token is made on the first Connect, so an event nobody connects to costs no allocation.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

class EventBase {
public:
    virtual ~EventBase() = default;
    virtual void Remove(uint32_t id) = 0;
};

/// Disconnects its listener when destroyed (or when Disconnect is called); harmless once the event
/// is gone.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<EventBase*> ev, uint32_t id) : event_(std::move(ev)), id_(id) {}
    ScopedConnection(ScopedConnection&& o) noexcept = default;
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            event_ = std::move(o.event_);
            id_ = o.id_;
            o.event_.reset();
        }
        return *this;
    }
    ~ScopedConnection() { Disconnect(); }
    void Disconnect() {
        if (const std::shared_ptr<EventBase*> ev = event_.lock()) (*ev)->Remove(id_);
        event_.reset();
    }
    /// Forgets the listener without removing it: it stays for the event's life.
    void Release() { event_.reset(); }
    /// True while the listener is attached to an event that still exists.
    bool connected() const { return !event_.expired(); }

private:
    std::weak_ptr<EventBase*> event_;
    uint32_t id_ = 0;
};

template <class... Args> class Event : public EventBase {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() override = default; // dropping self_ expires every connection's token

    /// Returns the listener's id, for Remove().
    uint32_t Add(Callback cb) {
        if (!listeners_) listeners_.emplace();
        listeners_->push_back({nextId_, std::move(cb), true});
        return nextId_++;
    }
    [[nodiscard]] ScopedConnection Connect(Callback cb) {
        if (!self_) self_ = std::make_shared<EventBase*>(this);
        return ScopedConnection(self_, Add(std::move(cb)));
    }

    void Remove(uint32_t id) override {
        if (!listeners_) return;
        for (auto& l : *listeners_) {
            if (l.id == id && l.alive) {
                l.alive = false;
                ++removed_;
            }
        }
        if (depth_ == 0) Compact();
    }
    void Clear() {
        if (!listeners_) return;
        for (auto& l : *listeners_)
            l.alive = false;
        removed_ = listeners_->size();
        if (depth_ == 0) Compact();
    }

    void Invoke(Args... args) {
        if (!listeners_) return;
        ++depth_;
        const size_t n = listeners_->size();
        for (size_t i = 0; i < n; ++i) {
            // The deque keeps a running callable in place while others are added, and a removed
            // listener is only flagged until the outermost raise ends, so nothing moves under it.
            Listener& l = (*listeners_)[i];
            if (l.alive) l.cb(args...);
        }
        if (--depth_ == 0 && removed_ > 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t count() const { return listeners_ ? listeners_->size() - removed_ : 0; }
    bool empty() const { return count() == 0; }

private:
    struct Listener {
        uint32_t id;
        Callback cb;
        bool alive = true;
    };
    void Compact() {
        std::erase_if(*listeners_, [](const Listener& l) { return !l.alive; });
        removed_ = 0;
    }
    // Made on the first Add: an empty std::deque already holds a block of its own, and most
    // events (two on every collider) never get a listener.
    std::optional<std::deque<Listener>> listeners_;
    std::shared_ptr<EventBase*> self_;
    uint32_t nextId_ = 1;
    int depth_ = 0;
    size_t removed_ = 0;
};

} // namespace engine
