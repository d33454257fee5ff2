/*
 * Checks the rules for the player's key and button bindings, from a single change in memory up to
 * a restart that reads them from the preferences file. The in-memory tests start from Defaults()
 * and compare whole sets, so a refused change that left something behind would show. The load
 * tests hand ControlBindings::Load a map in place of the real store and count warnings in the
 * fixture's log. The last test goes through game::PlayerOptions and engine::Preferences, with the
 * save directory moved to a temporary one.
 */
#include "game/common/ControlBindings.h"

#include "engine/assets/Resources.h"
#include "engine/platform/Preferences.h"
#include "game/startup/Settings.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using engine::KeyCode;
using engine::PadButton;
using game::ControlAction;
using game::ControlBindings;
using game::RebindResult;

namespace {

TEST(ControlBindings, RebindingSwapsWhereActionsMeetAndSharesWhereTheyDoNot) {
    ControlBindings b = ControlBindings::Defaults();
    ASSERT_TRUE(b.Valid());
    // Jump onto roll's key: the two swap.
    EXPECT_EQ(b.BindKey(ControlAction::jump, KeyCode::DownArrow), RebindResult::swapped);
    // Defaults put jump on UpArrow and roll on DownArrow, so after the swap each holds the other's
    // old key and neither is left unbound.
    EXPECT_EQ(b.Key(ControlAction::jump), KeyCode::DownArrow);
    EXPECT_EQ(b.Key(ControlAction::roll), KeyCode::UpArrow);
    // Jump onto confirm's Space: a run key and a menu key may be the same one.
    EXPECT_EQ(b.BindKey(ControlAction::jump, KeyCode::Space), RebindResult::bound);
    // Sharing takes nothing away: confirm keeps Space while jump has it too, which sets up the
    // refusal below.
    EXPECT_EQ(b.Key(ControlAction::confirm), KeyCode::Space);
    // Confirm onto pause's P would hand Space to pause, which meets jump on Space: refused whole.
    const ControlBindings before = b;
    EXPECT_EQ(b.BindKey(ControlAction::confirm, KeyCode::P), RebindResult::refused);
    EXPECT_EQ(b, before);
    // Buttons follow the same rules.
    EXPECT_EQ(b.BindButton(ControlAction::helmet, PadButton::Start), RebindResult::swapped);
    // Y was helmet's button before it took Start, so the swap hands it to pause.
    EXPECT_EQ(b.Button(ControlAction::pause), PadButton::Y);
    EXPECT_TRUE(b.Valid());
}

TEST(ControlBindings, KeysAndButtonsThatBelongElsewhereAreRefused) {
    // The key and the button in a row are unrelated. They are tried one after the other on the
    // same set, so the final comparison covers both.
    struct Case {
        KeyCode key;
        PadButton button;
    };
    // Escape cancels a rebinding, the function keys are the window's, the d-pad always steers.
    const Case cases[] = {{KeyCode::Escape, PadButton::DPadUp},
                          {KeyCode::F3, PadButton::DPadLeft},
                          {KeyCode::F11, PadButton::Guide},
                          {KeyCode::None, PadButton::None}};
    for (const Case& c : cases) {
        ControlBindings b = ControlBindings::Defaults();
        EXPECT_EQ(b.BindKey(ControlAction::jump, c.key), RebindResult::refused) << engine::EnumName(c.key);
        EXPECT_EQ(b.BindButton(ControlAction::jump, c.button), RebindResult::refused)
            << engine::EnumName(c.button);
        EXPECT_EQ(b, ControlBindings::Defaults());
    }
}

struct LoadCase {
    const char* name;
    // Maps an entry name such as CONTROL_KEY_jump to its stored text.
    std::map<std::string, std::string> stored;
    KeyCode jumpKey;
    KeyCode rollKey;
    PadButton jumpButton;
    // False only for the empty store: finding nothing at all is silent, while a partly filled
    // store warns about what is missing.
    bool warns;
};

// GoogleTest finds this overload by the argument's type and shows the case's name where it would
// otherwise print raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface only adds GetParam(). TestWithParam would bring in a second testing::Test
// base beside the fixture's own.
class ControlBindingsLoad : public testing_support::SceneFixture,
                            public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ControlBindingsLoad, BadEntriesFallBackToTheirDefaultsWithOneWarning) {
    const LoadCase& c = GetParam();
    const ControlBindings b =
        ControlBindings::Load([&](const std::string& key) -> std::optional<std::string> {
            // A missing name has to reach Load as nullopt, not as an empty string, because missing
            // and unreadable entries are different inputs.
            auto it = c.stored.find(key);
            return it == c.stored.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    EXPECT_EQ(b.Key(ControlAction::jump), c.jumpKey);
    EXPECT_EQ(b.Key(ControlAction::roll), c.rollKey);
    EXPECT_EQ(b.Button(ControlAction::jump), c.jumpButton);
    // Falling back must still give a consistent set. With K stored for both jump and roll, both
    // keys return to UpArrow and DownArrow, while jump's X button clashes with nothing and stays.
    EXPECT_TRUE(b.Valid());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warns ? 1 : 0);
    if (c.warns) {
        EXPECT_TRUE(log.Contains("Control bindings: default used for"));
    }
}

// Stored entries other than those named are missing, so each case but the first also warns
// about them (in the same one line).
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlBindingsLoad,
    ::testing::Values(
        LoadCase{"nothingStored", {}, KeyCode::UpArrow, KeyCode::DownArrow, PadButton::A, false},
        LoadCase{"unknownName",
                 {{"CONTROL_KEY_jump", "Banana"}, {"CONTROL_KEY_roll", "J"}},
                 KeyCode::UpArrow,
                 KeyCode::J,
                 PadButton::A,
                 true},
        LoadCase{"unbindable",
                 {{"CONTROL_KEY_jump", "F11"}, {"CONTROL_BUTTON_jump", "DPadUp"}},
                 KeyCode::UpArrow,
                 KeyCode::DownArrow,
                 PadButton::A,
                 true},
        LoadCase{"clashingKeysGoBackWhole",
                 {{"CONTROL_KEY_jump", "K"}, {"CONTROL_KEY_roll", "K"}, {"CONTROL_BUTTON_jump", "X"}},
                 KeyCode::UpArrow,
                 KeyCode::DownArrow,
                 PadButton::X,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

class StoredBindings : public testing_support::SceneFixture {
protected:
    // The process id in the name keeps test processes running side by side out of each other's
    // files, and remove_all clears leftovers from an earlier run. The directory is set before the
    // reload so that the old store's values are dropped only once the new place is known.
    StoredBindings() {
        dir_ = std::filesystem::temp_directory_path() / ("rw_bindings_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        engine::Resources::SetSaveDir(dir_.string());
        engine::Preferences::Reload();
    }
    ~StoredBindings() override {
        engine::Preferences::Reload();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(StoredBindings, ChangedBindingsSurviveARestartAndABadFileEntryFallsBack) {
    {
        game::PlayerOptions options;
        ControlBindings b = options.Bindings();
        b.BindKey(ControlAction::left, KeyCode::J);
        b.BindButton(ControlAction::jump, PadButton::X);
        options.SetBindings(b);
    }
    // A new process: the store is read from the file again.
    engine::Preferences::Reload();
    // The loaded set is kept apart from the preferences, so reloading the store alone would leave
    // the old bindings in use.
    game::PlayerOptions::ReloadBindings();
    {
        game::PlayerOptions options;
        EXPECT_EQ(options.Bindings().Key(ControlAction::left), KeyCode::J);
        EXPECT_EQ(options.Bindings().Button(ControlAction::jump), PadButton::X);
        // No warning also shows that SetBindings stored the whole set: had it written just the two
        // changed entries, the load would have warned about the others.
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    }
    // Spoils one entry only, so left returns to LeftArrow while jump's X must survive the same
    // load.
    engine::Preferences::SetString(ControlBindings::KeyEntry(ControlAction::left), "NotAKey");
    engine::Preferences::Reload();
    game::PlayerOptions::ReloadBindings();
    game::PlayerOptions options, screens;
    EXPECT_EQ(options.Bindings().Key(ControlAction::left), KeyCode::LeftArrow);
    EXPECT_EQ(options.Bindings().Button(ControlAction::jump), PadButton::X);
    EXPECT_EQ(screens.Bindings(), options.Bindings()) << "one set for the process";
    options.Bindings(); // read once: asking again logs nothing more
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("CONTROL_KEY_left"));
}

} // namespace
