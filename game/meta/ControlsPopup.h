#pragma once
// "ControlsPopup", opened from the settings popup: one row per action with its key and its gamepad
// button. Tapping a key or a button cell waits for the new one (the cell reads "..."): the next key
// (or pad button) pressed is bound; Escape, or tapping the cell again, cancels. Binding one that
// another action holds where they meet swaps the two; what cannot be bound there is refused and
// said so. "Reset" puts every default back. Each change is stored at once through the player
// options.

#include "engine/ui/UILabel.h"
#include "game/common/ControlBindings.h"
#include "game/meta/UIBaseScreen.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

class ControlsPopup : public UIBaseScreen {
public:
    enum class Waiting { none, key, button };

    void Init() override;
    void Show() override;
    void Hide() override;
    void Update() override;
    /// Escape while waiting cancels the wait, and never closes the popup in the same frame.
    bool HandleBackKey() override;

    /// Starts (or, on the same cell, cancels) waiting for a new key or button for `action`.
    void StartRebind(ControlAction action, Waiting what);
    Waiting waiting() const { return waiting_; }
    /// Puts the defaults back.
    void ResetToDefaults();

    /// How a key or button is written in the list ("↑", "Space", "LB").
    static std::string KeyLabel(engine::KeyCode k);
    static std::string ButtonLabel(engine::PadButton b);

    const char* TypeName() const override { return "ControlsPopup"; }

private:
    struct Row {
        engine::UIButton* key = nullptr;
        engine::UIButton* button = nullptr;
    };
    void BuildRows();
    void Refresh();
    void Finish(RebindResult result, ControlAction other);
    void SetHint(const std::string& text);

    std::array<Row, ControlBindings::kActions> rows_{};
    engine::UILabel* hint_ = nullptr;
    Waiting waiting_ = Waiting::none;
    ControlAction action_ = ControlAction::left;
    int64_t endedFrame_ = -1; // a wait ended by this frame's key: the back key must not also act
};

} // namespace game
