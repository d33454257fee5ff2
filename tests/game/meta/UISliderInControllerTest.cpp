// The slide-in banners: one after another, a waiting one hurries the current one out.

#include "game/meta/UISliderInController.h"

#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace game {
namespace {

class UISliderInControllerTest : public testing_support::SceneFixture {
protected:
    UISliderInControllerTest() {
        banners = Create("SlideIn")->AddComponent<UISliderInController>();
        Step(1);
    }
    UISliderInController* banners = nullptr;
};

TEST_F(UISliderInControllerTest, BannersShowInTurnAndAWaitingOneCutsTheHoldShort) {
    banners->QueueMessage("first");
    Step(1);
    EXPECT_EQ(banners->current(), "first");
    StepSeconds(1.0);
    EXPECT_EQ(banners->current(), "first"); // alone, it holds its full time
    banners->QueueMessage("second");
    banners->NewKeyAmount(3);
    banners->QueueSlideIn(SlideInType::LettersCompleteCoins);
    banners->NewCoinAmount(500); // told after it was queued: the banner keeps its own amount
    StepSeconds(0.7);            // 1.25 s in, it slides out (0.25 s) instead of holding on
    EXPECT_EQ(banners->current(), "second");
    StepSeconds(1.6);
    EXPECT_EQ(banners->current(), "Daily word complete! +3 keys");
    StepSeconds(3.1);
    EXPECT_EQ(banners->current(), "");
    EXPECT_EQ(banners->shown(), 3);
    EXPECT_EQ(banners->queued(), 0u);
}

} // namespace
} // namespace game
