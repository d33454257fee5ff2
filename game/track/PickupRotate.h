#pragma once
// The spin of a pickup, driven for every pickup at once by the CoinPool (a component, not a
// behaviour: hundreds of coins cost the frame loop nothing of their own). Enabled when its track
// object is activated or its renderer becomes visible; while enabled it is in the pool's list.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/track/TrackObject.h"

#include <limits>

namespace engine {
class Transform;
}

namespace game {

/// Raises OnVisibleChange when the renderer on its object starts or stops being seen by a camera.
class VisibleObject : public engine::Component {
public:
    const char* TypeName() const override { return "VisibleObject"; }
    void Awake() override;
    engine::Event<bool> OnVisibleChange;

private:
    engine::ScopedConnection link_;
};

class PickupRotate : public engine::Component {
public:
    const char* TypeName() const override { return "PickupRotate"; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Transform* target = nullptr; ///< what spins (scene data; the object itself when unset)
    float speed = 180.0f;                ///< degrees per second
    float rotatePhase = 0.9f;            ///< degrees per unit of z, so a line's coins spin in a wave
    float z = 0.0f;                      ///< world z noted on activation

    /// Sets the spin for `timeSeconds` of the game clock.
    void Spin(float timeSeconds);
    /// The same, given the cosine and sine of half the turn that `speed` makes by now: the pool
    /// works them out once per frame for all its pickups.
    void SpinFrom(float cosHalfTurn, float sinHalfTurn);

private:
    friend class CoinPool;
    void OnActivate();
    TrackObjectListener listener_;
    engine::ScopedConnection visibleLink_;
    int poolIndex_ = -1;
    // The wave's share of the turn, worked out again only when z or the phase changes.
    float phaseZ_ = std::numeric_limits<float>::quiet_NaN();
    float phaseRate_ = 0.0f;
    float phaseCos_ = 1.0f;
    float phaseSin_ = 0.0f;
};

} // namespace game
