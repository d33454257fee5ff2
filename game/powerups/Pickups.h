#pragma once
// The collectable power-ups on the course: the pickup base (visible and collectable while its
// track object is laid, hidden once taken) and every kind. A pickup applies once: the first touch
// clears canPickup.
//
// Sections: collaborators; the base; the kinds; the daily letters.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"
#include "game/common/IPickup.h"
#include "game/common/IPowerupGiver.h"
#include "game/common/PropType.h"
#include "game/powerups/MagnetRun.h"
#include "game/track/TrackObject.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Collider;
class GameObject;
class Renderer;
class MeshRenderer;
class Mesh;
using MeshPtr = std::shared_ptr<Mesh>;
} // namespace engine

namespace game {

class CoinMagnet;
class GameStats;
class Tramcar;
class ICharacterAttachmentCollection;

// ---- Collaborators ----

/// What the pickups change in the persistent profile.
class PickupProfile {
public:
    virtual ~PickupProfile() = default;
    /// A key (revive token) was taken.
    virtual void AddSaveGemToUnlock() = 0;
    /// A chest was taken: its reward waits for the celebration after the run.
    virtual void QueueChestReward() = 0;
    /// The next letter of the daily word the player needs; 0 when none.
    virtual char16_t GetNewDailyLetter() const = 0;
    virtual void PickedupLetter(char16_t letter) = 0;
};

class NullPickupProfile final : public PickupProfile {
public:
    void AddSaveGemToUnlock() override {}
    void QueueChestReward() override {}
    char16_t GetNewDailyLetter() const override { return 0; }
    void PickedupLetter(char16_t) override {}
};

/// The pickups taken since the process started, by PropType name (the report's `pickups`), and
/// the once-only notes of kinds that start nothing yet.
class PickupTally {
public:
    void Count(PropType type) { ++taken[type]; }
    /// Logs that the power-up `kind` has no effect yet, the first time only.
    void NoteUnbuilt(const std::string& kind);
    std::map<PropType, int> taken;

private:
    std::map<std::string, bool> noted_;
};

struct PickupContracts {
    ICharacterAttachmentCollection* attachments = nullptr; ///< nullptr: nothing is worn
    GameStats* stats = nullptr;                            ///< nullptr: GameStats::Instance()
    PickupProfile* profile = nullptr;                      ///< nullptr: nothing is kept
    PickupTally* tally = nullptr;                          ///< nullptr: nothing is counted
    CoinMagnet* coinMagnet = nullptr;                      ///< the magnet whose reach pulls coins in
    const MagnetRun* run = nullptr;                        ///< nullptr: on foot at the base speed
    IPowerupGiver* powerups = nullptr;                     ///< starts a flight; nullptr: nothing starts
    Tramcar* tramcar = nullptr;                            ///< nullptr: no car waits at the stops
    /// Gives a group of pickups made outside the pieces (the spring's bonus box) its look.
    std::function<void(engine::GameObject&)> dressPickups;
};

/// Carries the composition root's pickup contracts into the scene; each pickup copies them when
/// it is created. The implementations outlive the scene.
class PickupWiring : public engine::Component {
public:
    const char* TypeName() const override { return "PickupWiring"; }
    PickupContracts contracts;
};

// ---- The base ----

class PowerupPickup : public IPickup {
public:
    void Awake() override;
    void OnDestroy() override;

    /// Switches every renderer of the pickup (its model and glow), each only if present.
    void SetVisible(bool visible);
    void Activate();
    void Deactivate();
    virtual void OnActivate();
    virtual void OnDeactivate();
    /// Applies the kind's effect once (nothing while canPickup is clear), then the base step.
    void NotifyPickup(IPickupParticles& particles) final;

    virtual PropType Type() const = 0;
    /// False leaves the pickup on the course, still pickable (a spring box touched in flight).
    virtual bool CanApplyNow() const { return true; }

    engine::Collider* pickupCollider = nullptr;
    std::vector<engine::Renderer*> renderers;
    bool canPickup = false;
    /// How often this pickup's effect was applied (once per laying at most).
    int applied = 0;

protected:
    /// The kind's own steps, before the base hides the pickup.
    virtual void Apply(IPickupParticles& particles) = 0;
    /// Disables the collider, hides, clears canPickup.
    void BaseNotifyPickup();
    GameStats& stats() const;
    PickupContracts contracts_;

private:
    TrackObjectListener listener_;
};

// ---- The kinds ----

class CoinMagnetPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "CoinMagnetPickup"; }
    PropType Type() const override { return PropType::coinmagnet; }

protected:
    void Apply(IPickupParticles& particles) override;
};

class DoubleScoreMultiplierPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "DoubleScoreMultiplierPickup"; }
    PropType Type() const override { return PropType::doubleMultiplier; }

protected:
    void Apply(IPickupParticles& particles) override;
};

class ChestPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "ChestPickup"; }
    PropType Type() const override { return PropType::chest; }

protected:
    void Apply(IPickupParticles& particles) override;
};

/// The key (revive token).
class GemPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "GemPickup"; }
    PropType Type() const override { return PropType::gem; }

protected:
    void Apply(IPickupParticles& particles) override;
};

/// A pickup whose power-up is not built yet: taken and hidden, counted, logged once, no effect.
class UnbuiltPowerupPickup : public PowerupPickup {
protected:
    void Apply(IPickupParticles& particles) override;
};

/// Starts a flight (the run controller counts the pickup) and ends a tramcar ride.
class FlypackPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "FlypackPickup"; }
    PropType Type() const override { return PropType::flypack; }

protected:
    void Apply(IPickupParticles& particles) override;
};

class ShieldPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "ShieldPickup"; }
    PropType Type() const override { return PropType::shield; }

protected:
    void Apply(IPickupParticles& particles) override;
};

/// Starts the spring jump; in flight it is left where it is.
class SpringJumpPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "SpringJumpPickup"; }
    PropType Type() const override { return PropType::springJump; }
    bool CanApplyNow() const override;

protected:
    void Apply(IPickupParticles& particles) override;
};

class SuperShoesPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "SuperShoesPickup"; }
    PropType Type() const override { return PropType::supershoes; }

protected:
    void Apply(IPickupParticles& particles) override;
};

/// A tramcar stop: touched with no ride running it starts one, touched while riding it ends the
/// ride. While laid with no ride running, the car waits at it.
class TramcarPickup final : public ITramcarPickup {
public:
    const char* TypeName() const override { return "TramcarPickup"; }
    void Awake() override;
    void OnDestroy() override;
    void NotifyTake() override;
    void OnActivate();
    void OnDeactivate();

    /// The stop's trigger (the first collider on its object; may be absent).
    engine::Collider* tigger = nullptr;
    bool canPickup = false;
    int takes = 0;

private:
    PickupContracts contracts_;
    TrackObjectListener listener_;
};

// ---- The daily letters ----

class DailyLetterPickup;

/// Keeps every letter pickup showing the letter the player needs next. One scene object, made on
/// first use.
class DailyLetterPickupManager final : public engine::Behaviour {
public:
    const char* TypeName() const override { return "DailyLetterPickupManager"; }
    static DailyLetterPickupManager& Instance();
    /// The manager if the scene has one (never makes one).
    static DailyLetterPickupManager* Existing();
    void OnDestroy() override;

    /// A letter pickup registers when it is created and takes the current letter.
    void InitializePickup(DailyLetterPickup& pickup);
    void RemovePickup(DailyLetterPickup& pickup);
    /// Reads the wanted letter from the profile and gives it to every letter pickup.
    void UpdateLetter();
    void NotifyPickups();
    /// UpdateLetter after `seconds` of the game clock (a letter was just taken).
    void UpdateLetterAfter(float seconds);

    char16_t letter = 0;
    std::vector<DailyLetterPickup*> pickups;
    PickupProfile* profile = nullptr;

private:
    engine::Sequence UpdateLater(float seconds);
};

class DailyLetterPickup final : public PowerupPickup {
public:
    const char* TypeName() const override { return "DailyLetterPickup"; }
    PropType Type() const override { return PropType::letters; }
    void Awake() override;
    void OnDestroy() override;
    void OnActivate() override;

    /// Shows `c` (its mesh when there is one for it); while active, visible only with a letter.
    void SetLetter(char16_t c);
    char16_t Letter() const { return letter; }
    bool HasDailyLetter() const { return letter != 0; }

    /// Its displayed mesh, and one mesh per letter from 'A' on (a letter past the list keeps the
    /// mesh shown).
    engine::MeshRenderer* LetterMesh = nullptr;
    std::vector<engine::MeshPtr> Letters;
    char16_t letter = 0;

protected:
    void Apply(IPickupParticles& particles) override;
};

} // namespace game
