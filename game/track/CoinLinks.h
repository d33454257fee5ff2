#pragma once
// What the coins read of the run: where the runner and its camera are, the speeds a layout is
// timed by, the normal jump the arcs follow, and flight. The run controller implements it and hands
// it to the CoinPool; without one (menu-only scenes, tools) the runner counts as standing at z = 0.

#include "engine/core/Event.h"

namespace game {

class CoinRunLink {
public:
    virtual ~CoinRunLink() = default;
    virtual float CharacterZ() const = 0;
    /// The runner's height (y of its position).
    virtual float CharacterY() const = 0;
    /// The z the character camera is moving to.
    virtual float CameraZ() const = 0;
    /// Forward speed this frame, units per second.
    virtual float CurrentSpeed() const = 0;
    /// The speed curve's value now (what a normal jump is timed by), units per second.
    virtual float LevelSpeed() const = 0;
    /// Forward length of a normal jump taken at `speed`.
    virtual float NormalJumpLength(float speed) const = 0;
    /// Top of a normal jump above its take-off.
    virtual float NormalJumpHeight() const = 0;
    virtual bool IsInFlypackMode() const = 0;
    /// Raised with the new level speed while a ride changes the speed curve.
    virtual engine::Event<float>& SpeedChanged() = 0;
};

} // namespace game
