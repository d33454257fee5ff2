/*
 * Gives screens and popups their shared behaviour: showing and hiding the root object together
 * with the active flag, and finding buttons for the controller to wire. The controller reads
 * isActive to decide which popups to hide, so an override of Show or Hide should still call the
 * base method.
 */
#include "game/meta/UIBaseScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void UIBaseScreen::Show() {
    _isActive = true;
    gameObject()->SetActive(true);
}

void UIBaseScreen::Hide() {
    _isActive = false;
    gameObject()->SetActive(false);
}

engine::UIButton* UIBaseScreen::FindButton(const std::string& path) const {
    engine::Transform* t = gameObject()->transform().Find(path);
    engine::UIButton* b = t ? t->gameObject()->GetComponent<engine::UIButton>() : nullptr;
    if (!b) engine::Log::Warning("screen ", screenName_, " has no button \"", path, "\"");
    return b;
}

std::vector<engine::UIButton*> UIBaseScreen::TargetButtons() const {
    std::vector<engine::UIButton*> all, out;
    gameObject()->GetComponentsInChildren<engine::UIButton>(all, true);
    for (auto* b : all)
        if (!b->target.empty()) out.push_back(b);
    return out;
}

namespace {
// The bool exists so that its initialiser runs at static initialisation and declares the component
// under this name.
const bool kUIBaseScreenRegistered = [] {
    engine::ComponentRegistry::Declare<UIBaseScreen>("UIBaseScreen")
        .Field("parentScreen", &UIBaseScreen::parentScreen);
    return true;
}();
} // namespace

} // namespace game
