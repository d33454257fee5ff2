/*
 * Turns key and button state into answers about actions, and changes, checks and stores the
 * bindings behind them. Two arrays indexed by action hold the keys and the buttons, and Valid is
 * the one test of whether a set is acceptable. Rebinding edits an array in place and rolls back
 * when Valid fails, while loading replaces a failing array with the default one. Both depend on
 * Meet to tell which actions may not share an input. The defaults are built once and must be valid
 * themselves, because Load repairs other sets with them.
 */
#include "game/common/ControlBindings.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace game {

using engine::KeyCode;
using engine::PadButton;

namespace {

// Pause passes both this test and InMenus, so it meets every other action. An action added to the
// enumeration counts as a run action unless it is excluded here.
bool InRun(ControlAction a) {
    return a != ControlAction::confirm && a != ControlAction::back;
}
bool InMenus(ControlAction a) {
    return a == ControlAction::confirm || a == ControlAction::back || a == ControlAction::pause;
}

ControlAction ActionAt(int i) {
    return static_cast<ControlAction>(i);
}

// Puts `value` on `a`; an action that meets `a` and held `value` takes a's old one. The result is
// kept only when nothing clashes afterwards.
template <class T>
RebindResult Rebind(ControlBindings& self, std::array<T, ControlBindings::kActions>& slots, ControlAction a,
                    T value) {
    const size_t ai = static_cast<size_t>(a);
    if (slots[ai] == value) return RebindResult::bound;
    const T old = slots[ai];
    // `slots` refers to an array inside `self`, so the Valid call below judges the tentative
    // bindings and this copy is what undoes them.
    const auto before = slots;
    bool swapped = false;
    // From the defaults, moving jump from A to B swaps with roll; back also holds B but does not
    // meet jump, so it stays. Moving jump from A to Start hands A to pause, which then clashes
    // with confirm's A, so everything is undone and refused.
    for (int i = 0; i < ControlBindings::kActions; ++i)
        if (ActionAt(i) != a && ControlBindings::Meet(a, ActionAt(i)) &&
            slots[static_cast<size_t>(i)] == value) {
            slots[static_cast<size_t>(i)] = old;
            swapped = true;
        }
    slots[ai] = value;
    if (!self.Valid()) {
        slots = before;
        return RebindResult::refused;
    }
    return swapped ? RebindResult::swapped : RebindResult::bound;
}

} // namespace

const ControlBindings& ControlBindings::Defaults() {
    static const ControlBindings d = [] {
        ControlBindings b;
        struct Row {
            ControlAction action;
            KeyCode key;
            PadButton button;
        };
        const Row rows[] = {
            {ControlAction::left, KeyCode::LeftArrow, PadButton::LeftShoulder},
            {ControlAction::right, KeyCode::RightArrow, PadButton::RightShoulder},
            {ControlAction::jump, KeyCode::UpArrow, PadButton::A},
            {ControlAction::roll, KeyCode::DownArrow, PadButton::B},
            {ControlAction::pause, KeyCode::P, PadButton::Start},
            {ControlAction::helmet, KeyCode::H, PadButton::Y},
            {ControlAction::confirm, KeyCode::Space, PadButton::A},
            {ControlAction::back, KeyCode::Escape, PadButton::B},
        };
        // Each action needs a row above; one left out would keep its value-initialised key and
        // button.
        for (const Row& r : rows) {
            b.keys_[Index(r.action)] = r.key;
            b.buttons_[Index(r.action)] = r.button;
        }
        RW_ASSERT(b.Valid(), "the default control bindings clash");
        return b;
    }();
    return d;
}

bool ControlBindings::Pressed(ControlAction a) const {
    return engine::Input::GetKeyDown(Key(a)) || engine::Input::GetPadButtonDown(Button(a));
}

bool ControlBindings::ConfirmPressed() const {
    using engine::Input;
    // Alt blocks only the fixed Return key; the bound key or button confirms whether Alt is held
    // or not.
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    return Pressed(ControlAction::confirm) || (!alt && Input::GetKeyDown(KeyCode::Return));
}

bool ControlBindings::Meet(ControlAction a, ControlAction b) {
    // An action meets itself, so callers leave that pair out: Rebind compares with `a`, and Valid
    // starts its inner loop at i + 1.
    return (InRun(a) && InRun(b)) || (InMenus(a) && InMenus(b));
}

bool ControlBindings::CanBindKey(KeyCode k) {
    // The range tests rely on the order of KeyCode: None below the bindable keys, Count above
    // them, and F1 to F12 in one run.
    return k > KeyCode::None && k < KeyCode::Count && k != KeyCode::Escape &&
           !(k >= KeyCode::F1 && k <= KeyCode::F12);
}

bool ControlBindings::CanBindButton(PadButton b) {
    return b > PadButton::None && b < PadButton::Count && b != PadButton::Guide && b != PadButton::DPadUp &&
           b != PadButton::DPadDown && b != PadButton::DPadLeft && b != PadButton::DPadRight;
}

bool ControlBindings::Valid() const {
    for (int i = 0; i < kActions; ++i) {
        const ControlAction a = ActionAt(i);
        // Escape stays the back key's own (the rebinding popup cancels with it).
        const bool keyOk =
            CanBindKey(keys_[Index(a)]) || (a == ControlAction::back && keys_[Index(a)] == KeyCode::Escape);
        if (!keyOk || !CanBindButton(buttons_[Index(a)])) return false;
        for (int j = i + 1; j < kActions; ++j) {
            const ControlAction b = ActionAt(j);
            if (!Meet(a, b)) continue;
            if (keys_[Index(a)] == keys_[Index(b)] || buttons_[Index(a)] == buttons_[Index(b)]) return false;
        }
    }
    return true;
}

RebindResult ControlBindings::BindKey(ControlAction a, KeyCode k) {
    // Valid tolerates Escape on back, so this check is what keeps a rebinding from putting it
    // there.
    if (!CanBindKey(k)) return RebindResult::refused;
    return Rebind(*this, keys_, a, k);
}

RebindResult ControlBindings::BindButton(ControlAction a, PadButton b) {
    if (!CanBindButton(b)) return RebindResult::refused;
    return Rebind(*this, buttons_, a, b);
}

std::string ControlBindings::KeyEntry(ControlAction a) {
    // The member name is part of the stored entry, as in CONTROL_KEY_jump, so renaming an action
    // makes Load miss what was saved under the old name.
    return "CONTROL_KEY_" + engine::EnumName(a);
}
std::string ControlBindings::ButtonEntry(ControlAction a) {
    return "CONTROL_BUTTON_" + engine::EnumName(a);
}

ControlBindings
ControlBindings::Load(const std::function<std::optional<std::string>(const std::string&)>& get) {
    ControlBindings b = Defaults();
    std::string bad;
    int stored = 0;
    auto note = [&bad](const std::string& entry) { bad += (bad.empty() ? "" : ", ") + entry; };
    for (int i = 0; i < kActions; ++i) {
        const ControlAction a = ActionAt(i);
        const std::optional<std::string> key = get(KeyEntry(a));
        const std::optional<std::string> button = get(ButtonEntry(a));
        // Counts entries that exist, readable or not: a single garbled one still leads to the
        // warning, while an empty store stays silent.
        stored += (key ? 1 : 0) + (button ? 1 : 0);
        const std::optional<KeyCode> k = key ? engine::EnumParse<KeyCode>(*key) : std::nullopt;
        // Escape has to be accepted for back here, since Save writes it whenever back has its
        // default key.
        if (k && (CanBindKey(*k) || (a == ControlAction::back && *k == KeyCode::Escape)))
            b.keys_[Index(a)] = *k;
        else
            note(KeyEntry(a));
        const std::optional<PadButton> p = button ? engine::EnumParse<PadButton>(*button) : std::nullopt;
        if (p && CanBindButton(*p))
            b.buttons_[Index(a)] = *p;
        else
            note(ButtonEntry(a));
    }
    if (stored == 0) return Defaults();
    // Entries edited by hand may clash although each is fine alone: that kind goes back whole.
    ControlBindings keysOnly = Defaults();
    // With default buttons beside the loaded keys, a failed check can only be about the keys. If
    // the store holds just jump on DownArrow, it clashes with roll's default DownArrow and all
    // keys return to their defaults.
    keysOnly.keys_ = b.keys_;
    if (!keysOnly.Valid()) {
        b.keys_ = Defaults().keys_;
        note("keys clash");
    }
    ControlBindings buttonsOnly = Defaults();
    buttonsOnly.buttons_ = b.buttons_;
    if (!buttonsOnly.Valid()) {
        b.buttons_ = Defaults().buttons_;
        note("buttons clash");
    }
    if (!bad.empty()) engine::Log::Warning("Control bindings: default used for ", bad);
    return b;
}

void ControlBindings::Save(const std::function<void(const std::string&, const std::string&)>& set) const {
    // Writes defaults as well as changed bindings, so a later Load need not mix stored values with
    // defaults they could clash with.
    for (int i = 0; i < kActions; ++i) {
        const ControlAction a = ActionAt(i);
        set(KeyEntry(a), engine::EnumName(Key(a)));
        set(ButtonEntry(a), engine::EnumName(Button(a)));
    }
}

} // namespace game
