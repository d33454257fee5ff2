#pragma once
// The coin magnet's reach around the character: while the magnet runs, coins entering its trigger
// leave the course and fly to the character along a smooth path, then are collected through the
// character's pickup entry like a touched coin. It keeps pulling in flight.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/powerups/CoinPulls.h"

namespace engine {
class Collider;
}

namespace game {

class Coin;
class CoinMagnet;
class GameStats;
class IPickupCollector;
class MagnetRun;

class CoinMagnetCollider final : public engine::Behaviour {
public:
    const char* TypeName() const override { return "CoinMagnetCollider"; }
    void Awake() override;
    /// Connects to the scene's pickup wiring and the character above it, when there are both.
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    /// Links the magnet (its arming switches the trigger), the character's pickup entry and the
    /// run (its speed scales the pull; nullptr: the base speed).
    void Connect(CoinMagnet* magnet, IPickupCollector* collector, GameStats* stats,
                 const MagnetRun* run = nullptr);
    /// A collider entered the reach: a collectable coin starts its pull.
    void CoinHit(engine::Collider& other);

    /// Coins flying now.
    int Pulling() const { return pulls_.size(); }

private:
    void SetArmed(bool armed);
    engine::Vector3 Target() const;

    engine::Collider* trigger_ = nullptr;
    CoinMagnet* magnet_ = nullptr;
    IPickupCollector* collector_ = nullptr;
    GameStats* stats_ = nullptr;
    const MagnetRun* run_ = nullptr;
    engine::ScopedConnection armedLink_, enterLink_;
    CoinPulls pulls_;
};

} // namespace game
