/*
 * Keeps the backdrop level with the runner and plays the changes of tint, bend and rain.
 * OnChangeTrackPiece decides what happens at a border between environments: it sets the fade
 * flags, which Update then works off frame by frame, and starts the sequences for the bend and the
 * weather. Awake has to find the material before Start records its original look, since Init
 * restores the sky from those records.
 */
#include "game/track/Sky.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "game/track/TrackDatas.h"
#include "game/track/TrackPiece.h"

namespace game {

namespace {
// The key strings are matched against scene data, so "lightningDuartion" must be spelled there
// exactly as here.
const bool kSkyRegistered = engine::ComponentRegistry::Declare<Sky>("Sky")
                                .Field("lightningInterval", &Sky::lightningInterval)
                                .Field("lightningDuartion", &Sky::lightningDuartion);
} // namespace

void Sky::Awake() {
    if (!target)
        if (engine::GameObject* c = engine::Scene::Current().Find("Character")) target = &c->transform();
    if (!mat)
        if (auto* r = GetComponent<engine::Renderer>()) mat = r->material();
    originePos = transform().position();
    // Kept as the distance ahead of the runner, so the backdrop stays where it was placed.
    zOffset = originePos.z - (target ? target->position().z : 0.0f);
}

void Sky::Start() {
    if (!mat) return;
    // A material without this property never fades, because Update returns early.
    hasTint_ = mat->HasProperty("_TintValue");
    if (mat->HasProperty("_Color")) originalColor = mat->GetColor("_Color");
    if (hasTint_) originalTintValue = mat->GetFloat("_TintValue");
    if (!normalTexture) normalTexture = mat->GetTexture("_MainTex");
}

void Sky::LateUpdate() {
    const float z = target ? target->position().z : 0.0f;
    // Only z follows the runner. With an offset of 300 and the runner at z 500 the sky stands at
    // 800, while lane changes and jumps leave its x and y alone.
    transform().SetPosition({originePos.x, originePos.y, z + zOffset});
}

void Sky::Update() {
    if (!mat || !hasTint_) return;
    // Both set means an exit and an entry crossed within one fade: the tint holds where it is.
    if (fadeIn == fadeOut) return;
    // The tint moves by the frame's share of the duration: 0.02 s of 0.5 s is a step of 0.04, so a
    // full fade takes about 25 such frames. It is read back from the material, so a new fade
    // carries on from the current value. Reaching either end clamps the tint and clears the flag.
    const float step = engine::Time::deltaTime() / duration;
    float tint = mat->GetFloat("_TintValue");
    if (fadeIn) {
        tint += step;
        if (tint >= 1.0f) {
            tint = 1.0f;
            fadeIn = false;
        }
    } else {
        tint -= step;
        if (tint <= 0.0f) {
            tint = 0.0f;
            fadeOut = false;
        }
    }
    mat->SetFloat("_TintValue", tint);
}

void Sky::OnDestroy() {
    StopRain();
}

void Sky::SetTexture(const engine::TexturePtr& t) {
    if (mat && t) mat->SetMainTexture(t);
}

void Sky::Init() {
    fadeIn = fadeOut = false;
    if (mat) {
        mat->SetColor("_Color", originalColor);
        if (hasTint_) mat->SetFloat("_TintValue", originalTintValue);
    }
    SetTexture(normalTexture);
    random = kFirstRainChance;
    StopRain();
    if (distortId_) StopCoroutine(distortId_);
    distortId_ = 0;
}

void Sky::OnChangeTrackPiece(const TrackPiece* oldPiece, const TrackPiece* newPiece) {
    // Both pieces are required, so stepping onto the first piece of a run changes nothing.
    if (!oldPiece || !newPiece || !run || !run->TutorialCompleted()) return;
    const PieceTypeDefine* def = TrackDatas::FindDefineByType(newPiece->pieceType);
    // Only a piece whose type is marked as an end counts as a border; its newEnvFlag names the
    // environment that follows.
    if (!def || !def->isEnd) return;
    const EnvData* env = TrackDatas::FindEnvData(def->newEnvFlag);
    if (!env) return;
    // Two bends running together would both write the global "_Distort" each frame, so the earlier
    // one is stopped first.
    if (distortId_) StopCoroutine(distortId_);
    if (env->isTunnel) {
        // In flypack mode the rain, colour, tint and texture are left alone, but the bend below
        // still plays.
        if (!run->IsInFlypackMode()) {
            StopRain();
            if (mat) mat->SetColor("_Color", engine::Colors::black);
            duration = 0.5f;
            fadeIn = true;
            SetTexture(normalTexture);
        }
        distortId_ = StartCoroutine(Distort(engine::Vector4(0.0f), kMineDistort, 1.5f));
        return;
    }
    if (run->CharacterHeight() < kFlightHeight) {
        const int r = engine::Random::Range(0, 100);
        // r runs from 0 to 99, so the strict comparison makes `random` a percentage: at 30, the
        // draws 0 to 29 start rain. A hit sets the chance back to its start.
        if (r < random) {
            StartRain();
            SetTexture(rainTexture);
            random = kFirstRainChance;
        } else {
            random = (random + 30) % 100;
        }
        // The colour returns in one step, while the tint is eased out by Update.
        if (mat) mat->SetColor("_Color", originalColor);
        duration = 0.5f;
        fadeOut = true;
    }
    // Outside the height check, so the bend is also removed for a runner flying high.
    distortId_ = StartCoroutine(Distort(kMineDistort, engine::Vector4(0.0f), 1.5f));
}

// Blends linearly from one vector to the other. The loop breaks before writing once the factor
// reaches 1, so the exact end value is written after it, whatever the frame times were.
engine::Sequence Sky::Distort(engine::Vector4 from, engine::Vector4 to, float seconds) {
    float factor = 0.0f;
    while (true) {
        factor += engine::Time::deltaTime() / seconds;
        if (factor >= 1.0f) break;
        engine::Shader::SetGlobalVector("_Distort", from + (to - from) * factor);
        co_await engine::NextFrame();
    }
    engine::Shader::SetGlobalVector("_Distort", to);
    // A zero id tells the other methods that no bend is left to stop.
    distortId_ = 0;
}

void Sky::StartRain() {
    // Replaces a sequence already running, so two lightning loops never overlap.
    if (rainId_) StopCoroutine(rainId_);
    rainId_ = StartCoroutine(RainAndLightning());
}

void Sky::StopRain() {
    isRaining = false;
    // A stopped sequence cannot reach its own switch-off lines, so both effects are turned off
    // here, even in the middle of a flash.
    if (rainId_) StopCoroutine(rainId_);
    rainId_ = 0;
    if (effects) {
        effects->SetLightning(false);
        effects->SetRain(false);
    }
}

engine::Sequence Sky::RainAndLightning() {
    // The opening flash comes before the rain, and isRaining stays false until it is over.
    if (run && run->FirstRain()) {
        if (effects) effects->SetLightning(true);
        co_await engine::WaitSeconds(firstRainLightning);
    }
    if (effects) {
        effects->SetLightning(false);
        effects->SetRain(true);
    }
    isRaining = true;
    // With the default times the flash is off for 20 s and on for 5 s, a cycle of 25 s.
    while (isRaining) {
        co_await engine::WaitSeconds(lightningInterval);
        if (effects) effects->SetLightning(true);
        co_await engine::WaitSeconds(lightningDuartion);
        if (effects) effects->SetLightning(false);
    }
}

} // namespace game
