#include "game/powerups/Shield.h"

#include "engine/core/Time.h"
#include "game/powerups/GameStats.h"

#include <algorithm>

namespace game {

Shield::Shield(GameStats& stats, const RideContracts& contracts) : stats_(stats), c_(contracts) {}

engine::Sequence Shield::Run() {
    stats_.SetPickedUpPowerups(stats_.pickedUpPowerups + 1);
    powerup = stats_.RegisterPowerup(PropType::shield);
    c_.run->StopStumble();
    isActive = true;
    c_.run->SetLook(RideLook::shield, true);
    // Held here: a second shield taken while this one is up replaces this frame with its own.
    const std::shared_ptr<ActiveProp> entry = powerup;
    while (entry->timeLeft > 0.0f && stop == StopFlag::None) {
        co_await engine::NextFrame();
        if (c_.log) c_.log->Wear("shield", engine::Time::deltaTime());
    }
    isActive = false;
    c_.run->SetLook(RideLook::shield, false);
    if (stop == StopFlag::Stop) {
        ++breaks;
        if (c_.log) c_.log->Absorb("shield");
        Explored();
    }
    // A broken or aborted shield leaves the HUD at once instead of showing time it no longer has.
    entry->timeLeft = std::min(entry->timeLeft, 0.0f);
}

void Shield::Explored() {
    PlayCrashSound();
}

void Shield::PlayCrashSound() {
    // Looked up when first played: the sounds are made after the rides are built.
    if (!powerdownClip.Clip) powerdownClip.Clip = engine::AudioClip::Named("powerdown");
    if (powerdownClip.Clip) c_.sound->PlayAudioClip(powerdownClip);
}

} // namespace game
