/*
 * Puts one GameStats object through short runs and checks score, coins, power-up timers and task
 * reports. Tests set fields on fakes for the profile, the run and the attachments, and read the
 * results from the stats and the task recorder. Distance and pickups become score through the
 * multiplier, while registered power-ups sit in a list that UpdatePowerupTimes counts down and
 * clears. Reset starts a new run, but the recorder keeps its reports across it.
 */
#include "game/powerups/GameStats.h"

#include "StatsFakes.h"
#include "game/common/ICharacterAttachmentCollection.h"
#include "support/SceneFixture.h"

#include <algorithm>

using game::GameStats;
using game::PropType;
using game::TaskTarget;

namespace {

// Lets a test switch one thing, whether a helmet is being ridden. Other attachments are reported
// inactive, and the commands do nothing.
class HelmetOnly final : public game::ICharacterAttachmentCollection {
public:
    void Update() override {}
    void StopAll() override {}
    void StopAllForMenu() override {}
    bool IsActive(game::AttachmentKind k) const override {
        return riding && k == game::AttachmentKind::helmet;
    }
    void Add(game::AttachmentKind) override {}
    void RequestStop(game::AttachmentKind, game::StopFlag) override {}
    void ResetHelmetForMenu() override {}
    void PauseInFlypackMode() override {}
    void ResumeAfterFlypack() override {}
    bool riding = false;
};

class GameStatsTest : public testing_support::SceneFixture {
protected:
    GameStatsTest() {
        stats.SetTasks(&tasks);
        stats.SetProfile(&profile);
        stats.SetRun(&run);
        stats.SetAttachments(&helmet);
        // Comes last, so that the reset already works with the fakes.
        stats.Reset();
    }
    GameStats stats;
    testing_support::RecordingTasks tasks;
    testing_support::FakeStatsProfile profile;
    testing_support::FakeStatsRun run;
    HelmetOnly helmet;
};

TEST_F(GameStatsTest, ScoresWholeMetresTimesTheMultiplierOnce) {
    profile.raw = 4;
    // 3 metres at a raw multiplier of 4 give 12 points. The same 12 go to the task for scoring
    // without power-ups, since none has been used.
    stats.SetMeters(3.0f);
    stats.CalculateScore();
    EXPECT_EQ(stats.GetScore(), 12);
    EXPECT_EQ(tasks.Sum(TaskTarget::Score), 12);
    EXPECT_EQ(tasks.Sum(TaskTarget::NoPowerUpsWithoutScore), 12);
    stats.CalculateScore(); // standing still: no new metre
    EXPECT_EQ(stats.GetScore(), 12);
    // The count stays at 1 because a call that gains nothing sends no report.
    EXPECT_EQ(tasks.Count(TaskTarget::Score), 1);
}

TEST_F(GameStatsTest, MultiplierAddsRunBonusesThenDoublesAndAChestScoresThirtyTimesIt) {
    profile.raw = 3;
    stats.SetScoreBoosterActivated(true);
    profile.doubleScore = true;
    // The booster adds 5 to the raw 3, and doubling comes last: (3 + 5) * 2 = 16. Doubling first
    // would give 11.
    EXPECT_EQ(stats.scoreMultiplier(), 16);
    EXPECT_EQ(profile.multiplierChanges, 1);
    // Uses the full multiplier: 30 * 16 = 480 points.
    stats.AddScoreForPickup(PropType::chest);
    EXPECT_EQ(stats.GetScore(), 480);
    // A chest is no power-up: it keeps "score without power-ups" counting.
    EXPECT_EQ(tasks.Sum(TaskTarget::NoPowerUpsWithoutScore), 480);
    stats.AddScoreForPickup(PropType::helmet);
    // Unlike the chest, a helmet adds nothing to the score here.
    EXPECT_EQ(stats.GetScore(), 480);
    stats.Reset();
    EXPECT_FALSE(stats.scoreBoosterActivated());
}

TEST_F(GameStatsTest, CoinConversionUsesTheRawMultiplierOnly) {
    profile.raw = 5;
    stats.SetScoreBoosterActivated(true);
    profile.doubleScore = true;
    // Two points a coin times the raw 5 make 100 * 2 * 5 = 1000. The booster and the doubling are
    // on only to show that they are left out; with them the result would be 4000.
    EXPECT_EQ(stats.CoinToScoreConversion(100), 1000);
}

TEST_F(GameStatsTest, SecondRegistrationRestartsTheEntryAndGivesTheBonusAgain) {
    profile.durations[PropType::coinmagnet] = 10.0f;
    stats.RegisterPowerup(PropType::coinmagnet);
    // Leaves 4 of the 10 seconds. The full 10 after the second registration shows that the timer
    // starts over; adding to the rest would give 14.
    stats.UpdatePowerupTimes(6.0f);
    auto second = stats.RegisterPowerup(PropType::coinmagnet);
    ASSERT_EQ(stats.GetActivePowerups().size(), 1u);
    EXPECT_EQ(stats.GetActivePowerups()[0], second);
    EXPECT_FLOAT_EQ(second->timeLeft, 10.0f);
    // Each of the two registrations gave 30 points.
    EXPECT_EQ(stats.GetScore(), 60);
    // The second registration took the place of the first, so the number of active power-ups is
    // still reported as 1.
    EXPECT_EQ(tasks.reports.back(), std::make_pair(TaskTarget::ActivePowerups, 1));
}

TEST_F(GameStatsTest, EntriesWithoutADurationExpireOnTheNextUpdate) {
    profile.durations[PropType::headstart2000] = 30.0f; // a head start never runs on its timer
    stats.RegisterPowerup(PropType::headstart2000);
    stats.RegisterPowerup(PropType::gem); // no table row: no duration
    // Even one short frame removes both entries, although the profile gives the head start 30
    // seconds.
    stats.UpdatePowerupTimes(1.0f / 60);
    EXPECT_TRUE(stats.GetActivePowerups().empty());
    EXPECT_EQ(tasks.reports.back(), std::make_pair(TaskTarget::ActivePowerups, 0));
}

TEST_F(GameStatsTest, ShieldHoldsItsTimeInFlightAndUnderARidingHelmet) {
    profile.durations[PropType::shield] = 10.0f;
    auto shield = stats.RegisterPowerup(PropType::shield);
    // Each phase lets 4 seconds pass, but only the one with neither flight nor ridden helmet costs
    // the shield time: 10 - 4 = 6. The pause at the end then holds it at 6.
    run.flying = true;
    stats.UpdatePowerupTimes(4.0f);
    EXPECT_FLOAT_EQ(shield->timeLeft, 10.0f);
    run.flying = false;
    helmet.riding = true;
    stats.UpdatePowerupTimes(4.0f);
    EXPECT_FLOAT_EQ(shield->timeLeft, 10.0f);
    helmet.riding = false;
    stats.UpdatePowerupTimes(4.0f);
    EXPECT_FLOAT_EQ(shield->timeLeft, 6.0f);
    stats.SetPausePowerups(true);
    stats.UpdatePowerupTimes(4.0f);
    EXPECT_FLOAT_EQ(shield->timeLeft, 6.0f);
}

TEST_F(GameStatsTest, HelmetEntryServesItsCooldownTailBeforeLeaving) {
    profile.durations[PropType::helmet] = 2.0f;
    // The tail is 5 s plus this delay, hence 6 s. The entry's time runs on below zero to measure
    // it, from -0.5 to -5.5 and then -6.0, where the entry leaves.
    stats.helmetWaitForParticlesDelay = 1.0f;
    // Listens from before the registration, so an event raised too early would be counted as well.
    testing_support::EventRecorder<> over(stats.OnHelmetCooldownOver);
    stats.RegisterPowerup(PropType::helmet);
    stats.UpdatePowerupTimes(2.5f); // expired, 0.5 s into the 6 s tail
    stats.UpdatePowerupTimes(5.0f); // -5.5: still cooling down
    EXPECT_TRUE(stats.IsPowerupActive(PropType::helmet));
    EXPECT_EQ(over.count(), 0u);
    stats.UpdatePowerupTimes(0.5f); // -6.0 reaches the end of the tail
    EXPECT_FALSE(stats.IsPowerupActive(PropType::helmet));
    EXPECT_EQ(over.count(), 1u);
}

TEST_F(GameStatsTest, ExpiredFlypackStaysWhileTheFlightLasts) {
    profile.durations[PropType::flypack] = 1.0f;
    stats.RegisterPowerup(PropType::flypack);
    run.flying = true;
    // The timer is already at -1 here, but the flight decides: the entry goes with the first
    // update after it has ended.
    stats.UpdatePowerupTimes(2.0f);
    EXPECT_TRUE(stats.IsPowerupActive(PropType::flypack));
    run.flying = false;
    stats.UpdatePowerupTimes(0.1f);
    EXPECT_FALSE(stats.IsPowerupActive(PropType::flypack));
}

TEST_F(GameStatsTest, EachPowerupKindCountsOnceForOneOfEachUntilReset) {
    tasks.activeTargets[TaskTarget::OneOfEachPowerup] = true;
    stats.SetShieldPickups(stats.shieldPickups + 1);
    stats.SetShieldPickups(stats.shieldPickups + 1);
    stats.SetCoinMagnetsPickups(1);
    // Two shields are one kind and the magnet is the second, so this gives 2, while the shield's
    // own task counts both pickups.
    EXPECT_EQ(tasks.Count(TaskTarget::OneOfEachPowerup), 2);
    EXPECT_EQ(tasks.Count(TaskTarget::Shield), 2);
    stats.Reset();
    stats.SetShieldPickups(1);
    // The recorder still holds the first two reports. The third is the shield, which counts as a
    // new kind again after the reset.
    EXPECT_EQ(tasks.Count(TaskTarget::OneOfEachPowerup), 3);
}

TEST_F(GameStatsTest, CoinCountsDoubleWithDoubleCoinsAndFillsTheCounters) {
    profile.doubleCoins = true;
    run.inAir = true;
    run.flying = true;
    run.lane = 0;
    testing_support::EventRecorder<> increased(stats.OnCoinsIncreased);
    stats.PickedUpCoin();
    // Doubling changes the amount and not the counters: one pickup gives two coins but raises the
    // in-air, flypack and left-track counters by one each. Lane 0 is the left track.
    EXPECT_EQ(stats.GetCoins(), 2);
    EXPECT_EQ(tasks.Sum(TaskTarget::EarnCoin), 2);
    EXPECT_EQ(stats.coinsInAir, 1);
    EXPECT_EQ(stats.coinsWithFlypack, 1);
    EXPECT_EQ(stats.coinsCollectedOnLeftTrack, 1);
    EXPECT_EQ(increased.count(), 1u);
}

TEST_F(GameStatsTest, StumbleReportsByColliderName) {
    // The whole name matters: "collider" alone has no target, while "collider stumble" counts as a
    // train.
    const std::pair<const char*, TaskTarget> cases[] = {
        {"blocker_roll", TaskTarget::BumpBarrier},
        {"powerbox", TaskTarget::BumpBush},
        {"lightSignal", TaskTarget::BumpLightSignal},
        {"side", TaskTarget::none},
        {"collider", TaskTarget::none},
        {"collider stumble", TaskTarget::BumpTrain},
    };
    for (auto& [name, target] : cases)
        EXPECT_EQ(GameStats::StumbleTarget(name), target) << name;
    stats.CountStumble("side");
    // A target of none is not passed on, so the recorder stays empty.
    EXPECT_TRUE(tasks.reports.empty());
}

TEST_F(GameStatsTest, TamperedMaskedValuesReadZeroAndAreLoggedOnce) {
    stats.SetScore(1234);
    stats.PickedUpCoin();
    EXPECT_EQ(stats.GetScore(), 1234);
    // Overwrites the stored form behind the mask. The getter notices that it no longer decodes and
    // gives 0 in place of a wrong number.
    stats.maskedScoreForTest().TamperForTest(0xDEADBEEF);
    stats.maskedCoinsForTest().TamperForTest(0x1234);
    EXPECT_EQ(stats.GetScore(), 0);
    // Read a second time on purpose, to show below that the message is not logged again.
    EXPECT_EQ(stats.GetScore(), 0);
    EXPECT_EQ(stats.GetCoins(), 0);
    auto count = [&](const char* text) {
        return std::count_if(log.entries().begin(), log.entries().end(),
                             [&](const engine::LogEntry& e) { return e.text == text; });
    };
    EXPECT_EQ(count("The masked score does not decode; it reads as 0"), 1);
    EXPECT_EQ(count("The masked coins does not decode; it reads as 0"), 1);
    stats.Reset(); // a new run keys afresh and reads cleanly
    EXPECT_EQ(stats.GetScore(), 0);
    stats.SetScore(7);
    EXPECT_EQ(stats.GetScore(), 7);
}

} // namespace
