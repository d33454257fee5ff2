/*
 * Builds the models for the runner's rides from coloured primitives, hangs them hidden under the
 * character model, and shows or hides them by look. BuildRideLooks must run on a root first: it
 * names each part through LookName, and ShowRideLook and IsRideLookShown find the parts again by
 * that name through FindLook. No pointers to the parts are kept here, so the object hierarchy is
 * the record of what was built.
 */
#include "game/content/RideLooks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "game/content/CharacterModel.h"

#include <glm/gtc/matrix_transform.hpp>

namespace game {

using engine::Vector3;

namespace {

// The result is both the object's name and its lookup key, so building and finding must both take
// it from here.
const char* LookName(RideLook look) {
    switch (look) {
    case RideLook::helmet:
        return "RideHelmet";
    case RideLook::board:
        return "RideBoard";
    case RideLook::shield:
        return "RideShield";
    case RideLook::shoes:
        return "RideShoes";
    case RideLook::tramcar:
        return "RideTramcar";
    }
    return "";
}

/// The shield's bubble: see-through, so the runner stays in sight inside it.
engine::MaterialPtr BubbleMaterial() {
    // A single material made on first use and shared by every bubble, so changing its colour
    // changes them all.
    static engine::MaterialPtr m = [] {
        engine::MaterialPtr b = engine::MakeMaterial("RideShield", engine::Shaders::Fade);
        b->SetColor("_Color", engine::Color(0.55f, 0.85f, 1.0f, 0.3f));
        return b;
    }();
    return m;
}

// Merges the parts into one mesh on a new hidden child of parent. The parts hold raw mesh
// pointers, so keep must own the source meshes until the merge is done; clearing it afterwards
// leaves the list ready for the next look.
engine::GameObject* RidePart(engine::GameObject& parent, const char* name, const Vector3& at,
                             std::vector<engine::MergePart> parts, std::vector<engine::MeshPtr>& keep,
                             engine::MaterialPtr material = CharacterMaterial()) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject(name, &parent.transform());
    go->transform().SetLocalPosition(at);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::MergeMeshes(parts, name);
    r->SetSharedMaterial(std::move(material));
    keep.clear();
    go->SetActive(false);
    return go;
}

engine::Matrix4 At(const Vector3& pos) {
    return glm::translate(engine::Matrix4(1.0f), pos);
}

} // namespace

namespace {
// The helmet hangs on the head or, on a body without one, on the root, so the head is tried first
// and the root is the fallback. Null when the look is not there.
engine::Transform* FindLook(const engine::GameObject& root, RideLook look) {
    if (look == RideLook::helmet)
        if (engine::Transform* head = root.transform().Find(CharacterParts::Head))
            if (engine::Transform* t = head->Find(LookName(look))) return t;
    return root.transform().Find(LookName(look));
}
} // namespace

engine::MeshPtr TramcarMesh() {
    // Built once: the car under the runner and the one waiting at the stops share it.
    static engine::MeshPtr mesh = [] {
        std::vector<engine::MeshPtr> keep;
        std::vector<engine::MergePart> car;
        auto add = [&](engine::MeshPtr m, const Vector3& at) {
            // The raw pointer is taken before the mesh is moved into keep; the other order would
            // store null.
            car.push_back({m.get(), At(at), 0, 0, engine::Colors::white});
            keep.push_back(std::move(m));
        };
        const engine::Color body(0.8f, 0.15f, 0.15f, 1.0f), trim(0.95f, 0.85f, 0.3f, 1.0f);
        add(engine::Primitives::Box({8.0f, 3.0f, 12.0f}, body), {0.0f, 1.5f, 0.0f});
        add(engine::Primitives::Box({8.4f, 0.6f, 12.4f}, trim), {0.0f, 3.2f, 0.0f});
        for (float zz : {-4.0f, 4.0f})
            for (float xx : {-3.6f, 3.6f})
                add(engine::Primitives::Cylinder(1.0f, 0.6f, 10, engine::Colors::black), {xx, 0.2f, zz});
        return engine::MergeMeshes(car, "Tramcar");
    }();
    return mesh;
}

void BuildRideLooks(engine::GameObject& root) {
    // The board stands for the whole set, as it sits directly under the root whether or not the
    // body has a head.
    if (FindLook(root, RideLook::board)) return;
    std::vector<engine::MeshPtr> keep;
    auto add = [&keep](std::vector<engine::MergePart>& parts, engine::MeshPtr m, const Vector3& at) {
        parts.push_back({m.get(), At(at), 0, 0, engine::Colors::white});
        keep.push_back(std::move(m));
    };
    // The parts follow the body's rest pose: the head's top is about 10.4 units up.
    const engine::Color shell(0.95f, 0.55f, 0.1f, 1.0f), visor(0.2f, 0.75f, 0.95f, 1.0f);
    std::vector<engine::MergePart> helmet;
    add(helmet, engine::Primitives::Sphere(1.6f, 12, 8, shell), {0.0f, 0.0f, 0.0f});
    add(helmet, engine::Primitives::Box({2.6f, 0.7f, 0.4f}, visor), {0.0f, -0.2f, 1.45f});
    // On the head when the body has one, so the helmet follows the run's bob and the rolls.
    if (engine::Transform* head = root.transform().Find(CharacterParts::Head))
        RidePart(*head->gameObject(), LookName(RideLook::helmet), {0.0f, 1.35f, 0.0f}, helmet, keep);
    else
        RidePart(root, LookName(RideLook::helmet), {0.0f, 9.6f, 0.0f}, helmet, keep);

    std::vector<engine::MergePart> board;
    add(board, engine::Primitives::Box({3.0f, 0.5f, 7.0f}, engine::Color(0.85f, 0.2f, 0.5f, 1.0f)),
        {0, 0, 0});
    add(board, engine::Primitives::Box({2.2f, 0.3f, 1.2f}, visor), {0.0f, -0.4f, -3.0f});
    add(board, engine::Primitives::Box({2.2f, 0.3f, 1.2f}, visor), {0.0f, -0.4f, 3.0f});
    RidePart(root, LookName(RideLook::board), {0.0f, 0.25f, 0.0f}, board, keep);

    std::vector<engine::MergePart> bubble;
    add(bubble, engine::Primitives::Sphere(6.5f, 16, 10, engine::Colors::white), {0, 0, 0});
    // A radius of 6.5 about y = 5 reaches from -1.5 to 11.5, which clears the head's top at 10.4.
    RidePart(root, LookName(RideLook::shield), {0.0f, 5.0f, 0.0f}, bubble, keep, BubbleMaterial());

    std::vector<engine::MergePart> shoes;
    const engine::Color glow(0.4f, 1.0f, 0.5f, 1.0f);
    add(shoes, engine::Primitives::Box({1.3f, 0.9f, 2.2f}, glow), {-0.72f, 0.0f, 0.3f});
    add(shoes, engine::Primitives::Box({1.3f, 0.9f, 2.2f}, glow), {0.72f, 0.0f, 0.3f});
    add(shoes, engine::Primitives::Box({1.0f, 0.3f, 0.6f}, engine::Colors::white), {-0.72f, 0.6f, -0.6f});
    add(shoes, engine::Primitives::Box({1.0f, 0.3f, 0.6f}, engine::Colors::white), {0.72f, 0.6f, -0.6f});
    RidePart(root, LookName(RideLook::shoes), {0.0f, 0.45f, 0.0f}, shoes, keep);

    // TramcarMesh's static owns this mesh, so the raw pointer needs no entry in keep.
    std::vector<engine::MergePart> car{
        {TramcarMesh().get(), engine::Matrix4(1.0f), 0, 0, engine::Colors::white}};
    RidePart(root, LookName(RideLook::tramcar), {0.0f, -1.0f, 0.0f}, car, keep);
}

// Changes just the one look, so several can show at once; a caller that wants one alone has to
// hide the others.
bool ShowRideLook(engine::GameObject& root, RideLook look, bool shown) {
    engine::Transform* t = FindLook(root, look);
    if (!t) return false;
    t->gameObject()->SetActive(shown);
    return true;
}

bool IsRideLookShown(const engine::GameObject& root, RideLook look) {
    const engine::Transform* t = FindLook(root, look);
    return t && t->gameObject()->activeSelf();
}

} // namespace game
