/*
 * Runs one pair of shoes as a coroutine: Before switches the effects on, the loop adds up worn
 * time each frame, and After undoes the effects. The wait ends when the entry's timeLeft runs out
 * or stop is set. Nothing here lowers timeLeft; the loop only watches it.
 */
#include "game/powerups/SuperShoes.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "game/powerups/GameStats.h"

namespace game {

SuperShoes::SuperShoes(GameStats& stats, const RideContracts& contracts) : stats_(stats), c_(contracts) {}

engine::Sequence SuperShoes::Run() {
    Before();
    // A copy of the pointer keeps the watched entry alive and the same, even if Powerup is
    // assigned again.
    const std::shared_ptr<ActiveProp> entry = Powerup;
    while (entry->timeLeft > 0.0f && stop == StopFlag::None) {
        co_await engine::NextFrame();
        timeActiveInARow += engine::Time::deltaTime();
        OnSupershoesTimeActiveChange(timeActiveInARow);
        if (c_.log) c_.log->Wear("supershoes", engine::Time::deltaTime());
    }
    After();
}

void SuperShoes::Before() {
    stats_.SetPickedUpPowerups(stats_.pickedUpPowerups + 1);
    Powerup = stats_.RegisterPowerup(PropType::supershoes);
    paused = false;
    c_.run->StopStumble();
    isActive = true;
    c_.longMagnet->Activate(this);
    c_.run->SetMove(RideMove::highJump, this, true);
    c_.run->SetLook(RideLook::shoes, true);
    OnSwitchToSuperShoes();
    // Cleared last, so a stop raised before or during the set-up does not end the new pair at
    // once.
    stop = StopFlag::None;
}

void SuperShoes::After() {
    timeActiveInARow = 0.0f;
    isActive = false;
    // The helmet holds the magnet as its own owner: letting go of ours leaves it armed for a
    // glider ride still going on.
    c_.longMagnet->Deactivate(this);
    c_.run->SetMove(RideMove::highJump, this, false);
    c_.run->SetLook(RideLook::shoes, false);
    if (Powerup && Powerup->timeLeft <= 0.0f) {
        if (!powerDownSound.Clip) powerDownSound.Clip = engine::AudioClip::Named("powerdown");
        ++powerDownsPlayed;
        if (powerDownSound.Clip) c_.sound->PlayAudioClip(powerDownSound);
    }
    SuperShoesOnStop();
}

} // namespace game
