/*
 * Runs the coin magnet and the double score as coroutines: each registers a timer entry with the
 * stats, waits frame by frame until it runs out or a stop is requested, then switches its effect
 * off.
 */
#include "game/powerups/PowerupAttachments.h"

#include "game/powerups/GameStats.h"

namespace game {

engine::Sequence CoinMagnet::Run() {
    stats_.SetPickedUpPowerups(stats_.pickedUpPowerups + 1);
    Powerup = stats_.RegisterPowerup(PropType::coinmagnet);
    // A restart that finds the magnet still armed raises no second event.
    if (!isActive) {
        isActive = true;
        OnArmedChanged(true);
    }
    // Hold the entry here: a restart replaces this frame, and the new one holds its own.
    const std::shared_ptr<ActiveProp> entry = Powerup;
    while (entry->timeLeft > 0.0f && stop == StopFlag::None)
        co_await engine::NextFrame();
    isActive = false;
    OnArmedChanged(false);
}

engine::Sequence DoubleScoreMultiplier::Run() {
    stats_.SetPickedUpPowerups(stats_.pickedUpPowerups + 1);
    Powerup = stats_.RegisterPowerup(PropType::doubleMultiplier);
    stats_.SetDoubleScore(true);
    const std::shared_ptr<ActiveProp> entry = Powerup;
    while (entry->timeLeft > 0.0f && stop == StopFlag::None)
        co_await engine::NextFrame();
    stats_.SetDoubleScore(false);
}

} // namespace game
