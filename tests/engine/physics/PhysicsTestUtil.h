#pragma once
// Small builders for physics tests: boxes, a watched trigger capsule, a mover.

#include "engine/assets/LayerNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <vector>

namespace physics_test {

/// Records the trigger hooks a component receives, as "enter Name" / "exit Name".
class TriggerLog : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& c) override { events.push_back("enter " + c.name()); }
    void OnTriggerExit(engine::Collider& c) override { events.push_back("exit " + c.name()); }
    std::vector<std::string> events;
};

/// Counts the raises of a collider's trigger event.
class Reports {
public:
    explicit Reports(engine::Event<engine::Collider&>& ev)
        : conn_(ev.Connect([this](engine::Collider&) { ++n_; })) {}
    size_t count() const { return n_; }

private:
    size_t n_ = 0;
    engine::ScopedConnection conn_;
};

inline int Layer(const char* name) {
    return engine::LayerNames::NameToLayer(name);
}

inline engine::BoxCollider* MakeBox(const std::string& name, engine::Vector3 pos, engine::Vector3 size,
                                    int layer = 0, bool trigger = false, engine::Vector3 euler = {0, 0, 0}) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject(name);
    go->SetLayer(layer);
    go->transform().SetPosition(pos);
    go->transform().SetEulerAngles(euler);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
}

/// A kinematic body with a trigger capsule of radius 1 and height 4 (like the character's, scaled down).
inline engine::CapsuleCollider* MakeWatched(const std::string& name, engine::Vector3 pos) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<engine::Rigidbody>()->isKinematic = true;
    auto* cap = go->AddComponent<engine::CapsuleCollider>();
    cap->SetRadius(1.0f);
    cap->SetHeight(4.0f);
    cap->SetIsTrigger(true);
    return cap;
}

/// A mover on the "Player" layer: radius 2, height 10, centre raised so the feet are at the object.
inline engine::CharacterController* MakeMover(engine::Vector3 feet) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("Character");
    go->SetLayer(Layer("Player"));
    go->transform().SetPosition(feet);
    auto* cc = go->AddComponent<engine::CharacterController>();
    cc->radius = 2.0f;
    cc->height = 10.0f;
    cc->center = {0, 5, 0};
    cc->stepOffset = 3.0f;
    cc->skinWidth = 0.08f;
    return cc;
}

} // namespace physics_test
