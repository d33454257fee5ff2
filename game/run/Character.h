#pragma once
// The player's runner: its lane, its distance along the track, its vertical motion (jump,
// gravity, landing, roll), the capsule mover, and the contacts of its trigger capsule (stumbles
// and critical hits). The running state drives it every frame.
//
// Sections: Enumerations / Events / Movement / Collisions / Fields

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Variable.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/sequence/Sequence.h"
#include "game/common/IPickup.h"
#include "game/common/IPickupParticles.h"
#include "game/run/RunContracts.h"
#include "game/track/Track.h"
#include "game/track/TrackPiece.h"

#include <string>
#include <vector>

namespace game {

class Game;
class Running;
class CharacterCamera;

/// The character model: runs the stumble timer, so that a lane change (which stops the
/// character's own sequences) does not cancel it.
class CharacterModel : public engine::Behaviour {
public:
    const char* TypeName() const override { return "CharacterModel"; }
};

class Character : public engine::Behaviour, public IPickupCollector {
public:
    // ---- Enumerations ----
    RW_ENUM_NESTED(OnChangeTrackDirection, Left = 0, Right = 1)
    RW_ENUM_NESTED(CriticalHitType, Piece = 0, Train = 1, Stone = 2, Barrier = 3, MovingTrain = 4,
                   FallCliff = 5, None = 6)
    RW_ENUM_NESTED(ImpactX, Left = 0, Middle = 1, Right = 2)
    RW_ENUM_NESTED(ImpactY, Upper = 0, Middle = 1, Lower = 2)
    RW_ENUM_NESTED(ImpactZ, Before = 0, Middle = 1, After = 2)
    RW_ENUM_NESTED(ObstacleType, JumpTrain = 0, JumpStone = 1, RollBarrier = 2, JumpBarrier = 3, None = 4)
    RW_ENUM_NESTED(StumbleType, Normal = 0, Bush = 1, Side = 2)
    RW_ENUM_NESTED(StumbleHorizontalHit, Left = 0, LeftCorner = 1, Center = 2, RightCorner = 3, Right = 4)
    RW_ENUM_NESTED(StumbleVerticalHit, Upper = 0, Middle = 1, Lower = 2)

    static Character* Instance();

    // ---- Events ----
    engine::Event<OnChangeTrackDirection> OnChangeTrack;
    engine::Event<> OnJump, OnRoll, OnHangtime, OnJumpOverTrain, OnJumpOverStone;
    engine::Event<engine::Transform*> OnLanding;
    engine::Event<TrackPiece*, TrackPiece*> OnChangeOnTrackPiece;
    engine::Event<float> OnTutorialMoveBackToCheckPoint;
    engine::Event<> OnTutorialStartFromCheckPoint;
    engine::Event<CriticalHitType> OnCriticalHit;
    engine::Event<StumbleType, StumbleHorizontalHit, StumbleVerticalHit, std::string> OnStumble;
    engine::Event<> OnStopStumble, OnHitByTrain, OnJumpIfHitByTrain, OnFallIntoCliff;
    /// A swipe into the edge the runner is still stumbling from: the bump shows (Left or Right)
    /// but is no second stumble.
    engine::Event<StumbleHorizontalHit> OnEdgeBump;
    engine::Event<ObstacleType> OnPassedObstacle;

    // ---- Movement ----
    /// Once, by the run controller when it is created.
    void Initialize();
    /// At the start of each run's intro.
    void Restart();
    /// move = -1 left, +1 right; one change in the same direction is buffered.
    void ChangeTrack(int move, float duration);
    /// Stops the running change and starts a new one from the current lane position, so a
    /// reversal takes only the remaining fraction of the duration.
    void ForceChangeTrack(int move, float duration);
    /// A lane change to the centre lane for the tramcar's caller to run; empty when none is needed.
    engine::Sequence ChangeTrackForCar(float duration);
    void Jump();
    void CheckInAirJump();
    /// The teleport hop: forward by teleportDistance, or just past the obstacle ahead in the lane.
    void Teleport();
    void Roll();
    void EndRoll();
    void ApplyGravity();
    void MoveForward();
    void CalcOnTrackPiece();
    void MoveWithGravity();
    float CalculateJumpVerticalSpeed(float height) const;
    float CalculateJumpVerticalSpeed() const { return CalculateJumpVerticalSpeed(jumpHeight); }
    /// Distance covered in the air by a jump of `height` at forward `speed`.
    float JumpLength(float speed, float height) const;
    engine::Vector3 GetTrackX() const;
    bool IsRunningOnGround() const;
    bool isStairing() const;
    bool IsAboveGround() const { return height() > 20.0f; }
    void MoveCharacterToRevivePosition(bool useLast);
    void SetBackToCheckPoint(float time);
    void HandleRevive();
    void ForceLeaveMetrotube();
    float height() const { return transform().position().y; }
    /// Game time of the last lane change (or of the run's start).
    float sameLaneSince() const { return sameLaneSince_; }
    bool laneChangeRunning() const { return trackMovement != 0; }

    // ---- Collisions ----
    void OnCharacterColliderEnter(engine::Collider& c);
    void OnCharacterColliderExit(engine::Collider& c);
    ImpactX GetImpactX(const engine::Collider& c) const;
    ImpactY GetImpactY(const engine::Collider& c) const;
    ImpactZ GetImpactZ(const engine::Collider& c) const;
    static ObstacleType ObstacleTypeByTag(const std::string& tag);
    void HandleStumble(StumbleType type, StumbleHorizontalHit h, StumbleVerticalHit v,
                       const std::string& name);
    void StartStumble();
    void StopStumble();
    void NotifyCriticalHit();
    void HitByTrainSequence();
    void HandleShieldDisplace(engine::Collider& c);

    // ---- Fields ----
    int trackIndex = 1;
    int initialTrackIndex = 1;
    int trackIndexTarget = 1;
    float trackIndexPosition = 1.0f;
    int trackMovement = 0;
    int trackMovementNext = 0;
    float x = 0.0f;
    float z = 0.0f;
    float verticalSpeed = 0.0f;
    float lastGroundedY = 0.0f;
    float jumpHeight = 20.0f;
    float jumpHeightNormal = 20.0f;
    float gravity = 200.0f;
    float verticalFallSpeedLimit = -1.0f;
    float verticalSpeed_jumpTolerance = -30.0f;
    float characterAngle = 45.0f;
    float characterRotation = 0.0f;
    float ColliderTrackWidth = 17.0f;
    float stumbleCornerTolerance = 15.0f;
    float stumbleDecayTime = 5.0f;
    float trainJumpSampleLength = 10.0f;
    // Contact rules.
    /// Inside a metro tube the character is held this far under its roof.
    float metrotubeRoofClearance = 3.0f;
    /// Seconds of the bounce back to the lane a side contact came from (normal / tutorial track).
    float sideBounceDuration = 0.5f;
    float sideBounceDurationTutorial = 0.2f;
    /// Seconds of the bounce off a corner met while changing lanes.
    float cornerBounceDuration = 0.5f;
    /// Seconds of the dodge to a free lane after the shield pushed an obstacle aside.
    float shieldDodgeDuration = 0.2f;
    /// Height of the hop over a foot-height obstacle met head-on.
    float lowHitHopHeight = 8.0f;
    float trainJumpSampleZ = 0.0f;
    bool trainJump = false, stoneJump = false, startedJumpFromGround = false;
    bool canJump = true;
    bool isJumping = false, isFalling = false, isRolling = false, isStumbling = false, inAirJump = false;
    engine::Variable<bool> IsGrounded{false};
    engine::VariableBool squeezeCollider;
    // Movement the worn rides lend (each a set of owners, so two rides lending one overlap safely).
    /// Jumps reach jumpHeightNormal x highJumpFactor (super shoes, the jumper helmet).
    engine::VariableBool highJump;
    /// One more jump in the air before landing.
    engine::VariableBool doubleJump;
    /// Falls at glideGravityFactor of the gravity.
    engine::VariableBool glide;
    /// A jump made while already in the air hops forward past what is ahead instead.
    engine::VariableBool teleport;
    float highJumpFactor = 1.6f;
    float doubleJumpHeightFactor = 0.8f;
    float glideGravityFactor = 0.35f;
    float teleportDistance = 60.0f;
    /// Teleports since the run began.
    int teleports = 0;
    bool stopColliding = false;
    engine::Vector3 characterControllerCenter{0.0f};
    float characterControllerHeight = 0.0f;
    engine::Vector3 characterColliderCenter{0.0f};
    float characterColliderHeight = 0.0f;
    bool isInsideMetrotube = false;
    float metrotubeMaxY = 0.0f;
    std::vector<engine::Collider*> metrotubeColliders;
    bool isInsideUnderpass = false;
    std::vector<engine::Collider*> underpassColliders;
    /// The laid piece under the character (the track clears it on Restart).
    TrackPiece* OnTrackPiece = nullptr;
    std::string lastHitTag;
    ObstacleType lastObstacleTriggerType = ObstacleType::None;
    int lastObstacleTriggerTrackIndex = -1;
    /// Until the character renderer exists the character plays the model's "roll" clip itself and
    /// ends the roll when the clip has played or stopped.
    bool endRollByClip = true;

    engine::Transform* characterRoot = nullptr;
    CharacterModel* characterModel = nullptr;
    /// The capsule mover on the character's object (on the "Player" layer: it stands on walkable
    /// solids and passes through hit boxes).
    engine::CharacterController* characterController = nullptr;
    /// The watched trigger capsule on a child object on "Default" (it meets every layer).
    engine::CapsuleCollider* characterColliderTrigger = nullptr;
    Game* game = nullptr;
    Track* track = nullptr; ///< `Track::Instance`
    Running* running = nullptr;

    /// The character's pickup-effects object, handed to every pickup (a do-nothing one until the
    /// character has its own).
    IPickupParticles& pickupParticles() const;
    /// Collects `pickup` with the character's effects object (contacts and magnets alike).
    void NotifyPickup(IPickup& pickup) override;
    /// The run controller's contracts (do-nothing ones without a controller).
    const RunContracts& contracts() const;

    void OnDestroy() override;
    const char* TypeName() const override { return "Character"; }

private:
    engine::Sequence LaneChange(int move, float duration);
    engine::Sequence StumbleTimer();
    engine::Sequence RollTimer();
    engine::Sequence CheckPointMove(float time, float newX, float newZ);
    bool ShieldActive() const;
    void EndShield();
    bool inTransitionFromHeight() const;
    bool MoverGrounded() const { return characterController && characterController->isGrounded(); }
    void FindOrBuildColliders();
    float sameLaneSince_ = 0.0f;
    engine::SequenceId stumbleTimer_ = 0, rollTimer_ = 0;
    /// The edge (-1 left, 1 right) whose bump started the stumble that is running; 0 for none.
    int edgeBumpStumble_ = 0;
    /// The double jump or teleport of the current time in the air was used.
    bool airMoveUsed_ = false;
    /// Centre z of the trigger capsule before the last move: where a contact found by the next
    /// physics step began.
    float contactFromZ_ = 0.0f;
    int64_t contactFromFrame_ = -10;
    bool initialized_ = false;
    IPickupParticles* pickupParticles_ = nullptr;
    std::vector<engine::ScopedConnection> links_;
};

} // namespace game
