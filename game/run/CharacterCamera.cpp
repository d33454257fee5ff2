/*
 * Places the camera from a wanted position and look-at point, and adds shakes and field-of-view
 * pulses on top. Tweens and callers only write the shared shake offset, which the late update then
 * applies, while a pulse writes the lens directly. Both effects are scaled by the player's
 * options.
 */
#include "game/run/CharacterCamera.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/sequence/myTween.h"
#include "game/run/RunContracts.h"

#include <cmath>

namespace game {

namespace {
engine::Handle<CharacterCamera>& CharacterCameraCache() {
    static engine::Handle<CharacterCamera> h;
    return h;
}
const bool kCharacterCameraRegistered = [] {
    engine::ComponentRegistry::Declare<CharacterCamera>("CharacterCamera")
        .Field("reducedShakeScale", &CharacterCamera::reducedShakeScale)
        .Field("reducedFovPulseScale", &CharacterCamera::reducedFovPulseScale);
    return true;
}();
} // namespace

CharacterCamera* CharacterCamera::Instance() {
    return engine::FindSceneInstance(CharacterCameraCache());
}

// Options assigned beforehand are kept; with none found, effects run at full size.
void CharacterCamera::Awake() {
    _camera = GetComponent<engine::Camera>();
    lastZ = transform().position().z;
    if (!options)
        if (const RunWiring* w = engine::Scene::Current().FindObjectOfType<RunWiring>(true))
            options = w->contracts.options;
}

float CharacterCamera::ShakeScale() const {
    return options && options->Get(PlayerSwitch::reducedShake) ? reducedShakeScale : 1.0f;
}

float CharacterCamera::PulseMultiplier(float multiplier) const {
    if (!options || !options->Get(PlayerSwitch::reducedFovPulse)) return multiplier;
    // Only the part beyond 1 shrinks: 1.5 with a scale of 0.2 becomes 1.1, and 1 stays 1.
    return 1.0f + (multiplier - 1.0f) * reducedFovPulseScale;
}

void CharacterCamera::LateUpdate() {
    transform().SetPosition(position + shake);
    // The shake cancels out here, so it shifts the camera without turning it. The length test
    // below avoids normalising a zero vector.
    const engine::Vector3 look = (target + shake) - (position + shake);
    if (glm::dot(look, look) > 1e-12f)
        transform().SetRotation(glm::quatLookAtLH(glm::normalize(look), engine::Vector3(0, 1, 0)));
    const float dt = engine::Time::deltaTime();
    const float s = (position.z - lastZ) / dt;
    // A zero time step divides by zero; the infinity or NaN becomes speed 0.
    speed = std::isfinite(s) ? s : 0.0f;
    lastZ = position.z;
}

void CharacterCamera::Shake() {
    diff = engine::Vector3(0.0f);
    engine::myTween::To(*this, 0.3f, [this](float t) {
        // Random steps add up, so the offset wanders instead of jumping, and the factor (1 - t)
        // brings it to zero at the end.
        diff += engine::Random::insideUnitSphere();
        shake = diff * (1.0f - t) * 100.0f * engine::Time::deltaTime() * ShakeScale();
    });
}

void CharacterCamera::Shake(float intensity) {
    shake = engine::Random::insideUnitSphere() * intensity * engine::Time::deltaTime() * ShakeScale();
}

void CharacterCamera::FOVGip(float time, float multiplier) {
    // A second pulse would take the already widened view as its base and never return to the true
    // one.
    if (fovGipping) return;
    fovGipping = true;
    const float f = _camera ? _camera->fieldOfView : 60.0f;
    multiplier = PulseMultiplier(multiplier);
    engine::myTween::To(*this, time, [this, f, multiplier](float t) {
        // With a view of 60 and multiplier 1.5, t = 0.25 gives 75, 0.5 gives 90 and 1 gives 60
        // again.
        const float fov = t < 0.5f ? engine::Mathf::Lerp(f, f * multiplier, 2.0f * t)
                                   : engine::Mathf::Lerp(f * multiplier, f, 2.0f * t - 1.0f);
        if (_camera) _camera->fieldOfView = fov;
        if (t >= 1.0f) fovGipping = false;
    });
}

} // namespace game
