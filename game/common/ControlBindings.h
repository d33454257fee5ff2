#pragma once
// Which key and which gamepad button does each of the player's actions, and the rules for
// changing them.
//
// Actions meet in two places: the run (left, right, jump, roll, helmet) and the menus (confirm,
// back); pause belongs to both, since it takes the run to a menu and back. Two actions that meet in
// the same place may not share a key or a button, while a run action and a menu action may (A
// jumps in the run and confirms on the menus). Rebinding onto a key another action holds swaps the
// two; a swap that would leave a clash somewhere else is refused.
//
// Never bindable: Escape (it cancels a rebinding), the function keys (the window's: overlay, full
// screen), the d-pad and the Guide button. The d-pad and the left stick always steer in all four
// directions, like swipes on the glass, so they are not actions' buttons.
//
// Kept in the preference store as "CONTROL_KEY_<action>" and "CONTROL_BUTTON_<action>", each a
// member name ("UpArrow", "A").

#include "engine/core/Enum.h"
#include "engine/platform/Input.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace game {

RW_ENUM(ControlAction, left, right, jump, roll, pause, helmet, confirm, back)

enum class RebindResult { bound, swapped, refused };

class ControlBindings {
public:
    static constexpr int kActions = 8;

    /// Arrows, P, H, Space and Escape; shoulders, A, B, Start and Y.
    static const ControlBindings& Defaults();

    engine::KeyCode Key(ControlAction a) const { return keys_[Index(a)]; }
    engine::PadButton Button(ControlAction a) const { return buttons_[Index(a)]; }
    /// Pressed this frame by its key or its button.
    bool Pressed(ControlAction a) const;
    /// The menus' confirm: its binding, or Enter (without Alt: Alt+Enter is the window's), which
    /// always confirms as well.
    bool ConfirmPressed() const;
    bool BackPressed() const { return Pressed(ControlAction::back); }

    RebindResult BindKey(ControlAction a, engine::KeyCode k);
    RebindResult BindButton(ControlAction a, engine::PadButton b);

    static bool CanBindKey(engine::KeyCode k);
    static bool CanBindButton(engine::PadButton b);
    /// True when the two actions are used in the same place, so may not share a key or button.
    static bool Meet(ControlAction a, ControlAction b);
    /// No two actions that meet share a key or a button, and everything bound is bindable.
    bool Valid() const;

    /// Reads every entry through `get` (null for a missing one). A missing, unknown or unbindable
    /// entry takes its default; a kind (keys or buttons) whose stored entries clash takes all its
    /// defaults. One warning names what was wrong, unless nothing was stored at all (a fresh install).
    static ControlBindings Load(const std::function<std::optional<std::string>(const std::string&)>& get);
    /// Writes every entry through `set`.
    void Save(const std::function<void(const std::string&, const std::string&)>& set) const;
    static std::string KeyEntry(ControlAction a);
    static std::string ButtonEntry(ControlAction a);

    bool operator==(const ControlBindings&) const = default;

private:
    static size_t Index(ControlAction a) { return static_cast<size_t>(a); }
    std::array<engine::KeyCode, kActions> keys_{};
    std::array<engine::PadButton, kActions> buttons_{};
};

} // namespace game
