#pragma once
// Gives a power-up to the runner at once, by kind: what a flypack box on the track does, and what
// the harness's `powerup KIND` line does for tests and demos. The content room fills it with the
// run controller and the attachments.

#include "game/common/PropType.h"

namespace game {

class IPowerupGiver {
public:
    virtual ~IPowerupGiver() = default;
    /// Starts the power-up `kind` as if it had been taken; false when that kind cannot be given
    /// (not built, or no run to give it to).
    virtual bool GivePowerup(PropType kind) = 0;
};

class NullPowerupGiver final : public IPowerupGiver {
public:
    bool GivePowerup(PropType) override { return false; }
};

} // namespace game
