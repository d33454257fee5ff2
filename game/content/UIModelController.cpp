/*
 * Dresses the scene's own runner as the shop model and later undoes it. ShowCharacter rebuilds the
 * model and saves its resting pose on the first call; DeactivateModels rebuilds the profile's
 * character and restores that pose. The object is looked up again on each call, so no pointer to
 * it is kept in between.
 */
#include "game/content/UIModelController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/content/CharacterModel.h"
#include "game/content/SceneParts.h"
#include "game/meta/PlayerInfo.h"

namespace game {

engine::GameObject* UIModelController::Model() {
    CharacterLook* look = engine::Scene::Current().FindObjectOfType<CharacterLook>(true);
    return look ? look->gameObject() : nullptr;
}

void UIModelController::ShowCharacter(CharacterType character, int themeIndex) {
    engine::GameObject* model = Model();
    if (!model) return;
    const std::optional<OutfitColors> outfit = OutfitColorsFor(character, themeIndex);
    BuildCharacterModel(*model, character, outfit ? &*outfit : nullptr);
    // The menu camera looks down the track over the runner's shoulder: half a turn shows its face.
    if (!showing_) {
        // Saved on the first show only: saving again while a character is shown would take the
        // moved pose as rest, and a second show would scale by 2.2 x 2.2 = 4.84.
        rest_ = model->transform().localRotation();
        restPosition_ = model->transform().localPosition();
        restScale_ = model->transform().localScale();
    }
    model->transform().SetLocalRotation(rest_ * engine::Euler({0.0f, 180.0f, 0.0f}));
    model->transform().SetLocalPosition(restPosition_ + showOffset);
    model->transform().SetLocalScale(restScale_ * showScale);
    shown_ = character;
    shownTheme_ = themeIndex;
    showing_ = true;
}

void UIModelController::DeactivateModels() {
    engine::GameObject* model = Model();
    const bool wasShowing = showing_;
    // Cleared even when there is no model, so the next show saves a new pose.
    showing_ = false;
    if (!model) return;
    CharacterType own = CharacterType::zeno;
    int theme = 0;
    if (PlayerInfo::Exists()) {
        const int current = PlayerInfo::Instance().currentCharacter();
        if (engine::EnumIsDefined<CharacterType>(current) && current != static_cast<int>(CharacterType::none))
            own = static_cast<CharacterType>(current);
        theme = PlayerInfo::Instance().currentThemeIndex();
    }
    const std::optional<OutfitColors> outfit = OutfitColorsFor(own, theme);
    BuildCharacterModel(*model, own, outfit ? &*outfit : nullptr);
    // If nothing was shown, the saved pose may still be the defaults, which would move the runner
    // to its parent's origin.
    if (wasShowing) {
        model->transform().SetLocalRotation(rest_);
        model->transform().SetLocalPosition(restPosition_);
        model->transform().SetLocalScale(restScale_);
    }
}

} // namespace game
