// Buying tiers and single-use items from the upgrade table with a fresh profile.

#include "game/powerups/UpgradePurchase.h"

#include "game/meta/PlayerInfo.h"
#include "game/powerups/Upgrades.h"
#include "game/startup/GameTables.h"
#include "support/RecordingTasks.h"
#include "support/SceneFixture.h"

namespace game {
namespace {

class UpgradePurchaseTest : public testing_support::SceneFixture {
protected:
    // Installs the game's tables, then replaces the upgrade rows with four known ones so that
    // prices don't depend on shipped data. Each row is a JSON object written as a string inside
    // the outer object.
    UpgradePurchaseTest() {
        GameTables::Install();
        Upgrades::Clear();
        EXPECT_TRUE(Upgrades::ParseTable(
            R"({"flypack": "{\"numberOfTiers\":3,\"pricesRaw\":\"0-500-1000\",\"durations\":\"10-12-14\"}",
                "helmet": "{\"pricesRaw\":\"0-750\"}",
                "headstart2000": "{\"pricesRaw\":\"0-2000\"}",
                "chest": "{\"pricesRaw\":\"0-1500\"}"})",
            Upgrades::upgrades()));
        profile.InitNew();
    }
    // Both tables are static and outlive the fixture, so they are emptied and detached here to
    // keep this test's rows out of the next one.
    ~UpgradePurchaseTest() override {
        Upgrades::Clear();
        PlayerInfo::SetTables(nullptr);
    }
    PlayerInfo profile{PlayerInfo::NoLoad{}};
    testing_support::RecordingTasks tasks;
    // Keeps pointers to the two members above, so it is declared after them and destroyed before
    // them.
    UpgradePurchase shop{&profile, &tasks};
};

TEST_F(UpgradePurchaseTest, ExactlyThePriceBuysATierAndOneCoinShortChangesNothing) {
    profile.SetAmountOfCoins(499);
    // A fresh profile is at tier 0 and the price list is indexed by the tier being bought: index 1
    // of 0-500-1000 is 500, one more than the 499 held.
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::flypack), PurchaseResult::NotEnoughCurrency);
    EXPECT_EQ(profile.GetCurrentTier(PropType::flypack), 0);
    EXPECT_EQ(profile.amountOfCoins(), 499);
    EXPECT_EQ(tasks.Count(TaskTarget::SpendCoin), 0);

    // Connected after the refused purchase, so the count of one below belongs to the successful
    // one alone.
    testing_support::EventRecorder<PropType> bought(shop.OnUpgradePurchased);
    profile.SetAmountOfCoins(500);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::flypack), PurchaseResult::Success);
    EXPECT_EQ(profile.GetCurrentTier(PropType::flypack), 1);
    EXPECT_EQ(profile.amountOfCoins(), 0);
    // Sum adds up the reported amounts, here the coins spent, while Count is the number of
    // reports.
    EXPECT_EQ(tasks.Sum(TaskTarget::SpendCoin), 500);
    EXPECT_EQ(tasks.Count(TaskTarget::HaveUpgrades), 1);
    EXPECT_EQ(bought.count(), 1u);
    // The next purchase is tier 2, priced 1000. The duration below uses the tier now owned, so
    // index 1 of 10-12-14 gives 12.
    EXPECT_EQ(shop.UpgradePrice(PropType::flypack), 1000);
    EXPECT_FLOAT_EQ(profile.GetPowerupDuration(PropType::flypack), 12.0f);
}

TEST_F(UpgradePurchaseTest, SingleUseItemsGoToTheStockAndReportWhatTheyAre) {
    profile.SetAmountOfCoins(10000);
    // Remembers the starting stock and compares against it, so the test doesn't depend on what a
    // new profile is given.
    const int helmets = profile.GetUpgradeAmount(PropType::helmet);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::helmet), PurchaseResult::Success);
    EXPECT_EQ(profile.GetUpgradeAmount(PropType::helmet), helmets + 1);
    // Checked between the purchases to show that a helmet spends coins without counting as a head
    // start.
    EXPECT_EQ(tasks.Count(TaskTarget::HaveHeadStartLarge), 0);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::headstart2000), PurchaseResult::Success);
    EXPECT_EQ(tasks.Count(TaskTarget::HaveHeadStartLarge), 1);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::chest), PurchaseResult::Success);
    EXPECT_EQ(tasks.Count(TaskTarget::BuyMysterybox), 1);
    EXPECT_EQ(tasks.Sum(TaskTarget::SpendCoin), 750 + 2000 + 1500);
    EXPECT_EQ(profile.amountOfCoins(), 10000 - 4250);
}

TEST_F(UpgradePurchaseTest, PastTheLastTierOrWithoutARowNothingIsSold) {
    profile.SetAmountOfCoins(100000);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::flypack), PurchaseResult::Success);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::flypack), PurchaseResult::Success);
    // Three tiers are numbered 0 to 2, so two purchases reach the end. This refusal is NotForSale,
    // not a lack of money, since 98500 coins are left.
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::flypack), PurchaseResult::NotForSale);
    EXPECT_EQ(profile.GetCurrentTier(PropType::flypack), 2);
    EXPECT_EQ(shop.PurchaseUpgrade(PropType::shield), PurchaseResult::NotForSale);
    // Just 500 + 1000 was taken; neither the third flypack nor the shield, which has no row, cost
    // anything.
    EXPECT_EQ(profile.amountOfCoins(), 100000 - 1500);
}

} // namespace
} // namespace game
