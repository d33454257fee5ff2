#pragma once
// Super shoes: for their upgrade duration the runner jumps higher and the long magnet pulls coins
// in from afar. Paused in flight like the other protections.

#include "engine/core/Event.h"
#include "game/common/AudioClipInfo.h"
#include "game/powerups/ActiveProp.h"
#include "game/powerups/CharacterAttachment.h"
#include "game/powerups/RideContracts.h"

#include <memory>

namespace game {

class GameStats;

class SuperShoes final : public CharacterAttachment {
public:
    SuperShoes(GameStats& stats, const RideContracts& contracts);
    engine::Sequence Run() override;
    bool ShouldPauseInFlypack() const override { return true; }
    const char* Name() const override { return "supershoes"; }

    void Before();
    void After();
    void StopUse() { isActive = false; }

    /// Seconds the shoes have been worn without a break (raised every step).
    engine::Event<float> OnSupershoesTimeActiveChange;
    engine::Event<> OnSwitchToSuperShoes, SuperShoesOnStop;
    bool isActive = false;
    float timeActiveInARow = 0.0f;
    std::shared_ptr<ActiveProp> Powerup;
    AudioClipInfo powerDownSound;
    /// How often the power-down sound played (a cut-short pair of shoes plays none).
    int powerDownsPlayed = 0;

private:
    GameStats& stats_;
    const RideContracts& c_;
};

} // namespace game
