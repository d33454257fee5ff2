#pragma once
// The run's view of the profile: the helmets in stock, the current character's model name and
// theme from PlayerInfo and the Characters table. Reads the profile at every call, so a profile
// loaded after the run controller was wired is the one read.

#include "game/common/IPlayerProfile.h"

namespace game {

class PlayerProfileView final : public IPlayerProfile {
public:
    int GetUpgradeAmount(PropType type) const override;
    std::string CurrentCharacterModelName() const override;
    int CurrentThemeIndex() const override;
    bool IsGirl() const override;
    std::optional<bool> TutorialCompleted() const override;
    void CompleteTutorial() override;
};

} // namespace game
