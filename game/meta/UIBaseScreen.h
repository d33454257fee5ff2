#pragma once
// Base of every screen and popup: the root component of a file in data/UI/Screens or
// data/UI/Popups. The screen controller loads it once, calls Init, then Show and Hide as the
// player moves around; a screen is never destroyed.

#include "engine/core/Component.h"
#include "engine/ui/UIButton.h"

#include <string>
#include <vector>

namespace game {

class UIScreenController;

class UIBaseScreen : public engine::Behaviour {
public:
    virtual void GainFocus() {}
    /// Makes the object invisible and marks the screen inactive.
    virtual void Hide();
    /// Once, after loading (the controller and the screen's name are set by then).
    virtual void Init() {}
    virtual void InitFooter() {}
    virtual void LooseFocus() {}
    /// Marks the screen active and makes its object visible.
    virtual void Show();
    /// The back key on a screen whose own action it is (the revive offer); true when handled.
    virtual bool HandleBackKey() { return false; }

    bool isActive() const { return _isActive; }
    const std::string& screenName() const { return screenName_; }
    std::string parentScreen;

    /// A button of this screen by its object path ("Bottom/Settings"), or null (logged).
    engine::UIButton* FindButton(const std::string& path) const;
    /// Every button whose `target` names a screen or popup: the controller opens it on click.
    std::vector<engine::UIButton*> TargetButtons() const;

    const char* TypeName() const override { return "UIBaseScreen"; }

protected:
    UIScreenController* controller() const { return controller_; }

private:
    friend class UIScreenController;
    bool _isActive = false;
    std::string screenName_;
    UIScreenController* controller_ = nullptr;
};

} // namespace game
