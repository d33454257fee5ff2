/*
 * Checks timed input scripts from both ends: the parser that turns text into a list of actions,
 * and the player that feeds those actions to the engine's input. The parse tests compare the
 * time-sorted actions and the start of each error message. The player test installs a parsed
 * script, steps frames and reads touches, keys and pad buttons back through engine::Input. The
 * player is installed globally, so its fixture uninstalls it when the test ends.
 */
#include "app/Script.h"

#include "engine/platform/Input.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptParseTest, ReadsEveryActionInTimeOrder) {
    std::vector<app::ScriptAction> a;
    std::string error;
    ASSERT_TRUE(app::ParseScript("# warm-up\n"
                                 "2.00 swipe up\n"
                                 "\n"
                                 "0.10 start\n"
                                 "1.50 swipe left\r\n"
                                 "3.2 key Escape\n"
                                 "4.0 tap 270 480\n"
                                 "5.00 pause\n"
                                 "6.00 resume\n"
                                 "7.00 press UseKeysBtn\n",
                                 "s.txt", a, error))
        << error;
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0].kind, app::ScriptAction::Kind::Start);
    // Line numbers count comments and blank lines and survive the sort: start comes first by time
    // but stands on the fourth line of the text.
    EXPECT_EQ(a[0].line, 4);
    // This line ended in a carriage return and newline, so the return must not become part of the
    // word left.
    EXPECT_EQ(a[1].direction, engine::Vector2(-1, 0));
    EXPECT_EQ(a[2].direction, engine::Vector2(0, 1));
    EXPECT_EQ(a[3].key, engine::KeyCode::Escape);
    EXPECT_EQ(a[4].position, engine::Vector2(270, 480));
    EXPECT_EQ(a[6].kind, app::ScriptAction::Kind::Resume);
    EXPECT_EQ(a[7].kind, app::ScriptAction::Kind::Press);
    EXPECT_EQ(a[7].name, "UseKeysBtn");
}

TEST(ScriptParseTest, BadLinesAreReportedWithTheirNumber) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0.1 start\nsoon swipe left\n", "s.txt:2: expected a time"},
        {"1 swipe sideways\n", "s.txt:1: swipe needs left, right, up or down"},
        {"1 key Hyper\n", "s.txt:1: unknown key \"Hyper\""},
        {"1 button DPadUp9\n", "s.txt:1: unknown gamepad button \"DPadUp9\""},
        {"1 tap 10\n", "s.txt:1: \"tap\" takes 2 arguments"},
        {"1 jump\n", "s.txt:1: unknown action \"jump\""},
        {"-1 start\n", "s.txt:1: expected a time"},
        {"2\n", "s.txt:1: missing an action"},
        {"1 start now\n", "s.txt:1: \"start\" takes 0 arguments"},
        {"1 press\n", "s.txt:1: \"press\" takes 1 argument"},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<app::ScriptAction> a;
        std::string error;
        EXPECT_FALSE(app::ParseScript(text, "s.txt", a, error)) << text;
        // rfind from position 0 can only match at the very start, so this is a prefix test and the
        // message may go on after the expected text.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        EXPECT_TRUE(a.empty());
    }
}

class ScriptPlayerTest : public testing_support::SceneFixture {
protected:
    ~ScriptPlayerTest() override { app::ScriptPlayer::Uninstall(); }
};

TEST_F(ScriptPlayerTest, SwipeBecomesATouchGestureAndKeysArePressedOnce) {
    std::vector<app::ScriptAction> a;
    std::string error;
    ASSERT_TRUE(app::ParseScript("0.05 swipe right\n0.05 key Space\n0.05 button A\n", "s", a, error));
    app::ScriptPlayer::Install(std::move(a));
    engine::Input::Install();
    std::vector<engine::TouchPhase> phases;
    std::vector<float> xs;
    int spaceDowns = 0, buttonDowns = 0;
    for (int i = 0; i < 10; ++i) {
        Step();
        if (engine::Input::touchCount() > 0) {
            phases.push_back(engine::Input::GetTouch(0).phase);
            xs.push_back(engine::Input::GetTouch(0).position.x);
        }
        // Summed over all ten frames, so a key that reported down again on a later frame would
        // make the count 2.
        spaceDowns += engine::Input::GetKeyDown(engine::KeyCode::Space) ? 1 : 0;
        buttonDowns += engine::Input::GetPadButtonDown(engine::PadButton::A) ? 1 : 0;
    }
    EXPECT_EQ(app::ScriptPlayer::played(), 3);
    EXPECT_EQ(spaceDowns, 1);
    EXPECT_EQ(buttonDowns, 1);
    EXPECT_FALSE(engine::Input::GetPadButton(engine::PadButton::A)) << "let go the frame after";
    // The gesture has to fit inside the ten steps: exactly four frames report a touch, from Began
    // to Ended.
    ASSERT_EQ(phases.size(), 4u);
    EXPECT_EQ(phases.front(), engine::TouchPhase::Began);
    EXPECT_EQ(phases.back(), engine::TouchPhase::Ended);
    EXPECT_GT(xs.back() - xs.front(), 200.0f); // moved right across the screen
    engine::Input::Reset();
}

} // namespace
