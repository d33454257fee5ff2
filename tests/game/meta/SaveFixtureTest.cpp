// The save layout is frozen by a file written by an earlier build: a profile with a non-default value
// in every saved field. Any change to how the profile is written or read shows up here as a byte
// difference, which is what players' existing saves would suffer.
//
// The fixture must never be regenerated to make this test pass. Only a deliberate format change
// (with a migration for old files) may replace it: run the test with
// RAILWILD_WRITE_SAVE_FIXTURE=1 and commit the new file together with that change.

#include "SaveTestSupport.h"
#include "game/meta/FileUtil.h"
#include "game/meta/PlayerInfo.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;
using game::CelebrationReward;
using game::CelebrationRewardOrigin;
using game::CharacterType;
using game::DateTime;
using game::HelmType;
using game::PlayerInfo;
using game::PropType;

// Both tests use this path. The first compares against the file and, in write mode, replaces it.
// The second copies it into the temporary save directory, so loading never works on the checked-in
// file itself.
fs::path FixturePath() {
    return fs::path(RAILWILD_TEST_SOURCE_DIR) / "game/meta/fixtures/full-profile.playerdata";
}

/// Every saved key away from both its fresh value and its value when missing on load.
void FillEveryField(PlayerInfo& p) {
    // The values and the order of these calls are part of the fixture: changing a number, or
    // sorting the calls, can change the saved bytes and fail the first test.
    p.SetAmountOfCoins(4321);
    p.SetAmountOfKeys(17);
    p.SetHighestScore(99000);
    p.SetWeeklyHighestScoreValue(88000);
    // The mask has bits 0, 2 and 4 set, which is 21. The time is two seconds before the end of a
    // leap day, so a shift by a day or an hour shows up in the saved date.
    p.SetDailyWordState("TRAIN", engine::IntMask(0b10101), DateTime::FromCivil(2024, 2, 29, 23, 59, 58));
    p.SetDailyWordPayedOut(true);
    p.SetDailyWordInRow(3);
    // Deliberately not the day of the date above: 29 February 2024 is day 60, so the two fields
    // cannot stand in for each other unnoticed.
    p.SetDailyWordLastPayoutDayOfYear(59);
    p.SetCurrentCharacter(5);
    p.InitCurrentTaskSet(4, 3, true);
    p.SetCurrentTaskProgress(0, 2);
    p.SetCurrentTaskProgress(2, 12);
    p.SetTaskCompletedSum(13);
    p.CollectSymbol(CharacterType::alvera, 9);
    p.CollectSymbol(CharacterType::zeno, 1);
    // Indices 0 and 40 are the two ends of the 41 entries, so a list written or read one entry
    // short loses a value.
    p.achievementProgress()[0] = 1;
    p.achievementProgress()[40] = 6;
    // Three neighbouring counters get 7, 8 and 9, so that two swapped keys change the bytes.
    p.SetAmountOfChestesOpened(7);
    p.SetAmountOfSuperChestesOpened(8);
    p.SetAmountOfMiniChestesOpened(9);
    p.SetTutorialCompleted(true);
    // Differs from its value when missing, which follows TutorialCompleted.
    p.SetIsSaveMePopupEnabled(false);
    p.SetHasDoubleCoins(true);
    p.SetNumberOfRunsSinceLastGuideline(2);
    p.SetNumberOfRuns(41);
    p.SetHasShownHelmetPopup(true);
    p.SetHasShownPlayerMenuPopup(true);
    p.SetShouldShowPlayerMenuPopup(true);
    p.SetHasShownHelmetCustmoizationPopup(true);
    p.SetHasShownTurboHeadstartIntroductionPopup(true);
    p.SetShouldShowHelmetPopup(true);
    p.SetShouldShowDuelsBreadcrumb(false);
    p.SetHasShownTask1Popup(true);
    p.SetShouldShowTask1Popup(true);
    p.SetHasShownTask2Popup(true);
    p.SetShouldShowTask2Popup(true);
    p.SetHasShownKeysPopup(true);
    p.SetHasReceivedFirstMBKey(true);
    p.SetHasReceivedFirstSMBKey(true);
    p.SetNeverAskForRating(true);
    p.SetRemoteNotificationsEnabled(false);
    p.SetFirstRain(true);
    p.MarkHelmetAsSeen(HelmType::brute);
    p.MarkHelmetAsSeen(HelmType::springo);
    p.UnlockHelmet(HelmType::brute);
    // Unlocked and then locked again: the second test expects this helmet to read back as locked,
    // while brute, unlocked just before, stays unlocked.
    p.UnlockHelmet(HelmType::classic);
    p.LockHelm(HelmType::classic);
    p.SetCurrentHelmet(HelmType::brute);
    p.SetPreviousHelmet(HelmType::springo);
    p.SetNumberOfBreadCrumbsShownOnFrontPage(4);
    p.SetUnreportedGames(6);
    // The second test expects this exact tick count back. The text form of DateTime drops parts of
    // a second, so a field stored that way would lose the trailing 123.
    p.SetUnreportedGamesTimestamp(DateTime{637612000000000123});
    p.MarkCharacterAsSeen(CharacterType::kesh);
    p.MarkCharacterAsSeen(CharacterType::zeno);
    p.SetLastVersionRated("2.4.1");
    p.SetLastPlayDate("2024-02-29");
    // Theme 2 is unlocked before theme 1 on purpose, so the fixture also pins the order in which
    // the themes are written.
    p.UnlockTheme(CharacterType::mirra, 2);
    p.UnlockTheme(CharacterType::mirra, 1);
    p.UnlockTheme(CharacterType::zeno, 1);
    p.ThemeSeen(CharacterType::mirra, 2);
    p.SetLastSelectedTheme(CharacterType::mirra, 2);
    p.SetLastSelectedTheme(CharacterType::zeno, 1);
    // Far above 2147483647, so the id is damaged if it passes through a 32-bit integer anywhere.
    p.SetLastEventID(1234567890123LL);
    p.SetLastEventItemID("event-item-77");
    p.SetDailyInterstitialsTimeLeft(DateTime::FromCivil(2024, 3, 1, 8, 0, 0));
    p.SetHourlyInterstitialsTimeLeft(DateTime::FromCivil(2024, 3, 1, 9, 30, 15));
    p.SetNumberOfInterstitialsPerDay(3);
    p.SetNumberOfInterstitialsPerHour(1);
    p.SetLastCharacterSentToServer(2);
    p.SetLastCharacterThemeSentToServer(1);
    // Every part of this date and time is different, so swapping month and day, or minutes and
    // seconds, cannot go unnoticed.
    p.SetFirstInstallDate(DateTime::FromCivil(2023, 1, 2, 3, 4, 5));
    p.UnlockTheme(HelmType::brute, game::ThemeIdentifier::bruteMagma);
    p.helmetUserData().SetThemeActive(HelmType::brute, game::ThemeIdentifier::bruteMagma);

    CelebrationReward chest;
    chest.origin = CelebrationRewardOrigin::SuperChest;
    chest.rewardType = game::CelebrationRewardType::symbol;
    chest.characterType = CharacterType::wynn;
    chest.amount = 3;
    // Too large for a double to hold exactly: doubles of this size are 128 apart, so a detour
    // through one would turn the ending 123 into 128.
    chest.Uid = 638000000000000123;
    p.AddPendingReward(chest);
    // The second reward sets a score and no character, the first a character and no score, so
    // between them both optional parts are covered. Two entries also pin the order of the list.
    CelebrationReward best;
    best.origin = CelebrationRewardOrigin::NewHighScore;
    best.rewardType = game::CelebrationRewardType::coins;
    best.amount = 500;
    best.score = 99000;
    best.Uid = 638000000000000456;
    p.AddPendingReward(best);

    // A reference into the profile, so the lines below change its member directly. In the form
    // TopRun::ListToString writes, a row such as "Runner number 1,1,59000,DE;" takes 27
    // characters, so eight take 216, above the 127 that fit in one varint byte.
    auto& top = p.topRunData();
    // A list long enough that its length needs two varint bytes.
    for (int i = 1; i <= 8; ++i)
        top._pendingTopRun.push_back({"Runner number " + std::to_string(i), i, 60000 - i * 1000, "DE"});
    top.weekstring = "202409";
    top.country = "SE";
    // Eleven letters but fourteen bytes in UTF-8, so a length counted in characters would cut the
    // name short.
    top.playerName = "Åsa Ödegård";
    top.hasGoldMedal = 2;
    top.hasSliverMedal = 3;
    top.hasBronzeMedal = 4;
    p.stats().Set(game::Stat::KeysCollected, 12);
    p.stats().Set(game::Stat::TaskCompleted, 5);

    p.IncreaseUpgradeAmount(PropType::scorebooster, 2);
    p.IncreaseUpgradeAmount(PropType::helmet, 1);
    p.IncreaseUpgradeAmount(PropType::headstart2000, 4);
    p.IncreaseUpgradeAmount(PropType::chest, 6);
    p.IncreasePowerupTier(PropType::shield);
    // Raised twice where the other powerups are raised once, so a tier stored under the wrong
    // powerup can be told apart.
    p.IncreasePowerupTier(PropType::flypack);
    p.IncreasePowerupTier(PropType::flypack);
    p.IncreasePowerupTier(PropType::coinmagnet);
    p.IncreasePowerupTier(PropType::doubleMultiplier);
}

// The directory is a member, so it is set up after the SceneFixture constructor and removed before
// its destructor. Each test therefore starts with an empty save directory.
class SaveFixtureTest : public testing_support::SceneFixture {
protected:
    savetest::TempSaveDir dir;
};

TEST_F(SaveFixtureTest, FullProfileIsWrittenByteForByteAsTheFixture) {
    PlayerInfo p{PlayerInfo::NoLoad{}};
    FillEveryField(p);
    ASSERT_TRUE(p.Save());
    const auto written = savetest::ReadFile(dir.file("playerdata.0"));
    ASSERT_FALSE(written.empty());
    // One Save writes several numbered copies, and these two must be identical.
    EXPECT_EQ(savetest::ReadFile(dir.file("playerdata.1")), written);

    // Just the presence of the variable counts: setting it to 0 also rewrites the file. The write
    // comes before the read below, so in this mode the comparison passes by construction.
    if (std::getenv("RAILWILD_WRITE_SAVE_FIXTURE")) {
        fs::create_directories(FixturePath().parent_path());
        savetest::WriteFile(FixturePath().string(), written);
    }
    const auto fixture = savetest::ReadFile(FixturePath().string());
    // ReadFile returns an empty vector for a file it cannot open, so a missing fixture is reported
    // as missing and not as a byte difference.
    ASSERT_FALSE(fixture.empty()) << "missing " << FixturePath();
    EXPECT_EQ(written, fixture);
}

TEST_F(SaveFixtureTest, FixtureLoadsToTheSameProfile) {
    // Copies 0 to 2 do not exist here, so the load has to go on to copy 3. A missing fixture makes
    // copy_file throw, which fails the test.
    fs::copy_file(FixturePath(), dir.file("playerdata.3"));
    PlayerInfo loaded;
    EXPECT_FALSE(loaded.dirty());

    // Saving what was loaded gives the fixture's payload back, so every key reached its member...
    const auto payload = game::FileUtil::Load(PlayerInfo::GetSavePath(), PlayerInfo::SaveSalt());
    ASSERT_TRUE(payload);
    EXPECT_EQ(loaded.BuildPayload(), *payload);

    // ...and the members read back as the values that were saved.
    PlayerInfo expected{PlayerInfo::NoLoad{}};
    FillEveryField(expected);
    EXPECT_EQ(loaded.BuildPayload(), expected.BuildPayload());
    // Literals as well as `expected`, because a setter that stores a wrong value does so in both
    // profiles and the payloads would still agree.
    EXPECT_EQ(loaded.amountOfCoins(), 4321);
    EXPECT_EQ(loaded.amountOfKeys(), 17);
    EXPECT_EQ(loaded.currentHelmet(), HelmType::brute);
    EXPECT_EQ(loaded.previousHelmet(), HelmType::springo);
    EXPECT_TRUE(loaded.tutorialCompleted());
    EXPECT_FALSE(loaded.isSaveMePopupEnabled());
    EXPECT_FALSE(loaded.remoteNotificationsEnabled());
    EXPECT_FALSE(loaded.shouldShowDuelsBreadcrumb());
    EXPECT_EQ(loaded.GetCurrentTaskProgress(2), 12);
    EXPECT_EQ(loaded.collectedCharacterTokens(), expected.collectedCharacterTokens());
    EXPECT_EQ(loaded.pendingRewards(), expected.pendingRewards());
    EXPECT_EQ(loaded.topRunData()._pendingTopRun, expected.topRunData()._pendingTopRun);
    EXPECT_EQ(loaded.topRunData().playerName, "Åsa Ödegård");
    EXPECT_EQ(loaded.unreportedGamesTimestamp().ticks, 637612000000000123);
    EXPECT_EQ(loaded.hourlyInterstitialsTimeLeft(), DateTime::FromCivil(2024, 3, 1, 9, 30, 15));
    EXPECT_EQ(loaded.lastEventID(), 1234567890123LL);
    EXPECT_EQ(loaded.upgradeTiers(), expected.upgradeTiers());
    EXPECT_EQ(loaded.upgradeAmounts(), expected.upgradeAmounts());
    EXPECT_EQ(loaded.stats().Get(game::Stat::KeysCollected), 12);
    EXPECT_TRUE(loaded.IsHelmetUnlocked(HelmType::brute));
    EXPECT_FALSE(loaded.IsHelmetUnlocked(HelmType::classic));
}

} // namespace
