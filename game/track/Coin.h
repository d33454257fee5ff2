#pragma once
// The coin pickup: what the track needs of it (the visible pivot and glow put back where a magnet
// may have pulled them, the switch from fade-out to normal materials) and its collection. Coins
// are pooled (CoinPool); a layout lends one, raises its TrackObject's activation (visible and
// collectable) and its deactivation before giving it back.

#include "engine/core/Math.h"
#include "game/common/IPickup.h"
#include "game/track/TrackObject.h"

namespace engine {
class Collider;
class Renderer;
class Transform;
} // namespace engine

namespace game {

class CoinPool;

class Coin : public IPickup {
public:
    const char* TypeName() const override { return "Coin"; }
    void Awake() override;

    // ---- The coin's parts, noted when created ----
    engine::Transform* pivot = nullptr; ///< its first child, the visible coin
    engine::Vector3 initialPivotPosition{0.0f};
    engine::Vector3 initialGlowPosition{0.0f};
    engine::Renderer* meshRender = nullptr; ///< the coin's own renderer (on the pivot), if any
    engine::Renderer* glowRender = nullptr; ///< the glow's renderer, if any
    engine::Collider* pickupCollider = nullptr;
    /// The normal materials are on (the pool switches them once per lending).
    bool hasChanged = false;
    bool canPickup = false;

    /// Normal materials, once per activation.
    void ChangeMats();
    /// Shows or hides the coin's renderer and glow, each only if present.
    void SetVisible(bool visible);
    /// Counts the coin (once: a second touch in the same contact finds canPickup cleared) and hides
    /// it; the collider stays on.
    void NotifyPickup(IPickupParticles& particles) override;
    /// Coins this one has given (its pickups since it was made).
    int taken = 0;

    TrackObject* trackObject() const { return listener_.target(); }

private:
    friend class CoinPool;
    void OnActivate();
    void OnDeactivate();
    engine::Transform* glow_ = nullptr;
    TrackObjectListener listener_;
    int poolIndex_ = -1;  ///< place in the pool's lent list, for a constant-time return
    bool passed_ = false; ///< left behind the runner while lent (its collider is off)
};

} // namespace game
