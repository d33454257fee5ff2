#pragma once
// The revive itself: a short effect, the course ahead cleared of obstacles, the running state back,
// the character put where the kind of death allows, and a jump to land back in the run. The run
// core is reached through ReviveRun, which the composition root fills.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/sequence/Sequence.h"
#include "game/common/IRevive.h"

namespace game {

/// Where a revive puts the character back, by the kind of death.
enum class RevivePlace {
    InPlace,        ///< a train or a second stumble: where it died
    LastCheckpoint, ///< a fall: back to the last checkpoint's lane at height 0
    NextCheckpoint  ///< a solid piece: forward to the next checkpoint
};

/// What the revive needs of the run controller, the character and the track.
class ReviveRun {
public:
    virtual ~ReviveRun() = default;
    virtual RevivePlace Place() const = 0;
    virtual float CharacterZ() const = 0;
    virtual float NormalizedGameSpeed() const = 0;
    /// Hides the obstacles from z over `distance` units ahead.
    virtual void LayEmptyPieces(float z, float distance) = 0;
    /// The controller's revive: the running state, power-up timers running, not dead.
    virtual void Revive() = 0;
    virtual bool IsTramcarActive() const = 0;
    virtual void MoveCharacterToRevivePosition(bool useLast) = 0;
    /// A jump of that height from where the character is.
    virtual void StartJump(float height) = 0;
    /// The revive sound (the music fades out and back up around it).
    virtual void PlayReviveSound() = 0;
    /// The controller's way back to the menu and the game over.
    virtual engine::Sequence SkipRevive() = 0;
};

class Revive : public engine::Behaviour, public IRevive {
public:
    /// The scene's revive object, found on first use.
    static Revive* Instance();

    float WaitForParticlesDelay = 0.144f;
    float RemoveObstaclesDistance = 250.0f;
    /// Shown only while a revive runs (optional).
    engine::GameObject* reviveParticle = nullptr;
    ReviveRun* run = nullptr;
    static constexpr float kReviveJumpHeight = 15.0f;

    engine::Event<>& OnRevive() override { return onRevive; }
    engine::Event<> onRevive;
    engine::Event<> OnSwitchToRunning;

    engine::Sequence ReviveNow();
    void SendRevive();
    void SendSkipRevive();
    /// A revive is under way (from SendRevive to the jump).
    bool reviving() const { return reviving_; }

    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Revive"; }

private:
    bool reviving_ = false;
};

} // namespace game
