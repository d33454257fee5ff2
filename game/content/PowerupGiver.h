#pragma once
// Gives power-ups to the runner of the loaded scene by kind: a flypack box on the course and the
// harness's `powerup KIND` line both come here. One switch over the kinds, so each power-up that
// lands adds its case.

#include "game/common/IPowerupGiver.h"

namespace game {

class PowerupGiver final : public IPowerupGiver {
public:
    /// flypack: a flight as from a box (counted as taken); headstart2000: the bought headstart
    /// (a second one during a headstart only raises its input event); springJump: the spring's
    /// arc from the running state; shield, supershoes: the worn effect; helmet: a ride from stock
    /// as the helmet control starts one. Other kinds: false.
    bool GivePowerup(PropType kind) override;
};

} // namespace game
