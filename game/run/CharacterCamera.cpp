#include "game/run/CharacterCamera.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/sequence/myTween.h"

#include <cmath>

namespace game {

namespace {
engine::Handle<CharacterCamera>& Cache() {
    static engine::Handle<CharacterCamera> h;
    return h;
}
const bool kRegistered = engine::ComponentRegistry::Declare<CharacterCamera>("CharacterCamera");
} // namespace

CharacterCamera* CharacterCamera::Instance() {
    return engine::FindSceneInstance(Cache());
}

void CharacterCamera::Awake() {
    _camera = GetComponent<engine::Camera>();
    lastZ = transform().position().z;
}

void CharacterCamera::LateUpdate() {
    transform().SetPosition(position + shake);
    const engine::Vector3 look = (target + shake) - (position + shake);
    if (glm::dot(look, look) > 1e-12f)
        transform().SetRotation(glm::quatLookAtLH(glm::normalize(look), engine::Vector3(0, 1, 0)));
    const float dt = engine::Time::deltaTime();
    const float s = (position.z - lastZ) / dt;
    speed = std::isfinite(s) ? s : 0.0f;
    lastZ = position.z;
}

void CharacterCamera::Shake() {
    diff = engine::Vector3(0.0f);
    engine::myTween::To(*this, 0.3f, [this](float t) {
        diff += engine::Random::insideUnitSphere();
        shake = diff * (1.0f - t) * 100.0f * engine::Time::deltaTime();
    });
}

void CharacterCamera::Shake(float intensity) {
    shake = engine::Random::insideUnitSphere() * intensity * engine::Time::deltaTime();
}

void CharacterCamera::FOVGip(float time, float multiplier) {
    if (fovGipping) return;
    fovGipping = true;
    const float f = _camera ? _camera->fieldOfView : 60.0f;
    engine::myTween::To(*this, time, [this, f, multiplier](float t) {
        const float fov = t < 0.5f ? engine::Mathf::Lerp(f, f * multiplier, 2.0f * t)
                                   : engine::Mathf::Lerp(f * multiplier, f, 2.0f * t - 1.0f);
        if (_camera) _camera->fieldOfView = fov;
        if (t >= 1.0f) fovGipping = false;
    });
}

} // namespace game
