/*
 * Runs the character on the ground and steers the camera behind it. Connect fetches the
 * collaborators and must come before Begin, whose endless loop lays track, reads input, moves the
 * character, then derives the camera from the new position and books the distance. Stair and
 * tunnel calls arrive between frames and only change shared fields, such as the offset curve, its
 * start and the stair flag, which the loop reads on its next pass. Landing events set the surface
 * that the distance is booked under.
 */
#include "game/run/Running.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "game/run/Character.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Game.h"

#include <algorithm>

namespace game {

using engine::Vector3;

namespace {
engine::Handle<Running>& RunningCache() {
    static engine::Handle<Running> h;
    return h;
}
const bool kRunningRegistered = engine::ComponentRegistry::Declare<Running>("Running")
                                    .Field("tunnelDelta", &Running::tunnelDelta)
                                    .Field("stairDeltaLength", &Running::stairDeltaLength)
                                    .Field("upstairDelta", &Running::upstairDelta)
                                    .Field("downstairDelta", &Running::downstairDelta)
                                    .Field("cameraOffset", &Running::cameraOffset)
                                    .Field("cameraOffsetSmoothDuration", &Running::cameraOffsetSmoothDuration)
                                    .Field("cameraAimOffset", &Running::cameraAimOffset)
                                    .Field("cameraFOV", &Running::cameraFOV)
                                    .Field("smoothCameraXDuration", &Running::smoothCameraXDuration)
                                    .Field("ySmoothDuration", &Running::ySmoothDuration)
                                    .Field("characterChangeTrackLength", &Running::characterChangeTrackLength)
                                    .Field("ySmoothDurationPogostick", &Running::ySmoothDurationPogostick)
                                    .Field("transitionTimeMax", &Running::transitionTimeMax)
                                    .Field("transitionTimeFlypack", &Running::transitionTimeFlypack)
                                    .Field("GrindedTrainsBufferSize", &Running::GrindedTrainsBufferSize);
} // namespace

Running* Running::Instance() {
    return engine::FindSceneInstance(RunningCache());
}

// Without a character nothing is subscribed. The camera is tested inside the handlers, so the run
// also works in a scene that has none.
void Running::Connect() {
    character = Character::Instance();
    game = Game::Instance();
    characterCamera = CharacterCamera::Instance();
    if (!character) return;
    stumbleLink_ = (character->OnStumble.Connect([this](auto, auto, auto, std::string) {
        if (characterCamera) characterCamera->Shake();
    }));
    edgeBumpLink_ = (character->OnEdgeBump.Connect([this](auto) {
        if (characterCamera) characterCamera->Shake();
    }));
    landingLink_ = (character->OnLanding.Connect([this](engine::Transform* t) { UpdateGroundTag(t); }));
}

// Past the opening check this sequence has no exit of its own: it runs until whoever drives it
// drops it. The part before the loop is therefore the only place where per-run state is set up.
engine::Sequence Running::Begin() {
    if (!character || !game) {
        engine::Log::Error("Running: no character or controller to run");
        co_return;
    }
    engine::CharacterController* mover = character->characterController;
    inStair = false;
    tunnel.Reset();
    transitionFromHeight = false;
    bool withRoll = false;
    float L = 0.0f, transitionTime = 0.0f;

    const float h = character->height();
    // Height alone marks a descent from flying: 100 starts a transition, while exactly 70 or 125
    // does not.
    if (h > 70.0f && h < 125.0f) { // just came down from flying
        L = transitionTimeFlypack;
        transitionFromHeight = true;
    }
    // Tested second so that a spring jump overrides the flying case. With the flag set, a start at
    // 120 uses the roll style of descent and a start at 200 the timed blend.
    if (transitionFromPogostick) {
        L = transitionTimeMax;
        transitionFromHeight = true;
        withRoll = h < 155.0f;
    }
    if (character->characterColliderTrigger) character->characterColliderTrigger->SetEnabled(true);
    if (characterCamera) characterCamera->SetEnabled(true);
    if (character->characterRoot) character->characterRoot->SetLocalRotation(engine::QuaternionIdentity);
    offsetDeltaCurve = engine::Curve();
    character->lastGroundedY = h;
    if (mover) mover->Move({0.0f, -2.0f, 0.0f});

    // Without a camera in the scene the maths still runs on a private pair.
    Vector3 noCameraPosition(0.0f), noCameraTarget(0.0f);
    // These are references, so every assignment to them in the loop moves the real camera at once.
    // The copies taken below keep the values from before the first frame, which the transition
    // blends from.
    Vector3& camPosition = characterCamera ? characterCamera->position : noCameraPosition;
    Vector3& camTarget = characterCamera ? characterCamera->target : noCameraTarget;
    const Vector3 S = camPosition, A = camTarget, p0 = character->transform().position();
    engine::SmoothDampVector3 offset(cameraOffset, cameraOffsetSmoothDuration);
    engine::SmoothDampFloat aim(cameraAimOffset, cameraOffsetSmoothDuration);
    engine::SmoothDampFloat X(camPosition.x, smoothCameraXDuration);
    engine::SmoothDampFloat Y(h, transitionFromHeight ? ySmoothDurationPogostick : ySmoothDuration);

    for (;;) {
        const float dt = engine::Time::deltaTime();
        game->LayTrackChunks();
        // Refreshed before the controls are handled, because HandleSwipe divides by this speed to
        // time a lane change.
        game->currentSpeed = game->currentLevelSpeed;
        game->HandleControls();
        character->ApplyGravity();
        character->MoveForward();
        character->CalcOnTrackPiece();

        const Vector3 p = character->transform().position();
        const bool moverGrounded = mover && mover->isGrounded();
        // The default target is halfway between the runner and the last ground, so a jump lifts
        // the camera by half: runner at 30 over ground at 10 gives 20. Standing uses the ground
        // height itself, while falling below it, or leaving the floor on a stair, follows the
        // runner fully.
        float yTarget = (p.y + character->lastGroundedY) / 2.0f;
        if (inStair && !moverGrounded)
            yTarget = p.y;
        else if (moverGrounded)
            yTarget = character->lastGroundedY;
        else if (p.y < character->lastGroundedY)
            yTarget = p.y;
        Y.target = yTarget;
        // The camera covers three quarters of the sideways distance: a runner at x 20 gives a
        // target of 15.
        X.target = 0.75f * p.x;
        Y.Update(dt);
        offset.Update(dt);
        aim.Update(dt);
        X.Update(dt);

        // The curve is read by distance run since the section began, not by time, so the offset
        // keeps its place in the section at any speed.
        const Vector3 c =
            offsetDeltaCurve.empty() ? Vector3(0.0f) : offsetDeltaCurve.Evaluate(character->z - tunnelStartZ);
        const Vector3 B(X.value, Y.value, p.z);
        // In a tunnel the camera takes the whole offset and the aim half of it: with -20 they drop
        // by 20 and 10. On a stair the camera ignores the offset and only the aim moves.
        Vector3 P = B + offset.value + (inStair ? Vector3(0.0f) : c);
        Vector3 T = B + Vector3(0.0f, aim.value, 0.0f) + c * 0.5f;
        // For example, a ceiling of 40 and a wanted camera height of 50 lower both camera and aim
        // by 10, which keeps the viewing angle. A camera already below the ceiling is left as it
        // is.
        if (character->isInsideMetrotube && !transitionFromHeight) {
            // Under a ceiling the camera stays below it and its aim drops by the same amount.
            const float clamped = std::min(character->metrotubeMaxY, P.y);
            T.y += clamped - P.y;
            P.y = clamped;
        }
        if (!transitionFromHeight) {
            camPosition = P;
            camTarget = T;
        } else {
            // A zero duration counts as a finished blend, which also avoids dividing by zero.
            const float t = engine::Mathf::Clamp01(L > 0.0f ? transitionTime / L : 1.0f);
            // The camera holds its starting height until the runner is a full camera offset below
            // it, then follows at that distance. With an offset of 33 and a start at 130, a runner
            // at 110 leaves it at 130, and one at 90 brings it to 123. The aim follows the same
            // rule with its own offset.
            if (withRoll) {
                const float camY = (camPosition.y - p.y) >= cameraOffset.y ? p.y + cameraOffset.y : S.y;
                const float aimY = (camTarget.y - p.y) >= cameraAimOffset ? p.y + cameraAimOffset : A.y;
                camPosition = Vector3(P.x, camY, P.z);
                camTarget = Vector3(T.x, aimY, p.z);
            } else {
                transitionFromPogostick = false;
                // At t = 0 the camera keeps its starting distance above the runner, and at t = 1
                // it reaches the normal height. Starting at 200 over a runner at 180, it begins
                // the blend at 190 once the runner is at 170. The aim likewise starts from the old
                // height difference to the camera, so the view does not jump.
                const float camY = engine::Mathf::SmoothStep(S.y + (p.y - p0.y), P.y, t);
                camPosition = Vector3(P.x, camY, P.z);
                camTarget = Vector3(T.x, engine::Mathf::Lerp(camY - (S.y - A.y), T.y, t), T.z);
            }
            // Landing ends the transition, not the clock: a finished blend stays in this branch
            // until the runner touches down. The height damper is rebuilt at the runner's height
            // so that the next frame does not carry on from the descent.
            if (character->IsGrounded.Get() || (character->inAirJump && moverGrounded)) {
                transitionFromHeight = transitionFromPogostick = false;
                withRoll = false;
                Y = engine::SmoothDampFloat(p.y, ySmoothDuration);
                camPosition = P;
                camTarget = T;
                character->ForceLeaveMetrotube();
            }
            transitionTime += dt;
        }
        character->CheckInAirJump();
        game->UpdateMeters();
        // Must precede the distance booking, or a frame in the air would be credited to the
        // surface and lane just left.
        UpdateInAirRunPosition();
        UpdateRunStateMeters();
        co_await engine::NextFrame();
    }
}

// Lane changes are timed by distance: a length of 30 at speed 60 takes half a second. At a
// standstill the lower bound of 1 makes it 30 seconds.
void Running::HandleSwipe(SwipeDir dir) {
    if (!character || !game) return;
    // A stopped controller (speed 0) must not make a lane change last forever.
    const float duration = characterChangeTrackLength / std::max(game->currentSpeed, 1.0f);
    switch (dir) {
    case SwipeDir::Up:
        character->Jump();
        break;
    case SwipeDir::Down:
        character->Roll();
        break;
    case SwipeDir::Left:
        character->ChangeTrack(-1, duration);
        break;
    case SwipeDir::Right:
        character->ChangeTrack(1, duration);
        break;
    case SwipeDir::None:
        break;
    }
}

void Running::HandleCriticalHit(DieType type) {
    if (type != DieType::Fall && characterCamera) characterCamera->Shake();
    if (game) game->Die();
}

// Puts a helmet on only if at least one is owned and none is active. The owned count is not
// changed here.
void Running::HandleDoubleTap() {
    if (!game) return;
    ICharacterAttachmentCollection& att = *game->contracts.attachment;
    if (game->contracts.profile->GetUpgradeAmount(PropType::helmet) >= 1 &&
        !att.IsActive(AttachmentKind::helmet))
        att.Add(AttachmentKind::helmet);
}

// The offset goes from zero to its full value at mid-tunnel and back: a length of 200 has its
// extreme at 100. The start position is stored with the curve because Begin needs both to find its
// place.
void Running::StartTunnel(float tunnelLength) {
    tunnelStartZ = character ? character->z : 0.0f;
    offsetDeltaCurve = engine::Curve();
    offsetDeltaCurve.AddKey(0.0f, Vector3(0.0f), Vector3(0, -1, 0), Vector3(0, -1, 0));
    offsetDeltaCurve.AddKey(tunnelLength / 2.0f, Vector3(0.0f, tunnelDelta, 0.0f));
    offsetDeltaCurve.AddKey(tunnelLength, Vector3(0.0f), Vector3(0, 0.001f, 0), Vector3(0, 0.001f, 0));
}

namespace {
// Builds a ramp, a level stretch and a ramp back. A stair of 300 with a ramp of 66 reaches the
// full offset at 66, holds it until 234 and is back to zero at 300. The keys stay in rising order
// only if the stair is longer than two ramps.
void StairCurve(engine::Curve& curve, float length, float deltaLength, float delta) {
    curve = engine::Curve();
    curve.AddKey(0.0f, Vector3(0.0f), Vector3(0, -1, 0), Vector3(0, -1, 0));
    curve.AddKey(deltaLength, Vector3(0.0f, delta, 0.0f));
    curve.AddKey(length - deltaLength, Vector3(0.0f, delta, 0.0f));
    curve.AddKey(length, Vector3(0.0f), Vector3(0, 0.001f, 0), Vector3(0, 0.001f, 0));
}
} // namespace

// A slope of 30 degrees turns the root by -30 about x. The stair flag also makes Begin keep the
// offset off the camera position and follow the runner's height whenever the mover is not
// grounded.
void Running::StartUpstair(float stairLength, const Tunnel& section) {
    tunnel = engine::Handle<Tunnel>(&section);
    inStair = true;
    const float angle = section.SlopeDegrees();
    tunnelStartZ = character ? character->z : 0.0f;
    StairCurve(offsetDeltaCurve, stairLength, stairDeltaLength, upstairDelta);
    if (character && character->characterRoot)
        character->characterRoot->SetLocalRotation(engine::Euler(-angle, 0, 0));
}

void Running::StartDownstair(float stairLength, const Tunnel& section) {
    tunnel = engine::Handle<Tunnel>(&section);
    inStair = true;
    // A down-stair's slope is negative: the lean forward is its size.
    const float angle = -section.SlopeDegrees();
    tunnelStartZ = character ? character->z : 0.0f;
    StairCurve(offsetDeltaCurve, stairLength, stairDeltaLength, downstairDelta);
    if (character && character->characterRoot)
        character->characterRoot->SetLocalRotation(engine::Euler(angle, 0, 0));
}

void Running::SetCanJump(bool can) {
    if (character) character->canJump = can;
}

void Running::EndUpstair() {
    inStair = false;
    tunnel.Reset();
    if (character && character->characterRoot)
        character->characterRoot->SetLocalRotation(engine::QuaternionIdentity);
}

void Running::EndDownstair() {
    EndUpstair();
    // A grounded frame in Begin aims the camera height at this value, so one left over from the
    // top of the stair would hold the camera too high.
    if (character) character->lastGroundedY = character->height();
}

// Looks straight down for the surface. A miss or an unlisted tag keeps the previous one.
void Running::UpdateGroundTag(engine::Transform* from) {
    const Vector3 origin =
        from ? from->position() : (character ? character->transform().position() : Vector3(0.0f));
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, Vector3(0, -1, 0), hit) || !hit.collider) return;
    const std::string& tag = hit.collider->tag();
    if (tag == "Ground") {
        currentRunPosition = RunPositions::ground;
        // Touching plain ground breaks a row of train landings.
        if (game) game->contracts.tasks->RemoveProgressForThis(TaskTarget::LandOnTrainInRow);
    } else if (tag == "Station") {
        currentRunPosition = RunPositions::station;
    } else if (tag == "HitStone") {
        currentRunPosition = RunPositions::stone;
        LandedOnTrain(hit.collider);
    }
}

// A roof counts for the statistics only with the helmet on and only while it is not among the
// remembered ones, so hopping on one roof does not add up. The task progress counts each call,
// helmet or not.
void Running::LandedOnTrain(engine::Collider* collider) {
    const engine::Handle<engine::Collider> roof(collider);
    const RunContracts& contracts = game ? game->contracts : NoRunContracts();
    if (contracts.attachment->IsActive(AttachmentKind::helmet) &&
        std::find(GrindedTrains.begin(), GrindedTrains.end(), roof) == GrindedTrains.end()) {
        if (static_cast<int>(GrindedTrains.size()) > GrindedTrainsBufferSize) GrindedTrains.pop_front();
        GrindedTrains.push_back(roof);
        contracts.stats->AddGrindedTrains(1);
    }
    contracts.tasks->PlayerDidThis(TaskTarget::LandOnTrainInRow, 1);
}

// Only ever switches to air. The way back to a surface is UpdateGroundTag on landing.
void Running::UpdateInAirRunPosition() {
    if (character && character->characterController && !character->characterController->isGrounded())
        currentRunPosition = RunPositions::air;
}

void Running::UpdateRunStateMeters() {
    if (!game || !character) return;
    IGameStats& s = *game->contracts.stats;
    // Distance is speed times frame time: 60 at 0.02 seconds adds 1.2. Lanes are credited only on
    // a surface and for indices 0 to 2, while air has its own total below.
    const float d = game->currentSpeed * engine::Time::deltaTime();
    if (currentRunPosition != RunPositions::air && character->trackIndex >= 0 && character->trackIndex <= 2)
        s.AddMetersRunOnLane(character->trackIndex, d);
    switch (currentRunPosition) {
    case RunPositions::ground:
        s.AddMetersRunOn(RunSurface::ground, d);
        break;
    case RunPositions::air:
        s.AddMetersRunOn(RunSurface::air, d);
        break;
    case RunPositions::station:
        s.AddMetersRunOn(RunSurface::station, d);
        break;
    case RunPositions::stone:
    case RunPositions::movingTrain:
        s.AddMetersRunOn(RunSurface::stone, d);
        break;
    }
}

} // namespace game
