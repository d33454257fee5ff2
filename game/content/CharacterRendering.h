#pragma once
// The runner's effects: a dust puff at the feet and a burst of sparks at the chest when it
// stumbles, a bigger cloud and stars circling its head when a second stumble kills it, and the say
// over its blob shadow. It sits on the character object (scene data, next to the BlobShadow) and
// builds its effect objects when it wakes; the composition root reaches it through
// ICharacterRendering.
//
// The effects clear on the way to the menu, at the start of every run and when the runner gets up
// again (a revive ends the stumble), so a dead runner's stars never follow it into the next run.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/common/ICharacterRendering.h"

#include <vector>

namespace engine {
class Animation;
class GameObject;
class ParticleSystem;
} // namespace engine

namespace game {

class BlobShadow;
class Character;

class CharacterRendering : public engine::Behaviour, public ICharacterRendering {
public:
    /// How long the stars circle the head of a runner that stumbled to death, seconds.
    float dizzyTime = 3.0f;
    /// Turns per second of the stars.
    float dizzySpin = 0.8f;
    /// The clip a stumble death ends on (held: it is ClampForever).
    static constexpr const char* kDeathClip = "stumbleDeath";
    static constexpr float kDeathFade = 0.2f;

    // ---- ICharacterRendering ----
    void ResetEffects() override;
    void PlayStumbleEffect() override;
    void StumbleDeath() override;
    void ShowBlobShadow() override;
    void HideBlobShadow() override;

    // ---- What is on (tests and the harness look) ----
    bool dizzy() const;
    engine::ParticleSystem* dust() const { return dust_; }
    engine::ParticleSystem* sparks() const { return sparks_; }
    engine::GameObject* stars() const { return stars_.Get(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "CharacterRendering"; }

private:
    engine::Animation* ModelAnimation() const;
    void ConnectGame();

    Character* character_ = nullptr;
    BlobShadow* shadow_ = nullptr;
    engine::ParticleSystem* dust_ = nullptr;
    engine::ParticleSystem* sparks_ = nullptr;
    engine::Handle<engine::GameObject> stars_;
    float dizzyLeft_ = 0.0f;
    float spin_ = 0.0f;
    bool gameLinked_ = false;
    std::vector<engine::ScopedConnection> links_;
};

} // namespace game
