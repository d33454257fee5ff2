/*
 * Moves the runner along the track and decides what happens when its trigger capsule touches
 * something. Lane changes, jumps, rolls and gravity work on shared state such as x, z and
 * verticalSpeed, and MoveForward turns that state into one controller move and reads the reached z
 * back. Contacts are sorted by tag, layer and the part of the obstacle that was met, and end in a
 * pickup, a stumble, a bounce, a spent shield or a critical hit, told to others through events.
 * Initialize has to run first, since it finds the colliders and connects the handlers; Restart
 * then puts the state back to the start of a run.
 */
#include "game/run/Character.h"

#include "engine/anim/Animation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LayerNames.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/sequence/myTween.h"
#include "game/common/IPickup.h"
#include "game/common/Layers.h"
#include "game/run/Game.h"
#include "game/run/Running.h"

#include <algorithm>
#include <cmath>
#include <deque>

// Sections: Set-up / Lanes / Jump, gravity and forward motion / Roll / Track pieces and
// checkpoints / Contacts / Stumbles and hits

namespace game {

using engine::Time;
using engine::Vector3;

namespace {
// The function-local static is built on first use, so Instance and OnDestroy share one handle
// without depending on the order in which globals are initialised.
engine::Handle<Character>& CharacterCache() {
    static engine::Handle<Character> h;
    return h;
}
const bool kCharacterRegistered =
    engine::ComponentRegistry::Declare<Character>("Character")
        .Field("initialTrackIndex", &Character::initialTrackIndex)
        .Field("jumpHeightNormal", &Character::jumpHeightNormal)
        .Field("gravity", &Character::gravity)
        .Field("verticalFallSpeedLimit", &Character::verticalFallSpeedLimit)
        .Field("verticalSpeed_jumpTolerance", &Character::verticalSpeed_jumpTolerance)
        .Field("characterAngle", &Character::characterAngle)
        .Field("ColliderTrackWidth", &Character::ColliderTrackWidth)
        .Field("stumbleCornerTolerance", &Character::stumbleCornerTolerance)
        .Field("stumbleDecayTime", &Character::stumbleDecayTime)
        .Field("trainJumpSampleLength", &Character::trainJumpSampleLength)
        .Field("highJumpFactor", &Character::highJumpFactor)
        .Field("doubleJumpHeightFactor", &Character::doubleJumpHeightFactor)
        .Field("glideGravityFactor", &Character::glideGravityFactor)
        .Field("teleportDistance", &Character::teleportDistance);
const bool kModelRegistered = engine::ComponentRegistry::Declare<CharacterModel>("CharacterModel");

// How long a roll lasts when the model has no "roll" clip to time it.
constexpr float kRollWithoutClip = 0.6f;

// Sorts heights into below 0, 0 to just under 70, and 70 upwards. The contact handler compares
// bands, so a pickup at y 75 is not taken while the runner's height is 10, even though the
// colliders touch.
int HeightBand(float y) {
    return y >= 70.0f ? 2 : (y >= 0.0f ? 1 : 0);
}
} // namespace

Character* Character::Instance() {
    return engine::FindSceneInstance(CharacterCache());
}

// ---- Set-up ----

void Character::Initialize() {
    // A second pass would connect the handlers again, and each event would then be handled twice.
    if (initialized_) return;
    initialized_ = true;
    engine::Scene& scene = engine::Scene::Current();
    game = Game::Instance();
    track = Track::Instance();
    running = Running::Instance();
    // Has to come before the code below, which connects to the trigger capsule and remembers the
    // sizes of both colliders.
    FindOrBuildColliders();

    characterModel = gameObject()->GetComponentInChildren<CharacterModel>(true);
    if (!characterModel) {
        engine::GameObject* model = scene.CreateGameObject("Model", &transform());
        characterModel = model->AddComponent<CharacterModel>();
    }
    characterRoot = &characterModel->transform();
    pickupParticles_ = gameObject()->GetComponentInChildren<IPickupParticles>(true);

    // The handlers capture this, so their links are kept in links_ and dropped in OnDestroy.
    links_.push_back(characterColliderTrigger->onTriggerEnter.Connect(
        [this](engine::Collider& c) { OnCharacterColliderEnter(c); }));
    links_.push_back(characterColliderTrigger->onTriggerExit.Connect(
        [this](engine::Collider& c) { OnCharacterColliderExit(c); }));

    // The normal sizes are remembered here, before anything can squeeze the colliders, because the
    // end of a roll restores them from these fields.
    characterControllerCenter = characterController->center;
    characterControllerHeight = characterController->height;
    characterColliderCenter = characterColliderTrigger->center();
    characterColliderHeight = characterColliderTrigger->height();

    if (game) {
        // Leaving the game may cut CheckPointMove off half-way, after it has disabled the
        // controller and set stopColliding. Both are put back here, or the next run would start
        // without a mover and deaf to contacts.
        links_.push_back(game->IsInGame.OnChange.Connect([this](const bool& inGame) {
            if (inGame) return;
            StopAllCoroutines();
            stopColliding = false;
            if (characterController) characterController->SetEnabled(true);
        }));
    }
    links_.push_back(contracts().revive->OnRevive().Connect([this] { HandleRevive(); }));
    links_.push_back(OnLanding.Connect([this](engine::Transform* t) {
        if (t) contracts().tasks->OnChangeIsCharacterOnGround(*t);
    }));
    // While squeezed, the mover spans local y 0 to 4 and the trigger 2 to 6. The mover keeps its
    // feet at 0, so a runner with the default 0 to 10 capsule does not drop when it shrinks.
    links_.push_back(squeezeCollider.OnChange.Connect([this](bool squeezed) {
        if (squeezed) {
            characterController->center = Vector3(0.0f, 2.0f, characterControllerCenter.z);
            characterController->height = 4.0f;
            characterColliderTrigger->SetHeight(4.0f);
            characterColliderTrigger->SetCenter(Vector3(0.0f, 4.0f, characterColliderCenter.z));
        } else {
            characterController->center = characterControllerCenter;
            characterController->height = characterControllerHeight;
            characterColliderTrigger->SetHeight(characterColliderHeight);
            characterColliderTrigger->SetCenter(characterColliderCenter);
        }
    }));
    // jumpHeight is read at take-off, so switching the high jump on or off does not alter a jump
    // already under way.
    links_.push_back(highJump.OnChange.Connect(
        [this](bool on) { jumpHeight = on ? jumpHeightNormal * highJumpFactor : jumpHeightNormal; }));
    // Until the character renderer exists, the roll plays and times its own clip.
    links_.push_back(OnRoll.Connect([this] {
        if (!endRollByClip || !characterModel) return;
        // The previous timer is stopped first, or its end would cut the new roll short. The timer
        // runs on the model, so the StopAllCoroutines of a lane change on the character does not
        // take it away.
        characterModel->StopCoroutine(rollTimer_);
        rollTimer_ = characterModel->StartCoroutine(RollTimer());
    }));
}

void Character::FindOrBuildColliders() {
    // The mover must stand only on walkable solids and pass through the hit boxes, which the
    // collision matrix gives the "Player" layer.
    const int player = engine::LayerNames::NameToLayer("Player");
    if (player >= 0) gameObject()->SetLayer(player);
    characterController = GetComponent<engine::CharacterController>();
    if (!characterController) {
        characterController = gameObject()->AddComponent<engine::CharacterController>();
        characterController->center = Vector3(0.0f, 5.0f, 0.0f);
        characterController->height = 10.0f;
        characterController->radius = 2.0f;
    }
    // The first trigger capsule found is used; a solid capsule is passed over, because contacts
    // are read from a trigger.
    for (engine::CapsuleCollider* c : gameObject()->GetComponentsInChildren<engine::CapsuleCollider>(true))
        if (c->isTrigger()) {
            characterColliderTrigger = c;
            break;
        }
    if (!characterColliderTrigger) {
        engine::GameObject* go = engine::Scene::Current().CreateGameObject("CharacterCollider", &transform());
        go->SetLayer(Layers::Instance().Default);
        characterColliderTrigger = go->AddComponent<engine::CapsuleCollider>();
        characterColliderTrigger->SetIsTrigger(true);
        characterColliderTrigger->SetCenter(Vector3(0.0f, 5.0f, 0.0f));
        characterColliderTrigger->SetRadius(2.0f);
        characterColliderTrigger->SetHeight(10.0f);
    }
    // Contacts are reported only for colliders under a kinematic body.
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (!body) body = gameObject()->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
}

void Character::OnDestroy() {
    links_.clear();
    // The handle is reset only while it still points here, so destroying an old character does not
    // clear the entry of a newer one.
    if (CharacterCache().Get() == this) CharacterCache().Reset();
}

void Character::Restart() {
    trackIndex = trackIndexTarget = initialTrackIndex;
    x = track ? track->GetTrackX(trackIndex) : 0.0f;
    z = 0.0f;
    trackMovement = trackMovementNext = 0;
    trackIndexPosition = static_cast<float>(trackIndex);
    squeezeCollider.Clear();
    highJump.Clear();
    doubleJump.Clear();
    glide.Clear();
    teleport.Clear();
    airMoveUsed_ = false;
    // A timer left over from the last run would otherwise call EndRoll in the middle of a roll in
    // the new one.
    if (characterModel) characterModel->StopCoroutine(rollTimer_);
    const Vector3 start = track ? track->GetPosition(x, 0.0f) : Vector3(0.0f);
    // The runner is placed 5 units up and then swept down by 5, so it meets the track surface
    // through the mover's own collision test instead of being set into it.
    transform().SetPosition(start + Vector3(0.0f, 5.0f, 0.0f));
    if (characterController) characterController->Move({0.0f, -5.0f, 0.0f});
    verticalSpeed = 0.0f;
    inAirJump = false;
    jumpHeight = jumpHeightNormal;
    isJumping = isRolling = false;
    // Left false on purpose of order: with verticalSpeed at 0 the first ApplyGravity merely starts
    // a fall, and a following one, now with a negative speed and the mover on the ground, sets the
    // flag.
    IsGrounded = false;
    lastGroundedY = 0.0f;
    isStumbling = false;
    // Raised whether or not a stumble was running, so listeners have to cope with a stop that had
    // no start.
    OnStopStumble.Invoke();
    startedJumpFromGround = false;
    sameLaneSince_ = Time::time();
    metrotubeColliders.clear();
    isInsideMetrotube = false;
}

bool Character::ShieldActive() const {
    return contracts().attachment->IsActive(AttachmentKind::shield);
}
void Character::EndShield() {
    contracts().attachment->RequestStop(AttachmentKind::shield, StopFlag::Stop);
}
const RunContracts& Character::contracts() const {
    return game ? game->contracts : NoRunContracts();
}
void Character::NotifyPickup(IPickup& pickup) {
    pickup.NotifyPickup(pickupParticles());
}

IPickupParticles& Character::pickupParticles() const {
    return pickupParticles_ ? *pickupParticles_ : NullService<NullPickupParticles>();
}
bool Character::inTransitionFromHeight() const {
    return running && running->transitionFromHeight;
}
bool Character::IsRunningOnGround() const {
    return running && running->currentRunPosition == Running::RunPositions::ground;
}
bool Character::isStairing() const {
    return running && running->inStair;
}
Vector3 Character::GetTrackX() const {
    // Uses trackIndex, the last lane reached, so during a lane change this is still the lane being
    // left. The point lies at track distance 0, not beside the runner.
    return track ? track->GetPosition(track->GetTrackX(trackIndex), 0.0f) : Vector3(0.0f);
}

// ---- Lanes ----

void Character::ChangeTrack(int move, float duration) {
    const float now = Time::time();
    ITasksManager& tasks = *contracts().tasks;
    // The stay ends with any call, including one that only bumps the edge. Whole seconds are
    // reported, so 7.8 seconds in the lane count as 7, and then the progress is taken back and the
    // clock restarts.
    tasks.PlayerDidThis(TaskTarget::StayInOneLane, static_cast<int>(std::floor(now - sameLaneSince_)));
    tasks.RemoveProgressForThis(TaskTarget::StayInOneLane);
    sameLaneSince_ = now;
    // A swipe in the direction already under way is held in trackMovementNext until LaneChange
    // finishes the current lane. There is one slot, so a third quick swipe adds nothing. A move
    // the other way replaces the running change at once.
    if (trackMovement == move)
        trackMovementNext = move;
    else
        ForceChangeTrack(move, duration);
}

void Character::ForceChangeTrack(int move, float duration) {
    // Two lane changes at a time would both write x and trackIndexPosition. This also ends other
    // coroutines on the character, CheckPointMove included.
    StopAllCoroutines();
    StartCoroutine(LaneChange(move, duration));
}

// Each pass of the loop moves by one step of move, and a buffered swipe starts another pass.
// trackIndexTarget jumps to the new lane at the start, trackIndex follows at the end, and
// trackIndexPosition runs between them, so code reading a lane has to choose which of the three it
// means.
engine::Sequence Character::LaneChange(int move, float duration) {
    for (;;) {
        trackMovementNext = 0;
        trackMovement = move;
        const int lanes = track ? track->numberOfTracks : 3;
        const int N = trackIndexTarget + move;
        if (N < 0 || N >= lanes) {
            // Bumping into the edge of the track: no lane change is running afterwards, so a
            // later swipe in the same direction is handled again instead of being buffered.
            trackMovement = 0;
            // With three lanes, a step of +1 from target 2 gives N = 3, which is the right edge; a
            // step of -1 from 0 gives -1, the left one.
            const int edge = N < 0 ? -1 : 1;
            const StumbleHorizontalHit side =
                edge < 0 ? StumbleHorizontalHit::Left : StumbleHorizontalHit::Right;
            if (ShieldActive()) {
                EndShield();
            } else if (isStumbling && edgeBumpStumble_ == edge) {
                // The same wall again while its stumble runs: a player pressing on towards the
                // edge has made one mistake, not two.
                OnEdgeBump.Invoke(side);
            } else {
                HandleStumble(StumbleType::Side, side, StumbleVerticalHit::Middle, "side");
                // Set after HandleStumble, because that call clears it; the other way round, the
                // second bump at the same wall would count as a new stumble.
                edgeBumpStumble_ = edge;
            }
            co_return;
        }
        const float begin = trackIndexPosition;
        const float startX = x;
        const float endX = track ? track->GetTrackX(N) : 0.0f;
        const float dir = N > trackIndexTarget ? 1.0f : (N < trackIndexTarget ? -1.0f : 0.0f);
        const float startRotation = characterRotation;
        OnChangeTrack.Invoke(move < 0 ? OnChangeTrackDirection::Left : OnChangeTrackDirection::Right);
        // The target changes at once, so a reversal counts from the lane being approached. Turning
        // back at position 0.4 on the way from 0 to 1 gives N = 0, and with a duration of 0.3 the
        // return takes 0.4 * 0.3 = 0.12 seconds.
        trackIndexTarget = N;
        // Measured from the current lane position: a reversal mid-way takes the remaining fraction.
        const float T = std::fabs(static_cast<float>(N) - begin) * duration;
        float factor = 0.0f;
        do {
            // T is 0 when the runner already stands on the lane position; the change then
            // completes in one step and the division is avoided. The last step may carry factor
            // past 1, hence the clamp before Bell below.
            factor = T > 0.0f ? factor + Time::deltaTime() / T : 1.0f;
            trackIndexPosition = engine::Mathf::Lerp(begin, static_cast<float>(N), factor);
            x = engine::Mathf::Lerp(startX, endX, factor);
            // The first term leans the model towards the side it moves to. The second fades out
            // the angle an interrupted change left behind, so the model does not snap straight
            // when a new change begins.
            characterRotation = engine::pMath::Bell(engine::Mathf::Clamp01(factor)) * dir * characterAngle +
                                engine::Mathf::Lerp(startRotation, 0.0f, factor);
            if (characterRoot) characterRoot->SetLocalRotation(engine::Euler(0.0f, characterRotation, 0.0f));
            co_await engine::NextFrame();
        } while (factor < 1.0f);
        // Cleared before the buffer is looked at, so that a swipe coming after the change counts
        // as a fresh move and is not buffered with nobody left to pick it up.
        trackMovement = 0;
        trackIndex = N;
        if (trackMovementNext == 0) co_return;
        move = trackMovementNext;
    }
}

engine::Sequence Character::ChangeTrackForCar(float duration) {
    if ((trackIndexTarget == 1 && trackMovement == 0) || trackMovement + trackIndexTarget == 1) return {};
    // The step is the difference to lane 1: +1 from lane 0, -1 from lane 2. The sequence is handed
    // back unstarted as far as this method goes, so the caller has to run it.
    return LaneChange(1 - trackIndexTarget, duration);
}

// ---- Jump, gravity and forward motion ----

float Character::CalculateJumpVerticalSpeed(float h) const {
    // From v * v = 2 * g * h, the take-off speed that is used up exactly at height h. A height of
    // 8 under gravity 100 gives sqrt(1600) = 40.
    return std::sqrt(2.0f * h * gravity);
}

float Character::JumpLength(float speed, float h) const {
    // Rising and falling back take 2 * v / g together. With h 8 and gravity 100 that is 80 / 100 =
    // 0.8 seconds, so a run speed of 50 covers 40 units. It assumes a landing at take-off height
    // and no glide.
    return 2.0f * speed * CalculateJumpVerticalSpeed(h) / gravity;
}

void Character::Jump() {
    if (!canJump) return;
    // Forgives a press that comes just after running off an edge, while the fall is still slow.
    // The tolerance has to be negative to have an effect: at -30, a runner falling at -20 may
    // still jump and one at -35 may not.
    const bool lateJump = !isJumping && verticalSpeed > verticalSpeed_jumpTolerance && verticalSpeed <= 0.0f;
    const bool grounded = MoverGrounded();
    if (grounded || (lateJump && !inTransitionFromHeight())) {
        isJumping = true;
        isFalling = false;
        IsGrounded = false;
        OnJump.Invoke();
        // Under a low bridge the jump is limited by the ceiling.
        verticalSpeed = CalculateJumpVerticalSpeed(isInsideUnderpass ? metrotubeMaxY : jumpHeight);
        if (IsRunningOnGround()) {
            // Opens a new series of downward samples for ApplyGravity, which find out what is
            // being jumped over. The two flags are reset so that the last jump's find is not
            // reported again.
            startedJumpFromGround = true;
            trainJump = stoneJump = false;
            trainJumpSampleZ = z + trainJumpSampleLength;
        }
    } else if ((doubleJump || teleport) && !airMoveUsed_ && (isJumping || isFalling)) {
        // One air move is allowed between landings; ApplyGravity clears the flag on touchdown.
        // When both abilities are active, the teleport takes precedence.
        airMoveUsed_ = true;
        if (teleport) {
            Teleport();
        } else {
            isJumping = true;
            isFalling = false;
            OnJump.Invoke();
            verticalSpeed = CalculateJumpVerticalSpeed(jumpHeight * doubleJumpHeightFactor);
        }
    } else if (verticalSpeed < 0.0f) {
        // Too late for a jump now, so the press is remembered and CheckInAirJump plays it on
        // touchdown.
        inAirJump = true;
    }
}

void Character::Teleport() {
    // Past the first obstacle ahead in the lane when it is within reach, so the hop never lands
    // inside it; otherwise a plain hop.
    float hop = teleportDistance;
    const Vector3 from = transform().position() + Vector3(0.0f, 4.0f, 0.0f);
    engine::RaycastHit hit;
    // With a teleportDistance of 30, an obstacle met within reach whose far face lies 40 ahead
    // gives a hop of max(30, 40 + 4) = 44. If the far face lies 20 ahead, 24 is less than 30 and
    // the plain hop stands.
    if (engine::Physics::Raycast(from, Vector3(0, 0, 1), hit, teleportDistance,
                                 engine::LayerMask::Layer(Layers::Instance().HIT)) &&
        hit.collider)
        hop = std::max(teleportDistance, hit.collider->bounds().max.z - from.z + 4.0f);
    const Vector3 p = transform().position();
    // Set directly instead of through the controller, whose sweep would stop at the obstacle being
    // hopped over. z is read back afterwards because MoveForward builds its next target from it.
    transform().SetPosition(Vector3(p.x, p.y, p.z + hop));
    z = transform().position().z;
    // The contact rules would read the jump from the old place as a contact's start.
    contactFromZ_ = z;
    ++teleports;
}

void Character::CheckInAirJump() {
    if (MoverGrounded() && inAirJump) {
        // The flag is cleared whatever Jump decides, so a press refused by canJump is spent and
        // does not fire later.
        Jump();
        inAirJump = false;
    }
}

void Character::ApplyGravity() {
    const bool grounded = MoverGrounded();
    const auto surface = running ? running->currentRunPosition : Running::RunPositions::ground;
    // The speed test keeps take-off apart from landing: just after a jump begins the mover may
    // still report ground, but the speed is upwards.
    if (verticalSpeed < 0.0f && grounded) {
        // Clearing an obstacle counts only when the jump both began and ended on the ground, so
        // one that ends on a roof is not reported. A train takes precedence over a stone seen in
        // the same jump.
        if (startedJumpFromGround && surface == Running::RunPositions::ground) {
            if (trainJump)
                OnJumpOverTrain.Invoke();
            else if (stoneJump)
                OnJumpOverStone.Invoke();
        }
        if (surface != Running::RunPositions::air) startedJumpFromGround = false;
        // Gravity is still subtracted further down, so a standing runner gets a small negative
        // speed again. That presses it to the ground and brings it back into this branch on the
        // next call.
        verticalSpeed = 0.0f;
        IsGrounded = true;
        airMoveUsed_ = false;
        // Because this branch also runs while simply standing, the flags are what limits OnLanding
        // to one call for each touchdown.
        if (isJumping || isFalling) {
            isJumping = isFalling = false;
            IsGrounded = true;
            OnLanding.Invoke(&transform());
        }
    } else if (startedJumpFromGround && trainJumpSampleZ < z) {
        // A jump from z 100 with a sample length of 10 starts looking once z passes 110. The mark
        // moves on when the ray hits something, to 120 here; until then the ray is cast again at
        // each call.
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(transform().position(), Vector3(0, -1, 0), hit, 40.0f,
                                     engine::LayerMask::Layer(Layers::Instance().HIT))) {
            if (hit.collider->CompareTag("HitTrain"))
                trainJump = true;
            else if (hit.collider->CompareTag("HitStone"))
                stoneJump = true;
            trainJumpSampleZ += trainJumpSampleLength;
        }
    }
    // A glider sinks slowly; it still rises as fast as anyone.
    const float g = glide && verticalSpeed < 0.0f ? gravity * glideGravityFactor : gravity;
    verticalSpeed -= g * Time::deltaTime();
    // Marks the start of a real fall once the speed drops past the limit, so small dips do not
    // count. Rolls and stairs are left out because they force a fast descent of their own. The
    // flag also opens the air move for a runner who ran off an edge without jumping.
    if (!grounded && !isFalling && verticalSpeed < verticalFallSpeedLimit && !isRolling && !isStairing()) {
        isFalling = true;
        OnHangtime.Invoke();
        IsGrounded = false;
    }
}

void Character::MoveForward() {
    const Vector3 p = transform().position();
    const float speed = game ? game->currentSpeed : 0.0f;
    // The target is worked out from the lane offset x and the distance z, and the move is its
    // difference from the present place. A sideways error from an earlier blocked move is thereby
    // made up.
    const Vector3 target = track ? track->GetPosition(x, z + speed * Time::deltaTime()) : Vector3(x, 0.0f, z);
    Vector3 vertical(0.0f, verticalSpeed * Time::deltaTime(), 0.0f);
    if (isStairing() && !isJumping) vertical = Vector3(0.0f, -250.0f, 0.0f); // pressed onto the steps
    const Vector3 horizontal = target - Vector3(p.x, 0.0f, p.z);
    if (characterColliderTrigger) {
        // The place before the move is kept with its frame number, because a contact is reported
        // later and the handler needs to know on which side of the front face it began.
        contactFromZ_ = characterColliderTrigger->bounds().center().z;
        contactFromFrame_ = Time::frameCount();
    }
    // With the controller disabled, the vertical part is left out and nothing blocks the way.
    if (characterController && characterController->enabled())
        characterController->Move(vertical + horizontal);
    else
        transform().SetPosition(p + horizontal);
    // Read back rather than computed, so a runner held up by a solid does not gain distance it
    // never covered.
    z = transform().position().z;
    if (MoverGrounded()) lastGroundedY = p.y;
}

void Character::MoveWithGravity() {
    if (!characterController || !characterController->enabled()) return;
    // Capped at 0, so an upward speed is lost at once: a runner rising at 50 goes to 0 and falls
    // from there. The forward distance is left alone.
    verticalSpeed = std::min(verticalSpeed - gravity * Time::deltaTime(), 0.0f);
    characterController->Move({0.0f, verticalSpeed * Time::deltaTime(), 0.0f});
}

// ---- Roll ----

void Character::Roll() {
    if (isRolling) return;
    // Paired with the Remove in EndRoll under the same key; the guard above keeps a second roll
    // from adding it again.
    squeezeCollider.Add(this);
    // A roll in the air slams the character down.
    verticalSpeed = inTransitionFromHeight() ? -250.0f : -CalculateJumpVerticalSpeed(jumpHeight);
    isRolling = true;
    OnRoll.Invoke();
}

void Character::EndRoll() {
    // The normal size comes back first, and the small downward move then settles the full-height
    // mover on the surface.
    squeezeCollider.Remove(this);
    if (characterController && characterController->enabled()) characterController->Move({0.0f, -2.0f, 0.0f});
    isRolling = false;
}

engine::Sequence Character::RollTimer() {
    engine::Animation* anim = characterModel ? characterModel->GetComponent<engine::Animation>() : nullptr;
    if (anim && anim->State("roll")) {
        // A roll soon after the last may find its clip still fading out at its end: start it over.
        anim->Rewind("roll");
        anim->CrossFade("roll", 0.1f);
        if (anim->State("run")) anim->CrossFadeQueued("run", 0.1f);
        // Ends when the clip has played, or as soon as another clip (a jump) took over.
        co_await engine::WaitForClip(anim, "roll");
    } else {
        co_await engine::WaitSeconds(kRollWithoutClip);
    }
    // The roll may have been ended by something else during the wait, and a second EndRoll would
    // push the runner down again.
    if (isRolling) EndRoll();
}

// ---- Track pieces and checkpoints ----

void Character::CalcOnTrackPiece() {
    if (!track) return;
    const auto& list = track->activeTrackPieces;
    size_t start = 0;
    // The search starts at the piece last stood on, so pieces already passed are not tested again.
    // The old pointer is compared but not followed, since its piece may have left the list; in
    // that case the search starts at the front and the change event reports no old piece.
    auto it = std::find(list.begin(), list.end(), OnTrackPiece);
    if (OnTrackPiece && it != list.end())
        start = static_cast<size_t>(it - list.begin());
    else
        OnTrackPiece = nullptr;
    for (size_t i = start; i < list.size(); ++i) {
        TrackPiece* piece = list[i];
        // Relies on the list being in order of z: the first piece starting ahead of the runner
        // ends the search.
        if (piece->transform().position().z > z) break;
        if (piece->CheckIfOnTrackPiece(z)) {
            if (piece != OnTrackPiece) {
                // The event goes out before OnTrackPiece is updated, so a listener that reads the
                // field still sees the old piece and should use the arguments.
                TrackPiece* old = OnTrackPiece;
                OnChangeOnTrackPiece.Invoke(old, piece);
            }
            OnTrackPiece = piece;
            break;
        }
    }
}

void Character::MoveCharacterToRevivePosition(bool useLast) {
    // A piece without checkpoints has no answer to give: the character revives where it is.
    const TrackPiece* piece = OnTrackPiece && !OnTrackPiece->CheckPoints.empty() ? OnTrackPiece : nullptr;
    int lane = trackIndex;
    if (piece)
        lane = useLast ? piece->GetLastCheckPoint_Number(z) : piece->GetNextCheckPoint_Number(z);
    else
        engine::Log::Warning("Character: no checkpoint on the current piece at z ", z, "; reviving in lane ",
                             lane);
    trackIndex = trackIndexTarget = lane;
    trackIndexPosition = static_cast<float>(lane);
    trackMovement = trackMovementNext = 0;
    x = track ? track->GetTrackX(lane) : 0.0f;
    const Vector3 p = transform().position();
    if (useLast) {
        transform().SetPosition({p.x, 0.0f, p.z});
    } else if (piece) {
        // The checkpoint's z counts from the start of its piece: 30 in a piece at 600 gives 630 on
        // the track. z has to follow the transform here, or MoveForward would pull the runner
        // back.
        const float cz = piece->GetNextCheckPoint_Z(z) + piece->transform().position().z;
        transform().SetPosition({p.x, p.y, cz});
        z = cz;
    }
    // x has been set but the transform has not, so this move carries the runner sideways into the
    // chosen lane.
    MoveForward();
}

void Character::SetBackToCheckPoint(float time) {
    const float newZ = track ? track->GetLastCheckPoint(z) : 0.0f;
    // The lane numbers jump to their final values now, while x and z glide there in
    // CheckPointMove.
    trackIndex = trackIndexTarget = initialTrackIndex;
    trackMovement = trackMovementNext = 0;
    trackIndexPosition = static_cast<float>(initialTrackIndex);
    const float newX = track ? track->GetTrackX(initialTrackIndex) : 0.0f;
    StartCoroutine(CheckPointMove(time, newX, newZ));
}

engine::Sequence Character::CheckPointMove(float time, float newX, float newZ) {
    const float oldX = x, oldZ = z;
    // With no state active, the run does not drive the character while the tween does. Contacts
    // and the controller are switched off as well, so the way back leads through obstacles without
    // hits.
    if (game) game->ChangeState(nullptr);
    stopColliding = true;
    if (characterController) characterController->SetEnabled(false);
    OnTutorialMoveBackToCheckPoint.Invoke(time);
    co_await engine::myTween::Run(time, [this, oldX, oldZ, newX, newZ](float t) {
        x = engine::Mathf::SmoothStep(oldX, newX, t);
        z = engine::Mathf::SmoothStep(oldZ, newZ, t);
    });
    // The mover and the contacts have to be back before the running state takes over in the last
    // line.
    if (characterController) characterController->SetEnabled(true);
    OnTutorialStartFromCheckPoint.Invoke();
    stopColliding = false;
    if (game && running) game->ChangeState(running);
}

void Character::HandleRevive() {
    // Ends a lane change or checkpoint move from before the crash, which would otherwise go on
    // steering the revived runner.
    StopAllCoroutines();
    isStumbling = false;
    OnStopStumble.Invoke();
}

void Character::ForceLeaveMetrotube() {
    // Does not wait for the exit contacts; one that arrives later finds nothing to erase.
    metrotubeColliders.clear();
    isInsideMetrotube = false;
}

// ---- Contacts ----

Character::ImpactX Character::GetImpactX(const engine::Collider& c) const {
    const engine::ColliderBounds A = characterColliderTrigger->bounds(), B = c.bounds();
    // Takes the middle of the overlap, measured from the obstacle's left edge, so the result names
    // a side of the obstacle, not of the runner. With a ColliderTrackWidth of 20, w is 6.6: on an
    // obstacle 20 wide, 3 is Left, 10 is Middle and 17 is Right. An obstacle narrower than 2 * w
    // has no Middle, and Left is tested first.
    const float lo = std::max(A.min.x, B.min.x), hi = std::min(A.max.x, B.max.x);
    const float m = (lo + hi) / 2.0f - B.min.x;
    const float w = 0.33f * ColliderTrackWidth;
    if (m < w) return ImpactX::Left;
    if (m > B.size().x - w) return ImpactX::Right;
    return ImpactX::Middle;
}

Character::ImpactY Character::GetImpactY(const engine::Collider& c) const {
    const engine::ColliderBounds A = characterColliderTrigger->bounds(), B = c.bounds();
    const float lo = std::max(A.min.y, B.min.y), hi = std::min(A.max.y, B.max.y);
    // The overlap's middle as a share of the capsule's height. For a capsule from 0 to 10, a block
    // up to 5 gives 0.25 and is Lower, a tall wall gives 0.5 and is Middle, and a bar from 6
    // upwards gives 0.8 and is Upper. During a roll the capsule is smaller, so the same obstacle
    // can fall into another band.
    const float r = ((lo + hi) / 2.0f - A.min.y) / A.size().y;
    if (r < 0.33f) return ImpactY::Lower;
    if (r < 0.66f) return ImpactY::Middle;
    return ImpactY::Upper;
}

Character::ImpactZ Character::GetImpactZ(const engine::Collider& c) const {
    const engine::ColliderBounds B = c.bounds();
    // Long obstacles get a fixed corner at both ends: from 100 to 160 with a tolerance of 15,
    // Before ends at 115 and After begins past 145. Short ones are split in half, so from 100 to
    // 110 the only Middle is exactly 105.
    const float t = B.size().z > 30.0f ? stumbleCornerTolerance : B.size().z / 2.0f;
    if (z > B.max.z - t) return ImpactZ::After;
    if (z >= B.min.z + t) return ImpactZ::Middle;
    return ImpactZ::Before;
}

Character::ObstacleType Character::ObstacleTypeByTag(const std::string& tag) {
    if (tag == "JumpStone") return ObstacleType::JumpStone;
    if (tag == "RollBarrier") return ObstacleType::RollBarrier;
    if (tag == "JumpBarrier") return ObstacleType::JumpBarrier;
    if (tag == "JumpTrain") return ObstacleType::JumpTrain;
    return ObstacleType::None;
}

void Character::OnCharacterColliderEnter(engine::Collider& c) {
    if (!game || !game->IsInGame.Get()) return;
    const std::string& tag = c.tag();
    // Underpasses and tubes are handled ahead of the stopColliding test, so their lists stay right
    // while other contacts are ignored.
    if (tag == "Underpass") {
        // Kept as a list without duplicates: adjoining underpasses overlap, and the flag must hold
        // until the last one is left, while one exit has to be enough to remove an entry.
        if (std::find(underpassColliders.begin(), underpassColliders.end(), &c) == underpassColliders.end())
            underpassColliders.push_back(&c);
        isInsideUnderpass = !underpassColliders.empty();
        // Shared with the tube rule below, so the volume entered last sets the limit. A roof at 20
        // with a clearance of 4 gives 16.
        metrotubeMaxY = c.bounds().max.y - metrotubeRoofClearance;
        return;
    }
    if (tag == "Metrotube") {
        if (std::find(metrotubeColliders.begin(), metrotubeColliders.end(), &c) == metrotubeColliders.end())
            metrotubeColliders.push_back(&c);
        isInsideMetrotube = !metrotubeColliders.empty();
        metrotubeMaxY = c.bounds().max.y - metrotubeRoofClearance;
        return;
    }
    const int layer = c.gameObject()->layer();
    if (stopColliding || layer == Layers::Instance().KeepOnHelmet) return;

    if (IPickup* pickup = c.gameObject()->GetComponentInChildren<IPickup>()) {
        // A pickup in another height band is not taken, and the contact goes on to the rules
        // below.
        if (HeightBand(height()) == HeightBand(pickup->transform().position().y)) {
            NotifyPickup(*pickup);
            return;
        }
    }
    // A tramcar stop is told and the contact goes on through the remaining rules.
    if (ITramcarPickup* stop = c.gameObject()->GetComponentInChildren<ITramcarPickup>()) stop->NotifyTake();

    const std::string& name = c.name();
    if (layer == Layers::Instance().Default) {
        if (c.isTrigger() && MoverGrounded()) IsGrounded = true;
        if (!c.isTrigger()) return;
        const ObstacleType t = ObstacleTypeByTag(tag);
        if (t != ObstacleType::None) {
            // Remembered together with the lane, so that the exit handler can tell an obstacle
            // that was passed from one that was dodged.
            lastObstacleTriggerType = t;
            lastObstacleTriggerTrackIndex = trackIndex;
        }
        if (name == "fall") {
            // NotifyCriticalHit derives the kind of hit from lastHitTag, so the tag has to be
            // stored first.
            lastHitTag = tag;
            OnFallIntoCliff.Invoke();
            NotifyCriticalHit();
        }
        return;
    }
    if (c.isTrigger()) {
        // Triggers on the remaining layers are soft obstacles: they cost the shield or a stumble,
        // but cause no critical hit.
        if (ShieldActive())
            EndShield();
        else if (name == "bush")
            HandleStumble(StumbleType::Bush, StumbleHorizontalHit::Center, StumbleVerticalHit::Lower, name);
        else
            HandleStumble(StumbleType::Normal, StumbleHorizontalHit::Center, StumbleVerticalHit::Middle,
                          name);
        return;
    }

    lastHitTag = tag;
    const ImpactX ix = GetImpactX(c);
    const ImpactY iy = GetImpactY(c);
    const ImpactZ iz = GetImpactZ(c);
    const engine::ColliderBounds A = characterColliderTrigger->bounds(), B = c.bounds();
    const float px = transform().position().x, cx = B.center().x;
    // d is the direction towards the obstacle's centre, +1 for right. The runner moves into it
    // when the lane change goes that way, or when it is straight ahead.
    const int d = px < cx ? 1 : (px > cx ? -1 : 0);
    const bool movesInto = d == 0 || trackMovement == d;
    // A front contact is first seen one physics step after the move that made it, when the capsule
    // may already have run past the front face; where the contact began decides.
    const bool recent = contactFromFrame_ >= Time::frameCount() - 1;
    // If the capsule's centre was at 98 before the move and is at 101 now, with the front face at
    // 100, fromZ is 98 and the contact still counts as frontal. A record older than one frame is
    // not used.
    const float fromZ = recent ? std::min(A.center().z, contactFromZ_) : A.center().z;
    // Beside the middle of a long obstacle the contact is always a side one. Near its front it is
    // one only if it began past the front face while moving towards the obstacle.
    const bool sideContact =
        iz == ImpactZ::Middle || (iz == ImpactZ::Before && fromZ >= B.min.z && movesInto);
    const bool shield = ShieldActive();
    const bool bounceOnly = layer == Layers::Instance().HitBounceOnly;
    // A moving train closes at up to three times the run speed, so when its contact is seen its
    // front may already be past the runner's centre: the rules below would read that as a side
    // contact, or as running alongside it, and the runner went through trains at 240 units/s.
    // Met within its lane's middle, a moving train is met head-on whatever the depth.
    if (tag == "HitMovingTrain" && iz != ImpactZ::After && std::fabs(px - cx) < 0.5f * ColliderTrackWidth) {
        if (shield)
            HandleShieldDisplace(c);
        else {
            // Called before the critical hit, so listeners learn how the runner was struck before
            // they learn the kind of hit.
            HitByTrainSequence();
            NotifyCriticalHit();
        }
        return;
    }

    if (sideContact) {
        if (laneChangeRunning()) {
            // Sends the runner back to the lane it came from. The target is already the new lane,
            // so going from 1 to 2 and bouncing by -1 gives 1 again. The direction differs from
            // the current one, so ChangeTrack acts at once instead of buffering.
            const bool tutorial = game->IsRunningOnTutorialTrack();
            ChangeTrack(-trackMovement, tutorial ? sideBounceDurationTutorial : sideBounceDuration);
        }
        // A contact in the middle part matches neither branch and costs nothing beyond the bounce.
        if (ix == ImpactX::Right) {
            if (shield)
                EndShield();
            else
                HandleStumble(StumbleType::Normal, StumbleHorizontalHit::Right, StumbleVerticalHit::Middle,
                              name);
        } else if (ix == ImpactX::Left) {
            if (shield)
                EndShield();
            else
                HandleStumble(StumbleType::Normal, StumbleHorizontalHit::Left, StumbleVerticalHit::Middle,
                              name);
        }
        return;
    }
    if (ix != ImpactX::Middle && laneChangeRunning()) { // a corner while changing lanes
        // Trains arriving here were met off their middle, since the rule above has dealt with
        // those closer to the lane's centre.
        if (iz == ImpactZ::Before && movesInto) {
            if (tag == "HitMovingTrain") {
                if (shield)
                    HandleShieldDisplace(c);
                else {
                    HitByTrainSequence();
                    NotifyCriticalHit();
                }
            } else if (bounceOnly) {
                if (shield)
                    EndShield();
                else
                    HandleStumble(StumbleType::Normal, StumbleHorizontalHit::Center,
                                  StumbleVerticalHit::Lower, name);
            } else {
                ForceChangeTrack(-trackMovement, cornerBounceDuration);
            }
        } else if (bounceOnly) {
            ForceChangeTrack(-trackMovement, cornerBounceDuration);
        }
        const bool sh = ShieldActive();
        if (ix == ImpactX::Right) {
            if (sh)
                EndShield();
            else
                HandleStumble(StumbleType::Normal, StumbleHorizontalHit::RightCorner,
                              StumbleVerticalHit::Middle, name);
        } else {
            if (sh)
                EndShield();
            else
                HandleStumble(StumbleType::Normal, StumbleHorizontalHit::LeftCorner,
                              StumbleVerticalHit::Middle, name);
        }
        return;
    }
    if (iz != ImpactZ::Before) return; // behind the front part, straight on: nothing
    if (iy == ImpactY::Lower) {
        // A low obstacle trips the runner: the speed is set for a hop of lowHitHopHeight, and a
        // stumble follows without a critical hit.
        verticalSpeed = std::sqrt(2.0f * lowHitHopHeight * gravity);
        if (shield)
            EndShield();
        else
            HandleStumble(StumbleType::Normal, StumbleHorizontalHit::Center, StumbleVerticalHit::Lower, name);
    } else if (tag == "HitMovingTrain") {
        if (shield)
            HandleShieldDisplace(c);
        else {
            HitByTrainSequence();
            NotifyCriticalHit();
        }
    } else {
        const StumbleVerticalHit v =
            iy == ImpactY::Middle ? StumbleVerticalHit::Middle : StumbleVerticalHit::Upper;
        if (shield)
            HandleShieldDisplace(c);
        else {
            // The stumble is announced ahead of the critical hit, and lastHitTag, stored above,
            // tells which kind of hit it was.
            HandleStumble(StumbleType::Normal, StumbleHorizontalHit::Center, v, name);
            NotifyCriticalHit();
        }
    }
}

void Character::OnCharacterColliderExit(engine::Collider& c) {
    const std::string& tag = c.tag();
    if (tag == "Underpass") {
        // There is no test for a running game here, unlike on entry, so a volume left after the
        // run has ended is still taken off the list.
        std::erase(underpassColliders, &c);
        isInsideUnderpass = !underpassColliders.empty();
        return;
    }
    if (tag == "Metrotube") {
        std::erase(metrotubeColliders, &c);
        isInsideMetrotube = !metrotubeColliders.empty();
        return;
    }
    // Reports an obstacle as passed when it is the kind entered last and the lane is unchanged.
    // trackIndex moves at the end of a lane change, so a dodge completed in between cancels the
    // report.
    const ObstacleType t = ObstacleTypeByTag(tag);
    if (t != ObstacleType::None && t == lastObstacleTriggerType &&
        trackIndex == lastObstacleTriggerTrackIndex)
        OnPassedObstacle.Invoke(t);
}

// ---- Stumbles and hits ----

void Character::HandleStumble(StumbleType type, StumbleHorizontalHit h, StumbleVerticalHit v,
                              const std::string& name) {
    if (game && game->IsInFlypackMode()) return;
    // Any new stumble forgets the wall of the last one; LaneChange sets the mark again after this
    // call when the cause was an edge.
    edgeBumpStumble_ = 0;
    // Raised before the flag is set: the controller reads isStumbling to tell a second stumble.
    OnStumble.Invoke(type, h, v, name);
    StartStumble();
}

void Character::StartStumble() {
    isStumbling = true;
    if (!(game && game->IsRunningOnTutorialTrack())) contracts().characterRendering->PlayStumbleEffect();
    if (characterModel) {
        characterModel->StopCoroutine(stumbleTimer_); // a fresh stumble restarts the decay
        // Runs on the model, because the next lane change calls StopAllCoroutines on the
        // character; a timer there would be lost and the stumble would not wear off.
        stumbleTimer_ = characterModel->StartCoroutine(StumbleTimer());
    }
}

engine::Sequence Character::StumbleTimer() {
    co_await engine::WaitSeconds(stumbleDecayTime);
    StopStumble();
}

void Character::StopStumble() {
    isStumbling = false;
    // Once the stumble is over, bumping the same wall counts as a new mistake.
    edgeBumpStumble_ = 0;
    OnStopStumble.Invoke();
}

void Character::NotifyCriticalHit() {
    // A tag outside the list still raises the event, with None, so listeners have to expect that
    // value.
    CriticalHitType type = CriticalHitType::None;
    if (lastHitTag == "HitReal")
        type = CriticalHitType::Piece;
    else if (lastHitTag == "HitTrain")
        type = CriticalHitType::Train;
    else if (lastHitTag == "HitStone")
        type = CriticalHitType::Stone;
    else if (lastHitTag == "HitBarrier")
        type = CriticalHitType::Barrier;
    else if (lastHitTag == "HitMovingTrain")
        type = CriticalHitType::MovingTrain;
    else if (lastHitTag == "FallCliff")
        type = CriticalHitType::FallCliff;
    OnCriticalHit.Invoke(type);
}

void Character::HitByTrainSequence() {
    // The helmet changes which event is raised, not whether the hit is critical: callers go on to
    // NotifyCriticalHit in both cases.
    if (contracts().attachment->IsActive(AttachmentKind::helmet))
        OnJumpIfHitByTrain.Invoke();
    else
        OnHitByTrain.Invoke();
}

void Character::HandleShieldDisplace(engine::Collider& c) {
    // The shield is spent first, whatever way out is found. The ways are tried in a fixed order:
    // move to the next checkpoint, roll under, jump over, clear a moving train, and last dodge
    // into another lane.
    EndShield();
    const engine::ColliderBounds B = c.bounds();
    const float h = height();
    const float speed = game ? game->currentSpeed : 0.0f;
    if (c.CompareTag("HitReal")) {
        MoveCharacterToRevivePosition(false);
    } else if (B.min.y > h + 6.0f) {
        // The obstacle's underside is more than 6 above the runner, and the squeezed trigger
        // reaches local y 6, so a roll fits beneath it.
        Roll();
    } else if (B.max.y < h + jumpHeightNormal - 2.0f) {
        // Chosen when the top leaves 2 units to spare: from height 0 with a normal jump of 20,
        // anything below 18. The state is set here rather than through Jump, whose canJump and
        // ground tests could refuse.
        isJumping = true;
        isFalling = false;
        IsGrounded = false;
        OnJump.Invoke();
        verticalSpeed = CalculateJumpVerticalSpeed(jumpHeight);
    } else if (c.CompareTag("HitMovingTrain")) {
        if (OnTrackPiece) OnTrackPiece->DeactiveObstacles(*c.gameObject(), z + speed);
    } else {
        // Look for a lane that is free for the next second of running.
        std::vector<engine::Collider*> blocking;
        if (OnTrackPiece) {
            const int hit = Layers::Instance().HIT, bounce = Layers::Instance().HitBounceOnly;
            // Walks the piece's objects level by level without recursion, gathering the solid
            // colliders that could stand in the way.
            std::deque<engine::Transform*> open{&OnTrackPiece->transform()};
            while (!open.empty()) {
                engine::Transform* t = open.front();
                open.pop_front();
                std::vector<engine::Collider*> own;
                t->gameObject()->GetComponents<engine::Collider>(own);
                for (engine::Collider* rc : own) {
                    const int l = rc->gameObject()->layer();
                    const engine::ColliderBounds b = rc->bounds();
                    // speed is the distance covered in one second, so at z 500 and speed 80 a
                    // collider counts when it overlaps 500 to 580.
                    if (!rc->isTrigger() && (l == hit || l == bounce) && b.min.z <= z + speed && b.max.z >= z)
                        blocking.push_back(rc);
                }
                std::vector<engine::Transform*> kids = t->children();
                // Siblings are visited from near to far, and the stable sort keeps equal ones in
                // their given order, which makes the single pass over blocking below repeatable.
                std::stable_sort(kids.begin(), kids.end(), [](auto* a, auto* b) {
                    return a->localPosition().z < b->localPosition().z;
                });
                open.insert(open.end(), kids.begin(), kids.end());
            }
        }
        const float s = track ? track->trackSpacing : 20.0f;
        // From a side lane the only neighbour is the middle one. From the middle, lane 0 is tried
        // first and lane 2 is the fallback.
        int candidate = trackIndex != 1 ? 1 : 0;
        for (engine::Collider* rc : blocking) {
            const engine::ColliderBounds b = rc->bounds();
            // The strips assume that lane 1 is centred on x 0. With a spacing of 20, lane 0 is
            // tested from -20 to -10, lane 1 from -10 to 10 and lane 2 from 10 to 20.
            if (candidate == 0 && b.max.x > -s && b.min.x < -0.5f * s) candidate = 2;
            if ((candidate == 2 && b.max.x > 0.5f * s && b.min.x < s) ||
                (candidate == 1 && b.max.x > -0.5f * s && b.min.x < 0.5f * s)) {
                // No lane is free, so the runner stays and the obstacles ahead are dealt with
                // instead.
                if (OnTrackPiece) OnTrackPiece->DeactiveObstacles(*c.gameObject(), z + speed);
                return;
            }
        }
        // The step is a difference of lanes: -1 from lane 2 to the middle, +1 from the middle to
        // lane 2. The forced form is used so that the dodge is not buffered behind a change in the
        // same direction.
        ForceChangeTrack(candidate - trackIndex, shieldDodgeDuration);
    }
}

} // namespace game
