#pragma once
// What the run reads of the persistent profile and the character catalogue: the helmets in stock,
// the current character's model and theme, and whether it is a girl (which death cry plays).
// PlayerInfo with the Characters table fills it.

#include "game/common/PropType.h"

#include <optional>
#include <string>

namespace game {

class IPlayerProfile {
public:
    virtual ~IPlayerProfile() = default;
    /// The stock of a consumable power-up (helmets, head starts, ...).
    virtual int GetUpgradeAmount(PropType type) const = 0;
    /// The model resource of the current character ("" when it is not in the catalogue).
    virtual std::string CurrentCharacterModelName() const = 0;
    virtual int CurrentThemeIndex() const = 0;
    virtual bool IsGirl() const = 0;
    /// Whether the tutorial run is done; nothing while there is no profile yet.
    virtual std::optional<bool> TutorialCompleted() const = 0;
    /// Marks the tutorial done and saves the profile at once: a player who quits after the
    /// tutorial's end must not be sent through it again.
    virtual void CompleteTutorial() = 0;
};

/// No profile: nothing in stock, no character model.
class NullPlayerProfile final : public IPlayerProfile {
public:
    int GetUpgradeAmount(PropType) const override { return 0; }
    std::string CurrentCharacterModelName() const override { return {}; }
    int CurrentThemeIndex() const override { return 0; }
    bool IsGirl() const override { return false; }
    std::optional<bool> TutorialCompleted() const override { return std::nullopt; }
    void CompleteTutorial() override {}
};

} // namespace game
