/*
 * Throws the runner along a fixed arc and hands it back to the running state. Begin switches
 * collisions off, pauses the attachments, lays out coins and a bonus box, then places the runner
 * by progress along the course each frame. Reaching the end or swiping down leads to EndSpring,
 * which undoes those switches and changes state. A separate clean-up sequence outlives the arc and
 * removes the coins and the box.
 */
#include "game/run/SpringJump.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SmoothDamp.h"
#include "engine/core/Time.h"
#include "engine/sequence/myTween.h"
#include "game/common/ISpringBonusBox.h"
#include "game/run/Character.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Game.h"
#include "game/run/Running.h"
#include "game/track/InAirCoinsManager.h"

#include <cmath>

namespace game {

using engine::Vector3;
using engine::Mathf::Lerp;

namespace {
engine::Handle<SpringJump>& SpringJumpCache() {
    static engine::Handle<SpringJump> h;
    return h;
}
const bool kSpringJumpRegistered =
    engine::ComponentRegistry::Declare<SpringJump>("SpringJump")
        .Field("cameraOffset", &SpringJump::cameraOffset)
        .Field("cameraAimOffset", &SpringJump::cameraAimOffset)
        .Field("jumpHeight", &SpringJump::jumpHeight)
        .Field("jumpDistance", &SpringJump::jumpDistance)
        .Field("characterChangeTrackLength", &SpringJump::characterChangeTrackLength)
        .Field("smoothCameraXDuration", &SpringJump::smoothCameraXDuration)
        .Field("fadeInPosition", &SpringJump::fadeInPosition)
        .Field("hangtimePosition", &SpringJump::hangtimePosition)
        .Field("finalJumpSpeed", &SpringJump::finalJumpSpeed)
        .Field("rows", &SpringJump::rows)
        .Field("startRowPosition", &SpringJump::startRowPosition)
        .Field("endRowPosition", &SpringJump::endRowPosition);
} // namespace

SpringJump* SpringJump::Instance() {
    return engine::FindSceneInstance(SpringJumpCache());
}

void SpringJump::Start() {
    FindCollaborators();
}

// Does nothing once a controller has been found, so the menu subscription is made once. If Start
// comes too early to find one, Begin tries again.
void SpringJump::FindCollaborators() {
    if (game_) return;
    game_ = Game::Instance();
    character_ = Character::Instance();
    camera_ = CharacterCamera::Instance();
    coinsManager_ = engine::Scene::Current().FindObjectOfType<SpringJumpCoinsManager>(true);
    bonusBox_ = engine::Scene::Current().FindObjectOfType<ISpringBonusBox>(true);
    // Left for the menu in mid-arc or before the clean-up: the box must not wait on the next run.
    if (game_)
        menuLink_ = game_->OnStageMenuSequence.Connect([this] {
            if (bonusBox_) bonusBox_->Clear();
        });
    // A curve that already has keys is kept. The default peaks at 45% of the distance, where the
    // runner is at full jump height.
    if (jumpCurve.empty()) {
        // A bell that rises quickly and lands steeply, like a spring's throw.
        jumpCurve.AddKey(0.0f, 0.0f, 3.0f, 3.0f);
        jumpCurve.AddKey(0.45f, 1.0f, 0.0f, 0.0f);
        jumpCurve.AddKey(1.0f, 0.0f, -3.5f, -3.5f);
    }
}

// Both bounds are excluded: 10 rows with start 2 and end 6 give 3, 4 and 5.
std::vector<int> SpringJump::RowIndices(int rowCount, int startRow, int endRow) {
    std::vector<int> out;
    for (int i = 0; i < endRow && i < rowCount; ++i)
        if (i > startRow) out.push_back(i);
    return out;
}

engine::Sequence SpringJump::Begin() {
    FindCollaborators();
    if (!game_ || !character_) co_return;
    const RunContracts& c = game_->contracts;
    isActive = true;
    ended_ = false;
    reachedHangtime = false;
    c.characterRendering->HideBlobShadow();
    character_->inAirJump = false;
    character_->IsGrounded = false;
    c.flight->StartFlightPowerup(powerType);
    c.attachment->PauseInFlypackMode();
    if (character_->isStumbling) character_->StopStumble();
    if (character_->characterController) character_->characterController->detectCollisions = false;
    OnStart.Invoke();

    const Vector3 start = character_->transform().position();
    const float startZ = character_->z, endZ = startZ + jumpDistance;
    // Speed is read once, so a level speed that rises in mid-arc does not change the throw. The
    // minimum of 1 keeps the runner advancing, without which the loop would never reach its end.
    const float speed = std::max(game_->currentSpeed, 1.0f);
    const float startHeight = start.y;
    // Started as its own sequence because this one is dropped when the state changes, long before
    // the coins may go.
    StartCoroutine(CleanUp(endZ));
    if (coinsManager_) {
        // Rows sit at equal steps on the curve the runner follows: row 3 of 10 over 1000 units is
        // 300 ahead, at the curve's height for 0.3. With zero rows the list is empty, so neither
        // division runs.
        for (int i : RowIndices(rows, startRowPosition, endRowPosition)) {
            const float p = static_cast<float>(i) / static_cast<float>(rows);
            coinsManager_->placeRow(startZ + jumpDistance / static_cast<float>(rows) * i,
                                    jumpCurve.Evaluate(p) * jumpHeight);
        }
    }
    if (bonusBox_) {
        // A lane drawn for the box, on the course where the arc comes down.
        const int lane = engine::Random::Range(0, 3);
        const float z = endZ + bonusBoxAhead;
        // Without a track the lanes fall back to x -20, 0 and 20.
        const Vector3 ground = game_->track ? game_->track->GetPosition(game_->track->GetTrackX(lane), z)
                                            : Vector3(20.0f * static_cast<float>(lane) - 20.0f, 0.0f, z);
        bonusBox_->Place(Vector3(ground.x, ground.y + jumpCurve.Evaluate(1.0f) * jumpHeight, z));
    }
    Vector3 noCamera(0.0f), noTarget(0.0f);
    Vector3& camPosition = camera_ ? camera_->position : noCamera;
    Vector3& camTarget = camera_ ? camera_->target : noTarget;
    const Vector3 camStartOffset = camPosition - start;
    const float camStartHeight = camPosition.y;
    engine::SmoothDampFloat camX(camPosition.x, smoothCameraXDuration);

    while (!ended_ && character_->z < endZ) {
        game_->HandleControls();
        // Going on would place the runner on the arc once more after EndSpring had already handed
        // it over.
        if (ended_) break; // a down swipe ended it from inside the input step
        const float nextZ = character_->z + speed * engine::Time::deltaTime();
        // The last step usually overshoots the end, and the clamp keeps the curve from being read
        // past 1.
        const float p = engine::Mathf::Clamp01((nextZ - startZ) / jumpDistance);
        const Vector3 ground = game_->track ? game_->track->GetPosition(character_->x, nextZ)
                                            : Vector3(character_->x, 0.0f, nextZ);
        float height = ground.y + jumpCurve.Evaluate(p) * jumpHeight;
        // Eases from the take-off height into the arc, since the runner may start above the ground
        // the arc is measured from. With a fade of 0.1, progress 0.05 is halfway. The second test
        // avoids dividing by zero.
        if (p <= fadeInPosition && fadeInPosition > 0.0f)
            height = Lerp(startHeight, height, p / fadeInPosition);
        if (p > hangtimePosition && !reachedHangtime) {
            reachedHangtime = true;
            OnHangtime.Invoke();
        }
        character_->transform().SetPosition(Vector3(ground.x, height, nextZ));
        character_->z = nextZ;
        character_->CalcOnTrackPiece();
        camX.target = 0.75f * ground.x;
        camX.Update(engine::Time::deltaTime());
        const float s = engine::Mathf::SmoothStep(0.0f, 1.0f, p);
        // The camera starts at its old distance from the runner and ends at the configured one.
        // The height is eased twice, here and in the Lerp below: from 30 above to 50 above, the
        // halfway point gives an offset of 40 and a final 35.
        const Vector3 offset = camStartOffset + (cameraOffset - camStartOffset) * s;
        camPosition = Vector3(camX.value, Lerp(camStartHeight - startHeight + height, height + offset.y, s),
                              nextZ + offset.z);
        camTarget = Vector3(camX.value, height + cameraAimOffset * s, nextZ);
        game_->UpdateMeters();
        game_->LayTrackChunks();
        co_await engine::NextFrame();
    }
    // Ending switches the controller to running, which drops this sequence when this step returns.
    if (!ended_) EndSpring();
}

// The end passed in is the planned one, so after an early exit the coins ahead stay until the
// runner has passed them.
engine::Sequence SpringJump::CleanUp(float endZ) {
    // The arc's coins and the box stay until the runner is well past its end (or the run is over).
    while (character_ && game_ && character_->z < endZ + cleanUpAhead && game_->IsInGame.Get())
        co_await engine::NextFrame();
    if (coinsManager_) coinsManager_->ReleaseCoins();
    if (bonusBox_) bonusBox_->Clear();
}

void SpringJump::HandleSwipe(SwipeDir dir) {
    if (!character_ || !game_) return;
    switch (dir) {
    // The roll comes last, so that the vertical speed set in EndSpring cannot overwrite what the
    // roll does.
    case SwipeDir::Down:
        ++cutShort;
        EndSpring();
        character_->Roll();
        break;
    case SwipeDir::Left:
    case SwipeDir::Right:
        character_->ChangeTrack(dir == SwipeDir::Left ? -1 : 1,
                                characterChangeTrackLength / std::max(game_->currentSpeed, 1.0f));
        break;
    default:
        break;
    }
}

void SpringJump::Stop() {
    isActive = false;
    OnStop.Invoke();
}

// Runs once per jump: the flag is set before anything else, so a second call returns and the loop
// in Begin stops.
void SpringJump::EndSpring() {
    if (ended_ || !game_ || !character_) return;
    ended_ = true;
    isActive = false;
    OnStop.Invoke();
    if (character_->characterController) character_->characterController->detectCollisions = true;
    // Must be set before the state change, because the running state reads it as it begins to
    // choose its camera transition.
    if (Running* running = game_->running()) running->transitionFromPogostick = true;
    // The clean-up wait keeps going on the controller's runner once the state has changed.
    game_->ChangeState(game_->running());
    // Set after the state change, so the runner enters the running state with a last hop of its
    // own.
    character_->verticalSpeed = character_->CalculateJumpVerticalSpeed(finalJumpSpeed);
    game_->contracts.attachment->ResumeAfterFlypack();
    reachedHangtime = false;
}

} // namespace game
