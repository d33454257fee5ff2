#include "game/meta/UIScreenController.h"

#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Http.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UISystem.h"
#include "game/meta/ControlsPopup.h"
#include "game/meta/DateManager.h"
#include "game/meta/IngameScreen.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"
#include "game/meta/RankScreen.h"
#include "game/meta/TopRunManager.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using game::UIScreenController;

/// Records what the screens ask of the run.
class UIScreenControllerFakeRun final : public game::UIRunControl {
public:
    // A run is in progress by default, so losing focus brings up the pause screen; the countdown
    // test turns this off to keep the HUD on top.
    bool inGame = true;
    bool paused = false;
    std::vector<std::string> calls;
    bool HasRunController() const override { return true; }
    bool IsInGame() const override { return inGame; }
    bool IsPausedByPlayer() const override { return paused; }
    void TriggerPause(bool p) override {
        paused = p;
        // Stops scaled time along with the pause, so anything that must go on while paused has to
        // count in real time.
        engine::Time::SetTimeScale(p ? 0.0f : 1.0f);
        calls.push_back(p ? "pause" : "unpause");
    }
    void StartNewRun() override { calls.push_back("start"); }
    void ReturnToTopMenu() override { calls.push_back("menu"); }
};

/// Options held in memory.
class FakeOptions final : public game::IPlayerOptions {
public:
    bool sound = true, reducedShake = false, reducedFov = false, leftHanded = false, ghost = false;
    float music = 1.0f, effects = 1.0f;
    // Reading and writing share the one switch in Ref, so an option cannot be read from one member
    // and written to another. The cast is needed because Ref returns a mutable reference; Get
    // itself just copies the value out.
    bool Get(game::PlayerSwitch o) const override { return const_cast<FakeOptions*>(this)->Ref(o); }
    void Set(game::PlayerSwitch o, bool on) override { Ref(o) = on; }
    float Get(game::PlayerVolume v) const override {
        return v == game::PlayerVolume::music ? music : effects;
    }
    void Set(game::PlayerVolume v, float x) override {
        (v == game::PlayerVolume::music ? music : effects) = x;
    }
    // Returns the member itself, so a test that edits `bindings` directly changes what the next
    // read sees.
    const game::ControlBindings& Bindings() const override { return bindings; }
    void SetBindings(const game::ControlBindings& b) override { bindings = b; }
    game::ControlBindings bindings = game::ControlBindings::Defaults();

private:
    bool& Ref(game::PlayerSwitch o) {
        switch (o) {
        case game::PlayerSwitch::sound:
            return sound;
        case game::PlayerSwitch::reducedShake:
            return reducedShake;
        case game::PlayerSwitch::reducedFovPulse:
            return reducedFov;
        case game::PlayerSwitch::ghost:
            return ghost;
        case game::PlayerSwitch::leftHanded:
            // Leaves the switch so that the function has a return on every path, including for a
            // value that is no enumerator.
            break;
        }
        return leftHanded;
    }
};

// The real screens, plus a stand-in celebration popup (that popup comes with a later feature).
class ScreensFixture : public testing_support::SceneFixture {
protected:
    ScreensFixture() {
        engine::Input::Install();
        const fs::path real = RAILWILD_TEST_DATA_DIR;
        // The process id keeps test programs running at the same time out of each other's folder.
        // The removal below clears what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("rw-ui-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data/UI/Popups");
        for (const char* sub : {"Text", "Settings", "Prefabs"})
            fs::create_directory_symlink(real / sub, dir_ / "data" / sub);
        fs::create_directory_symlink(real / "UI/Screens", dir_ / "data/UI/Screens");
        fs::copy_file(real / "UI/Style.json", dir_ / "data/UI/Style.json");
        for (const auto& e : fs::directory_iterator(real / "UI/Popups"))
            fs::copy_file(e.path(), dir_ / "data/UI/Popups" / e.path().filename());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(dir_ / "data/UI/Popups/CelebrationPopup.json")
            << R"({"name": "CelebrationPopup", "components": [{"type": "UIPanel", "stretch": 0}]})";
        engine::Resources::SetDataDir((dir_ / "data").string());
        engine::Resources::SetSaveDir((dir_ / "save").string());
        // Prefabs are cached by path, not by folder: the stand-in popup must not outlive this
        // fixture, nor a real one from an earlier test show through it.
        engine::Prefab::ClearCache();
        controller = Create("UIRoot")->AddComponent<UIScreenController>();
        // The run and the options must be set before the first Step, because Start runs in it and
        // shows the main menu.
        controller->run = &run;
        controller->options = &options;
        Step(); // Start shows the main menu
    }
    ~ScreensFixture() override {
        // Points back to the real data before clearing the cache, so that later tests load their
        // prefabs from there and not from the folder deleted below.
        engine::Resources::SetDataDir(RAILWILD_TEST_DATA_DIR);
        engine::Prefab::ClearCache();
        fs::remove_all(dir_);
    }
    // Press and release get a frame each, so the controller sees a new key press and the following
    // call starts with the key up.
    void PressEscape() {
        engine::Input::InjectKey(engine::KeyCode::Escape, true);
        Step();
        engine::Input::InjectKey(engine::KeyCode::Escape, false);
        Step();
    }
    /// Shows one screen or popup by name over the main menu, with nothing else open.
    void ShowAlone(const std::string& name) {
        // Closes the popups first and then returns to the main menu, so nothing shown earlier is
        // left above it. The final Step lets the new screen update before a test reads its
        // widgets.
        controller->CloseActivePopups();
        controller->ShowMainMenu();
        if (controller->IsPopupName(name))
            controller->QueuePopup(name);
        else
            controller->PushScreen(name);
        Step();
    }
    UIScreenControllerFakeRun run;
    FakeOptions options;
    UIScreenController* controller = nullptr;

private:
    fs::path dir_;
};

using Stack = std::vector<std::string>;

/// The publisher SDK's host activity, recording the operations asked of it.
struct RecordingHost final : game::IHostActivity {
    Stack calls;
    bool OpenUrl(const std::string&) override { return false; }
    bool CallMethod(const std::string& name) override {
        // Names are kept in call order, so tests can check the sequence as well as the number of
        // calls. Answering true tells the SDK that the operation was carried out.
        calls.push_back(name);
        return true;
    }
};

// The stack holds a screen at most once. Pushing one that is already further down removes
// everything above it, so three entries become just FrontUI here.
TEST_F(ScreensFixture, ScreensLowerInTheStackArePoppedToNotPushedAgain) {
    EXPECT_EQ(controller->screenStack(), Stack{"FrontUI"});
    controller->PushScreen("AwardsScreen");
    controller->PushScreen("IngameUI");
    EXPECT_EQ(controller->screenStack(), (Stack{"FrontUI", "AwardsScreen", "IngameUI"}));
    // A covered screen is hidden but stays in the cache, so it can still be looked up.
    EXPECT_FALSE(controller->GetScreenFromCache("AwardsScreen")->isActive());
    controller->PushScreen("FrontUI");
    EXPECT_EQ(controller->screenStack(), Stack{"FrontUI"});
    EXPECT_FALSE(controller->GetScreenFromCache("IngameUI")->isActive());
    EXPECT_TRUE(controller->GetScreenFromCache("FrontUI")->isActive());

    // Back from the only screen: logged, nothing changes.
    controller->BackToPrevious();
    EXPECT_TRUE(log.Has("Tried to remove the only screen in the stack. You dun goofed."));
    EXPECT_EQ(controller->screenStack(), Stack{"FrontUI"});
    // A name with no file cannot be shown and leaves the stack alone.
    controller->PushScreen("LeaderhelmUI");
    EXPECT_EQ(controller->screenStack(), Stack{"FrontUI"});
}

// The first popup in the queue is the visible one. QueuePopup adds at the end, PushPopup puts its
// popup in front and hides the one that was showing.
TEST_F(ScreensFixture, QueuedPopupsWaitPushedOnesShowAtOnce) {
    controller->QueuePopup("SettingsPopup");
    controller->QueuePopup("EXITPopup");
    EXPECT_EQ(controller->GetCurrentPopupName(), "SettingsPopup");
    EXPECT_FALSE(controller->GetScreenFromCache("EXITPopup")->isActive());
    controller->ClosePopup("SettingsPopup");
    EXPECT_EQ(controller->GetCurrentPopupName(), "EXITPopup");
    EXPECT_TRUE(controller->GetScreenFromCache("EXITPopup")->isActive());

    controller->PushPopup("SettingsPopup");
    EXPECT_EQ(controller->GetCurrentPopupName(), "SettingsPopup");
    EXPECT_TRUE(controller->GetScreenFromCache("SettingsPopup")->isActive());
    EXPECT_FALSE(controller->GetScreenFromCache("EXITPopup")->isActive()); // waits hidden

    // Keeps the popup on show and sets the waiting ones aside; requeuing puts them back behind it.
    // Here EXITPopup leaves the queue and returns.
    controller->SaveAndDelayPopups();
    EXPECT_EQ(controller->popupQueue(), Stack{"SettingsPopup"});
    controller->RequeueDelayedPopups();
    EXPECT_EQ(controller->popupQueue(), (Stack{"SettingsPopup", "EXITPopup"}));
    controller->QueueChest();
    controller->QueueChest(); // queued once
    EXPECT_EQ(controller->popupQueue(), (Stack{"SettingsPopup", "EXITPopup", "CelebrationPopup"}));
    // This is a history of what was actually shown, not the queue. SettingsPopup is there twice
    // because it was shown twice, and CelebrationPopup is missing because it is still waiting.
    EXPECT_EQ(controller->shownPopups(), (Stack{"SettingsPopup", "EXITPopup", "SettingsPopup"}));
}

TEST_F(ScreensFixture, BackKeyActsOnTheTopmostScreenButNotOverTheCelebration) {
    PressEscape(); // the main menu asks before leaving
    EXPECT_EQ(controller->GetCurrentPopupName(), "EXITPopup");
    PressEscape(); // the popup's back closes it
    EXPECT_TRUE(controller->IsPopupQueueEmpty());

    controller->QueueChest();
    EXPECT_EQ(controller->GetCurrentPopupName(), "CelebrationPopup");
    // The key must reach neither the celebration nor the menu below it: the popup stays, and no
    // EXITPopup is queued. That is why the test has to close it itself afterwards.
    PressEscape();
    EXPECT_EQ(controller->GetCurrentPopupName(), "CelebrationPopup");
    EXPECT_EQ(controller->screenStack(), Stack{"FrontUI"});
    controller->CloseActivePopups();

    controller->PushScreen("IngameUI");
    PressEscape(); // the HUD's back pauses
    EXPECT_EQ(controller->GetTopScreenName(), "PauseUI");
    EXPECT_TRUE(run.paused);
    PressEscape(); // and the pause screen's goes back to the run, which counts down first
    EXPECT_EQ(controller->GetTopScreenName(), "IngameUI");
    // Still paused although the HUD is back, because the run is released at the end of the
    // countdown, not when the pause screen closes.
    EXPECT_TRUE(run.paused);
}

TEST_F(ScreensFixture, ThePauseBindingPausesFromTheHudAndResumesFromThePauseScreen) {
    controller->PushScreen("IngameUI");
    Step();
    // Drives a key and a pad button together; a test passes None for the half it does not want.
    // Release has its own frame, so the next tap counts as a new press.
    auto tap = [&](engine::KeyCode k, engine::PadButton b) {
        engine::Input::InjectKey(k, true);
        engine::Input::InjectPadButton(b, true);
        Step();
        engine::Input::InjectKey(k, false);
        engine::Input::InjectPadButton(b, false);
        Step();
    };
    tap(engine::KeyCode::P, engine::PadButton::None);
    EXPECT_EQ(controller->GetTopScreenName(), "PauseUI");
    EXPECT_TRUE(run.paused);
    tap(engine::KeyCode::None, engine::PadButton::Start);
    EXPECT_EQ(controller->GetTopScreenName(), "IngameUI");
    // Rebound: the old key does nothing, the new one pauses.
    ASSERT_NE(options.bindings.BindKey(game::ControlAction::pause, engine::KeyCode::K),
              game::RebindResult::refused);
    tap(engine::KeyCode::P, engine::PadButton::None);
    EXPECT_EQ(controller->GetTopScreenName(), "IngameUI");
    tap(engine::KeyCode::K, engine::PadButton::None);
    EXPECT_EQ(controller->GetTopScreenName(), "PauseUI");
}

TEST_F(ScreensFixture, LosingFocusSavesTheProfileAndPausesARun) {
    game::PlayerInfo& profile = game::PlayerInfo::Instance();
    profile.SetAmountOfCoins(123);
    // Without unsaved changes at this point, the check below that the profile is no longer dirty
    // would prove nothing.
    ASSERT_TRUE(profile.dirty());
    controller->PushScreen("IngameUI");
    // The save and the stop of time happen inside this call, before any frame is stepped: the game
    // may get no further frame once focus is lost. The pause screen follows in the next Step.
    engine::Application::SetFocus(false);
    EXPECT_FALSE(profile.dirty());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Step();
    EXPECT_EQ(controller->GetTopScreenName(), "PauseUI");
    // Focus is global, so it is given back for the tests that run later.
    engine::Application::SetFocus(true);
    Step();
}

TEST_F(ScreensFixture, MenuAndDailyChallengeAskForTheirInterstitialOnlyTheFirstTime) {
    // The fixture has shown the menu once already, with no host: that was its interstitial.
    game::KrellSdk& sdk = game::KrellSdk::Instance();
    // The request was noted by the SDK even though there was no host to carry it out, so it
    // already counts as the menu's one interstitial.
    ASSERT_FALSE(sdk.ads().empty());
    EXPECT_EQ(sdk.ads().back().kind, game::AdKind::interstitial);
    RecordingHost host;
    // The SDK is a singleton and the host is local to this test, so the pointer must be set back
    // to null before the host goes out of scope.
    sdk.JO = &host;
    sdk.ShowBanner();
    controller->PushScreen("AwardsScreen");
    controller->PushScreen("FrontUI"); // shown again: the banner goes, no second interstitial
    EXPECT_EQ(host.calls, (Stack{"ShowBanner", "HideBanner"}));
    EXPECT_FALSE(sdk.bannerShowing);

    host.calls.clear();
    controller->PushScreen("DailyChallengeScreen");
    EXPECT_TRUE(host.calls.empty()) << "showing it asks for nothing";
    controller->PushScreen("FrontUI"); // the daily screen closes for the first time
    controller->PushScreen("DailyChallengeScreen");
    controller->PushScreen("FrontUI");
    // The one interstitial comes from the first closing of the daily screen. The menu is shown
    // twice and sends HideBanner both times, even though no banner is up by then.
    EXPECT_EQ(host.calls, (Stack{"ShowInterAD", "HideBanner", "HideBanner"}));
    sdk.JO = nullptr;
}

// ---- HUD ----

TEST(IngameScreenScore, PadsToSixDigits) {
    // Six digits is a minimum, not a limit: 9876543 has seven and is shown in full.
    const std::pair<int, const char*> cases[] = {{0, "000000"},     {7, "000007"},      {42, "000042"},
                                                 {99999, "099999"}, {123456, "123456"}, {9876543, "9876543"}};
    for (const auto& [score, text] : cases)
        EXPECT_EQ(game::IngameScreen::PadScore(score), text) << score;
}

class HudFixture : public ScreensFixture {
protected:
    HudFixture() {
        // Must come before the push, because the HUD decides when it is shown whether to count
        // down.
        run.paused = true; // the player paused; coming back counts down
        controller->PushScreen("IngameUI");
        hud = static_cast<game::IngameScreen*>(controller->GetScreenFromCache("IngameUI"));
    }
    // The sources are static and hold lambdas that refer to locals of the test body, so they must
    // not outlive the test.
    ~HudFixture() override { game::IngameScreen::sources() = {}; }
    game::IngameScreen* hud = nullptr;
};

TEST_F(HudFixture, CountdownRunsOnRealTimeAndFreezesWithoutFocus) {
    // With scaled time stopped, the count can move only if it uses real time.
    engine::Time::SetTimeScale(0.0f);
    ASSERT_TRUE(hud->_countingDown);
    // Not a run in progress for the controller, so losing focus only freezes the count (with a run,
    // the pause screen comes up instead: LosingFocusSavesTheProfileAndPausesARun).
    run.inGame = false;
    std::vector<std::string> numbers;
    double unpausedAt = -1.0;
    // The limit of 150 frames ends the loop if the run is never released; unpausedAt then stays at
    // -1 and the last check fails.
    for (int frame = 0; frame < 150 && unpausedAt < 0.0; ++frame) {
        // Focus is away from frame 30 to frame 60. If the count went on meanwhile, the run would
        // be released near frame 103 instead of 133.
        if (frame == 30) engine::Application::SetFocus(false);
        if (frame == 60) engine::Application::SetFocus(true);
        Step();
        const std::string n = hud->countdownLabel->shownText();
        // The label is noted when it differs from the last one noted, so a number shown for many
        // frames is recorded once, and a number that came back after the freeze would be recorded
        // again.
        if (hud->_countingDown && (numbers.empty() || numbers.back() != n)) numbers.push_back(n);
        if (!run.paused) unpausedAt = frame;
    }
    EXPECT_EQ(numbers, (Stack{"3", "2", "1"}));
    // 3 / 1.75 s of counting is about 103 frames, plus the 30 frozen ones.
    EXPECT_NEAR(unpausedAt, 103 + 30, 3);
}

TEST_F(HudFixture, DoubleScoreStopsTheMultiplierColourCycle) {
    bool doubled = false;
    game::IngameScreen::sources().scoreBonusActive = [] { return true; };
    game::IngameScreen::sources().doubleScore = [&] { return doubled; };
    Step(10);
    // Any other colour proves that the cycle is running. Without this check, the second half could
    // pass with a cycle that had never started.
    EXPECT_NE(hud->multiplierLabel->color, game::IngameScreen::MULTIPLIER_LABEL_ORIGINAL_COLOR);
    doubled = true;
    hud->Hide();
    hud->Show();
    // Taken after the HUD is shown again and compared ten frames later, so the test demands that
    // the colour stays still, not that it is a certain colour.
    const engine::Color before = hud->multiplierLabel->color;
    Step(10);
    EXPECT_EQ(hud->multiplierLabel->color, before);
}

TEST_F(HudFixture, RunningPowerupsGetOneSlotEachNewestFirst) {
    std::vector<game::HudPowerup> list = {{game::PropType::coinmagnet, 5, 10},
                                          {game::PropType::doubleMultiplier, 8, 10},
                                          {game::PropType::supershoes, 9, 10}};
    list[0].icon = "icon_coinmagnet";
    // The list is copied out on each call, so an edit to the local list is what the HUD sees in
    // the next frame. It is ordered oldest first, the reverse of the slots.
    game::IngameScreen::sources().powerups = [&](std::vector<game::HudPowerup>& out) { out = list; };
    Step();
    EXPECT_EQ(hud->ShownSlots(),
              (std::vector<game::PropType>{game::PropType::supershoes, game::PropType::doubleMultiplier,
                                           game::PropType::coinmagnet}));
    // The oldest is last, with its icon and its name from the strings (not a raw key).
    engine::Transform* third = hud->powerupColumn->transform().GetChild(2);
    EXPECT_EQ(third->Find("IconBG/Icon")->gameObject()->GetComponent<engine::UISprite>()->sprite,
              "icon_coinmagnet");
    EXPECT_EQ(third->Find("Name")->gameObject()->GetComponent<engine::UILabel>()->shownText(), "MAGNET");
    // Takes out the middle entry, the double multiplier. The other two must close up and keep
    // their order.
    list.erase(list.begin() + 1);
    Step();
    EXPECT_EQ(hud->ShownSlots(),
              (std::vector<game::PropType>{game::PropType::supershoes, game::PropType::coinmagnet}));
}

TEST_F(HudFixture, TheHelmetButtonShowsTheStockWhileARideCanStartAndStartsOne) {
    int startable = 0, started = 0;
    // The HUD asks this again as frames pass, so changing the local variable is enough to show,
    // hide or relabel the button.
    game::IngameScreen::sources().helmetsToStart = [&] { return startable; };
    game::IngameScreen::sources().startHelmet = [&] { ++started; };
    ASSERT_NE(hud->helmetButton, nullptr);
    Step();
    EXPECT_FALSE(hud->helmetButton->gameObject()->activeSelf()) << "none in stock, or not allowed";
    startable = 3;
    Step();
    ASSERT_TRUE(hud->helmetButton->gameObject()->activeSelf());
    EXPECT_EQ(hud->helmetButton->caption(), "3");
    hud->helmetButton->Click();
    // The click must start exactly one ride. It does not change the stock here; the test does that
    // itself, as the real control would report it.
    EXPECT_EQ(started, 1);
    // Riding (or cooling down) the control says 0: the button goes until the next ride can start.
    startable = 0;
    Step();
    EXPECT_FALSE(hud->helmetButton->gameObject()->activeSelf());
    startable = 2;
    Step();
    EXPECT_TRUE(hud->helmetButton->gameObject()->activeSelf());
    EXPECT_EQ(hud->helmetButton->caption(), "2");
}

TEST_F(HudFixture, LeftHandedMirrorsTheCornersAndTheSlots) {
    std::vector<game::HudPowerup> list = {{game::PropType::shield, 5, 10}};
    game::IngameScreen::sources().powerups = [&](std::vector<game::HudPowerup>& out) { out = list; };
    Step();
    // Widget rectangles come from the last layout, so this lays out again before reading.
    // Otherwise a change made since then would be compared with old positions.
    auto rectOf = [&](const char* path) {
        engine::UISystem::Get().Layout();
        return hud->gameObject()
            ->transform()
            .Find(path)
            ->gameObject()
            ->GetComponent<engine::UIWidget>()
            ->screenRect();
    };
    const float width = static_cast<float>(engine::Screen::width());
    const engine::Rect pause = rectOf("Top/Pause"), score = rectOf("Top/ScoreBox"),
                       slot = rectOf("Powerups/Slot");
    EXPECT_LT(pause.xMax(), width / 2);
    EXPECT_GT(score.x, width / 2);

    options.leftHanded = true;
    // The option is applied when the HUD is shown, so it has to be hidden and shown again for the
    // change to count.
    hud->Hide();
    hud->Show();
    Step();
    // Each box lands where its mirror image was, and a slot made from now on is mirrored too.
    for (const auto& [path, before] :
         {std::pair{"Top/Pause", pause}, {"Top/ScoreBox", score}, {"Powerups/Slot", slot}}) {
        SCOPED_TRACE(path);
        const engine::Rect now = rectOf(path);
        // The new left edge is the screen width less the old right edge. On a screen 540 wide, a
        // box from 20 to 120 must land at 420. The vertical position does not change.
        EXPECT_NEAR(now.x, width - before.xMax(), 1.0f);
        EXPECT_NEAR(now.y, before.y, 1.0f);
    }
    // A second powerup needs a second slot, made while the HUD is already mirrored, which is a
    // different path from moving slots that exist.
    list.push_back({game::PropType::coinmagnet, 5, 10});
    Step();
    engine::UISystem::Get().Layout();
    EXPECT_GT(hud->powerupColumn->transform()
                  .GetChild(1)
                  ->gameObject()
                  ->GetComponent<engine::UIWidget>()
                  ->screenRect()
                  .x,
              width / 2);

    // Switching back must restore the first position, so mirroring may not add up from one showing
    // to the next.
    options.leftHanded = false;
    hud->Hide();
    hud->Show();
    Step();
    EXPECT_NEAR(rectOf("Top/Pause").x, pause.x, 1.0f);
}

TEST_F(ScreensFixture, SettingsChangeThePlayerOptions) {
    controller->QueuePopup("SettingsPopup");
    auto* popup = controller->GetScreenFromCache("SettingsPopup");
    auto button = [&](const char* path) { return popup->FindButton(path); };
    button("Panel/LeftHanded/Toggle")->Click();
    button("Panel/Sound/Toggle")->Click();
    EXPECT_TRUE(options.leftHanded);
    EXPECT_FALSE(options.sound);
    EXPECT_EQ(button("Panel/Sound/Toggle")->caption(), "OFF");
    // Volume steps of a tenth, stopping at the ends (where the button greys out).
    for (int i = 0; i < 3; ++i)
        button("Panel/Music/Less")->Click();
    // Three steps from 1.0 give 0.7. Tenths are not exact in a float, hence the tolerance.
    EXPECT_NEAR(options.music, 0.7f, 1e-5);
    EXPECT_TRUE(button("Panel/Music/More")->interactable);
    // Ten clicks reach 0 and two more try to go past it. The check below is for exactly 0, so the
    // value must neither turn negative nor keep a rounding remainder.
    for (int i = 0; i < 12; ++i)
        button("Panel/Effects/Less")->Click();
    EXPECT_EQ(options.effects, 0.0f);
    EXPECT_FALSE(button("Panel/Effects/Less")->interactable);
}

TEST_F(ScreensFixture, TheControlsPopupRebindsSwapsCancelsAndResets) {
    using engine::KeyCode;
    using game::ControlAction;
    controller->QueuePopup("SettingsPopup");
    Step();
    // Opened from the settings, so that the settings popup waits behind the controls and is there
    // to come back at the end.
    controller->GetScreenFromCache("SettingsPopup")->FindButton("Panel/Keys/Row/Open")->Click();
    Step();
    ASSERT_EQ(controller->GetCurrentPopupName(), "ControlsPopup");
    auto* popup = controller->GetScreenFromCache("ControlsPopup");
    // Finds the row by the number of the action, so the rows of the list must follow the order of
    // the ControlAction enum.
    auto cell = [&](ControlAction a, const char* which) {
        engine::Transform* list = popup->gameObject()->transform().Find("Panel/List");
        return list->GetChild(static_cast<int>(a))
            ->Find(which)
            ->gameObject()
            ->GetComponent<engine::UIButton>();
    };
    auto press = [&](KeyCode k) {
        engine::Input::InjectKey(k, true);
        Step();
        engine::Input::InjectKey(k, false);
        Step();
    };
    EXPECT_EQ(cell(ControlAction::jump, "Key")->caption(), "↑");
    EXPECT_EQ(cell(ControlAction::jump, "Button")->caption(), "A");

    cell(ControlAction::jump, "Key")->Click();
    // The dots mean that the cell is waiting for input; the next key press goes to it and not to
    // the game.
    EXPECT_EQ(cell(ControlAction::jump, "Key")->caption(), "...");
    press(KeyCode::J);
    EXPECT_EQ(options.bindings.Key(ControlAction::jump), KeyCode::J);
    EXPECT_EQ(cell(ControlAction::jump, "Key")->caption(), "J");
    // Onto a key another run action holds: the two swap.
    cell(ControlAction::roll, "Key")->Click();
    press(KeyCode::J);
    EXPECT_EQ(options.bindings.Key(ControlAction::roll), KeyCode::J);
    // Roll was on the down arrow and jump on J. After roll takes J, jump gets the down arrow, so
    // no action is left without a key and no key serves both.
    EXPECT_EQ(options.bindings.Key(ControlAction::jump), KeyCode::DownArrow);
    // Escape while waiting cancels and leaves the popup open; a pad button is not a key.
    cell(ControlAction::left, "Key")->Click();
    // The cell keeps waiting after this button, which is why the Escape that follows cancels the
    // rebinding instead of closing the popup.
    engine::Input::InjectPadButton(engine::PadButton::X, true);
    Step();
    press(KeyCode::Escape);
    EXPECT_EQ(controller->GetCurrentPopupName(), "ControlsPopup");
    EXPECT_EQ(options.bindings.Key(ControlAction::left), KeyCode::LeftArrow);
    // A button cell waits for a pad button; the d-pad is refused.
    cell(ControlAction::helmet, "Button")->Click();
    engine::Input::InjectPadButton(engine::PadButton::DPadUp, true);
    Step();
    // Still the button from the defaults, so a refused button changes nothing.
    EXPECT_EQ(options.bindings.Button(ControlAction::helmet), engine::PadButton::Y);
    cell(ControlAction::helmet, "Button")->Click();
    engine::Input::InjectPadButton(engine::PadButton::LeftStick, true);
    Step();
    EXPECT_EQ(options.bindings.Button(ControlAction::helmet), engine::PadButton::LeftStick);
    EXPECT_EQ(cell(ControlAction::helmet, "Button")->caption(), "L3");

    popup->FindButton("Panel/Reset")->Click();
    // Compares the whole set of bindings, so the reset has to undo keys and pad buttons alike,
    // including those moved by the swap.
    EXPECT_EQ(options.bindings, game::ControlBindings::Defaults());
    // Not waiting, Escape closes the controls and the settings come back.
    press(KeyCode::Escape);
    EXPECT_EQ(controller->GetCurrentPopupName(), "SettingsPopup");
}

// ---- What each screen draws ----

TEST_F(ScreensFixture, EveryScreenShowsTextsNotKeysInsideItsPanels) {
    for (const char* name :
         {"FrontUI", "IngameUI", "PauseUI", "AwardsScreen", "SettingsPopup", "ControlsPopup", "EXITPopup",
          "CharacterScreen", "HelmScreen", "NotEnoughCurencyPopup", "UpgradesUI_shop"}) {
        SCOPED_TRACE(name);
        ShowAlone(name);
        engine::Canvas2D canvas;
        // Drawing fills the list of entries and the text bounds read below, so it has to come
        // first.
        engine::UISystem::Get().Draw(canvas);
        for (const auto& e : engine::UISystem::Get().entries()) {
            std::string shown, key;
            engine::Rect bounds;
            if (auto* l = dynamic_cast<engine::UILabel*>(e.widget)) {
                shown = l->shownText();
                key = l->key;
                bounds = l->drawnBounds();
            } else if (auto* b = dynamic_cast<engine::UIButton*>(e.widget)) {
                shown = b->caption();
                key = b->key;
                bounds = b->captionBounds();
            } else {
                continue;
            }
            SCOPED_TRACE(e.widget->gameObject()->name + ": " + shown);
            // A label without a key has its text set by code, so there is nothing to look up. For
            // the others, a key missing from the strings would be shown to the player as it is.
            if (!key.empty()) {
                EXPECT_TRUE(engine::Strings::Has(key)) << "raw key " << key;
            }
            // Nothing was drawn, so there is no text that could stick out.
            if (bounds.width <= 0.0f) continue;
            // Inside the nearest panel around it (a label's own box is allowed to be the panel).
            for (engine::Transform* t = e.widget->transform().parent(); t; t = t->parent()) {
                // Panels without a background are passed over, as the player cannot see their
                // edges. The search stops at the first visible one, and the checks allow a pixel
                // for rounding. Text with no such panel around it is not checked.
                auto* p = t->gameObject()->GetComponent<engine::UIPanel>();
                if (!p || !p->drawBackground) continue;
                const engine::Rect r = p->screenRect();
                EXPECT_GE(bounds.x, r.x - 1);
                EXPECT_LE(bounds.xMax(), r.xMax() + 1);
                EXPECT_GE(bounds.y, r.y - 1);
                EXPECT_LE(bounds.yMax(), r.yMax() + 1);
                break;
            }
        }
    }
}

// Returns the part of r that lies inside clip. If r spans 0 to 100 across and clip 80 to 200, the
// result starts at 80 and is 20 wide. With clip from 150 to 200 the width would be -50, which is
// held at 0, so callers can test for a size above 0.
engine::Rect Clipped(const engine::Rect& r, const engine::Rect& clip) {
    const float x = std::max(r.x, clip.x), y = std::max(r.y, clip.y);
    return {x, y, std::max(0.0f, std::min(r.xMax(), clip.xMax()) - x),
            std::max(0.0f, std::min(r.yMax(), clip.yMax()) - y)};
}

/// The drawn buttons of the screen `name` (those a player can see and press), with their pixels.
std::vector<std::pair<engine::UIButton*, engine::Rect>> ButtonsOf(UIScreenController& c,
                                                                  const std::string& name) {
    std::vector<std::pair<engine::UIButton*, engine::Rect>> out;
    game::UIBaseScreen* screen = c.GetScreenFromCache(name);
    if (!screen) return out;
    const engine::Transform* root = &screen->gameObject()->transform();
    // The entries cover the whole interface as last drawn, so the caller must draw first, and
    // buttons of other screens have to be filtered out.
    for (const auto& e : engine::UISystem::Get().entries()) {
        auto* b = dynamic_cast<engine::UIButton*>(e.widget);
        // Clear buttons are tap catchers behind or over a drawn box, meant to share its place.
        if (!b || !b->drawBackground || b->color.w <= 0.0f || e.rect.width <= 0.0f || e.rect.height <= 0.0f ||
            e.alpha <= 0.0f)
            continue;
        const engine::Transform* t = &b->transform();
        // Climbs from the button until it meets the root of this screen. A button of another
        // screen runs out of parents, leaves t null and is dropped below.
        while (t && t != root)
            t = t->parent();
        // Clipping comes before the size check, so a button scrolled out of its list ends up with
        // no area and is left out.
        const engine::Rect r = e.clipped ? Clipped(e.rect, e.clip) : e.rect;
        if (t && r.width > 0.0f && r.height > 0.0f) out.emplace_back(b, r);
    }
    return out;
}

// Two buttons drawn over each other hide one caption and leave the player guessing which one a
// tap reaches; a copy left behind by a merge looks exactly like that.
TEST_F(ScreensFixture, NoTwoButtonsOfAScreenOverlapAtPhoneSizes) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        // Set before the screen is shown, so that it is laid out and drawn at this size.
        engine::Screen::SetSize(w, h);
        for (const char* name : {"FrontUI", "PauseUI", "AwardsScreen", "SettingsPopup", "ControlsPopup",
                                 "CharacterScreen", "HelmScreen", "CoinsUI_shop", "DailyChallengeScreen",
                                 "GameoverUI", "RankScreen", "Task_Popup", "NotEnoughCurencyPopup"}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
            ShowAlone(name);
            engine::Canvas2D canvas;
            engine::UISystem::Get().Draw(canvas);
            const auto buttons = ButtonsOf(*controller, name);
            // A screen that is missing or was not drawn yields no buttons, and the loops below
            // would then pass without having compared anything.
            EXPECT_FALSE(buttons.empty());
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j) {
                    const engine::Rect a = buttons[i].second, b = buttons[j].second;
                    // Two boxes are apart if one ends before the other begins on either axis, with
                    // one pixel to spare. If a ends at 100, b may begin at 99 but not at 98.
                    const bool apart = a.xMax() <= b.x + 1 || b.xMax() <= a.x + 1 || a.yMax() <= b.y + 1 ||
                                       b.yMax() <= a.y + 1;
                    EXPECT_TRUE(apart) << buttons[i].first->gameObject()->name << " overlaps "
                                       << buttons[j].first->gameObject()->name;
                }
        }
    }
    // The size is global, so later tests need the default back.
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
}

// ---- Ranking screen ----

class RankFixture : public ScreensFixture {
protected:
    RankFixture() {
        // The base fixture has already moved the save directory, but preferences loaded earlier
        // would still be in memory.
        engine::Preferences::Reload(); // the fixture's own save directory
        game::DateManager::ResetForTests();
    }
    ~RankFixture() override {
        // Done in the destructor's body, while `cloud` and `manager` still exist, because requests
        // sent by a test may still be running.
        engine::Http::Reset();
        game::DateManager::ResetForTests();
    }
    /// The ranking screen, opened with the given service (empty: offline). Nothing listens on the
    /// online address, so whatever the manager sends fails; the answers come from the tests.
    game::RankScreen& Open(const std::string& serviceUrl) {
        // The service address has to be set before the push, because the screen starts its request
        // when it is shown.
        cloud.SetConfig({serviceUrl, "test-app", "", ""});
        controller->PushScreen("RankScreen");
        auto* screen = dynamic_cast<game::RankScreen*>(controller->GetScreenFromCache("RankScreen"));
        EXPECT_TRUE(screen && screen->isActive());
        return *screen;
    }
    engine::GameObject* Child(game::RankScreen& screen, const std::string& path) {
        engine::Transform* t = screen.gameObject()->transform().Find(path);
        return t ? t->gameObject() : nullptr;
    }
    std::string Text(game::RankScreen& screen, const std::string& path) {
        engine::GameObject* o = Child(screen, path);
        auto* l = o ? o->GetComponent<engine::UILabel>() : nullptr;
        // A missing label gives a text that names the path, so a failed comparison says what was
        // not found.
        return l ? l->shownText() : "<no label " + path + ">";
    }
    // Must stay above `manager`, which is built from it: members are created in this order and
    // destroyed in reverse.
    game::NimboCloud cloud{game::NimboCloud::Config{}};
    game::TopRunManager manager{cloud, game::PlayerInfo::Instance()};
};

TEST_F(RankFixture, WithoutAServiceItSaysNetErrorAndAsksForNothing) {
    game::RankScreen& screen = Open("");
    EXPECT_EQ(controller->GetCurrentPopupName(), "NoNetworkPopup");
    EXPECT_EQ(Text(screen, "Panel/Status"), "Net Error");
    EXPECT_EQ(screen.lastResult(), game::PullListResult::NetError);
    // No callback means that the server's time was not asked for, so the chain that leads to a
    // pull never began.
    EXPECT_FALSE(game::DateManager::HasServerTimeCallBack("PullList"));
}

TEST_F(RankFixture, TheListIsPulledForTheServersWeekAndFillsTheTable) {
    game::PlayerInfo& profile = game::PlayerInfo::Instance();
    // Differs from the 4200 in the answer, so the later check shows that the server's score
    // replaced it.
    profile.SetWeeklyHighestScoreValue(100);
    game::RankScreen& screen = Open("http://127.0.0.1:1");
    EXPECT_EQ(controller->GetCurrentPopupName(), "RankLoadingPopup");
    ASSERT_TRUE(game::DateManager::HasServerTimeCallBack("PullList"));

    // The server time names the week; the pull then waits for the registration check it started.
    const std::string time = "1609934400"; // Wednesday 6 January 2021
    // Plays the time server's part. The answer sets the week and runs the waiting callback, which
    // is then gone.
    game::DateManager::GetServerTimeListener(&time);
    // The year followed by the week without a leading zero: 2021 and 2. ISO 8601 would number this
    // week 1, so a standard week function is no drop-in replacement.
    EXPECT_EQ(game::DateManager::RankWeekString, "20212");
    EXPECT_FALSE(game::DateManager::HasServerTimeCallBack("PullList"));
    EXPECT_TRUE(manager.record(game::RequestCommand::PullList).waiting);
    EXPECT_GE(engine::Http::RunningCount(), 1) << "the registration check went out";

    // The first row carries the player's own score, name and medals, which end up in the profile;
    // the same entry comes again as the third row. The value of "i" is JSON inside a JSON string,
    // so the quotes in the name are escaped twice.
    const std::string list =
        R"([{"r":2,"s":4200,"i":"{\"c\":\"DE\", \"w\":\"20212\", \"g\":3, \"s\":0, \"b\":1, \"nick\":\"Me, \\\"Q\\\"\"}"},)"
        R"({"r":1,"s":9100,"i":"{\"c\":\"NOTSET\", \"nick\":\"Zoë\"}"},)"
        R"({"r":2,"s":4200,"i":"{\"c\":\"DE\", \"nick\":\"Me, \\\"Q\\\"\"}"}])";
    screen.PullListListener(&list);
    // The answer has to close the loading popup as well as fill the table.
    EXPECT_TRUE(controller->IsPopupQueueEmpty()) << controller->GetCurrentPopupName();
    EXPECT_EQ(screen.lastResult(), game::PullListResult::Success);
    EXPECT_EQ(Text(screen, "Panel/Status"), "Get Successed.");
    EXPECT_EQ(profile.weeklyHighestScore(), 4200);
    EXPECT_EQ(profile.topRunData().playerName, "Me, \"Q\"");
    EXPECT_EQ(profile.topRunData().hasGoldMedal, 3);

    engine::Transform* rows =
        Child(screen, "Panel/List") ? &Child(screen, "Panel/List")->transform() : nullptr;
    ASSERT_TRUE(rows);
    // A minimum, since the checks below need the rows to exist but do not fix how many the list
    // holds.
    ASSERT_GE(rows->childCount(), 3);
    auto cell = [&](int row, const char* column) {
        engine::Transform* t = rows->GetChild(row)->Find(column);
        return t ? t->gameObject()->GetComponent<engine::UILabel>()->shownText() : std::string("<none>");
    };
    // Rows stay in the order of the answer and are not sorted by rank: rank 2 comes first, because
    // the player's own row does.
    EXPECT_EQ(cell(0, "Rank"), "2");
    EXPECT_EQ(cell(0, "Country"), "DE");
    EXPECT_EQ(cell(1, "Name"), "Zoë");
    EXPECT_EQ(cell(1, "Country"), ""); // unset countries show nothing
    EXPECT_EQ(cell(1, "Score"), "9100");

    screen.SetTab(game::RankTab::Medal);
    EXPECT_FALSE(Child(screen, "Panel/List")->activeSelf());
    EXPECT_TRUE(Child(screen, "Panel/Medals")->activeSelf());
    EXPECT_EQ(Text(screen, "Panel/Medals/Gold"), "3");
    EXPECT_EQ(Text(screen, "Panel/Medals/Bronze"), "1");
}

TEST_F(RankFixture, AnswersThatAreNoListSayWhy) {
    game::RankScreen& screen = Open("http://127.0.0.1:1");
    const std::string refused = R"({"status":0,"msg":"unknown player"})", empty = "[]", noRows = "[1, \"x\"]",
                      broken = "[{\"r\":1,";
    // Each case is one way to fail: no answer at all, an object with the server's own message, an
    // empty array, an array without a usable row, and JSON that breaks off. The first two are told
    // apart from the rest, which share one text.
    const struct {
        const std::string* answer;
        game::PullListResult result;
        const char* shown;
    } cases[] = {{nullptr, game::PullListResult::NetError, "Net Error"},
                 {&refused, game::PullListResult::ServerError, "unknown player"},
                 {&empty, game::PullListResult::DataError, "Data Error."},
                 {&noRows, game::PullListResult::DataError, "Data Error."},
                 {&broken, game::PullListResult::DataError, "Data Error."}};
    // Compared again after all the cases, since a failed answer must not add to or remove from the
    // stored list.
    const auto before = game::PlayerInfo::Instance().topRunData()._pendingTopRun.size();
    for (const auto& c : cases) {
        screen.PullListListener(c.answer);
        EXPECT_EQ(screen.lastResult(), c.result) << (c.answer ? *c.answer : "nothing");
        EXPECT_EQ(Text(screen, "Panel/Status"), c.shown);
    }
    EXPECT_EQ(game::PlayerInfo::Instance().topRunData()._pendingTopRun.size(), before);
}

TEST_F(RankFixture, TheNewWeeklyBestBadgeShowsOnTheMenuUntilTheRankingIsOpened) {
    auto badgeShown = [&] {
        engine::Transform* t =
            controller->GetScreenFromCache("FrontUI")->gameObject()->transform().Find("Bottom/Rank/Badge");
        return t && t->gameObject()->activeSelf();
    };
    EXPECT_FALSE(badgeShown());
    game::RankBadge::Set(true);
    // Leaves the menu and returns to it, because the badge is brought up to date when the menu is
    // shown.
    controller->PushScreen("AwardsScreen");
    controller->PushScreen("FrontUI");
    EXPECT_TRUE(badgeShown());
    // Opened offline on purpose: looking at the ranking is enough to clear the badge, even if no
    // list arrives.
    Open("");
    EXPECT_FALSE(game::RankBadge::IsOn());
    // The offline ranking has put up its network popup, which has to go before the menu is looked
    // at.
    controller->CloseActivePopups();
    controller->PushScreen("FrontUI");
    EXPECT_FALSE(badgeShown());
}

TEST_F(RankFixture, ABannerIsClosedWhileTheRankingShowsAndComesBackAfter) {
    RecordingHost host;
    game::KrellSdk& sdk = game::KrellSdk::Instance();
    sdk.JO = &host;
    controller->PushScreen("AwardsScreen");
    // Comes after the push, so the banner is up over the screen from which the ranking is opened.
    sdk.ShowBanner(); // as the game over does
    Open("");
    EXPECT_FALSE(sdk.bannerShowing);
    controller->CloseActivePopups();
    // AwardsScreen lies below the ranking in the stack, so this goes back to it and hides the
    // ranking, which is what brings the banner back.
    controller->PushScreen("AwardsScreen"); // back: the ranking hides
    EXPECT_TRUE(sdk.bannerShowing);
    EXPECT_EQ(host.calls, (Stack{"ShowBanner", "HideBanner", "ShowBanner"}));

    // Without a banner there is nothing to close or to bring back.
    sdk.CloseBanner();
    host.calls.clear();
    Open("");
    controller->CloseActivePopups();
    controller->PushScreen("AwardsScreen");
    // The ranking has to remember whether it closed a banner itself. Without that, leaving it
    // would put up a banner where none was before.
    EXPECT_TRUE(host.calls.empty());
    sdk.JO = nullptr;
}

TEST_F(RankFixture, TheLoadingPopupClosesByItselfWhenNoAnswerComes) {
    Open("http://127.0.0.1:1");
    EXPECT_EQ(controller->GetCurrentPopupName(), "RankLoadingPopup");
    // Stops one second short of the limit to show that the popup does not close early. The next
    // 1.5 seconds end half a second past it, which leaves room for the length of a frame.
    StepSeconds(game::RankScreen::kLoadingAutoCloseSeconds - 1.0);
    EXPECT_EQ(controller->GetCurrentPopupName(), "RankLoadingPopup");
    StepSeconds(1.5);
    EXPECT_TRUE(controller->IsPopupQueueEmpty()) << controller->GetCurrentPopupName();
}

} // namespace
