#include "game/content/ReviveEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

namespace game {

engine::GameObject* BuildReviveEffect(engine::Transform& character) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("ReviveEffect", &character);
    go->transform().SetLocalPosition({0.0f, 5.0f, 0.0f}); // the runner's middle
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    // One burst, gone in under half a second: the revive hides the effect again as soon as the
    // runner is back, so it reads as a flash rather than a lingering cloud.
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = 0.2f;
    ps->emissionRate = 0.0f;
    ps->burstCount = 70;
    ps->maxParticles = 120;
    ps->shape = engine::ParticleShape::Sphere;
    ps->shapeRadius = 2.5f;
    ps->startSpeed = {25.0f, 45.0f};
    ps->startLifetime = {0.25f, 0.45f};
    ps->startSize = {1.5f, 3.0f};
    ps->startColor = engine::Color(1.0f, 0.85f, 0.3f, 1.0f);
    ps->startColorMax = engine::Color(1.0f, 1.0f, 0.9f, 1.0f);
    ps->colorOverLifetimeEnd = engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
    ps->sizeOverLifetimeEnd = 0.3f;
    ps->velocityStretch = 0.02f;
    ps->Seed(0x5eed);
    go->SetActive(false);
    return go;
}

} // namespace game
