#pragma once
// The coin magnet's reach around the character: while the magnet runs, coins entering its trigger
// leave the course and fly to the character along a smooth path, then are collected through the
// character's pickup entry like a touched coin. It keeps pulling in flight.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Collider;
}

namespace game {

class Coin;
class CoinMagnet;
class GameStats;
class IPickupCollector;

class CoinMagnetCollider final : public engine::Behaviour {
public:
    const char* TypeName() const override { return "CoinMagnetCollider"; }
    void Awake() override;
    /// Connects to the scene's pickup wiring and the character above it, when there are both.
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    /// Links the magnet (its arming switches the trigger) and the character's pickup entry.
    void Connect(CoinMagnet* magnet, IPickupCollector* collector, GameStats* stats);
    /// A collider entered the reach: a collectable coin starts its pull.
    void CoinHit(engine::Collider& other);

    /// The run's speed over its minimum: the pull is as much faster (1 without a run).
    float speedFactor = 1.0f;
    /// Coins flying now.
    int Pulling() const { return static_cast<int>(pulls_.size()); }

private:
    struct Pull {
        engine::Handle<Coin> coin;
        engine::Vector3 from{0.0f};
        float elapsed = 0.0f;
        float duration = 0.0f;
    };
    void SetArmed(bool armed);

    engine::Collider* trigger_ = nullptr;
    CoinMagnet* magnet_ = nullptr;
    IPickupCollector* collector_ = nullptr;
    GameStats* stats_ = nullptr;
    engine::ScopedConnection armedLink_, enterLink_;
    std::vector<Pull> pulls_;
};

} // namespace game
