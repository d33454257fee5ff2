#pragma once
// What the flight state reads and writes outside the run core when a flight starts: the power-up
// timer and pickup count on the scoreboard, and the headstart's row of the upgrade table. The
// composition root fills it from GameStats and the profile's upgrade tiers.

#include "game/common/PropType.h"

namespace game {

class IFlightPowerups {
public:
    /// The headstart's row at the player's tier (seconds, units/s, share of the speed ramp).
    struct HeadstartRow {
        float duration = 0.0f;
        float speed = 0.0f;
        float landSpeed = 0.0f;
    };

    virtual ~IFlightPowerups() = default;
    /// A flight of `type` starts: counts it as a taken power-up (not a headstart), registers its
    /// timer and returns the timer's seconds.
    virtual float StartFlightPowerup(PropType type) = 0;
    virtual HeadstartRow Headstart() const = 0;
};

/// No scoreboard and no table: flights get no time (a flypack flies only its rise).
class NullFlightPowerups final : public IFlightPowerups {
public:
    float StartFlightPowerup(PropType) override { return 0.0f; }
    HeadstartRow Headstart() const override { return {}; }
};

} // namespace game
