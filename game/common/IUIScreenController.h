#pragma once
// The screen manager as the run core uses it. UIScreenController fills it.

#include <string>

namespace game {

class IUIScreenController {
public:
    virtual ~IUIScreenController() = default;
    virtual void ShowMainMenu() = 0;
    /// Opens the popup of that name once the popups before it have closed ("SaveMePopup").
    virtual void QueuePopup(const std::string& name) = 0;
    /// The run is over and the menu is back: the game-over screens take over.
    virtual void GameOverTriggered() = 0;
    /// Clears the flag the run-start "get" button sets (each run's start).
    virtual void ResetGetBtnPressed() = 0;
};

class NullUIScreenController final : public IUIScreenController {
public:
    void ShowMainMenu() override {}
    void QueuePopup(const std::string&) override {}
    void GameOverTriggered() override {}
    void ResetGetBtnPressed() override {}
};

} // namespace game
