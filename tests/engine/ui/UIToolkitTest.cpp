/*
 * Drives the widget toolkit through colour tags, layout, touches, drawing, tweens and loading from
 * JSON. Touches are injected and frames stepped so that widgets see them as in a running game,
 * while layout and drawing are also called directly on UISystem and their rectangles, vertices and
 * batches compared. The fixture sets a 540 by 960 screen, where one point is one pixel, so most
 * positions can be worked out from the centre (270, 480). Input, screen and canvas state is shared
 * by the process, so the fixture resets the screen and canvas between tests.
 */
#include "engine/assets/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/platform/Input.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIColorTags.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITween.h"
#include "support/SceneFixture.h"

#include <nlohmann/json.hpp>

namespace {

using engine::Input;
using engine::Rect;
using engine::UICanvas;
using engine::UISystem;
using engine::Vector2;

// ---- Colour tags ----

TEST(UIColorTags, StripsTagsAndRecordsRuns) {
    struct Case {
        const char* in;
        const char* text;
        std::vector<std::pair<size_t, bool>> runs; // start, has colour
    };
    // Closing a tag returns to the colour around it. In the third case a is plain, b green, c
    // blue, d green again and e plain, so d's run still has a colour. Run starts are positions in
    // the text without its tags: "red plain" turns plain at 3.
    const Case cases[] = {
        {"plain", "plain", {{0, false}}},
        {"[ff0000]red[-] plain", "red plain", {{0, true}, {3, false}}},
        {"a[00ff00]b[0000ff]c[-]d[-]e", "abcde", {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}}},
        {"[zz]x [1]", "[zz]x [1]", {{0, false}}}, // not colours: kept as text
        {"[-]x", "x", {{0, false}}},              // an unmatched close changes nothing
        {"[ff000080]half", "half", {{0, true}}},
    };
    for (const Case& c : cases) {
        // Adds the input string to any failure inside this pass of the loop.
        SCOPED_TRACE(c.in);
        const engine::TaggedText t = engine::ParseColorTags(c.in);
        EXPECT_EQ(t.text, c.text);
        ASSERT_EQ(t.runs.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(t.runs[i].start, c.runs[i].first);
            EXPECT_EQ(t.runs[i].color.has_value(), c.runs[i].second);
        }
    }
    const auto nested = engine::ParseColorTags("[ff0000]r[00ff00]g[-]r");
    ASSERT_EQ(nested.runs.size(), 3u);
    EXPECT_FLOAT_EQ(nested.runs[2].color->x, 1.0f); // back to the outer red, not to plain
    // Eight digits carry alpha in the last two: 0x80 is 128, so w is 128/255.
    EXPECT_NEAR(engine::ParseColorTags("[ff000080]x").runs[0].color->w, 128.0f / 255.0f, 1e-6);
}

// ---- Canvas ----

class UIFixture : public testing_support::SceneFixture {
protected:
    // The size is set before any widget exists, and the canvas reset clears what an earlier test
    // may have changed, such as safe insets.
    UIFixture() {
        Input::Install();
        engine::Screen::SetSize(540, 960);
        UICanvas::Reset();
    }
    ~UIFixture() override {
        engine::Screen::Reset();
        UICanvas::Reset();
    }
    template <class W> W* Add(const char* name, engine::GameObject* parent = nullptr) {
        return Create(name, parent)->AddComponent<W>();
    }
    // Press and release are put in separate frames so that a button sees one and then the other.
    // The last step leaves one more frame after the release.
    void Tap(const Vector2& p) {
        Input::InjectTouchDown(1, p);
        Step();
        Input::InjectTouchUp(1, p);
        Step();
        Step();
    }
};

TEST_F(UIFixture, CanvasKeepsThePortraitLayoutAtAnySize) {
    struct Case {
        int w, h;
        float scale, pointsW, pointsH;
    };
    // Portrait screens keep 540 points of width, so 1080 pixels give a scale of 2. Landscape
    // screens keep 760 points of height: 1080 / 760 = 1.4211, and 1920 / 1.4211 = 1351.11 points
    // of width.
    const Case cases[] = {
        {540, 960, 1.0f, 540, 960},           {1080, 1920, 2.0f, 540, 960}, // same layout, sharper
        {540, 1260, 1.0f, 540, 1260},         // a 21:9 phone: more room in height
        {1920, 1080, 1.4211f, 1351.11f, 760}, // landscape: 760 points high, more room in width
        {960, 540, 0.7105f, 1351.11f, 760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        engine::Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(UICanvas::scale(), c.scale, 1e-4);
        EXPECT_NEAR(UICanvas::size().x, c.pointsW, 0.01);
        EXPECT_NEAR(UICanvas::size().y, c.pointsH, 0.01);
    }
}

TEST_F(UIFixture, AnchorsPivotAndSafeAreaPlaceWidgetsInPixels) {
    engine::Screen::SetSize(1080, 1920); // 2 pixels per point
    auto* root = Add<engine::UIPanel>("Root");
    root->Stretch();
    auto* topRight = Add<engine::UIPanel>("TopRight", root->gameObject());
    // With anchor and pivot both at the top right corner, position is the distance between the two
    // corners, and negative values move the widget inwards.
    topRight->SetAnchor({1, 1});
    topRight->pivot = {1, 1};
    topRight->position = {-10, -20};
    topRight->size = {100, 50};
    auto* inset = Add<engine::UIPanel>("Inset", root->gameObject());
    inset->Stretch(30);
    // Lays out directly, without a frame, so the rectangles can be read at once. It has to be
    // repeated after every change below.
    UISystem::Get().Layout();
    auto same = [](const Rect& a, const Rect& b) {
        return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f &&
               std::abs(a.width - b.width) < 0.01f && std::abs(a.height - b.height) < 0.01f;
    };
    // At two pixels per point the 10 and 20 points become 20 and 40 pixels and the size doubles,
    // so the left edge is at 860 and the bottom at 1780.
    EXPECT_TRUE(same(topRight->screenRect(), Rect{1080 - 20 - 200, 1920 - 40 - 100, 200, 100}));
    EXPECT_TRUE(same(inset->screenRect(), Rect{60, 60, 960, 1800}));

    UICanvas::SetSafeInsets({0, 40, 0, 120}); // a notch on top, a gesture bar below
    UISystem::Get().Layout();
    // Insets are in pixels and are not scaled: the top edge drops by exactly 120.
    EXPECT_TRUE(same(topRight->screenRect(), Rect{1080 - 20 - 200, 1920 - 120 - 40 - 100, 200, 100}));
    root->useSafeArea = false; // a backdrop covers the notch too
    UISystem::Get().Layout();
    // Only the root's setting changed, and the child moves because it is placed inside the root's
    // rectangle.
    EXPECT_TRUE(same(inset->screenRect(), Rect{60, 60, 960, 1800}));
}

// ---- Touches ----

TEST_F(UIFixture, ATapOnAButtonClicksItAndIsNeverSeenByTheGame) {
    auto* button = Add<engine::UIButton>("Play");
    // Position and anchor are left at their defaults, which puts the button at the screen's
    // centre, where the tap goes.
    button->size = {200, 80};
    int clicks = 0;
    auto conn = button->onClick.Connect([&] { ++clicks; });
    int gameSawTouches = 0;
    // What the run does each frame: read touches in Update.
    struct Reader : engine::Behaviour {
        int* seen = nullptr;
        // Adds up the touches of every frame, so one leaked for a single frame would show.
        void Update() override { *seen += Input::touchCount(); }
    };
    Create("Game")->AddComponent<Reader>()->seen = &gameSawTouches;
    // Gives the button a frame before the first touch arrives.
    Step();

    Tap({270, 480});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(gameSawTouches, 0);

    Tap({270, 100}); // away from the button: the game's touch
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(gameSawTouches, 0);
}

TEST_F(UIFixture, PressDragOffDisabledAndTinyButtons) {
    auto* button = Add<engine::UIButton>("B");
    button->size = {200, 80};
    int clicks = 0;
    auto conn = button->onClick.Connect([&] { ++clicks; });
    Step();

    // Pressed while the finger is on it; sliding off and lifting does not click.
    Input::InjectTouchDown(1, {270, 480});
    Step();
    EXPECT_TRUE(button->isPressed());
    // The button reaches from y = 440 to 520, so 700 is well off it.
    Input::InjectTouchMove(1, {270, 700});
    Step();
    EXPECT_FALSE(button->isPressed());
    Input::InjectTouchUp(1, {270, 700});
    Step(2);
    EXPECT_EQ(clicks, 0);

    // Disabled: the touch is swallowed (not a swipe) but does not click.
    button->interactable = false;
    Tap({270, 480});
    EXPECT_EQ(clicks, 0);
    button->interactable = true;

    // A 20-point button still answers a tap 20 points from its centre: the 44-point target.
    button->size = {20, 20};
    // The drawn button reaches only 10 points from its centre, but a 44-point target reaches 22. A
    // tap 20 points away hits it and the one 30 points away below misses.
    Tap({270 + 20, 480});
    EXPECT_EQ(clicks, 1);
    Tap({270 + 30, 480});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIFixture, TheTopmostWidgetByDepthTakesTheTouch) {
    auto* screen = Add<engine::UIButton>("ScreenButton");
    // Still covers the centre, so both widgets lie under the tap and depth alone decides which
    // gets it.
    screen->size = {300, 300};
    auto* popup = Add<engine::UIPanel>("Popup");
    popup->Stretch();
    popup->depth = 10;
    popup->raycastTarget = true; // a popup's backdrop blocks what is under it
    int screenClicks = 0;
    auto conn = screen->onClick.Connect([&] { ++screenClicks; });
    Step();
    Tap({270, 480});
    EXPECT_EQ(screenClicks, 0);
    // A deactivated popup no longer takes touches, and the button beneath gets the same tap.
    popup->gameObject()->SetActive(false);
    Tap({270, 480});
    EXPECT_EQ(screenClicks, 1);
}

TEST_F(UIFixture, ADragThatStartsOnAButtonInAListScrollsInsteadOfClicking) {
    auto* list = Add<engine::UIScrollList>("List");
    list->size = {300, 200};
    engine::UIButton* first = nullptr;
    for (int i = 0; i < 6; ++i) {
        auto* b = Add<engine::UIButton>("Item", list->gameObject());
        b->size = {0, 60};
        if (!first) first = b;
    }
    int clicks = 0;
    auto conn = first->onClick.Connect([&] { ++clicks; });
    Step(2);
    // Six rows of 60 points are 360 even without gaps, more than the 200 in view, so there is
    // something to scroll.
    EXPECT_GT(list->contentHeight(), 200.0f);

    // The list's top edge is at 480 + 100 = 580. Going down 8 points and half of a 60-point row
    // gives 542, the middle of the first row.
    const Vector2 onFirst{270, 480 + 100 - 8 - 30};
    Input::InjectTouchDown(1, onFirst);
    Step();
    for (int i = 1; i <= 4; ++i) {
        // The finger moves up 20 points a frame, 80 in all, and still goes down and up as it would
        // for a click.
        Input::InjectTouchMove(1, onFirst + Vector2(0, 20.0f * i));
        Step();
    }
    Input::InjectTouchUp(1, onFirst + Vector2(0, 80));
    Step(2);
    EXPECT_EQ(clicks, 0);
    // A lower bound only, since the offset need not match the full 80 points of the drag.
    EXPECT_GT(list->scrollOffset(), 40.0f);
    list->ScrollTo(1e6f); // clamped to the end of the content
    // The furthest offset shows the end of the content at the end of the 200-point view.
    EXPECT_NEAR(list->scrollOffset(), list->contentHeight() - 200.0f, 0.01);
}

// ---- Drawing ----

TEST_F(UIFixture, LabelsShowKeysColourTagsAndFitTheirRectangle) {
    auto* label = Add<engine::UILabel>("Label");
    label->size = {200, 40};
    // Without a shadow each letter is a single quad, so the count and vertex positions below can
    // be given exactly.
    label->shadow = false;
    label->SetText("[ff0000]AB[-]CD");
    engine::Canvas2D canvas;
    UISystem::Get().Draw(canvas);
    // Glyph quads in order: A and B red, C and D white.
    ASSERT_EQ(canvas.quadCount(), 4);
    // A quad has four vertices, so 0, 4 and 8 are the first vertices of A, B and C. Green tells
    // the colours apart: 0 in red, 1 in white.
    EXPECT_FLOAT_EQ(canvas.vertices()[0].color.y, 0.0f);
    EXPECT_FLOAT_EQ(canvas.vertices()[4].color.y, 0.0f);
    EXPECT_FLOAT_EQ(canvas.vertices()[8].color.y, 1.0f);

    label->SetText("A VERY LONG TEXT THAT CANNOT POSSIBLY FIT IN TWO HUNDRED POINTS");
    UISystem::Get().Draw(canvas);
    const Rect box = label->screenRect(), b = label->drawnBounds();
    EXPECT_GT(b.width, 0.0f);
    EXPECT_GE(b.x, box.x - 0.5f);
    EXPECT_LE(b.xMax(), box.xMax() + 0.5f);
    // The text was made smaller to fit the 200-point width, not cut off or allowed to run over.
    EXPECT_LT(label->drawnSize(), 28.0f);

    label->SetKey("NO_SUCH_KEY_FOR_THE_TEST");
    Step(3);
    // A key without a translation is shown as it is, so the gap is visible on screen.
    EXPECT_EQ(label->shownText(), "NO_SUCH_KEY_FOR_THE_TEST");
    int warnings = 0;
    for (const auto& e : log.entries())
        warnings += e.text.find("NO_SUCH_KEY_FOR_THE_TEST") != std::string::npos;
    // Three frames were stepped, yet the missing key is reported once rather than every frame.
    EXPECT_EQ(warnings, 1);
}

TEST_F(UIFixture, ClippingPanelsCutTheirChildrenAndDepthOrdersDrawing) {
    auto* frame = Add<engine::UIPanel>("Frame");
    frame->size = {100, 100};
    frame->clip = true;
    // With square corners each drawn panel is one quad, so quadCount tells how many panels were
    // drawn.
    frame->radius = 0;
    auto* inside = Add<engine::UIPanel>("Inside", frame->gameObject());
    inside->radius = 0;
    inside->size = {50, 50};
    inside->depth = 5;
    auto* outside = Add<engine::UIPanel>("Outside", frame->gameObject());
    outside->radius = 0;
    outside->size = {20, 20};
    // This puts its centre at x = 570, while the frame ends at 320, so nothing of it is inside the
    // clip.
    outside->position = {300, 0};
    engine::Canvas2D canvas;
    UISystem::Get().Draw(canvas);
    const auto& entries = UISystem::Get().entries();
    // The culled panel is still listed: entries holds the widgets in drawing order, whether or not
    // they produce quads.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].widget, outside); // depth 0 before depth 5
    EXPECT_EQ(entries[2].widget, inside);
    // The frame draws unclipped; the one beyond the frame is culled by the clip.
    EXPECT_EQ(canvas.quadCount(), 2);
    EXPECT_TRUE(canvas.batches().back().clipped);
}

TEST_F(UIFixture, TweensEndExactlyOnTheirTargets) {
    auto* w = Add<engine::UIPanel>("W");
    engine::UITween::Position(*w, {0, 0}, {100, -50}, 0.25f);
    engine::UITween::Alpha(*w, 1.0f, 0.0f, 0.25f);
    engine::UITween::Tint(*w, engine::Colors::white, engine::Colors::red, 0.25f);
    // Five frames are about 0.083 s of the 0.25 s, so the position must be strictly between start
    // and target.
    Step(5);
    EXPECT_GT(w->position.x, 0.0f);
    EXPECT_LT(w->position.x, 100.0f);
    // Frame 15 completes the 0.25 s, and 25 have now run. The targets are compared exactly, so the
    // last value must be the target itself and not a rounded step close to it.
    Step(20);
    EXPECT_EQ(w->position, Vector2(100, -50));
    EXPECT_EQ(w->alpha, 0.0f);
    EXPECT_EQ(w->color, engine::Colors::red);
}

TEST_F(UIFixture, WidgetsLoadFromData) {
    const nlohmann::json j = nlohmann::json::parse(R"({
      "name": "Menu", "components": [{"type": "UIPanel", "stretch": 20, "color": "#336699"}],
      "children": [{"name": "Play", "components": [{"type": "UIButton", "anchor": [0.5, 0], "pivot": [0.5, 0],
                    "position": [0, 40], "size": [240, 70], "key": "PAUSE_UI_RESUME", "target": "IngameUI",
                    "color": "not-a-colour"}]}]})");
    engine::GameObject* go = engine::InstantiateJson(j, "test");
    ASSERT_NE(go, nullptr);
    auto* panel = go->GetComponent<engine::UIPanel>();
    // The last two digits of #336699 are blue: 0x99 is 153, and 153/255 is 0.6.
    EXPECT_NEAR(panel->color.z, 0x99 / 255.0f, 1e-6);
    auto* play = go->transform().Find("Play")->gameObject()->GetComponent<engine::UIButton>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->target, "IngameUI");
    // The key from the data was looked up, and the caption holds the resulting text.
    EXPECT_EQ(play->caption(), "RESUME");
    // An unreadable colour is reported in the log, and the button is still created with its other
    // fields.
    EXPECT_TRUE(log.Contains("not-a-colour"));
    UISystem::Get().Layout();
    // The panel's bottom is 20 points up because of its stretch. The button hangs from that edge
    // by its own bottom and is raised 40 more, giving 60.
    EXPECT_NEAR(play->screenRect().y, 20 + 40, 0.01);
}

} // namespace
