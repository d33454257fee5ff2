#include "game/run/Swipe.h"

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace game;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {

class SwipeTest : public testing_support::SceneFixture {
protected:
    SwipeTest() {
        lens = Create("Camera")->AddComponent<engine::Camera>();
        toWorld = [this](const Vector3& p) { return lens->ScreenToWorldPoint(p); };
    }
    SwipeDir Feed(TouchPhase phase, Vector2 pos, int finger = 0) {
        return detector.Update(Touch{finger, pos, {0, 0}, phase}, 0.0f, toWorld, 0.1f);
    }
    engine::Camera* lens = nullptr;
    ScreenToWorld toWorld;
    SwipeDetector detector;
};

TEST_F(SwipeTest, DominantAxisWithTieOrder) {
    struct Case {
        Vector2 move;
        SwipeDir want;
    } cases[] = {
        {{40, -40}, SwipeDir::Down}, {{41, -40}, SwipeDir::Right}, {{40, 40}, SwipeDir::Up},
        {{-40, 40}, SwipeDir::Up},   {{-40, -40}, SwipeDir::Down}, {{-60, 10}, SwipeDir::Left},
        {{0, 80}, SwipeDir::Up},     {{10, 0}, SwipeDir::None},    {{0, 0}, SwipeDir::None},
    };
    for (const Case& c : cases) {
        Swipe s{Vector3(200, 300, 0), Vector3(200 + c.move.x, 300 + c.move.y, 0), 0, 0};
        EXPECT_EQ(SwipeDetector::Analyze(s, toWorld, 0.1f), c.want) << c.move.x << "," << c.move.y;
    }
}

TEST_F(SwipeTest, ThresholdIsWorldDistanceInFrontOfTheCamera) {
    // At depth 2 with a 60 degree view over the headless 960 pixels, 0.1 world units is about 41.6 pixels.
    Swipe s{Vector3(0, 0, 0), Vector3(0, -41, 0), 0, 0};
    EXPECT_EQ(SwipeDetector::Analyze(s, toWorld, 0.1f), SwipeDir::None);
    s.end.y = -42;
    EXPECT_EQ(SwipeDetector::Analyze(s, toWorld, 0.1f), SwipeDir::Down);
    // A wider view makes the same pixels cover more world: the same drag now fires.
    lens->fieldOfView = 90.0f;
    s.end.y = -30;
    EXPECT_EQ(SwipeDetector::Analyze(s, toWorld, 0.1f), SwipeDir::Down);
}

TEST_F(SwipeTest, SlowDragFiresOnceInTheFrameItCrossesTheThreshold) {
    EXPECT_EQ(Feed(TouchPhase::Began, {100, 100}), SwipeDir::None);
    int firedAt = -1;
    for (int i = 1; i <= 10; ++i) {
        SwipeDir d = Feed(TouchPhase::Moved, {100.0f + 10.0f * i, 100});
        if (d != SwipeDir::None) {
            EXPECT_EQ(firedAt, -1) << "fired twice";
            EXPECT_EQ(d, SwipeDir::Right);
            firedAt = i;
        }
    }
    EXPECT_EQ(firedAt, 5);                                          // 50 px is the first step past ~41.6 px
    EXPECT_EQ(Feed(TouchPhase::Moved, {200, 400}), SwipeDir::None); // turning does nothing
    EXPECT_EQ(Feed(TouchPhase::Ended, {200, 400}), SwipeDir::None);
    // Lift and touch again: the next gesture fires.
    Feed(TouchPhase::Began, {100, 100});
    EXPECT_EQ(Feed(TouchPhase::Moved, {100, 200}), SwipeDir::Up);
}

TEST_F(SwipeTest, TapStaysRecordedUntilTheNextTouch) {
    Feed(TouchPhase::Began, {100, 100});
    EXPECT_EQ(Feed(TouchPhase::Ended, {105, 100}), SwipeDir::None);
    ASSERT_TRUE(detector.currentSwipe.has_value());
    EXPECT_EQ(detector.currentSwipe->end, Vector3(105, 100, 0));
    // Moves without a gesture start (e.g. a finger that began during the intro) are not read.
    SwipeDetector fresh;
    EXPECT_EQ(fresh.Update(Touch{0, {500, 500}, {0, 0}, TouchPhase::Moved}, 0, toWorld, 0.1f),
              SwipeDir::None);
}

} // namespace
