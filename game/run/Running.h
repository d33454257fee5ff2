#pragma once
// The running state: on the ground, three lanes. Its loop moves the character, reads the input,
// lays track and computes where the camera sits and looks (tunnel dips, stair offsets, the
// ceiling clamp in tubes, the transition after flying or a spring jump).

#include "engine/core/Curve.h"
#include "engine/core/SmoothDamp.h"
#include "engine/physics/Collider.h"
#include "game/run/CharacterState.h"
#include "game/track/Tunnel.h"

#include <deque>

namespace game {

class Character;
class CharacterCamera;
class Game;

class Running : public CharacterState, public TunnelRunner {
public:
    RW_ENUM_NESTED(RunPositions, ground = 0, station = 1, stone = 2, movingTrain = 3, air = 4)

    static Running* Instance();

    engine::Sequence Begin() override;
    void HandleSwipe(SwipeDir dir) override;
    void HandleCriticalHit(DieType type) override;
    void HandleDoubleTap() override;

    void StartTunnel(float tunnelLength) override;
    void EndTunnel() override {}
    /// The runner leans back by the section's slope until it leaves the stair.
    void StartUpstair(float stairLength, const Tunnel& section) override;
    void EndUpstair() override;
    void StartDownstair(float stairLength, const Tunnel& section) override;
    void EndDownstair() override;
    void SetCanJump(bool can) override;
    void UpdateGroundTag(engine::Transform* from);
    void LandedOnTrain(engine::Collider* collider);
    void UpdateInAirRunPosition();
    void UpdateRunStateMeters();

    float tunnelDelta = -20.0f;
    float stairDeltaLength = 66.0f;
    float upstairDelta = -20.0f;
    float downstairDelta = 20.0f;
    engine::Vector3 cameraOffset{0.0f, 33.0f, -33.0f};
    float cameraOffsetSmoothDuration = 0.5f;
    float cameraAimOffset = 20.0f;
    float cameraFOV = 60.0f;
    float smoothCameraXDuration = 0.05f;
    float ySmoothDuration = 0.1f;
    float characterChangeTrackLength = 30.0f;
    float ySmoothDurationPogostick = 0.1f;
    float transitionTimeMax = 1.0f;
    float transitionTimeFlypack = 1.0f;
    bool transitionFromHeight = false;
    bool transitionFromPogostick = false;
    RunPositions currentRunPosition = RunPositions::ground;
    bool inStair = false;
    /// The stair section being run (a handle: its piece may be recycled while the runner is on it).
    engine::Handle<Tunnel> tunnel;
    /// Roofs landed on with the helmet, newest last (handles: a roof may be recycled meanwhile).
    std::deque<engine::Handle<engine::Collider>> GrindedTrains;
    int GrindedTrainsBufferSize = 5;
    engine::Curve offsetDeltaCurve;
    float tunnelStartZ = 0.0f;

    Character* character = nullptr;
    Game* game = nullptr;
    CharacterCamera* characterCamera = nullptr;

    /// Takes the collaborators and subscribes to the character (the controller calls it once it
    /// has initialised the character, whatever the creation order of the objects).
    void Connect();
    const char* TypeName() const override { return "Running"; }

private:
    engine::ScopedConnection stumbleLink_, edgeBumpLink_, landingLink_;
};

} // namespace game
