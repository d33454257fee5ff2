/*
 * Feeds input to the engine by hand and checks what it reports, one frame at a time. Touches,
 * mouse buttons, keys and stick positions are injected, then Step() runs a frame, and only then
 * are the results queried, so the order of inject, step and query matters throughout. Several
 * events injected before one step belong to the same frame. Application events go in as SDL events
 * instead and are expected to reach a recording component without a step. The window size check at
 * the end is plain text parsing and uses no fixture.
 */
#include "engine/platform/Input.h"

#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "support/SceneFixture.h"

#include <SDL_gamecontroller.h>
#include <SDL_touch.h>
#include <gtest/gtest.h>

using namespace engine;

namespace {

class InputTest : public testing_support::SceneFixture {
protected:
    // The test framework builds a new fixture object for each test, so the input system is
    // installed anew before every test body.
    InputTest() { Input::Install(); }
    // Lists the phases in touch order. Comparing the result with a one-element vector therefore
    // checks the number of touches as well.
    std::vector<TouchPhase> Phases() {
        std::vector<TouchPhase> out;
        for (int i = 0; i < Input::touchCount(); ++i)
            out.push_back(Input::GetTouch(i).phase);
        return out;
    }
};

TEST_F(InputTest, TouchGoesThroughItsPhasesFrameByFrame) {
    Input::InjectTouchDown(77, {100, 200});
    Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The id passed in, 77, is not handed on: the engine numbers fingers itself, starting from 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 100, 1e-3);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 200, 1e-3) << "y counts up from the bottom";
    Step();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Stationary});
    Input::InjectTouchMove(77, {130, 260});
    Step();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Moved});
    // The delta is the way since the last frame: from (100, 200) to (130, 260) is 30 and 60.
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 30, 1e-3);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.y, 60, 1e-3);
    Input::InjectTouchUp(77, {131, 262});
    Step();
    // A lifted finger still counts as a touch for this one frame, so that its end can be seen; the
    // step after it removes the touch.
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ATapInsideOneFrameIsStillSeenBeganThenEnded) {
    Input::InjectTouchDown(1, {10, 10});
    Input::InjectTouchMove(1, {20, 10});
    Input::InjectTouchUp(1, {30, 10});
    // All three events fall into one frame, yet a frame shows just one phase per touch. The
    // release has to wait for the next step, or the tap would lose its beginning.
    Step();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Began});
    Step();
    EXPECT_EQ(Phases(), std::vector<TouchPhase>{TouchPhase::Ended});
    // The end carries the position of the release, 30, and not that of the press.
    EXPECT_NEAR(Input::GetTouch(0).position.x, 30, 1e-3);
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersKeepOrderAndReuseTheLowestFreeId) {
    Input::InjectTouchDown(500, {1, 1});
    Input::InjectTouchDown(600, {2, 2});
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    Input::InjectTouchUp(500, {1, 1});
    // The first step shows the lifted finger as ended and the second drops it, which frees id 0
    // for the next touch.
    Step(2);
    Input::InjectTouchDown(700, {3, 3});
    Input::InjectTouchCancel(600);
    Step();
    ASSERT_EQ(Input::touchCount(), 2);
    // Touches are listed by arrival and not by id: the older finger comes first although the new
    // one has the lower id.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0) << "id 0 was free again";
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(InputTest, SyntheticMouseEventsFromTouchesAreIgnored) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL puts this id on the mouse events it makes out of touches. Counting them would report one
    // tap both as a touch and as a click.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    Input::HandleEvent(e);
    Step();
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // A real mouse counts, with its button edge in one frame only.
    Input::InjectMouseButton(0, true, {50, 900});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_NEAR(Input::mousePosition().y, 900, 1);
    Step();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::InjectMouseButton(0, false, {50, 900});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputTest, KeysAreDownForOneFrameAndRepeatsDoNotCount) {
    Input::InjectKey(KeyCode::Escape, true);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Escape also serves as the back button. Android's back key is mapped to Escape further down,
    // so both take the same path.
    EXPECT_TRUE(Input::backPressed());
    EXPECT_TRUE(Input::anyKeyDown());
    Input::InjectKey(KeyCode::Escape, true); // auto-repeat
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKey(KeyCode::Escape, false);
    // The release of one key and the press of another share a frame, and both edges have to show
    // after the step.
    Input::InjectKey(KeyCode::A, true);
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Input::FromSdlKey(SDLK_AC_BACK), KeyCode::Escape) << "Android's back button";
    EXPECT_EQ(Input::FromSdlKey(SDLK_F3), KeyCode::F3);
}

// Keeps every value it is told, in order, so that a repeated or missing call shows up in the
// comparison.
class PauseProbe : public Behaviour {
public:
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void OnApplicationFocus(bool f) override { focus.push_back(f); }
    std::vector<bool> pauses, focus;
};

TEST_F(InputTest, PauseAndFocusReachBehavioursOncePerChange) {
    auto* probe = Create("Probe")->AddComponent<PauseProbe>();
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    Application::HandleEvent(e);
    // The application is already in the background, so the repeated event is no change and must
    // not add a second true.
    Application::HandleEvent(e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    Application::HandleEvent(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Application::HandleEvent(e);
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(probe->focus, (std::vector<bool>{false}));
    EXPECT_FALSE(Application::isFocused());
    e.type = SDL_QUIT;
    Application::HandleEvent(e);
    EXPECT_TRUE(Application::quitRequested());
}

TEST_F(InputTest, TheStickPressesTheDirectionOfItsMainAxisOncePerPush) {
    // The rows run in order on one stick, and whether it is armed carries over. After the push to
    // -0.6 the stick only returns to -0.3, so the 0.7 to the right presses nothing; (0.2, 0.1)
    // re-arms it, and the next 0.7 counts. A main axis at 0.5 presses, one at 0.45 does not.
    struct Move {
        float x, y;
        PadButton pressed; // None: no press this frame
    };
    // SDL's y grows downwards.
    const Move moves[] = {
        {0.0f, -0.6f, PadButton::DPadUp},   {0.0f, -1.0f, PadButton::None},     // further out: held
        {0.0f, -0.3f, PadButton::None},     {0.7f, 0.0f, PadButton::None},      // not back near the centre
        {0.2f, 0.1f, PadButton::None},      {0.7f, 0.5f, PadButton::DPadRight}, // re-armed; x leads
        {0.1f, 0.0f, PadButton::None},      {-0.4f, 0.55f, PadButton::DPadDown},
        {0.0f, 0.0f, PadButton::None},      {-0.45f, 0.2f, PadButton::None}, // under the push threshold
        {-0.5f, 0.2f, PadButton::DPadLeft},
    };
    for (const Move& m : moves) {
        // Both axes are set before the step, so the frame sees one position and not a mix of the
        // old and the new one.
        Input::InjectPadAxis(SDL_CONTROLLER_AXIS_LEFTX, m.x);
        Input::InjectPadAxis(SDL_CONTROLLER_AXIS_LEFTY, m.y);
        Step();
        SCOPED_TRACE(std::to_string(m.x) + ", " + std::to_string(m.y));
        // All four directions are checked on each row, so a diagonal push cannot press two of them
        // unnoticed. For None every one has to be false.
        for (PadButton d :
             {PadButton::DPadUp, PadButton::DPadDown, PadButton::DPadLeft, PadButton::DPadRight})
            EXPECT_EQ(Input::GetPadButtonDown(d), d == m.pressed) << EnumName(d);
    }
    EXPECT_TRUE(Input::GetPadButton(PadButton::DPadLeft)) << "held while the stick stays out";
}

TEST(WindowSizeTest, ParsesWidthByHeight) {
    int w = 0, h = 0;
    EXPECT_TRUE(ParseWindowSize("720x1280", w, h));
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    // Most of these break the form, and "720x1280x3" shows that text after a valid size is not
    // ignored. "12x1280" and "99999x100" are well formed, so they have to fail on the size itself.
    for (const char* bad :
         {"720", "x1280", "720x", "12x1280", "720x1280x3", "-5x100", "abcxdef", "99999x100"})
        EXPECT_FALSE(ParseWindowSize(bad, w, h)) << bad;
}

} // namespace
