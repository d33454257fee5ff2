#include "game/run/Flypack.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SmoothDamp.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/ParticleSystem.h"
#include "engine/sequence/myTween.h"
#include "game/common/Parking.h"
#include "game/run/Character.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Game.h"
#include "game/run/Running.h"
#include "game/track/CoinLine.h"
#include "game/track/InAirCoinsManager.h"
#include "game/track/Track.h"
#include "game/track/TrackObject.h"

#include <algorithm>

namespace game {

using engine::Lerp;
using engine::Time;
using engine::Vector3;
using engine::Mathf::Lerp;
using engine::Mathf::SmoothStep;

// ---- Creation ----

namespace {
engine::Handle<Flypack>& FlypackCache() {
    static engine::Handle<Flypack> h;
    return h;
}
const bool kFlypackRegistered =
    engine::ComponentRegistry::Declare<Flypack>("Flypack")
        .Field("cameraOffset", &Flypack::cameraOffset)
        .Field("smoothCameraXDuration", &Flypack::smoothCameraXDuration)
        .Field("cameraAimOffset", &Flypack::cameraAimOffset)
        .Field("speedup", &Flypack::speedup)
        .Field("flyHeight", &Flypack::flyHeight)
        .Field("hitCeilingZPosition", &Flypack::hitCeilingZPosition)
        .Field("coinOffset", &Flypack::coinOffset)
        .Field("flyAheadDuration", &Flypack::flyAheadDuration)
        .Field("stopBeforeLandingChunkDistance", &Flypack::stopBeforeLandingChunkDistance)
        .Field("characterChangeTrackLength", &Flypack::characterChangeTrackLength)
        .Field("megaHeadstartFOV", &Flypack::megaHeadstartFOV)
        .Field("trasitionTime", &Flypack::trasitionTime)
        .Field("TurboHeadstartPickupTemplate", &Flypack::TurboHeadstartPickupTemplate)
        .Field("ceilingBrickExpolsion", &Flypack::ceilingBrickExpolsion)
        .Setter<std::vector<float>>("flyAhead", [](Flypack& f, const std::vector<float>& v) {
            // Pairs of (a, blend).
            f.flyAhead.Clear();
            for (size_t i = 0; i + 1 < v.size(); i += 2)
                f.flyAhead.AddKey(v[i], v[i + 1]);
        });
} // namespace

Flypack* Flypack::Instance() {
    return engine::FindSceneInstance(FlypackCache());
}

void Flypack::Awake() {
    ResetPickups();
}

void Flypack::CreatePickupGroups() {
    if (TurboHeadstartPickupTemplate.empty() || TurboHeadstartPickups[0]) return;
    engine::Scene& scene = gameObject()->scene();
    for (size_t i = 0; i < TurboHeadstartPickups.size(); ++i) {
        // Built under construction so the look is on before the pickups collect their renderers.
        scene.BeginConstruction();
        engine::GameObject* group = engine::Instantiate(TurboHeadstartPickupTemplate, &transform());
        if (group && dressPickups) dressPickups(*group);
        scene.FinishConstruction(group);
        if (!group) {
            engine::Log::Warning("Flypack: no headstart pickup template \"", TurboHeadstartPickupTemplate,
                                 "\"");
            break;
        }
        TurboHeadstartPickups[i] = group;
        pickupLists.push_back(group->GetComponentsInChildren<TrackObject>(true));
    }
    ResetPickups();
}

void Flypack::Start() {
    started_ = true;
    // Made undressed they would stay without a look: wait for the art room's dresser.
    if (dressPickups) CreatePickupGroups();
    FindCollaborators();
}

void Flypack::SetPickupDresser(std::function<void(engine::GameObject&)> dress) {
    dressPickups = std::move(dress);
    if (started_) CreatePickupGroups();
}

void Flypack::FindCollaborators() {
    if (game_) return;
    game_ = Game::Instance();
    character_ = Character::Instance();
    camera_ = CharacterCamera::Instance();
    if (Track* t = Track::Instance()) t->flypack = this;
    if (game_)
        menuLink_ = game_->OnStageMenuSequence.Connect([this] {
            headStart = false;
            ResetPickups();
            // Left for the menu in mid-air: nothing of the flight may reach the next run (a mover
            // that ignores collisions would drop the next runner through the ground).
            isActive = false;
            deactivateTurboHeadstart = false;
            currentHeadstartTime = 0.0f;
            if (coinsManager_) coinsManager_->ReleaseCoins();
            if (character_ && character_->characterController)
                character_->characterController->detectCollisions = true;
        });
}

// ---- The headstart bonus pickups ----

void Flypack::PlacePickups(float z) {
    if (!headStart) return;
    CreatePickupGroups(); // a scene without art never handed a dresser over
    const Track* track = Track::Instance();
    std::array<int, 3> drawn{-1, -1, -1};
    for (size_t i = 0; i < TurboHeadstartPickups.size() && i < pickupLists.size(); ++i) {
        engine::GameObject* group = TurboHeadstartPickups[i];
        if (!group) continue;
        const float x = 20.0f * static_cast<float>(i) - 20.0f;
        // The cruise ends `landingCut` short of the landing piece: placed by the piece alone the
        // groups would pass over a runner already falling.
        const float at = z - 30.0f - landingCut;
        const Vector3 base = track ? track->GetPosition(x + track->trackSpacing, at) : Vector3(x, 0, at);
        // Shown before it moves, so its colliders follow the move.
        group->SetActive(true);
        group->transform().SetPosition(base + Vector3(0.0f, flyHeight - 5.0f, 0.0f));
        const auto& pickups = pickupLists[i];
        const int count = static_cast<int>(std::min<size_t>(pickups.size(), 3));
        if (count == 0) continue;
        // Each lane a different pickup: draw again while the index was drawn by an earlier lane.
        int d = engine::Random::Range(0, count);
        for (int tries = 0; tries < 64 && std::find(drawn.begin(), drawn.end(), d) != drawn.end(); ++tries)
            d = engine::Random::Range(0, count);
        drawn[i] = d;
        for (int k = 0; k < static_cast<int>(pickups.size()); ++k) {
            if (k == d)
                pickups[k]->Activate();
            else
                pickups[k]->Deactivate();
        }
    }
}

void Flypack::ResetPickups() {
    for (engine::GameObject* group : TurboHeadstartPickups) {
        if (!group) continue;
        group->transform().SetPosition(Vector3(0.0f, kParkedY, 0.0f));
        group->SetActive(false);
    }
}

// ---- Field of view ----

void Flypack::TweenFieldOfView(float target, bool snapWhenGrounded) {
    if (!game_) return;
    const float from = game_->FieldOfViewDegrees();
    engine::myTween::To(*this, trasitionTime, [this, from, target, snapWhenGrounded](float t) {
        const CharacterState* s = game_->characterState();
        const bool flyingOrRunning = s && (s == this || s == game_->running());
        if (snapWhenGrounded && !flyingOrRunning) {
            game_->SetFieldOfViewDegrees(game_->running() ? game_->running()->cameraFOV : 60.0f);
            return;
        }
        game_->SetFieldOfViewDegrees(Lerp(from, target, t));
    });
}

void Flypack::SetFOV() {
    const float running = game_ && game_->running() ? game_->running()->cameraFOV : 60.0f;
    TweenFieldOfView(running + megaHeadstartFOV, false);
}

void Flypack::RevertFOV() {
    if (!game_) return;
    const float running = game_->running() ? game_->running()->cameraFOV : 60.0f;
    // A speed helmet's wider view stays while it is worn.
    const bool helmet = game_->contracts.attachment->IsActive(AttachmentKind::helmet);
    TweenFieldOfView(running + (helmet ? game_->selectedHelmSpeedFOV : 0.0f), true);
}

// ---- The flight ----

void Flypack::HandleSwipe(SwipeDir dir) {
    if (!character_ || !game_) return;
    // As on the ground, a controller at speed 0 must not start a lane change that never ends.
    const float duration = characterChangeTrackLength / std::max(game_->currentSpeed, 1.0f);
    if (dir == SwipeDir::Left)
        character_->ChangeTrack(-1, duration);
    else if (dir == SwipeDir::Right)
        character_->ChangeTrack(1, duration);
}

void Flypack::StartFlight() {
    const RunContracts& c = game_->contracts;
    if (!coinsManager_) {
        coinsManager_ = engine::Scene::Current().FindObjectOfType<InAirCoinsManager>(true);
        // The trail drifts between lanes at the flight's own lane-change length.
        if (coinsManager_) coinsManager_->characterChangeTrackLength = characterChangeTrackLength;
    }
    isActive = true;
    ceilingBreaks = 0;
    character_->IsGrounded = false;
    // The flight's bookkeeping: the pickup count (not for a bought headstart) and the timer.
    powerupTime = c.flight->StartFlightPowerup(powerType);
    c.attachment->PauseInFlypackMode();
    if (character_->isStumbling) character_->StopStumble();
    OnStart.Invoke(headStart);
    if (CoinLineManager* lines = CoinLineManager::Instance()) lines->ClearTopLevelLines();

    if (character_->characterController) character_->characterController->detectCollisions = false;
    if (character_->characterColliderTrigger) character_->characterColliderTrigger->SetEnabled(false);

    float speed = 0.0f, cruise = 0.0f;
    if (headStart) {
        const IFlightPowerups::HeadstartRow row = c.flight->Headstart();
        headStartDistance = (row.duration - flyAheadDuration) * row.speed;
        headStartSpeed = row.speed;
        SetFOV();
        cruise = row.duration - flyAheadDuration;
        speed = row.speed;
    } else {
        speed = game_->currentLevelSpeed * speedup;
        cruise = powerupTime;
    }
    cruise = std::max(cruise, 0.0f);
    plannedLength = cruise * speed + speed * flyAheadDuration;
    flypackSpeed = std::max(speed, 1.0f);
    flyAheadDistance = flypackSpeed * flyAheadDuration;
    Track* track = game_->track;
    // Known before the course is laid: laying its landing piece places the headstart's bonus.
    landingCut = stopBeforeLandingChunkDistance * game_->NormalizedGameSpeed();
    const float laid = track ? track->LayJetpackPieces(character_->z, plannedLength) : plannedLength;
    flypackDistance = laid - landingCut;
    // A flight shorter than its rise (no time on the timer, a course that could not be laid) still
    // rises and comes down: the cruise is never negative.
    extendedFlyDuration = std::max(flypackDistance / flypackSpeed - flyAheadDuration, 0.0f);
    if (!headStart && coinsManager_)
        coinsManager_->Spawn(character_->z + flyAheadDistance + coinOffset,
                             flypackSpeed * extendedFlyDuration - coinOffset, flyHeight);
    startTime = Time::time();
    game_->currentSpeed = flypackSpeed;
}

engine::Sequence Flypack::Begin() {
    FindCollaborators();
    if (!game_ || !character_) {
        engine::Log::Error("Flypack: no character or controller to fly");
        co_return;
    }
    StartFlight();
    Track* track = game_->track;
    auto trackPosition = [&](float x, float z) {
        return track ? track->GetPosition(x, z) : Vector3(x - 20.0f, 0.0f, z);
    };

    // Without a camera in the scene the maths still runs on a private pair.
    Vector3 noCameraPosition(0.0f), noCameraTarget(0.0f);
    Vector3& camPosition = camera_ ? camera_->position : noCameraPosition;
    Vector3& camTarget = camera_ ? camera_->target : noCameraTarget;
    const Vector3 p0 = character_->transform().position();
    const float startHeight = p0.y;
    const Vector3 startOffset = camPosition - p0;
    const float startAim = camTarget.y - p0.y;
    Vector3 startPosition = camPosition, startTarget = camTarget;
    engine::SmoothDampFloat X(camPosition.x, smoothCameraXDuration);

    // ---- Rise ----
    for (float a = 0.0f; (a = (Time::time() - startTime) / flyAheadDuration) < 1.0f;) {
        const float dt = Time::deltaTime();
        game_->HandleControls();
        character_->z += flypackSpeed * dt;
        character_->CalcOnTrackPiece();
        const float s = SmoothStep(0.0f, 1.0f, a);
        const float h = startHeight + (flyHeight - startHeight) * s;
        const Vector3 p = trackPosition(character_->x, character_->z) + Vector3(0.0f, h, 0.0f);
        character_->transform().SetPosition(p);

        const Vector3 offset = Lerp(startOffset, cameraOffset, s);
        const float aim = Lerp(startAim, cameraAimOffset, s);
        X.target = 0.9f * p.x;
        X.Update(dt);
        // The start pose keeps moving forward: with the runner on a flypack at twice the run speed
        // the camera falls behind during the climb, so the rush ahead is seen.
        const float poseSpeed = headStart ? flypackSpeed : game_->currentLevelSpeed;
        startPosition.z += poseSpeed * dt;
        startTarget.z += poseSpeed * dt;
        const float blend = flyAhead.empty() ? s : flyAhead.Evaluate(a);
        Vector3 P = Lerp(startPosition, p + offset, blend);
        Vector3 T = Lerp(startTarget, p + Vector3(0.0f, aim, 0.0f), blend);
        P.x = T.x = X.value;
        camPosition = P;
        camTarget = T;

        if (ceilingBreaks == 0 && h > hitCeilingZPosition && character_->isInsideMetrotube) {
            ++ceilingBreaks;
            if (ceilingBrickExpolsion) ceilingBrickExpolsion->Play();
            character_->ForceLeaveMetrotube();
        }
        game_->UpdateMeters();
        game_->LayTrackChunks();
        co_await engine::NextFrame();
    }
    if (character_->characterColliderTrigger) character_->characterColliderTrigger->SetEnabled(true);
    startTime = Time::time();

    // ---- Cruise ----
    for (float t = 0.0f;
         (t = extendedFlyDuration > 0.0f ? (Time::time() - startTime) / extendedFlyDuration : 1.0f) < 1.0f;) {
        const float dt = Time::deltaTime();
        if (t > 0.8f && !deactivateTurboHeadstart) OnHidTurboHeadstartButtons.Invoke();
        if (t > 0.9f && !deactivateTurboHeadstart) {
            deactivateTurboHeadstart = true;
            OnDeactivateTurboHeadstart.Invoke();
        }
        if (headStart) currentHeadstartTime += dt;
        game_->HandleControls();
        character_->z += flypackSpeed * dt;
        character_->CalcOnTrackPiece();
        const Vector3 p = trackPosition(character_->x, character_->z) + Vector3(0.0f, flyHeight, 0.0f);
        character_->transform().SetPosition(p);
        X.target = 0.9f * p.x;
        X.Update(dt);
        camPosition = p + cameraOffset;
        camPosition.x = X.value;
        camTarget = Vector3(X.value, p.y, p.z) + Vector3(0.0f, cameraAimOffset, 0.0f);
        game_->UpdateMeters();
        game_->LayTrackChunks();
        co_await engine::NextFrame();
    }
    Land();
    co_await engine::NextFrame(); // replaced by the running loop
}

void Flypack::Land() {
    const RunContracts& c = game_->contracts;
    ResetPickups();
    isActive = false;
    OnStop.Invoke();
    if (camera_) camera_->ResetShake();
    if (character_->characterController) character_->characterController->detectCollisions = true;
    // Down from the cruise height under gravity; the running state's entry eases the camera down.
    character_->verticalSpeed = character_->CalculateJumpVerticalSpeed(0.0f);
    RevertFOV();
    if (coinsManager_) coinsManager_->ReleaseCoins();
    if (headStart) {
        game_->ChangeCurrentSpeed(game_->speed.rampUpDuration * c.flight->Headstart().landSpeed);
        headStart = false;
    }
    deactivateTurboHeadstart = false;
    currentHeadstartTime = 0.0f;
    game_->ChangeState(game_->running());
    c.attachment->ResumeAfterFlypack();
}

} // namespace game
