#include "game/meta/PlayerProfileView.h"

#include "game/meta/Characters.h"
#include "game/meta/PlayerInfo.h"

namespace game {

// Before the start-up has loaded the profile there is nothing in stock and no character: the view
// never creates the profile itself (that would read the save file at an arbitrary moment).
namespace {
CharacterType Current() {
    return PlayerInfo::Exists() ? static_cast<CharacterType>(PlayerInfo::Instance().currentCharacter())
                                : CharacterType::none;
}
} // namespace

int PlayerProfileView::GetUpgradeAmount(PropType type) const {
    return PlayerInfo::Exists() ? PlayerInfo::Instance().GetUpgradeAmount(type) : 0;
}

std::string PlayerProfileView::CurrentCharacterModelName() const {
    const Characters::Model* model = Characters::Find(Current());
    return model ? model->modelName : std::string();
}

int PlayerProfileView::CurrentThemeIndex() const {
    return PlayerInfo::Exists() ? PlayerInfo::Instance().currentThemeIndex() : 0;
}

bool PlayerProfileView::IsGirl() const {
    return Characters::IsGirl(Current());
}

} // namespace game

namespace game {

std::optional<bool> PlayerProfileView::TutorialCompleted() const {
    if (!PlayerInfo::Exists()) return std::nullopt;
    return PlayerInfo::Instance().tutorialCompleted();
}

void PlayerProfileView::CompleteTutorial() {
    PlayerInfo& p = PlayerInfo::Instance();
    p.SetTutorialCompleted(true);
    p.SaveIfDirty();
}

} // namespace game
