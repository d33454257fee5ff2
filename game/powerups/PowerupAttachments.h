#pragma once
// The two worn power-ups of the pickups themselves: the coin magnet and the double-score
// multiplier. Both keep running in flight; each registers its timer with the scoreboard when it
// starts and ends when the timer runs out or a stop is asked for.

#include "engine/core/Event.h"
#include "game/powerups/ActiveProp.h"
#include "game/powerups/CharacterAttachment.h"

#include <memory>

namespace game {

class GameStats;

class CoinMagnet final : public CharacterAttachment {
public:
    explicit CoinMagnet(GameStats& stats) : stats_(stats) {}
    engine::Sequence Run() override;
    const char* Name() const override { return "coinmagnet"; }

    std::shared_ptr<ActiveProp> Powerup;
    bool isActive = false;
    /// Units per second a pulled coin flies at, before the run's speed factor.
    float pullSpeed = 300.0f;
    /// Raised with true when the magnet arms and false when it disarms (the magnet's trigger
    /// follows it).
    engine::Event<bool> OnArmedChanged;

private:
    GameStats& stats_;
};

class DoubleScoreMultiplier final : public CharacterAttachment {
public:
    explicit DoubleScoreMultiplier(GameStats& stats) : stats_(stats) {}
    engine::Sequence Run() override;
    const char* Name() const override { return "doubleMultiplier"; }

    std::shared_ptr<ActiveProp> Powerup;
    float ratio = 2.0f;

private:
    GameStats& stats_;
};

} // namespace game
