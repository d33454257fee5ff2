// Purchases from the catalogue and the prizes of the first chests, over the shipped tables and a
// fresh profile that never touches the save folder.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/PurchaseHandler.h"
#include "game/powerups/Chest.h"
#include "game/powerups/ChestRoll.h"
#include "game/startup/GameTables.h"
#include "support/RecordingTasks.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::RecordingTasks;

// The profile and the task recorder are declared before the shop, which is built with pointers to
// both.
class ShopFixture : public testing_support::SceneFixture {
protected:
    ShopFixture() {
        Characters::LoadFile();
        CharacterThemes::LoadFile();
        Helmets::Load();
        HelmetThemes::Load();
        // Installed once the files are loaded. PlayerInfo holds these tables statically, so the
        // destructor takes them away again for the tests that follow.
        GameTables::Install();
    }
    ~ShopFixture() override { PlayerInfo::SetTables(nullptr); }
    PlayerInfo profile{PlayerInfo::NoLoad{}};
    RecordingTasks tasks;
    PurchaseHandler shop{&profile, &tasks};
};

TEST_F(ShopFixture, ACoinCharacterBoughtWithExactlyItsPrice) {
    // The amounts below depend on the shipped price, so a changed table stops the test here with a
    // clear reason.
    ASSERT_EQ(Characters::Find(CharacterType::bodan)->Price, 5000);
    profile.SetAmountOfCoins(4999);
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::bodan, 0), PurchaseResult::NotEnoughCurrency);
    EXPECT_EQ(profile.amountOfCoins(), 4999);
    EXPECT_TRUE(tasks.reports.empty()) << "a purchase that cannot be paid reports nothing";

    profile.SetAmountOfCoins(5000);
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::bodan, 0), PurchaseResult::Success);
    EXPECT_EQ(profile.amountOfCoins(), 0);
    // A coin purchase is stored as progress: the 5000 paid count as collected symbols, and
    // reaching the price completes the collection. Ownership can thus be read the same way as for
    // a symbol character.
    EXPECT_EQ(profile.GetCollectedSymbols(CharacterType::bodan), 5000);
    EXPECT_TRUE(profile.IsCollectionComplete(CharacterType::bodan));
    EXPECT_EQ(tasks.Sum(TaskTarget::SpendCoin), 5000);

    // Twice the price, so the refusal cannot come from a lack of coins.
    profile.SetAmountOfCoins(10000);
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::bodan, 0), PurchaseResult::NotForSale);
    EXPECT_EQ(profile.amountOfCoins(), 10000) << "an owned character is never charged again";
}

TEST_F(ShopFixture, KeyGoodsReportSpendKeysAndSymbolCharactersAreNotSold) {
    // Exactly orvo's price, which the balance of 0 and the 30 keys reported confirm.
    profile.SetAmountOfKeys(30);
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::orvo, 0), PurchaseResult::Success);
    EXPECT_EQ(profile.amountOfKeys(), 0);
    EXPECT_EQ(tasks.Sum(TaskTarget::SpendKeys), 30);
    EXPECT_EQ(tasks.Count(TaskTarget::SpendCoin), 0);

    // The capture starts right before the refused purchase, so the message can only come from
    // there.
    engine::LogCapture log;
    // More than enough coins: mirra is refused for being unlocked by symbols, not for the price.
    profile.SetAmountOfCoins(1'000'000);
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::mirra, 0), PurchaseResult::NotForSale);
    EXPECT_TRUE(log.Contains("Cannot buy character with unlocktype: symbols"));
    EXPECT_EQ(profile.amountOfCoins(), 1'000'000);
}

TEST_F(ShopFixture, AnOutfitIsAddedOnceAndOnlyForAnOwnedCharacter) {
    // Both balances are high, so every refusal in this test is about ownership.
    profile.SetAmountOfCoins(100'000);
    profile.SetAmountOfKeys(100);
    // Outfit 1 of bodan is for sale only once bodan is.
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::bodan, 1), PurchaseResult::NotForSale);
    // zeno is free: outfit 2 (keys) goes straight into the list.
    const CharacterTheme* two = CharacterThemes::GetThemeForCharacter(CharacterType::zeno, 2);
    // The price is read through this pointer below, so the test must stop if the table has no such
    // outfit.
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::zeno, 2), PurchaseResult::Success);
    EXPECT_EQ(profile.amountOfKeys(), 100 - two->price);
    EXPECT_TRUE(profile.IsThemeUnlockedForCharacter(CharacterType::zeno, 2));
    // `auto` makes a copy, which is needed: a reference would change along with the profile and
    // always compare equal.
    const auto owned = profile.characterThemesUnlocked().at(CharacterType::zeno);
    profile.UnlockTheme(CharacterType::zeno, 2);
    EXPECT_EQ(profile.characterThemesUnlocked().at(CharacterType::zeno), owned)
        << "adding it again changes nothing";
    EXPECT_EQ(shop.PurchaseCharacter(CharacterType::zeno, 2), PurchaseResult::NotForSale);
    // Still one price down, so the refused second purchase took nothing.
    EXPECT_EQ(profile.amountOfKeys(), 100 - two->price);
}

TEST_F(ShopFixture, HelmetsAndTheirThemesAreUnlockedAndPaidOnce) {
    // Pays for the helmet and its theme 1 and leaves nothing over, which makes any double charge
    // visible.
    profile.SetAmountOfCoins(3000 + 4000);
    EXPECT_EQ(shop.PurchaseHelmetTheme(HelmType::springo, 1), PurchaseResult::NotForSale)
        << "a theme is sold for an owned helmet";
    // Theme 0 means the helmet itself. Buying it is what allows theme 1 to be sold two lines
    // later, though the same request was refused before.
    EXPECT_EQ(shop.PurchaseHelmetTheme(HelmType::springo, 0), PurchaseResult::Success);
    EXPECT_TRUE(profile.IsHelmetUnlocked(HelmType::springo));
    EXPECT_EQ(shop.PurchaseHelmetTheme(HelmType::springo, 1), PurchaseResult::Success);
    // Owned themes are stored by identifier, not by their index in the shop, so the index has to
    // be translated first.
    const ThemeIdentifier coil = HelmetThemes::GetThemeIdentifier(HelmType::springo, 1);
    EXPECT_TRUE(profile.helmetUserData().IsThemeOwned(HelmType::springo, coil));
    EXPECT_EQ(profile.amountOfCoins(), 0);
    EXPECT_EQ(tasks.Sum(TaskTarget::SpendCoin), 7000);

    // The purse is empty by now. NotEnoughCurrency, rather than NotForSale, shows that theme 2 is
    // offered because the helmet is owned.
    EXPECT_EQ(shop.PurchaseHelmetTheme(HelmType::springo, 2), PurchaseResult::NotEnoughCurrency);
    EXPECT_TRUE(shop.IsHelmetOwned(HelmType::normal, 0)) << "the always-unlocked helmet";
    engine::LogCapture log;
    // With no coins left the answer is still NotForSale, so the unlock type decides before the
    // balance does.
    EXPECT_EQ(shop.PurchaseHelmetTheme(HelmType::forum, 0), PurchaseResult::NotForSale);
    EXPECT_TRUE(log.Contains("Cannot buy helmet with unlocktype: hiddenUntillUnlocked"));
}

// ---- Chests ----

class ChestRollTest : public ShopFixture {
protected:
    ChestRollTest() {
        // A fixed seed makes the rolls repeatable.
        engine::Random::InitState(7);
        Chest::LoadFile();
    }
    // The prize tables are static and one test rewrites them, so they are dropped after each test
    // and loaded anew for the next.
    ~ChestRollTest() override { Chest::Clear(); }
    ChestRoll roll{&profile};
    // Turns a reward into one comparable text, such as "coins 1000". The powerup's name is added
    // only for powerups, as in "powerup 2 scorebooster".
    static std::string Describe(const CelebrationReward& r) {
        return std::string(engine::EnumName(r.rewardType)) + " " + std::to_string(r.amount) +
               (r.rewardType == CelebrationRewardType::powerup
                    ? std::string(" ") + engine::EnumName(r.powerupType)
                    : "");
    }
};

TEST_F(ChestRollTest, ANewPlayersFirstChestsGiveFixedPrizesThenTheTableTakesOver) {
    EXPECT_EQ(Describe(roll.Roll(ChestType::Normal)), "coins 1000");
    EXPECT_EQ(Describe(roll.Roll(ChestType::Normal)), "keys 1");
    EXPECT_EQ(Describe(roll.Roll(ChestType::Normal)), "powerup 2 scorebooster");
    EXPECT_EQ(profile.amountOfChestesOpened(), 3);
    // No value means that no fixed prize is left and the table decides.
    EXPECT_FALSE(roll.RewardOfFirstOpen(ChestType::Normal).has_value()) << "the fourth is rolled";

    EXPECT_EQ(Describe(roll.Roll(ChestType::Super)), "keys 2");
    EXPECT_EQ(profile.amountOfSuperChestesOpened(), 0) << "the first super chest does not count";
    // The question itself moves the count: it was 0 after the first super chest and is 1 after
    // this call. Asking once more just to look would change the state.
    EXPECT_FALSE(roll.RewardOfFirstOpen(ChestType::Super).has_value());
    EXPECT_EQ(profile.amountOfSuperChestesOpened(), 1);
}

TEST_F(ChestRollTest, WithTheKeyFlagSetTheSecondChestIsRolled) {
    // The flag takes away only the fixed key of the second chest; the first still gives its coins.
    profile.SetHasReceivedFirstMBKey(true);
    EXPECT_EQ(Describe(roll.Roll(ChestType::Normal)), "coins 1000");
    EXPECT_FALSE(roll.RewardOfFirstOpen(ChestType::Normal).has_value());
}

TEST_F(ChestRollTest, UselessSymbolsAreDrawnAgainAndAmountsStayBelowTheirBound) {
    // Ten opened chests put the profile beyond the fixed prizes, so every roll uses the table.
    profile.SetAmountOfChestesOpened(10);
    profile.SetHasReceivedFirstMBKey(true);
    using E = Chest::PrizeEntry;
    // A reference to the live table, so the changes here and further down take effect on the next
    // roll.
    auto& normal = Chest::prizeTables()[static_cast<int>(ChestType::Normal)];
    // The fields after the weight are the lowest amount and a bound that is never reached: 50 and
    // 51 always give 50, while 1 and 3 give 1 or 2.
    normal = {E{CelebrationRewardType::symbol, 9.0f, 1, 3, PropType::_notset},
              E{CelebrationRewardType::coins, 1.0f, 50, 51, PropType::_notset}};
    // Every symbol character complete: only the coins can come out, and always 50.
    for (CharacterType c : Characters::WithUnlockType(Characters::UnlockType::symbols))
        profile.CollectSymbol(c, Characters::GetPrice(c));
    // Symbols carry nine tenths of the weight, so twenty coin prizes in a row can only come from
    // drawing useless symbols again.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Describe(roll.Roll(ChestType::Normal)), "coins 50");
    // One character still collecting: symbols go to it alone.
    profile.DecreaseSymbol(CharacterType::gobbo, 1);
    // With no weight on the coins, a symbol is the only possible prize, and gobbo is the only
    // character that can still use one.
    normal[1].weight = 0.0f;
    const CelebrationReward s = roll.Roll(ChestType::Normal);
    EXPECT_EQ(s.rewardType, CelebrationRewardType::symbol);
    EXPECT_EQ(s.characterType, CharacterType::gobbo);
    EXPECT_TRUE(s.amount == 1 || s.amount == 2) << s.amount;
}

} // namespace
} // namespace game
