/*
 * Exercises the player profile in memory and on disk: starting values, parsing of hand-built
 * payloads, round trips through numbered slot files, and recovery when copies are damaged. A test
 * either writes a slot itself or lets the shared PlayerInfo::Instance() save, then constructs
 * another PlayerInfo, which reads the slots while it is being built, and compares the two. Price
 * and duration lookups go through a static tables pointer that a test installs and the fixture
 * clears again. The dirty flag links the parts: changes set it, a successful save clears it, and
 * SaveIfDirty writes nothing without it. Event recorders and the log show what a call announced or
 * refused.
 */
#include "game/meta/PlayerInfo.h"

#include "SaveTestSupport.h"
#include "engine/platform/Settings.h"
#include "game/meta/FileUtil.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using game::CelebrationReward;
using game::CelebrationRewardOrigin;
using game::CharacterType;
using game::HelmType;
using game::PlayerInfo;
using game::PropType;
using savetest::Bytes;
using testing_support::EventRecorder;

using KeyMap = std::vector<std::pair<std::string, std::string>>;
using IntMap = std::vector<std::pair<std::string, int32_t>>;

// Assembles payload bytes without the game's own encoder, so a test can hold values the profile
// would not write itself. The layout is int32 version 1, the number of keys, the key and value
// strings, then two counted lists of name and int32. An empty list still writes its zero count.
std::vector<uint8_t> HandPayload(const KeyMap& keys, const IntMap& amounts = {}, const IntMap& tiers = {}) {
    Bytes b;
    b.i32(1).i32(int32_t(keys.size()));
    for (const auto& [k, v] : keys)
        b.str(k).str(v);
    // Nothing in the bytes marks which list is which, so the order alone tells amounts from tiers
    // and must stay as it is.
    for (const IntMap* m : {&amounts, &tiers}) {
        b.i32(int32_t(m->size()));
        for (const auto& [k, v] : *m)
            b.str(k).i32(v);
    }
    return b.b;
}

// Lookup tables backed by maps that a test fills directly. The profile gets a pointer, so edits
// made after SetTables are seen by the next lookup; one test removes an outfit that way while the
// profile is in use.
class FakeTables : public game::ProfileTables {
public:
    std::map<CharacterType, PriceInfo> characters;
    std::map<CharacterType, std::vector<PriceInfo>> outfits;
    std::map<PropType, std::vector<float>> durations;

    // A missing row gives nullopt, which is not the same as a row that says free with price 0.
    std::optional<PriceInfo> Character(CharacterType c) const override {
        auto it = characters.find(c);
        return it == characters.end() ? std::nullopt : std::optional(it->second);
    }
    int OutfitCount(CharacterType c) const override {
        auto it = outfits.find(c);
        return it == outfits.end() ? 0 : int(it->second.size());
    }
    // Outfit numbers start at 1: with two rows, index 2 reads element 1, while 0 and 3 give
    // nullopt.
    std::optional<PriceInfo> Outfit(CharacterType c, int index) const override {
        auto it = outfits.find(c);
        if (it == outfits.end() || index < 1 || index > int(it->second.size())) return std::nullopt;
        return it->second[index - 1];
    }
    // Tiers count from 0, unlike outfits. With the row 10, 12, 14, 16, 18, tier 2 gives 14 and
    // tier 5 gives nullopt.
    std::optional<float> UpgradeDuration(PropType t, int tier) const override {
        auto it = durations.find(t);
        if (it == durations.end() || tier < 0 || tier >= int(it->second.size())) return std::nullopt;
        return it->second[tier];
    }
    std::optional<float> UpgradeSpeed(PropType) const override { return std::nullopt; }
    std::optional<float> UpgradeLandSpeed(PropType) const override { return std::nullopt; }
};

class PlayerInfoTest : public testing_support::SceneFixture {
protected:
    // The tables are locals of a test body and are gone by the time the fixture is destroyed. The
    // pointer is static and outlives both, so without this reset the next test would look up
    // prices through a dangling pointer.
    ~PlayerInfoTest() override { PlayerInfo::SetTables(nullptr); }
    std::string base() const { return PlayerInfo::GetSavePath(); }
    // Puts a copy on disk without calling Save(), wrapped with the salt currently in force so that
    // the profile can decode it. Slot 2, for example, is the save path with ".2" appended.
    void WriteSlot(int slot, const std::vector<uint8_t>& payload) {
        savetest::WriteFile(base() + "." + std::to_string(slot),
                            savetest::CopyFile(PlayerInfo::SaveSalt(), payload));
    }
    // Tells a new profile from a loaded one. The dirty check matters most: a profile read from a
    // good copy starts clean, while a fresh one still has to be written.
    static void ExpectFresh(const PlayerInfo& p) {
        EXPECT_EQ(p.amountOfCoins(), 0);
        EXPECT_EQ(p.amountOfKeys(), 5);
        EXPECT_EQ(p.upgradeAmounts().at(PropType::helmet), 3);
        EXPECT_EQ(p.currentTaskSet(), -1);
        EXPECT_TRUE(p.dirty());
    }
    savetest::TempSaveDir dir;
};

TEST_F(PlayerInfoTest, FirstStartIsAFreshProfileWrittenToSlotsZeroAndOne) {
    PlayerInfo& p = PlayerInfo::Instance();
    ExpectFresh(p);
    EXPECT_EQ(p.currentHelmet(), HelmType::normal);
    EXPECT_EQ(p.previousHelmet(), HelmType::normal);
    EXPECT_EQ(p.upgradeAmounts().size(), 4u);
    EXPECT_EQ(p.upgradeTiers().size(), 4u);
    EXPECT_EQ(p.topRunData().weekstring, "201738");
    EXPECT_EQ(p.topRunData().country, "NOSET");
    // With start position 0, rfind can match nowhere but at the beginning, so this is a prefix
    // test and leaves the rest of the name open.
    EXPECT_EQ(p.topRunData().playerName.rfind("Player", 0), 0u);
    EXPECT_EQ(p.firstInstallDate(), game::DateTime::MinValue());
    EXPECT_TRUE(p.shouldShowDuelsBreadcrumb());
    EXPECT_FALSE(p.isSaveMePopupEnabled());
    // Constructing the profile must not write anything; the first SaveIfDirty does, and it leaves
    // two copies, in slots 0 and 1.
    EXPECT_FALSE(fs::exists(base() + ".0"));

    EXPECT_TRUE(p.SaveIfDirty());
    EXPECT_FALSE(p.dirty());
    EXPECT_TRUE(fs::exists(base() + ".0"));
    EXPECT_TRUE(fs::exists(base() + ".1"));
    EXPECT_FALSE(p.SaveIfDirty()); // nothing changed since
}

TEST_F(PlayerInfoTest, QuittingAFirstStartLeavesAFreshProfileOnDisk) {
    PlayerInfo::SaveOnQuit();
    EXPECT_TRUE(fs::exists(base() + ".0"));
    EXPECT_TRUE(fs::exists(base() + ".1"));
    // The first quit used slots 0 and 1. This change makes the profile dirty again, so the second
    // quit writes the next pair, and slot 3 is its second copy.
    PlayerInfo::Instance().SetAmountOfCoins(30);
    PlayerInfo::SaveOnQuit();
    EXPECT_TRUE(fs::exists(base() + ".3"));
    EXPECT_EQ(PlayerInfo().amountOfCoins(), 30);
}

// Packs many odd values into one slot to fix which faults the loader repairs or skips. Negative
// coins become 0, " +1200 " is read as 1200, and unknown keys are ignored, all without rejecting
// the file.
TEST_F(PlayerInfoTest, HandBuiltFileLoadsWithDefaultsForMissingAndOddValues) {
    const std::string tokens = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"; // longer than 14 characters
    WriteSlot(0, HandPayload({{"AmountOfCoins", "-5"},
                              {"HighestScore", " +1200 "},
                              {"CollectedCharacterTokens", tokens},
                              {"AchievementProgress", "7,8"},
                              {"HasHelmetsBeenSeen", "normal,True,Springo,True,lowrider"},
                              {"UnlockedHelmetTypes", "normal,True,brute,yes,classic,False"},
                              {"PendingRewards",
                               "Chest,coins,250,zeno,0,normal,None,_notset,12345,0,;;only,nine,parts,"},
                              {"TutorialCompleted", "tRUE"},
                              {"CharacterThemesUnlocked", "zeno-1,2;;mirra;bodan-x;nobody-1;pelli-3"},
                              {"CharacterLastSelectedThemes", "zeno,2,mirra,one"},
                              {"DailyWordExpireTime", "07/04/2021 13:05:09"},
                              {"UnreportedGamesTimestamp", "637612000000000000"},
                              {"Stats", "TaskCompleted=4;chestesopened=2;Bogus=1"},
                              {"HelmetCustomizationData", "springo=springoCoil#True:True:False"},
                              {"NotAKey", "whatever"},
                              {"41", "reserved"}},
                             {{"HELMET", 7}}, {{"flypack", 2}}));

    // The constructor has already read slot 0. The recorder is attached afterwards, so the single
    // event counted below belongs to the explicit second Load().
    PlayerInfo p;
    EventRecorder<> coins(p.onCoinsChanged);
    p.Load();
    EXPECT_EQ(coins.count(), 1u);
    EXPECT_EQ(p.amountOfCoins(), 0);
    EXPECT_EQ(p.highestScore(), 1200);
    // Repairing -5 to 0 does not count as a change, so loading alone gives SaveIfDirty nothing to
    // write.
    EXPECT_FALSE(p.dirty());

    // Missing keys take their defaults.
    EXPECT_EQ(p.amountOfKeys(), 5);
    EXPECT_EQ(p.currentTaskSet(), -1);
    // The default for a missing key can differ from the value in a fresh profile: the country is
    // CN here but NOSET on a first start.
    EXPECT_EQ(p.topRunData().country, "CN");
    EXPECT_EQ(p.currentHelmet(), HelmType::normal);
    EXPECT_TRUE(p.isSaveMePopupEnabled()); // follows TutorialCompleted
    EXPECT_TRUE(p.remoteNotificationsEnabled());

    // Fixed-length arrays keep their length.
    ASSERT_EQ(p.collectedCharacterTokens().size(), 14u);
    // The list in the file has 18 numbers; the last four are cut off, so the final entry holds 14.
    EXPECT_EQ(p.collectedCharacterTokens()[13], 14);
    // The opposite case: the file gives two numbers, 7 and 8, and the remaining entries up to 41
    // are filled with 0.
    ASSERT_EQ(p.achievementProgress().size(), 41u);
    EXPECT_EQ(p.achievementProgress()[1], 8);
    EXPECT_EQ(p.achievementProgress()[2], 0);

    // Enum maps: the odd last item, a misspelled name and a bad flag are dropped.
    EXPECT_TRUE(p.HasHelmetBeenSeen(HelmType::normal));
    // Names in this list must match exactly, so "Springo" does not count as springo, although
    // "HELMET" in the amounts list does load as helmet.
    EXPECT_FALSE(p.HasHelmetBeenSeen(HelmType::springo));
    EXPECT_TRUE(p.IsHelmetUnlocked(HelmType::normal));
    EXPECT_FALSE(p.IsHelmetUnlocked(HelmType::brute));
    // Of six items two survive, zeno and pelli. The empty one, mirra without a list, bodan with a
    // non-number and the unknown name are dropped without harming their neighbours.
    EXPECT_EQ(p.characterThemesUnlocked().size(), 2u);
    EXPECT_TRUE(p.IsThemeUnlockedForCharacter(CharacterType::zeno, 2));
    EXPECT_TRUE(p.IsThemeUnlockedForCharacter(CharacterType::pelli, 3));

    // Rewards: a short one loads with every default.
    ASSERT_EQ(p.pendingRewards().size(), 2u);
    // The text holds three items between semicolons, but the empty one in the middle adds no
    // reward, which leaves two.
    EXPECT_EQ(p.pendingRewards()[0].origin, CelebrationRewardOrigin::Chest);
    EXPECT_EQ(p.pendingRewards()[0].amount, 250);
    EXPECT_EQ(p.pendingRewards()[0].Uid, 12345);
    EXPECT_EQ(p.pendingRewards()[1], CelebrationReward{});

    // The stored date has the month first, so 07/04/2021 is 4 July and not 7 April.
    EXPECT_EQ(p.dailyWordExpireTime(), game::DateTime::FromCivil(2021, 7, 4, 13, 5, 9));
    EXPECT_EQ(p.unreportedGamesTimestamp().ticks, 637612000000000000);
    EXPECT_EQ(p.stats().Get(game::Stat::TaskCompleted), 4);
    // Stat names ignore case, so "chestesopened" is found, and the unknown Bogus entry is skipped.
    EXPECT_EQ(p.stats().Get(game::Stat::ChestesOpened), 2);
    EXPECT_TRUE(p.helmetUserData().IsThemeActive(HelmType::springo, game::ThemeIdentifier::springoCoil));
    EXPECT_EQ(p.GetUpgradeAmount(PropType::helmet), 7);
    EXPECT_EQ(p.GetUpgradeAmount(PropType::chest), 0); // not in the file: keeps its value
    EXPECT_EQ(p.GetCurrentTier(PropType::flypack), 2);
}

// A fault in any of these places rejects the whole profile: the coins read 0 although their own
// entry, 900, is well formed. That is stricter than the helmet lists in the test above, where a
// bad name costs one entry.
TEST_F(PlayerInfoTest, UnreadableContentGivesAFreshProfileAndLeavesTheCopy) {
    const auto good = HandPayload({{"AmountOfCoins", "900"}});
    auto truncated = HandPayload({{"AmountOfCoins", "900"}, {"HighestScore", "5"}});
    // The two empty lists at the end take eight bytes, four for each count. Removing six leaves
    // both keys intact but just two bytes of the amounts count.
    truncated.resize(truncated.size() - 6);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"malformed reward",
         HandPayload({{"AmountOfCoins", "900"},
                      {"PendingRewards", "Chest,coins,lots,zeno,0,normal,None,_notset,1,0,"}})},
        {"reward with an unknown origin",
         HandPayload(
             {{"AmountOfCoins", "900"}, {"PendingRewards", "Box,coins,1,zeno,0,normal,None,_notset,1,0,"}})},
        {"unknown power-up name", HandPayload({{"AmountOfCoins", "900"}}, {{"rocket", 1}})},
        {"truncated payload", truncated},
    };
    ASSERT_TRUE(PlayerInfo().amountOfKeys() == 5); // sanity: an empty directory is fresh
    for (const auto& [name, payload] : cases) {
        SCOPED_TRACE(name);
        // Each case overwrites slot 0, the only slot in the directory, so the loader has no older
        // copy to fall back on and must start fresh.
        WriteSlot(0, payload);
        PlayerInfo p;
        ExpectFresh(p);
        EXPECT_TRUE(fs::exists(base() + ".0"));
    }
    // The same slot with a sound payload loads, which shows that the refusals above came from the
    // content and not from how the file was wrapped.
    WriteSlot(0, good);
    EXPECT_EQ(PlayerInfo().amountOfCoins(), 900);
}

TEST_F(PlayerInfoTest, FullProfileSurvivesSaveAndLoad) {
    FakeTables tables;
    // Two empty rows are enough to make outfits 1 and 2 exist for mirra. Without them the selected
    // outfit 2 would be missing from the catalogue and would read back as 0.
    tables.outfits[CharacterType::mirra] = {{}, {}};
    PlayerInfo::SetTables(&tables);
    PlayerInfo& p = PlayerInfo::Instance();
    p.SetAmountOfCoins(4321);
    p.SetAmountOfKeys(17);
    p.SetHighestScore(99000);
    p.SetWeeklyHighestScore();
    p.SetDailyWordState("TRAIN", engine::IntMask(0b10101),
                        game::DateTime::FromCivil(2024, 2, 29, 23, 59, 58));
    p.SetDailyWordInRow(3);
    p.SetCurrentCharacter(1);
    p.SetCurrentHelmet(HelmType::brute);
    p.SetPreviousHelmet(HelmType::springo);
    p.InitCurrentTaskSet(4, 3, true);
    p.SetCurrentTaskProgress(1, 12);
    p.CollectSymbol(CharacterType::alvera, 9);
    // Index 40 is the last of the 41 entries, so a list that lost its tail on the way to disk
    // would show up in the comparison.
    p.achievementProgress()[40] = 6;
    p.UnlockTheme(CharacterType::mirra, 2);
    p.ThemeSeen(CharacterType::mirra, 2);
    p.SetLastSelectedTheme(CharacterType::mirra, 2);
    p.MarkCharacterAsSeen(CharacterType::kesh);
    p.UnlockHelmet(HelmType::brute);
    p.MarkHelmetAsSeen(HelmType::brute);
    p.UnlockTheme(HelmType::brute, game::ThemeIdentifier::bruteMagma);
    p.IncreaseUpgradeAmount(PropType::scorebooster, 2);
    p.IncreasePowerupTier(PropType::shield);
    CelebrationReward r;
    r.origin = CelebrationRewardOrigin::SuperChest;
    r.rewardType = game::CelebrationRewardType::symbol;
    r.characterType = CharacterType::wynn;
    r.amount = 3;
    // Larger than 2^53 and not a multiple of 128, so passing through a double anywhere would
    // change the value; it has to stay a 64-bit integer.
    r.Uid = 638000000000000123;
    p.AddPendingReward(r);
    p.topRunData()._pendingTopRun = {{"Ann, the 1st", 1, 50000, "DE"}, {"Bo", 2, 40000, "SE"}};
    p.topRunData().hasGoldMedal = 2;
    p.stats().Set(game::Stat::KeysCollected, 12);
    p.SetLastEventID(1234567890123LL);
    p.SetLastPlayDate("2024-02-29");
    p.SetFirstInstallDate(game::DateTime::FromCivil(2023, 1, 2, 3, 4, 5));
    p.SetHasDoubleCoins(true);
    ASSERT_TRUE(p.Save());

    PlayerInfo loaded;
    // Comparing whole payloads covers everything that is saved, including the fields not checked
    // one by one below. It needs encoding to give the same bytes for equal profiles.
    EXPECT_EQ(loaded.BuildPayload(), p.BuildPayload());
    EXPECT_EQ(loaded.amountOfCoins(), 4321);
    EXPECT_EQ(loaded.GetCurrentTaskProgress(1), 12);
    EXPECT_EQ(loaded.currentThemeIndex(), 2);
    // A comma separates the fields of a stored top-run entry, so the one in the name is written as
    // a space. Together with the space already there, "Ann, the 1st" comes back with two.
    EXPECT_EQ(loaded.topRunData()._pendingTopRun[0].playerName, "Ann  the 1st");
    EXPECT_EQ(loaded.pendingRewards(), p.pendingRewards());
}

TEST_F(PlayerInfoTest, AnotherSaltCannotReadTheSave) {
    PlayerInfo& p = PlayerInfo::Instance();
    p.SetAmountOfCoins(77);
    ASSERT_TRUE(p.Save());
    // Confirms the variable name that setenv uses next. If the naming rule changed, the salt would
    // stay the same and the failure further down would be harder to understand.
    ASSERT_EQ(engine::Settings::EnvironmentName("saveSalt"), "RAILWILD_SAVE_SALT");
    setenv("RAILWILD_SAVE_SALT", "a-different-salt-set-by-the-environment-0123456789", 1);
    // The salt in force at construction decides whether the slots can be decoded. With another one
    // the saved copies are refused and the coins start at 0.
    const PlayerInfo other;
    // The environment belongs to the whole process, so the variable has to go before the last read
    // and before other tests run. That read then shows the failed attempt left the files intact.
    unsetenv("RAILWILD_SAVE_SALT");
    EXPECT_EQ(other.amountOfCoins(), 0);
    EXPECT_EQ(PlayerInfo().amountOfCoins(), 77);
}

TEST_F(PlayerInfoTest, CoinsAndKeysClampAndMarkDirty) {
    PlayerInfo& p = PlayerInfo::Instance();
    // A fresh profile is already dirty. Saving first clears the flag, so the check after the next
    // change really tests the setter.
    ASSERT_TRUE(p.Save());
    EventRecorder<> coins(p.onCoinsChanged), keys(p.onKeysChanged);
    p.SetAmountOfCoins(250); // a free gift outside a run
    EXPECT_TRUE(p.dirty());
    ASSERT_TRUE(p.SaveIfDirty());
    EXPECT_EQ(PlayerInfo().amountOfCoins(), 250);
    p.SetAmountOfCoins(-3);
    // The amount stops at 0 instead of becoming -1, which is why adding one key afterwards gives 1
    // and not 0.
    p.SetAmountOfKeys(-1);
    p.AddSaveGemToUnlock();
    EXPECT_EQ(p.amountOfCoins(), 0);
    EXPECT_EQ(p.amountOfKeys(), 1);
    // Coins went to 250 and then to 0, keys to 0 and then to 1, so each recorder has seen two
    // changes.
    EXPECT_EQ(coins.count(), 2u);
    EXPECT_EQ(keys.count(), 2u);
}

TEST_F(PlayerInfoTest, BestScoreAndWeeklyCandidate) {
    PlayerInfo& p = PlayerInfo::Instance();
    p.SetHighestScore(10'000'001);
    EXPECT_EQ(p.highestScore(), 10'000'001);
    // A score that sets a new best leaves the weekly candidate at 0; the lower 5000 that follows
    // becomes the candidate without touching the best.
    EXPECT_EQ(p.weeklyHighestScoreTmp(), 0);
    p.SetHighestScore(5000); // not a best, but this week's candidate
    EXPECT_EQ(p.highestScore(), 10'000'001);
    EXPECT_EQ(p.weeklyHighestScoreTmp(), 5000);
    p.SetWeeklyHighestScore();
    EXPECT_EQ(p.weeklyHighestScore(), 5000);
    // Taking the candidate over as the week's score also resets it, so the next score starts from
    // an empty candidate.
    EXPECT_EQ(p.weeklyHighestScoreTmp(), 0);
    p.SetHighestScore(4000);
    p.SetWeeklyHighestScore(); // lower than the week's best: kept
    EXPECT_EQ(p.weeklyHighestScore(), 5000);
}

TEST_F(PlayerInfoTest, UpgradeStocksAndTiers) {
    PlayerInfo& p = PlayerInfo::Instance();
    EventRecorder<> amounts(p.onPowerupAmountChanged);
    for (int i = 0; i < 4; ++i)
        p.UseUpgrade(PropType::helmet);
    // A fresh profile holds three helmets and the stock is not clamped, so four uses give 3 - 4 =
    // -1.
    EXPECT_EQ(p.GetUpgradeAmount(PropType::helmet), -1);
    p.UseUpgrade(PropType::flypack); // not a consumable: ignored
    p.IncreaseUpgradeAmount(PropType::flypack, 2);
    EXPECT_TRUE(log.Has("Trying to increase upgrade amount for a non-consumable"));
    p.IncreasePowerupTier(PropType::helmet);
    EXPECT_TRUE(log.Has("Trying to increase tier for a non-tiered upgrade"));
    // The four helmet uses are the only calls announced. The ignored flypack use and the two
    // refused increases raise no amount event.
    EXPECT_EQ(amounts.count(), 4u);
    EXPECT_EQ(p.GetCurrentTier(PropType::helmet), 0);

    EXPECT_EQ(p.GetPowerupDuration(PropType::flypack), 0.0f); // no tables
    FakeTables tables;
    tables.durations[PropType::flypack] = {10, 12, 14, 16, 18};
    PlayerInfo::SetTables(&tables);
    p.IncreasePowerupTier(PropType::flypack);
    p.IncreasePowerupTier(PropType::flypack);
    // Two increases take flypack from tier 0 to tier 2, the third value in its row.
    EXPECT_EQ(p.GetPowerupDuration(PropType::flypack), 14.0f);
    EXPECT_EQ(p.GetPowerupDuration(PropType::shield), 0.0f); // no row
}

TEST_F(PlayerInfoTest, RewardQueueKeepsNewBestLastAndUidsUnique) {
    PlayerInfo& p = PlayerInfo::Instance();
    auto reward = [](CelebrationRewardOrigin o, int64_t uid) {
        CelebrationReward r;
        r.origin = o;
        r.rewardType = game::CelebrationRewardType::coins;
        r.Uid = uid;
        return r;
    };
    // Added first but expected last: later rewards are placed ahead of a new high score, so the
    // Uids end up in the order 2, 3, 1.
    p.AddPendingReward(reward(CelebrationRewardOrigin::NewHighScore, 1));
    p.AddPendingReward(reward(CelebrationRewardOrigin::Chest, 2));
    p.AddPendingReward(reward(CelebrationRewardOrigin::SuperChest, 3));
    auto dup = reward(CelebrationRewardOrigin::ChestMini, 2);
    // Uid 2 is already queued, so the queue stays at three, yet this reward is still remembered as
    // the last one added.
    p.AddPendingReward(dup);
    ASSERT_EQ(p.pendingRewards().size(), 3u);
    EXPECT_EQ(p.pendingRewards()[0].Uid, 2);
    EXPECT_EQ(p.pendingRewards()[1].Uid, 3);
    EXPECT_EQ(p.pendingRewards()[2].origin, CelebrationRewardOrigin::NewHighScore);
    EXPECT_EQ(p.lastAddedReward()->origin, CelebrationRewardOrigin::ChestMini);

    // A chest with an unknown Uid removes the first chest of its origin.
    p.RemovePendingReward(reward(CelebrationRewardOrigin::SuperChest, 99));
    ASSERT_EQ(p.pendingRewards().size(), 2u);
    EXPECT_EQ(p.pendingRewards()[1].origin, CelebrationRewardOrigin::NewHighScore);
    p.RemovePendingReward(reward(CelebrationRewardOrigin::NewHighScore, 98)); // no fallback for others
    EXPECT_EQ(p.pendingRewards().size(), 2u);
    // A matching Uid is enough, whatever the origin: Notset with Uid 2 removes the queued chest.
    // It also clears the last added reward.
    p.RemovePendingReward(reward(CelebrationRewardOrigin::Notset, 2));
    EXPECT_FALSE(p.lastAddedReward()); // it had Uid 2
    EXPECT_EQ(p.pendingRewards().size(), 1u);
}

TEST_F(PlayerInfoTest, RunCompletedEnablesReviveAndHints) {
    PlayerInfo& p = PlayerInfo::Instance();
    for (int i = 0; i < 3; ++i)
        p.RunCompleted();
    EXPECT_FALSE(p.isSaveMePopupEnabled());
    // Three completed runs leave the revive popup off and the fourth turns it on, one run before
    // the first hint is due.
    p.RunCompleted();
    EXPECT_TRUE(p.isSaveMePopupEnabled());
    EXPECT_FALSE(p.shouldShowTask1Popup());
    p.RunCompleted(); // fifth since the last hint, multiplier 1
    EXPECT_TRUE(p.shouldShowTask1Popup());
    EXPECT_FALSE(p.shouldShowPlayerMenuPopup()); // stopped after the mission hint
    // Showing a hint restarts this counter, so another five runs are needed before the next one.
    // The total number of runs keeps growing and reaches 10 at the end.
    EXPECT_EQ(p.numberOfRunsSinceLastGuideline(), 0);

    p.InitCurrentTaskSet(5, 3, true); // multiplier 6: the mission hint is retired
    for (int i = 0; i < 5; ++i)
        p.RunCompleted();
    EXPECT_TRUE(p.hasShownTask1Popup());
    EXPECT_FALSE(p.shouldShowTask1Popup());
    EXPECT_TRUE(p.shouldShowPlayerMenuPopup()); // owns at most one outfit or character
    EXPECT_EQ(p.numberOfRuns(), 10);
}

TEST_F(PlayerInfoTest, MissionSetAndProgress) {
    PlayerInfo& p = PlayerInfo::Instance();
    ASSERT_TRUE(p.Save());
    EventRecorder<> multiplier(p.onScoreMultiplierChanged);
    // The multiplier is the set number plus one, held between 1 and 30: the unset -1 gives 1, set
    // 2 gives 3 and set 40 stops at 30.
    EXPECT_EQ(p.rawMultiplier(), 1);
    EXPECT_EQ(p.taskCompletedSum(), 0);
    p.InitCurrentTaskSet(2, 3, true);
    EXPECT_EQ(multiplier.count(), 1u);
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.rawMultiplier(), 3);
    // The second argument is the goal, not the step. These calls move progress to 1 and then 2,
    // and true is returned just once, by the call that reaches the goal.
    EXPECT_FALSE(p.IncrementCurrentTaskProgress(0, 2));
    EXPECT_TRUE(p.IncrementCurrentTaskProgress(0, 2));
    EXPECT_FALSE(p.IncrementCurrentTaskProgress(0, 2)); // done once
    EXPECT_EQ(p.GetCurrentTaskProgress(0), 2);
    // An index beyond the three missions reads as 0 instead of failing.
    EXPECT_EQ(p.GetCurrentTaskProgress(7), 0);
    p.InitCurrentTaskSet(2, 3, true); // unchanged: nothing happens
    EXPECT_EQ(p.GetCurrentTaskProgress(0), 2);
    EXPECT_EQ(multiplier.count(), 1u);
    EXPECT_EQ(p.taskCompletedSum(), 3);
    p.InitCurrentTaskSet(40, 3, false);
    EXPECT_EQ(p.rawMultiplier(), 30);
    EXPECT_EQ(p.GetCurrentTaskProgress(0), 2); // kept without reset
}

TEST_F(PlayerInfoTest, CharactersOutfitsAndHelmets) {
    using U = game::ProfileTables::UnlockType;
    FakeTables tables;
    tables.characters[CharacterType::zeno] = {U::free, 0};
    tables.characters[CharacterType::mirra] = {U::coins, 5000};
    tables.characters[CharacterType::bodan] = {U::symbols, 20};
    tables.outfits[CharacterType::zeno] = {{U::coins, 100}, {U::keys, 9}};
    PlayerInfo::SetTables(&tables);
    PlayerInfo& p = PlayerInfo::Instance();
    EventRecorder<CharacterType> symbols(p.OnSymbolCollected), outfits(p.OnCharacterOutfitUnlocked);
    EventRecorder<HelmType> helms(p.OnHelmUnlocked);

    // A free character needs no symbols to be complete, while bodan stays incomplete until all 20
    // are collected.
    EXPECT_TRUE(p.IsCollectionComplete(CharacterType::zeno));
    EXPECT_FALSE(p.IsCollectionComplete(CharacterType::bodan));
    p.CollectSymbol(CharacterType::bodan, 20);
    EXPECT_TRUE(p.IsCollectionComplete(CharacterType::bodan));
    EXPECT_FALSE(p.IsSymbolUseful(CharacterType::bodan));
    // Taking 50 from a stock of 20 stops at 0. It raises no event either, so the recorder still
    // shows just the one collection.
    p.DecreaseSymbol(CharacterType::bodan, 50);
    EXPECT_EQ(p.GetCollectedSymbols(CharacterType::bodan), 0);
    ASSERT_EQ(symbols.count(), 1u);
    EXPECT_EQ(std::get<0>(symbols.calls[0]), CharacterType::bodan);

    p.UnlockTheme(CharacterType::zeno, 2);
    p.UnlockTheme(CharacterType::zeno, 2);
    // The second unlock of the same outfit changes nothing and is not announced.
    EXPECT_EQ(outfits.count(), 1u);
    // Outfit 0 counts as unlocked without any unlock call, but not as seen.
    EXPECT_TRUE(p.IsThemeUnlockedForCharacter(CharacterType::zeno, 0));
    EXPECT_FALSE(p.IsThemeSeenForCharacter(CharacterType::zeno, 0));
    EXPECT_EQ(p.HasThemeUnlockedForCharactersNum(), 2); // one outfit + zeno

    p.SetLastSelectedTheme(CharacterType::zeno, 2);
    EXPECT_EQ(p.GetIndexForLastSelectedTheme(CharacterType::zeno), 2);
    tables.outfits[CharacterType::zeno].pop_back(); // the outfit left the catalogue
    // The player chose outfit 2, but the catalogue now ends at 1, so the lookup falls back to 0
    // instead of returning an outfit that no longer exists.
    EXPECT_EQ(p.GetIndexForLastSelectedTheme(CharacterType::zeno), 0);
    tables.outfits[CharacterType::zeno].push_back({U::keys, 9});

    // Starts at a value no count can have, so a call that failed to write the sum would be
    // noticed.
    int sum = -1;
    // Exactly mirra's price: having just enough must count as affordable.
    p.SetAmountOfCoins(5000);
    auto affordable = p.CanCharactersPursed(sum);
    EXPECT_EQ(sum, 2); // zeno's outfit 1 (outfit 2 is owned) and mirra
    EXPECT_EQ(affordable[0], std::vector<int32_t>{2});
    EXPECT_EQ(affordable[1], std::vector<int32_t>{0});

    p.UnlockHelmet(HelmType::plume);
    EXPECT_TRUE(p.IsHelmetUnlocked(HelmType::plume));
    p.LockHelm(HelmType::plume);
    p.LockHelm(HelmType::forum); // no entry: nothing
    EXPECT_FALSE(p.IsHelmetUnlocked(HelmType::plume));
    // Locking is silent, so the single event comes from UnlockHelmet.
    EXPECT_EQ(helms.count(), 1u);

    // Choosing a helmet is a change the next SaveIfDirty must keep.
    for (auto set : {&PlayerInfo::SetCurrentHelmet, &PlayerInfo::SetPreviousHelmet}) {
        // Clears the dirty flag before each setter. SaveIfDirty can then return true only if the
        // setter itself marked the profile.
        ASSERT_TRUE(p.Save());
        (p.*set)(HelmType::plume);
        EXPECT_TRUE(p.SaveIfDirty());
    }
    PlayerInfo loaded;
    EXPECT_EQ(loaded.currentHelmet(), HelmType::plume);
    EXPECT_EQ(loaded.previousHelmet(), HelmType::plume);
}

TEST_F(PlayerInfoTest, FailedSaveLogsAndStaysDirty) {
    PlayerInfo& p = PlayerInfo::Instance();
    // A directory with the slot's name cannot be opened for writing. The first save uses slots 0
    // and 1, so blocking both makes the whole save fail.
    fs::create_directory(base() + ".0");
    fs::create_directory(base() + ".1");
    EXPECT_FALSE(p.SaveIfDirty());
    EXPECT_TRUE(log.Has("Error saving player info: All attempts to write failed"));
    EXPECT_TRUE(p.dirty());
    fs::remove(base() + ".1");
    // Slot 0 is still blocked, but one successful copy is enough for the save to count and to
    // clear the flag.
    EXPECT_TRUE(p.SaveIfDirty());
    EXPECT_FALSE(p.dirty());
}

// Every way of damaging the newest copy falls back to the last good one.
TEST_F(PlayerInfoTest, DamagedNewestCopyAlwaysLoadsThePreviousGoodProfile) {
    PlayerInfo& p = PlayerInfo::Instance();
    p.SetAmountOfCoins(100);
    ASSERT_TRUE(p.Save()); // slots 0, 1
    p.SetAmountOfCoins(200);
    ASSERT_TRUE(p.Save()); // slots 2, 3
    const std::string newest = base() + ".3";
    const auto original = savetest::ReadFile(newest);
    // Guards the loops below: with an empty file they would run zero times and report no failures.
    ASSERT_GT(original.size(), 500u);

    // Tries each shorter length of slot 3, from empty to one byte missing, then inverts each byte
    // in turn, and counts the loads that give other coins than expected. Every attempt starts from
    // the intact bytes in original, so damage never adds up. Returning a count gives one result
    // instead of a message for each byte.
    auto check = [&](int expectedCoins) {
        int failures = 0;
        for (size_t cut = 0; cut < original.size(); ++cut) {
            savetest::WriteFile(newest, {original.begin(), original.begin() + cut});
            failures += PlayerInfo().amountOfCoins() != expectedCoins;
        }
        for (size_t at = 0; at < original.size(); ++at) {
            auto flipped = original;
            // Inverting all eight bits changes the byte whatever its value was, so no attempt
            // leaves the file intact.
            flipped[at] ^= 0xff;
            savetest::WriteFile(newest, flipped);
            failures += PlayerInfo().amountOfCoins() != expectedCoins;
        }
        return failures;
    };
    EXPECT_EQ(check(200), 0); // the redundant copy of the same save
    auto other = savetest::ReadFile(base() + ".2");
    // A single flipped bit spoils slot 2 as well. From here on the 200 coins cannot be recovered,
    // and loading must go back to slots 0 and 1 with 100.
    other[30] ^= 0x01;
    savetest::WriteFile(base() + ".2", other);
    EXPECT_EQ(check(100), 0); // both copies of the last save damaged: the save before
}

} // namespace
