#include "game/content/PickupFlash.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatching.h"
#include "game/powerups/PickupParticles.h"

#include <glm/gtc/matrix_transform.hpp>

namespace game {

void BuildPickupFlash(PickupParticles& effects) {
    if (effects.powerupEffect.target) return;
    engine::Transform& character = effects.transform();
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("PowerUpEFX", &character);
    // In front of the runner's chest, towards the camera, so the body never hides it.
    go->transform().SetLocalPosition({0.0f, 6.0f, -2.0f});

    // Eight rays of two lengths around a round core, flat to the camera; the effect spins it about
    // z each time, so the rays never point the same way twice.
    std::vector<engine::MergePart> parts;
    std::vector<engine::MeshPtr> keep;
    const engine::Color warm(1.0f, 0.9f, 0.55f, 1.0f);
    for (int i = 0; i < 8; ++i) {
        const float length = i % 2 == 0 ? 9.0f : 5.5f;
        keep.push_back(engine::Primitives::Box({0.9f, length, 0.1f}, warm));
        const engine::Matrix4 turn = glm::rotate(
            engine::Matrix4(1.0f), glm::radians(45.0f * static_cast<float>(i)), {0.0f, 0.0f, 1.0f});
        parts.push_back({keep.back().get(),
                         turn * glm::translate(engine::Matrix4(1.0f), {0.0f, length / 2, 0.0f}), 0, 0});
    }
    const engine::Matrix4 face = glm::rotate(engine::Matrix4(1.0f), glm::radians(90.0f), {1.0f, 0.0f, 0.0f});
    keep.push_back(engine::Primitives::Cylinder(2.2f, 0.1f, 16, engine::Colors::white));
    parts.push_back({keep.back().get(), face, 0, 0});

    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::MergeMeshes(parts, "PowerUpFlash");
    // Additive: as the effect fades its colour to black the burst melts away instead of darkening.
    auto material = engine::MakeMaterial("PowerUpFlash", engine::Shaders::Additive);
    material->cull = engine::CullMode::Off;
    r->SetSharedMaterial(material);
    r->SetEnabled(false);

    PickupEffect& effect = effects.powerupEffect;
    effect.target = &go->transform();
    effect.duration = 0.35f;
    // Pops to full size in the first third, then swells a little more as it fades.
    effect.scaleCurve.Clear();
    effect.scaleCurve.AddKey(0.0f, 0.3f);
    effect.scaleCurve.AddKey(0.3f, 1.0f);
    effect.scaleCurve.AddKey(1.0f, 1.3f);
}

} // namespace game
