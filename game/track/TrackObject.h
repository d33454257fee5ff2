#pragma once
// Objects of a piece that react when their piece is laid (OnActivate) or recycled (OnDeactivate).

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <cstdint>

namespace game {

class TrackObject : public engine::Component {
public:
    // Built with its piece at load; its subscribers connect when they first wake, mid-course.
    TrackObject() {
        OnActivate.Reserve();
        OnDeactivate.Reserve();
    }
    const char* TypeName() const override { return "TrackObject"; }
    void Awake() override;

    engine::Event<> OnActivate;
    engine::Event<> OnDeactivate;

    void Activate() {
        if (!OnActivate.empty()) OnActivate.Invoke();
    }
    void Deactivate() {
        if (!OnDeactivate.empty()) OnDeactivate.Invoke();
    }

    /// The TrackObject on `go`, added when there is none (what every subscriber does when created).
    static TrackObject* FindOrAdd(engine::GameObject& go);
};

/// A subscriber's pair of listeners on its TrackObject. Safe whichever of the two components is
/// destroyed first: the TrackObject is held by handle, not by pointer.
class TrackObjectListener {
public:
    TrackObjectListener() = default;
    TrackObjectListener(const TrackObjectListener&) = delete;
    TrackObjectListener& operator=(const TrackObjectListener&) = delete;
    ~TrackObjectListener() { Disconnect(); }

    template <class A, class D> void Connect(engine::GameObject& go, A onActivate, D onDeactivate) {
        Disconnect();
        TrackObject* t = TrackObject::FindOrAdd(go);
        target_ = engine::Handle<TrackObject>(t);
        activateId_ = t->OnActivate.Add(std::move(onActivate));
        deactivateId_ = t->OnDeactivate.Add(std::move(onDeactivate));
    }
    void Disconnect() {
        if (TrackObject* t = target_.Get()) {
            t->OnActivate.Remove(activateId_);
            t->OnDeactivate.Remove(deactivateId_);
        }
        target_.Reset();
    }
    TrackObject* target() const { return target_.Get(); }

private:
    engine::Handle<TrackObject> target_;
    uint32_t activateId_ = 0;
    uint32_t deactivateId_ = 0;
};

/// Marks one obstacle unit: the unit that hiding moves out of the way as a whole.
class FlagObject : public engine::Component {
public:
    const char* TypeName() const override { return "FlagObject"; }
};

} // namespace game
