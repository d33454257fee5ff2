/*
 * Lists the actions with one cell for the key and one for the pad button, and lets the player
 * rebind either. A click on a cell goes to StartRebind, which records the action and the kind of
 * input awaited; Update then watches each frame for a press, tries it on a copy of the bindings
 * and closes the wait through Finish. The bindings themselves live in the controller's options,
 * and Refresh redraws every cell from there. The frame in which a press ended a wait is kept as
 * well, for the back key.
 */
#include "game/meta/ControlsPopup.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/UIScreenController.h"

#include <cctype>

namespace game {

using engine::Input;
using engine::KeyCode;
using engine::PadButton;

namespace {

constexpr float kRowHeight = 50.0f;

// A row's index is the action's enum value, so the actions must be numbered from 0 without gaps,
// in row order.
ControlAction ActionAt(size_t i) {
    return static_cast<ControlAction>(i);
}

std::string ActionName(ControlAction a) {
    // The language key is the prefix plus the enum name in capitals, so renaming an action also
    // changes the text it looks up.
    std::string key = "CONTROLS_ACTION_" + engine::EnumName(a);
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return engine::Strings::Get(key);
}

// The bounds `from` and `to` are fractions of the row's width: 0.42 to 0.71 for the key cell and
// 0.71 to 1 for the button cell, to the right of the name, which ends at 0.4.
engine::UIButton* MakeCell(engine::Transform* row, const char* name, float from, float to) {
    engine::GameObject* o = engine::Scene::Current().CreateGameObject(name, row);
    auto* b = o->AddComponent<engine::UIButton>();
    b->anchorMin = {from, 0.5f};
    b->anchorMax = {to, 0.5f};
    b->size = {-8.0f, 44.0f};
    b->radius = 12.0f;
    b->textSize = 20.0f;
    b->shadow = false;
    b->color = engine::UIStyle::PaletteColor("secondary", engine::Color(0.18f, 0.47f, 0.77f, 1.0f));
    return b;
}

} // namespace

void ControlsPopup::Init() {
    BuildRows();
    if (engine::Transform* t = gameObject()->transform().Find("Panel/Hint"))
        hint_ = t->gameObject()->GetComponent<engine::UILabel>();
    if (engine::UIButton* reset = FindButton("Panel/Reset"))
        reset->onClick.Add([this] { ResetToDefaults(); });
}

void ControlsPopup::BuildRows() {
    engine::Transform* list = gameObject()->transform().Find("Panel/List");
    // Without a list in the layout no cells are made; Refresh checks for that.
    if (!list) return;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ControlAction a = ActionAt(i);
        engine::GameObject* row = engine::Scene::Current().CreateGameObject("Row", list);
        auto* bg = row->AddComponent<engine::UIPanel>();
        bg->anchorMin = {0.0f, 1.0f};
        bg->anchorMax = {1.0f, 1.0f};
        bg->pivot = {0.5f, 1.0f};
        // Rows hang from the list's top edge: row 0 at 0, row 1 at -50, row 2 at -100. Each is 46
        // high, which leaves a gap of 4.
        bg->position = {0.0f, -kRowHeight * static_cast<float>(i)};
        bg->size = {0.0f, kRowHeight - 4.0f};
        bg->radius = 12.0f;
        bg->color = engine::UIStyle::PaletteColor("panelLight", engine::Color(1, 1, 1, 0.12f));
        auto* name = engine::Scene::Current()
                         .CreateGameObject("Name", &row->transform())
                         ->AddComponent<engine::UILabel>();
        name->anchorMin = {0.0f, 0.0f};
        name->anchorMax = {0.4f, 1.0f};
        name->size = {-16.0f, -6.0f};
        name->position = {4.0f, 0.0f};
        name->align = engine::TextAlign::Left;
        name->textSize = 21.0f;
        name->SetText(ActionName(a));
        rows_[i].key = MakeCell(&row->transform(), "Key", 0.42f, 0.71f);
        rows_[i].button = MakeCell(&row->transform(), "Button", 0.71f, 1.0f);
        // The action is captured by value, because the handler runs long after this loop's
        // variables are gone.
        rows_[i].key->onClick.Add([this, a] { StartRebind(a, Waiting::key); });
        rows_[i].button->onClick.Add([this, a] { StartRebind(a, Waiting::button); });
    }
}

void ControlsPopup::Show() {
    UIBaseScreen::Show();
    // Each opening starts without a wait, so the first key pressed is not taken as a new binding.
    waiting_ = Waiting::none;
    SetHint(engine::Strings::Get("CONTROLS_HINT"));
    Refresh();
}

void ControlsPopup::Hide() {
    // A wait must not outlive the popup, or a later press could still be bound.
    waiting_ = Waiting::none;
    UIBaseScreen::Hide();
}

void ControlsPopup::StartRebind(ControlAction action, Waiting what) {
    // A second click on the waiting cell cancels. A click on any other cell moves the wait there
    // at once, so at most one cell waits.
    if (waiting_ == what && action_ == action) {
        waiting_ = Waiting::none;
        SetHint(engine::Strings::Get("CONTROLS_CANCELLED"));
    } else {
        waiting_ = what;
        action_ = action;
        SetHint(engine::Strings::Get(what == Waiting::key ? "CONTROLS_WAIT_KEY" : "CONTROLS_WAIT_BUTTON"));
    }
    Refresh();
}

void ControlsPopup::ResetToDefaults() {
    // A wait in progress is dropped, so the next press does not change the fresh defaults.
    waiting_ = Waiting::none;
    if (controller()) controller()->Options().SetBindings(ControlBindings::Defaults());
    SetHint(engine::Strings::Get("CONTROLS_RESET_DONE"));
    Refresh();
}

void ControlsPopup::Update() {
    if (waiting_ == Waiting::none || !controller()) return;
    // Tested before the scan below, so Escape cancels a wait for a key or a button and is never
    // bound here itself.
    if (Input::GetKeyDown(KeyCode::Escape)) {
        waiting_ = Waiting::none;
        endedFrame_ = engine::Time::frameCount();
        SetHint(engine::Strings::Get("CONTROLS_CANCELLED"));
        Refresh();
        return;
    }
    IPlayerOptions& options = controller()->Options();
    // A copy, so a refused press leaves the player's bindings untouched.
    ControlBindings b = options.Bindings();
    RebindResult result = RebindResult::refused;
    // Who held the new one where it meets this action: the partner of a swap.
    ControlAction partner = action_;
    bool pressed = false;
    if (waiting_ == Waiting::key) {
        // The scan skips None and stops at the first key that went down this frame; of two pressed
        // together, the one with the lower enum value wins.
        for (int k = static_cast<int>(KeyCode::None) + 1; k < static_cast<int>(KeyCode::Count) && !pressed;
             ++k) {
            const KeyCode code = static_cast<KeyCode>(k);
            if (!Input::GetKeyDown(code)) continue;
            pressed = true;
            // The holder is looked up before BindKey, because a swap changes who has the key. Only
            // actions that Meet this one count; another action may hold the same key without being
            // the partner.
            for (size_t i = 0; i < rows_.size(); ++i)
                if (ActionAt(i) != action_ && ControlBindings::Meet(action_, ActionAt(i)) &&
                    b.Key(ActionAt(i)) == code)
                    partner = ActionAt(i);
            result = b.BindKey(action_, code);
        }
    } else {
        // The same steps for the pad: the first button found wins, and its holder is noted before
        // the bindings change.
        for (int p = static_cast<int>(PadButton::None) + 1;
             p < static_cast<int>(PadButton::Count) && !pressed; ++p) {
            const PadButton button = static_cast<PadButton>(p);
            if (!Input::GetPadButtonDown(button)) continue;
            pressed = true;
            for (size_t i = 0; i < rows_.size(); ++i)
                if (ActionAt(i) != action_ && ControlBindings::Meet(action_, ActionAt(i)) &&
                    b.Button(ActionAt(i)) == button)
                    partner = ActionAt(i);
            result = b.BindButton(action_, button);
        }
    }
    // Nothing went down this frame, so the wait carries on into the next.
    if (!pressed) return;
    // Both a plain binding and a swap are saved; the refused case only changes the hint.
    if (result != RebindResult::refused) options.SetBindings(b);
    Finish(result, partner);
}

// Ends a wait after a press, whatever the result: a refused press also needs a new click to try
// again. `other` is read only for a swap, where the hint names the action that got the old
// binding.
void ControlsPopup::Finish(RebindResult result, ControlAction other) {
    waiting_ = Waiting::none;
    endedFrame_ = engine::Time::frameCount();
    switch (result) {
    case RebindResult::bound:
        SetHint(engine::Strings::Get("CONTROLS_BOUND"));
        break;
    case RebindResult::swapped:
        SetHint(engine::Strings::Get("CONTROLS_SWAPPED") + " " + ActionName(other));
        break;
    case RebindResult::refused:
        SetHint(engine::Strings::Get("CONTROLS_REFUSED"));
        break;
    }
    Refresh();
}

bool ControlsPopup::HandleBackKey() {
    // Update may already have ended the wait when the back key is handled in the same frame. The
    // frame comparison keeps this true until that frame is over, so the Escape that cancelled a
    // wait does not also act as a back press.
    return waiting_ != Waiting::none || endedFrame_ == engine::Time::frameCount();
}

void ControlsPopup::SetHint(const std::string& text) {
    if (hint_) hint_->SetText(text);
}

void ControlsPopup::Refresh() {
    // Without a controller the default bindings are shown, so the cells still get labels.
    const ControlBindings& b =
        controller() ? controller()->Options().Bindings() : ControlBindings::Defaults();
    const engine::Color idle =
        engine::UIStyle::PaletteColor("secondary", engine::Color(0.18f, 0.47f, 0.77f, 1.0f));
    const engine::Color waiting =
        engine::UIStyle::PaletteColor("accent", engine::Color(1.0f, 0.81f, 0.25f, 1.0f));
    for (size_t i = 0; i < rows_.size(); ++i) {
        const ControlAction a = ActionAt(i);
        const bool waitKey = waiting_ == Waiting::key && action_ == a;
        const bool waitButton = waiting_ == Waiting::button && action_ == a;
        // Both cells must exist, which skips rows that BuildRows did not fill.
        if (Row& r = rows_[i]; r.key && r.button) {
            r.key->SetText(waitKey ? "..." : KeyLabel(b.Key(a)));
            r.button->SetText(waitButton ? "..." : ButtonLabel(b.Button(a)));
            r.key->color = waitKey ? waiting : idle;
            r.button->color = waitButton ? waiting : idle;
        }
    }
}

// Arrows and the listed keys get a sign or short label, digits their bare figure, and the
// remaining keys their enum name.
std::string ControlsPopup::KeyLabel(KeyCode k) {
    switch (k) {
    case KeyCode::UpArrow:
        return "↑";
    case KeyCode::DownArrow:
        return "↓";
    case KeyCode::LeftArrow:
        return "←";
    case KeyCode::RightArrow:
        return "→";
    case KeyCode::Escape:
        return "Esc";
    case KeyCode::Return:
        return "Enter";
    case KeyCode::LeftShift:
        return "L Shift";
    case KeyCode::RightShift:
        return "R Shift";
    case KeyCode::LeftControl:
        return "L Ctrl";
    case KeyCode::RightControl:
        return "R Ctrl";
    case KeyCode::LeftAlt:
        return "L Alt";
    case KeyCode::RightAlt:
        return "R Alt";
    default:
        break;
    }
    // Relies on Alpha0 to Alpha9 being consecutive: Alpha7 lies 7 above Alpha0, and '0' + 7 is the
    // character '7'.
    if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9)
        return std::string(
            1, static_cast<char>('0' + (static_cast<int>(k) - static_cast<int>(KeyCode::Alpha0))));
    return engine::EnumName(k);
}

// Shoulders and sticks get their short pad names; other buttons show the enum name.
std::string ControlsPopup::ButtonLabel(PadButton b) {
    switch (b) {
    case PadButton::LeftShoulder:
        return "LB";
    case PadButton::RightShoulder:
        return "RB";
    case PadButton::LeftStick:
        return "L3";
    case PadButton::RightStick:
        return "R3";
    default:
        return engine::EnumName(b);
    }
}

namespace {
// The constant exists for its initialiser, which declares the popup by name during static
// initialisation.
const bool kControlsPopupRegistered = [] {
    engine::ComponentRegistry::Declare<ControlsPopup>("ControlsPopup");
    return true;
}();
} // namespace

} // namespace game
