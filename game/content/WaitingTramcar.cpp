/*
 * Makes the car on first use and afterwards only moves, shows or hides it. Each request goes
 * through the handle first, so a car that went with its scene is replaced at the next ShowAt.
 */
#include "game/content/WaitingTramcar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/content/CharacterModel.h"
#include "game/content/RideLooks.h"

namespace game {

engine::GameObject& WaitingTramcar::Made() {
    if (engine::GameObject* go = model_.Get()) return *go;
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("WaitingTramcar");
    // Out of sight until a stop is laid.
    go->transform().SetPosition({0.0f, 1000.0f, 0.0f});
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = TramcarMesh();
    r->SetSharedMaterial(CharacterMaterial());
    go->SetActive(false);
    model_ = engine::Handle<engine::GameObject>(go);
    return *go;
}

void WaitingTramcar::ShowAt(const engine::Vector3& position) {
    engine::GameObject& go = Made();
    go.transform().SetPosition(position + offset);
    go.SetActive(true);
}

void WaitingTramcar::Hide() {
    // Does not call Made, so hiding before any stop was shown creates nothing.
    if (engine::GameObject* go = model_.Get()) go->SetActive(false);
}

} // namespace game
