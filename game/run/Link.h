#pragma once
// A subscription to another scene object's event that is safe whichever of the two is destroyed
// first: the connection is dropped without touching the event once its owner is gone.

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace game {

class Link {
public:
    Link() = default;
    /// `owner` is the object holding the event; null for process-wide (static) events.
    Link(const engine::Object* owner, engine::ScopedConnection conn)
        : owner_(owner), hasOwner_(owner != nullptr), conn_(std::move(conn)) {}
    Link(Link&&) noexcept = default;
    Link& operator=(Link&& o) noexcept {
        Drop();
        owner_ = o.owner_;
        hasOwner_ = o.hasOwner_;
        conn_ = std::move(o.conn_);
        return *this;
    }
    ~Link() { Drop(); }
    void Drop() {
        if (hasOwner_ && !owner_.IsValid()) conn_.Release();
        conn_.Disconnect();
    }

private:
    engine::Handle<engine::Object> owner_;
    bool hasOwner_ = false;
    engine::ScopedConnection conn_;
};

} // namespace game
