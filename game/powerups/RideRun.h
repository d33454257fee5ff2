#pragma once
// What the worn rides (helmet, shield, tramcar, super shoes) reach of the run: the runner's
// stumble, its jump abilities and collider, the speed tweens, the course just ahead and the input
// gate. The composition root fills it from the loaded scene's run controller; the do-nothing one
// below stands in where there is no run (tools, tests of the table code).

#include "engine/sequence/Sequence.h"

#include <string>

namespace game {

/// The movement a ride lends the runner while it is worn.
enum class RideMove { highJump, doubleJump, glide, teleport };

/// What a ride shows on the runner while it is worn.
enum class RideLook { helmet, board, shield, shoes, tramcar };

class RideRun {
public:
    virtual ~RideRun() = default;
    virtual void StopStumble() = 0;
    /// Jumping or falling (a ride that ends in the air hands over to the jump clip).
    virtual bool IsCharacterInAir() const = 0;
    virtual float CharacterZ() const = 0;
    /// The runner is on the ground in the running state (not flying, springing, dying or in the menu).
    virtual bool IsInRunningState() const = 0;
    virtual bool IsInFlypackMode() const = 0;
    /// Lends or takes back a movement ability; several owners may hold one at once.
    virtual void SetMove(RideMove move, const void* owner, bool on) = 0;
    /// The low collider of a roll, held while any owner holds it.
    virtual void SetSqueezed(const void* owner, bool on) = 0;
    /// "highSpeedhelm" or "speedhelm": the speed curve and field of view blend over to the helmet's.
    virtual void ActivateHighSpeed(const std::string& type) = 0;
    virtual void DeactivateHighSpeed() = 0;
    /// Hides the obstacles from `z` to `z` + `distance` on the laid course.
    virtual void LayEmptyPieces(float z, float distance) = 0;
    /// A lane change to the centre lane lasting `duration` per lane; empty when already there.
    virtual engine::Sequence MoveToCentreLane(float duration) = 0;
    virtual void SetCanJump(bool can) = 0;
    /// A jump from wherever the runner is (leaving the tramcar).
    virtual void Jump() = 0;
    /// While held, swipes and steering keys are ignored.
    virtual void HoldInput(bool held) = 0;
    virtual float CurrentSpeed() const = 0;
    /// Shows or hides a ride's model on the runner.
    virtual void SetLook(RideLook look, bool shown) = 0;
};

class NullRideRun final : public RideRun {
public:
    void StopStumble() override {}
    bool IsCharacterInAir() const override { return false; }
    float CharacterZ() const override { return 0.0f; }
    bool IsInRunningState() const override { return false; }
    bool IsInFlypackMode() const override { return false; }
    void SetMove(RideMove, const void*, bool) override {}
    void SetSqueezed(const void*, bool) override {}
    void ActivateHighSpeed(const std::string&) override {}
    void DeactivateHighSpeed() override {}
    void LayEmptyPieces(float, float) override {}
    engine::Sequence MoveToCentreLane(float) override { return {}; }
    void SetCanJump(bool) override {}
    void Jump() override {}
    void HoldInput(bool) override {}
    float CurrentSpeed() const override { return 0.0f; }
    void SetLook(RideLook, bool) override {}
};

} // namespace game
