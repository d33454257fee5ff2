/*
 * Awake creates the disc as a separate object with its renderer off; LateUpdate then casts a ray
 * down from the runner and either places, sizes and shows the disc or switches it off. Working in
 * LateUpdate lets it read the position after that frame's Update movement. Because the disc is not
 * a child, OnDisable and OnDestroy have to hide and remove it themselves.
 */
#include "game/content/BlobShadow.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace game {

namespace {
// One disc mesh and material for the process: the shadow is one draw.
const engine::MeshPtr& DiscMesh() {
    static const engine::MeshPtr mesh = engine::Primitives::Cylinder(1.0f, 0.05f, 20, engine::Colors::white);
    return mesh;
}
} // namespace

void BlobShadow::Awake() {
    engine::GameObject* go = gameObject()->scene().CreateGameObject("BlobShadowDisc");
    disc_ = engine::Handle<engine::GameObject>(go);
    renderer_ = go->AddComponent<engine::MeshRenderer>();
    renderer_->mesh = DiscMesh();
    renderer_->SetSharedMaterial(engine::MakeMaterial("BlobShadow", engine::Shaders::Transparent,
                                                      engine::Color(0.0f, 0.0f, 0.0f, opacity)));
    renderer_->SetEnabled(false);
}

void BlobShadow::LateUpdate() {
    engine::GameObject* go = disc_.Get();
    if (!go) return;
    const engine::Vector3 at = transform().position();
    // Walkable surfaces are on "Default" (the ground slabs, roofs and ramp slopes); triggers there
    // (pickups, pass volumes) are skipped.
    static const engine::LayerMask mask = engine::LayerMask::GetMask({"Default"});
    engine::RaycastHit hit;
    // Starting one unit up keeps a surface level with the runner's position in front of the ray,
    // and the extra unit of length still lets it reach fadeHeight below.
    const bool found =
        engine::Physics::Raycast(at + engine::Vector3(0.0f, 1.0f, 0.0f), {0.0f, -1.0f, 0.0f}, hit,
                                 fadeHeight + 1.0f, mask, engine::QueryTriggerInteraction::Ignore);
    const float height = found ? std::max(0.0f, at.y - hit.point.y) : fadeHeight;
    const float left = 1.0f - std::min(1.0f, height / fadeHeight);
    const bool show = !hidden_ && found && left > 0.0f;
    if (renderer_->enabled() != show) renderer_->SetEnabled(show);
    if (!show) return;
    go->transform().SetPosition({at.x, hit.point.y + 0.15f, at.z});
    // With the defaults, 20 units up gives left 0.5 and r 4.5 * 0.775, about 3.49; the opacity
    // stays as Awake set it.
    const float r = radius * (0.55f + 0.45f * left);
    go->transform().SetLocalScale({r, 1.0f, r * 1.3f});
}

void BlobShadow::OnDisable() {
    // The handle is tested first because renderer_ is a raw pointer, usable only while the disc
    // exists.
    if (disc_.IsValid() && renderer_) renderer_->SetEnabled(false);
}

void BlobShadow::OnDestroy() {
    if (engine::GameObject* go = disc_.Get()) go->scene().Destroy(go);
}

namespace {
const bool kBlobShadowRegistered = engine::ComponentRegistry::Declare<BlobShadow>("BlobShadow")
                                       .Field("radius", &BlobShadow::radius)
                                       .Field("fadeHeight", &BlobShadow::fadeHeight)
                                       .Field("opacity", &BlobShadow::opacity);
}

} // namespace game
