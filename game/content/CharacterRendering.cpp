#include "game/content/CharacterRendering.h"

#include "engine/anim/Animation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/content/BlobShadow.h"
#include "game/content/CharacterModel.h"
#include "game/run/Character.h"
#include "game/run/Game.h"

#include <glm/gtc/matrix_transform.hpp>

// Sections: Effect objects / Contract / Frame

namespace game {

using engine::Color;
using engine::Vector3;

// ---- Effect objects ----

namespace {

// Dust darkens what is behind it: alpha-blended, not additive like the sparks (an additive brown
// puff vanishes on the light gravel).
engine::MaterialPtr DustMaterial() {
    static const engine::MaterialPtr m = [] {
        engine::MaterialPtr d = engine::MakeMaterial("StumbleDust", engine::Shaders::Transparent);
        d->SetMainTexture(engine::Texture::SoftDot(32));
        return d;
    }();
    return m;
}

engine::ParticleSystem* Dust(engine::Transform& parent) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("StumbleDust", &parent);
    go->transform().SetLocalPosition({0.0f, 0.8f, 0.0f}); // at the feet
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->SetSharedMaterial(DustMaterial());
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = 0.1f;
    ps->emissionRate = 0.0f;
    ps->burstCount = 26;
    ps->maxParticles = 80;
    ps->shape = engine::ParticleShape::Hemisphere;
    ps->shapeRadius = 2.0f;
    ps->startSpeed = {6.0f, 16.0f};
    ps->startLifetime = {0.35f, 0.6f};
    ps->startSize = {3.5f, 6.5f};
    ps->startColor = Color(0.78f, 0.72f, 0.62f, 0.85f);
    ps->startColorMax = Color(0.92f, 0.88f, 0.8f, 0.95f);
    ps->colorOverLifetimeEnd = Color(1.0f, 1.0f, 1.0f, 0.0f);
    ps->sizeOverLifetimeEnd = 2.0f;
    // Local space: the runner keeps running through its own puff otherwise, and the puff is left
    // behind out of the camera's view before it has been seen.
    ps->simulateInWorldSpace = false;
    ps->Seed(0xd057);
    return ps;
}

engine::ParticleSystem* Sparks(engine::Transform& parent) {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("StumbleSparks", &parent);
    go->transform().SetLocalPosition({0.0f, 6.5f, 0.5f}); // the chest
    auto* ps = go->AddComponent<engine::ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = 0.1f;
    ps->emissionRate = 0.0f;
    ps->burstCount = 14;
    ps->maxParticles = 40;
    ps->shape = engine::ParticleShape::Sphere;
    ps->shapeRadius = 1.0f;
    ps->startSpeed = {18.0f, 30.0f};
    ps->startLifetime = {0.15f, 0.3f};
    ps->startSize = {1.6f, 2.6f};
    ps->startColor = Color(1.0f, 0.95f, 0.6f, 1.0f);
    ps->startColorMax = Color(1.0f, 1.0f, 1.0f, 1.0f);
    ps->colorOverLifetimeEnd = Color(1.0f, 0.5f, 0.1f, 0.0f);
    ps->sizeOverLifetimeEnd = 0.4f;
    ps->velocityStretch = 0.03f;
    ps->simulateInWorldSpace = false;
    ps->Seed(0x5a4c);
    return ps;
}

// Four chunky five-pointed stars on a ring, as one mesh: readable at phone size from behind the
// runner, one draw.
engine::GameObject* DizzyStars(engine::Transform& parent) {
    std::vector<engine::MeshPtr> keep;
    std::vector<engine::MergePart> parts;
    const Color yellow(1.0f, 0.86f, 0.2f, 1.0f);
    for (int s = 0; s < 4; ++s) {
        const float around = glm::radians(90.0f * static_cast<float>(s));
        const engine::Matrix4 at =
            glm::translate(engine::Matrix4(1.0f), {3.0f * std::cos(around), 0.0f, 3.0f * std::sin(around)});
        for (int ray = 0; ray < 5; ++ray) {
            keep.push_back(engine::Primitives::Box({0.55f, 1.3f, 0.4f}, yellow));
            // Each star faces the ring's outside, so one is always seen face on.
            const engine::Matrix4 face =
                glm::rotate(engine::Matrix4(1.0f), -around + glm::half_pi<float>(), {0.0f, 1.0f, 0.0f});
            const engine::Matrix4 turn = glm::rotate(
                engine::Matrix4(1.0f), glm::radians(72.0f * static_cast<float>(ray)), {0.0f, 0.0f, 1.0f});
            parts.push_back({keep.back().get(),
                             at * face * turn * glm::translate(engine::Matrix4(1.0f), {0.0f, 0.65f, 0.0f}), 0,
                             0, engine::Colors::white});
        }
    }
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("DizzyStars", &parent);
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = engine::MergeMeshes(parts, "DizzyStars");
    static const engine::MaterialPtr material = engine::MakeMaterial("DizzyStars", engine::Shaders::Unlit);
    r->SetSharedMaterial(material);
    go->SetActive(false);
    return go;
}

} // namespace

void CharacterRendering::Awake() {
    character_ = GetComponent<Character>();
    shadow_ = GetComponent<BlobShadow>();
    dust_ = Dust(transform());
    sparks_ = Sparks(transform());
    stars_ = engine::Handle<engine::GameObject>(DizzyStars(transform()));
}

void CharacterRendering::OnEnable() {
    links_.clear();
    gameLinked_ = false;
    if (!character_) character_ = GetComponent<Character>();
    if (character_) {
        // A revive (or any stumble that ends) gets the runner up: no stars on a runner that runs.
        links_.push_back(character_->OnStopStumble.Connect([this] {
            if (dizzy()) ResetEffects();
        }));
        // The spring's arc hides the shadow until the runner is down again.
        links_.push_back(character_->OnLanding.Connect([this](engine::Transform*) { ShowBlobShadow(); }));
    }
    ConnectGame();
}

void CharacterRendering::OnDisable() {
    links_.clear();
    gameLinked_ = false;
}

void CharacterRendering::ConnectGame() {
    if (gameLinked_) return;
    Game* game = Game::Instance();
    if (!game) return;
    gameLinked_ = true;
    links_.push_back(game->OnIntroRun.Connect([this] {
        ResetEffects();
        ShowBlobShadow();
    }));
}

// ---- Contract ----

void CharacterRendering::ResetEffects() {
    if (dust_) dust_->Stop(true);
    if (sparks_) sparks_->Stop(true);
    dizzyLeft_ = 0.0f;
    if (engine::GameObject* s = stars_.Get()) s->SetActive(false);
}

void CharacterRendering::PlayStumbleEffect() {
    if (dust_) dust_->Play();
    if (sparks_) sparks_->Play();
}

void CharacterRendering::StumbleDeath() {
    if (engine::Animation* a = ModelAnimation()) a->CrossFade(kDeathClip, kDeathFade);
    if (dust_) {
        dust_->Play();
        dust_->Emit(20); // the fall raises more dust than a trip
    }
    dizzyLeft_ = dizzyTime;
    if (engine::GameObject* s = stars_.Get()) s->SetActive(true);
}

void CharacterRendering::ShowBlobShadow() {
    if (shadow_) shadow_->SetHidden(false);
}

void CharacterRendering::HideBlobShadow() {
    if (shadow_) shadow_->SetHidden(true);
}

bool CharacterRendering::dizzy() const {
    const engine::GameObject* s = stars_.Get();
    return s && s->activeSelf();
}

engine::Animation* CharacterRendering::ModelAnimation() const {
    if (!character_ || !character_->characterModel) return nullptr;
    return character_->characterModel->GetComponent<engine::Animation>();
}

// ---- Frame ----

void CharacterRendering::LateUpdate() {
    if (!gameLinked_) ConnectGame();
    engine::GameObject* s = stars_.Get();
    if (!s || !s->activeSelf()) return;
    dizzyLeft_ -= engine::Time::deltaTime();
    if (dizzyLeft_ <= 0.0f) {
        s->SetActive(false);
        return;
    }
    // Above the head wherever the death clip has thrown it (the runner ends face down).
    Vector3 head = transform().position() + Vector3(0.0f, 11.5f, 0.0f);
    if (character_ && character_->characterModel)
        if (engine::Transform* h = character_->characterModel->transform().Find(CharacterParts::Head))
            head = h->position() + Vector3(0.0f, 3.2f, 0.0f);
    spin_ = std::fmod(spin_ + 360.0f * dizzySpin * engine::Time::deltaTime(), 360.0f);
    s->transform().SetPosition(head);
    s->transform().SetRotation(engine::Euler(0.0f, spin_, 0.0f));
}

namespace {
const bool kCharacterRenderingRegistered =
    engine::ComponentRegistry::Declare<CharacterRendering>("CharacterRendering")
        .Field("dizzyTime", &CharacterRendering::dizzyTime)
        .Field("dizzySpin", &CharacterRendering::dizzySpin);
}

} // namespace game
