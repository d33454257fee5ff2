#pragma once
// The shield: a bubble round the runner for the shield's upgrade duration. It takes the first hit
// that would have made the runner stumble (the runner's contact rules ask whether it is up and
// set `stop` to Stop), breaks with its crash effect and sound, and is gone. A death with the
// shield up ends it with Abort and no break.

#include "game/common/AudioClipInfo.h"
#include "game/powerups/ActiveProp.h"
#include "game/powerups/CharacterAttachment.h"
#include "game/powerups/RideContracts.h"

#include <memory>

namespace game {

class GameStats;

class Shield final : public CharacterAttachment {
public:
    Shield(GameStats& stats, const RideContracts& contracts);
    engine::Sequence Run() override;
    bool ShouldPauseInFlypack() const override { return true; }
    const char* Name() const override { return "shield"; }

    bool IsActive() const { return isActive; }
    /// The break: the crash effect, then the power-down sound.
    void Explored();
    void PlayCrashSound();

    bool isActive = false;
    std::shared_ptr<ActiveProp> powerup;
    AudioClipInfo powerdownClip;
    /// Hits the shield took (each ended a shield).
    int breaks = 0;

private:
    GameStats& stats_;
    const RideContracts& c_;
};

} // namespace game
