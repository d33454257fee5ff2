#pragma once
// Gives power-ups to the runner of the loaded scene by kind: a flypack box on the course and the
// harness's `powerup KIND` line both come here. One switch over the kinds, so each power-up that
// lands adds its case.

#include "game/common/IPowerupGiver.h"

namespace game {

class Helmet;

class PowerupGiver final : public IPowerupGiver {
public:
    /// `helmet` (may be null: no helmet in the scene) says why a ride cannot start.
    explicit PowerupGiver(const Helmet* helmet = nullptr) : helmet_(helmet) {}
    /// flypack: a flight as from a box (counted as taken); headstart2000: the bought headstart
    /// (a second one during a headstart only raises its input event); springJump: the spring's
    /// arc from the running state; shield, supershoes: the worn effect; helmet: a ride from stock
    /// as the helmet control starts one. Other kinds: false.
    /// Each refusal logs a warning that says why (the intro, a crash, a trip back to a
    /// checkpoint, the helmet's own reasons).
    bool GivePowerup(PropType kind) override;

private:
    const Helmet* helmet_ = nullptr;
};

} // namespace game
