/*
 * Checks the integer statistics kept in the profile: when a change counts as a change, and how the
 * values travel as "name=value" text. Set compares with the stored value before it marks the
 * object dirty and calls the handler, whereas Parse replaces the values without marking it dirty.
 */
#include "game/meta/Statistics.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {
using game::Stat;
using game::Statistics;

TEST(Statistics, SetMarksDirtyAndCallsTheHandlerOnlyOnAChange) {
    Statistics s;
    int calls = 0;
    s.SetChangedHandler(Stat::KeysCollected, [&](Stat st, int32_t v) {
        EXPECT_EQ(st, Stat::KeysCollected);
        EXPECT_EQ(v, 3);
        ++calls;
    });
    // A fresh value is 0, so this sets nothing new.
    s.Set(Stat::KeysCollected, 0);
    EXPECT_FALSE(s.dirty);
    s.Set(Stat::KeysCollected, 3);
    s.Set(Stat::KeysCollected, 3);
    EXPECT_TRUE(s.dirty);
    EXPECT_EQ(calls, 1);
}

TEST(Statistics, TextFormRoundTripsAndToleratesOddItems) {
    Statistics s;
    EXPECT_EQ(s.ToString(), "");
    s.Set(Stat::TaskCompleted, 4);
    s.Set(Stat::TopRunRank10, -2);
    s.Set(Stat::WordyWeekendChallengesCompleted, 1);
    const std::string text = s.ToString();
    // Statistics at 0 are left out, which is why a fresh object gives an empty string. Negative
    // values are kept.
    EXPECT_EQ(text, "TaskCompleted=4;TopRunRank10=-2;WordyWeekendChallengesCompleted=1");

    Statistics back;
    back.Parse(text);
    EXPECT_EQ(back.ToString(), text);
    EXPECT_FALSE(back.dirty);

    engine::LogCapture log;
    // Names match in any letter case. The unknown name is logged, and the items with a bad number
    // or a second equals sign leave their statistic at 0.
    back.Parse("taskcompleted=9;Sprinkles=1;PickupPowerup=x;;KeysCollected=2=3");
    EXPECT_EQ(back.Get(Stat::TaskCompleted), 9);
    EXPECT_EQ(back.Get(Stat::TopRunRank10), 0); // every value is replaced
    EXPECT_EQ(back.Get(Stat::PickupPowerup), 0);
    EXPECT_EQ(back.Get(Stat::KeysCollected), 0);
    EXPECT_TRUE(log.Contains("Unknown int stat Sprinkles"));
}

} // namespace
