/*
 * Brings a dead character back into the run in a fixed order, or hands over to the run
 * controller's skip. SendRevive() starts ReviveNow(), which plays the effect and sound, waits
 * briefly, clears the course, restores the running state, places the character and makes it jump.
 * Both paths need run to be set and otherwise only log an error.
 */
#include "game/powerups/Revive.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"

namespace game {
namespace {
engine::Handle<Revive>& ReviveCache() {
    static engine::Handle<Revive> h;
    return h;
}
} // namespace

Revive* Revive::Instance() {
    if (Revive* r = ReviveCache().Get()) return r;
    Revive* r = engine::Scene::Current().FindObjectOfType<Revive>(true);
    if (r) ReviveCache() = engine::Handle<Revive>(r);
    return r;
}

void Revive::Awake() {
    ReviveCache() = engine::Handle<Revive>(this);
    if (reviveParticle) reviveParticle->SetActive(false);
}

void Revive::OnDestroy() {
    // Only the object held in the cache clears it, so destroying another Revive does not drop the
    // current one.
    if (ReviveCache().Get() == this) ReviveCache().Reset();
}

void Revive::SendRevive() {
    StartCoroutine(ReviveNow());
}

void Revive::SendSkipRevive() {
    if (!run) {
        engine::Log::Error("Revive: no run controller to end the run");
        return;
    }
    StartCoroutine(run->SkipRevive());
}

engine::Sequence Revive::ReviveNow() {
    if (!run) {
        engine::Log::Error("Revive: no run controller to revive");
        co_return;
    }
    reviving_ = true;
    if (reviveParticle) {
        reviveParticle->SetActive(true);
        // From its first spark every time: the burst of the last revive may still be winding down.
        if (auto* ps = reviveParticle->GetComponent<engine::ParticleSystem>()) {
            ps->Stop(true);
            ps->Play();
        }
    }
    run->PlayReviveSound();
    // The z of the death, read before anything moves the character.
    const float deathZ = run->CharacterZ();
    // At the default 0.144 and 0.05 s frames the timer goes 0.094, 0.044, -0.006, so the wait
    // lasts three frames.
    float timer = WaitForParticlesDelay;
    while (timer > 0.0f) {
        timer -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    const RevivePlace place = run->Place();
    // The cleared stretch scales with speed: at a normalized speed of 0.5 the default 250 gives
    // 125 units.
    run->LayEmptyPieces(deathZ, RemoveObstaclesDistance * run->NormalizedGameSpeed());
    onRevive.Invoke();
    run->Revive();
    if (!run->IsTramcarActive()) OnSwitchToRunning.Invoke();
    if (place != RevivePlace::InPlace)
        run->MoveCharacterToRevivePosition(place == RevivePlace::LastCheckpoint);
    // Comes after the move because the jump starts from where the character is.
    run->StartJump(kReviveJumpHeight);
    if (reviveParticle) reviveParticle->SetActive(false);
    reviving_ = false;
}

namespace {
const bool kReviveRegistered = [] {
    engine::ComponentRegistry::Declare<Revive>("Revive")
        .Field("WaitForParticlesDelay", &Revive::WaitForParticlesDelay)
        .Field("RemoveObstaclesDistance", &Revive::RemoveObstaclesDistance);
    return true;
}();
} // namespace

} // namespace game
