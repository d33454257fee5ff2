#pragma once
// The long magnet on the character, shared by super shoes and the glider helmet: while any owner
// holds it armed, its wide trigger pulls coins in (faster as the run speeds up) and collects
// boxes, chests and letters on contact. It takes nothing in flight. Both power-ups arm it with
// the same owner (the magnet itself), so either one's end disarms it for both; super shoes
// therefore disarm it only when ShouldBeActive says the helmet no longer needs it.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Variable.h"
#include "game/powerups/CoinPulls.h"

namespace engine {
class Collider;
}

namespace game {

class GameStats;
class IPickupCollector;
class MagnetRun;

class LongMagnet final : public engine::Behaviour {
public:
    const char* TypeName() const override { return "LongMagnet"; }
    /// The character's long magnet in the current scene, or nullptr (found once, then cached).
    static LongMagnet* Instance();

    void Awake() override;
    /// Connects to the scene's pickup wiring and the character above it, when there are both.
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    /// Links the run's view and the character's pickup entry (tests and the wiring).
    void Connect(const MagnetRun* run, IPickupCollector* collector);

    void Activate() { longMagnetSuction.Add(this); }
    void Deactivate() { longMagnetSuction.Remove(this); }
    /// The glider helmet is being ridden, so the magnet must stay armed.
    bool ShouldBeActive() const;

    /// Something entered the reach: a coin starts its pull, another pickup is taken at once.
    void CoinHit(engine::Collider& other);

    /// Armed while it has an owner.
    engine::VariableBool longMagnetSuction;
    /// The wide trigger whose entries are pulled (scene data: a child of the character).
    engine::Collider* coinMagnetCollider = nullptr;
    /// Units per second a pulled coin flies at the run's base speed.
    float pullSpeed = 200.0f;
    /// Coins flying now.
    int Pulling() const { return pulls_.size(); }
    /// Coins and pickups the magnet has brought in since it was made.
    int pulled = 0;

private:
    void OnSuctionChange(bool armed);
    engine::Vector3 Target() const;

    const MagnetRun* run_ = nullptr;
    IPickupCollector* collector_ = nullptr;
    engine::ScopedConnection suctionLink_, inGameLink_, enterLink_;
    CoinPulls pulls_;
    bool connected_ = false;
};

} // namespace game
