/*
 * Loads the daily word's reward ladder from a JSON resource into a static list and looks up
 * rewards by day, counted from zero. Days past the end get the last step. An unknown type spoils
 * only its own item, while an unreadable resource leaves the previous list in place.
 */
#include "game/common/GameDataJson.h"
#include "game/meta/DailyWord.h"
#include "game/startup/TestDataDir.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::DataDirFixture;

class DailyWordTableTest : public DataDirFixture {
protected:
    // The list is static, so it is cleared after each test to keep one ladder from showing up in
    // the next.
    void TearDown() override { DailyWord::REWARDS().clear(); }
};

TEST_F(DailyWordTableTest, LadderReadsNamesAndPaysTheLastStepFromTheEndOn) {
    const std::string bad = Json({{"type", "Gems"}, {"Amount", 5}}).dump();
    // Each step is itself JSON text inside the array, so the bad item's text can be compared
    // exactly in the log.
    Json ladder = Json::array({Json({{"type", "Coins"}, {"Amount", 200}}).dump(), bad,
                               Json({{"type", "Chest"}, {"mysteryBoxType", "Super"}}).dump()});
    data.Write("Text/dailyword", ladder.dump());
    ASSERT_TRUE(DailyWord::LoadFile());
    ASSERT_EQ(DailyWord::REWARDS().size(), 3u);
    EXPECT_EQ(DailyWord::GetRewardForDay(0).Amount, 200);
    // The unknown type is logged with the item's text and stays 0 (Coins); the amount still reads.
    EXPECT_TRUE(log.Has(bad + "Parse Error."));
    EXPECT_EQ(DailyWord::GetRewardForDay(1).type, DailyWordRewardType::Coins);
    EXPECT_EQ(DailyWord::GetRewardForDay(1).Amount, 5);
    EXPECT_EQ(DailyWord::GetRewardForDay(2).type, DailyWordRewardType::Chest);
    EXPECT_EQ(DailyWord::GetRewardForDay(2).mysteryBoxType, ChestType::Super);
    EXPECT_EQ(DailyWord::GetRewardForDay(2).Amount, 0);
    // The ladder has indices 0 to 2, so days 3, 5 and 100 all fall back to index 2, the chest.
    for (int day : {3, 5, 100})
        EXPECT_EQ(DailyWord::GetRewardForDay(day).type, DailyWordRewardType::Chest);

    // Parsing the written form into a separate vector shows that it reads back without touching
    // the loaded ladder.
    std::vector<DailyWord::DailyWordReward> again;
    ASSERT_TRUE(DailyWord::Parse(DailyWord::ToJson(DailyWord::REWARDS()), again));
    EXPECT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].mysteryBoxType, ChestType::Super);
}

TEST_F(DailyWordTableTest, UnreadableLadderLeavesTheRewardsAsTheyWere) {
    // The list is filled first, so a load that cleared it before failing would be noticed.
    DailyWord::REWARDS() = {{DailyWordRewardType::Keys, 3, ChestType::Normal}};
    // Runs before any Write, so this is the missing resource; the loop then tries empty text, an
    // object instead of an array, and an array cut short.
    EXPECT_FALSE(DailyWord::LoadFile());
    for (const char* text : {"", "{}", "[oops"}) {
        data.Write("Text/dailyword", text);
        EXPECT_FALSE(DailyWord::LoadFile()) << text;
    }
    ASSERT_EQ(DailyWord::REWARDS().size(), 1u);
    EXPECT_EQ(DailyWord::GetRewardForDay(0).type, DailyWordRewardType::Keys);
}

} // namespace
} // namespace game
