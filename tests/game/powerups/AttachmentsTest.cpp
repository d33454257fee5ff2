/*
 * Runs score and coin power-ups through an attachment collection and checks what they do to the
 * shared stats. A fake profile supplies the raw multiplier and the durations. Effects advance in
 * the collection's Update(), while their time is counted down separately by UpdatePowerupTimes(),
 * so a test can move one without the other. The cases cover expiry, re-adding, pausing in flight,
 * stopping everything and a kind with no attachment registered.
 */
#include "StatsFakes.h"
#include "game/powerups/CharacterAttachmentCollection.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/PowerupAttachments.h"
#include "support/SceneFixture.h"

using game::AttachmentKind;
using game::PropType;

namespace {

/// A worn effect that pauses in flight and lasts a fixed number of steps.
class CountingAttachment final : public game::CharacterAttachment {
public:
    engine::Sequence Run() override {
        // The increment runs on resuming, so the update that first reaches co_await leaves steps
        // at 0 and the next one makes it 1. A stop request is seen only at this check.
        for (steps = 0; steps < length && stop == game::StopFlag::None; ++steps)
            co_await engine::NextFrame();
    }
    bool ShouldPauseInFlypack() const override { return true; }
    const char* Name() const override { return "counting"; }
    int steps = 0, length = 5;
};

class AttachmentsTest : public testing_support::SceneFixture {
protected:
    AttachmentsTest() {
        stats.SetProfile(&profile);
        stats.SetTasks(&tasks);
        collection.Set(AttachmentKind::doubleScoreMultiplier, &doubleScore);
        collection.Set(AttachmentKind::coinMagnet, &magnet);
        profile.durations[PropType::doubleMultiplier] = 1.0f;
        profile.durations[PropType::coinmagnet] = 1.0f;
    }
    /// One frame as the run drives it: attachments, then the timers.
    void Frame(float dt = 0.25f) {
        collection.Update();
        stats.UpdatePowerupTimes(dt);
    }
    game::GameStats stats;
    testing_support::FakeStatsProfile profile;
    testing_support::RecordingTasks tasks;
    game::CharacterAttachmentCollection collection;
    // Must stay declared after stats: members are built in declaration order, and both effects
    // take a reference to it.
    game::DoubleScoreMultiplier doubleScore{stats};
    game::CoinMagnet magnet{stats};
};

TEST_F(AttachmentsTest, DoubleScoreDoublesTheMultiplierUntilItsTimeRunsOut) {
    profile.raw = 3;
    collection.Add(AttachmentKind::doubleScoreMultiplier);
    Frame(); // the effect starts at its first step
    EXPECT_EQ(stats.scoreMultiplier(), 6);
    EXPECT_EQ(stats.pickedUpPowerups, 1);
    EXPECT_EQ(profile.powerupStats, 1);
    // Six frames of 0.25 s make 1.5 s in total, past the 1 s duration with room for the effect to
    // end.
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(collection.IsActive(AttachmentKind::doubleScoreMultiplier));
    EXPECT_EQ(stats.scoreMultiplier(), 3);
}

TEST_F(AttachmentsTest, ReAddingRestartsWithOneEntryAndAFreshTimer) {
    collection.Add(AttachmentKind::coinMagnet);
    Frame();
    Frame();
    collection.Add(AttachmentKind::coinMagnet);
    // Update() alone, not Frame(), so the restarted timer is read at its full 1.0 before any
    // countdown.
    collection.Update();
    EXPECT_EQ(collection.modifiers().size(), 1u);
    EXPECT_EQ(stats.GetActivePowerups().size(), 1u);
    EXPECT_FLOAT_EQ(magnet.Powerup->timeLeft, 1.0f);
    stats.UpdatePowerupTimes(0.25f);
    Frame();
    Frame();
    EXPECT_TRUE(magnet.isActive); // the first timer would have run out by now
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(magnet.isActive);
    EXPECT_TRUE(collection.modifiers().empty());
}

TEST_F(AttachmentsTest, FlightPausesOnlyThoseThatAskAndStopAllEndsEverything) {
    CountingAttachment shieldLike;
    collection.Add(shieldLike);
    collection.Add(AttachmentKind::coinMagnet);
    collection.Update();
    collection.PauseInFlypackMode();
    collection.Update();
    // Unpaused, these two updates would have brought steps to 2.
    collection.Update();
    EXPECT_EQ(shieldLike.steps, 0);
    EXPECT_TRUE(collection.IsActive(AttachmentKind::coinMagnet));
    collection.ResumeAfterFlypack();
    collection.Update();
    EXPECT_EQ(shieldLike.steps, 1);
    collection.StopAll();
    collection.Update();
    EXPECT_TRUE(collection.modifiers().empty());
    EXPECT_FALSE(magnet.isActive);
}

TEST_F(AttachmentsTest, UnbuiltKindsStartNothingAndSayItOnce) {
    collection.Add(AttachmentKind::shield);
    collection.Add(AttachmentKind::shield);
    EXPECT_FALSE(collection.IsActive(AttachmentKind::shield));
    int said = 0;
    // The comparison adds 1 per matching entry, so two adds must log the text once.
    for (auto& e : log.entries())
        said += e.text == "The shield attachment is not built yet; nothing starts";
    EXPECT_EQ(said, 1);
}

} // namespace
