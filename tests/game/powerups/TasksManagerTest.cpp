/*
 * Exercises mission progress against a small table of four sets, numbered 0 and 1 for the story
 * and 2 and 3 for the repeatable ones. Events enter through PlayerDidThis, which matches them by
 * target to the missions of the current set; results are read back from the manager, the profile
 * and the fake host. Whether a run is going on matters throughout: it decides if single-run
 * progress counts and when a super chest is shown. The tables are static, so the fixture fills
 * them before each test and clears them afterwards.
 */
#include "game/powerups/TasksManager.h"

#include "engine/core/Singletons.h"
#include "game/meta/PlayerInfo.h"

#include <gtest/gtest.h>

namespace {

using game::TaskTarget;
using game::TaskType;

game::TaskSet S(game::Task a, game::Task b, game::Task c) {
    return {a, b, c};
}

// Answers the manager's questions from fields that a test sets, and records super chests in the
// order they were queued.
class FakeHost final : public game::TasksHost {
public:
    bool pauseOnTop = false;
    int laneSeconds = 0;
    std::vector<bool> chests; ///< showNow of each queued super chest
    bool IsPauseScreenOnTop() const override { return pauseOnTop; }
    int SecondsSinceLastLaneChange() const override { return laneSeconds; }
    void QueueSuperChest(bool showNow) override { chests.push_back(showNow); }
};

// A small table: templates for the kinds the cases use, two story sets and two repeatable sets.
class TasksFixture : public ::testing::Test {
protected:
    TasksFixture() : profile(game::PlayerInfo::NoLoad{}) {
        // Starts from fresh singletons, then fills the static template table by hand, so no
        // resource file is read.
        engine::ResetSingletons();
        auto& t = game::TasksData::taskTemplates();
        t.clear();
        auto add = [&](TaskType type, TaskTarget target, bool single = false, bool less = false,
                       bool equal = false) {
            game::TaskTemplate tt;
            tt.taskTarget = target;
            tt.singleRun = single;
            tt.completeIfLess = less;
            tt.completeIfEqual = equal;
            // The templates share this one text key, which is why a completed coin mission reads
            // "500 coins in a run" whatever its type.
            tt.ultraShortDescription = "TASK_EARNCOINSINGLERUN_SHORT";
            t[type] = tt;
        };
        add(TaskType::EarnCoin, TaskTarget::EarnCoin);
        add(TaskType::JumpSingleRun, TaskTarget::Jump, true);
        add(TaskType::TimeDeath, TaskTarget::TimeDeath, true, true);
        add(TaskType::GetExactlyAmountOfCoins, TaskTarget::GetExactlyAmountOfCoins, false, false, true);
        add(TaskType::NoCoinsWithoutScore, TaskTarget::NoCoinsWithoutScore);
        add(TaskType::Roll, TaskTarget::Roll);
        add(TaskType::Jump, TaskTarget::Jump);
        add(TaskType::ReachTaskSet, TaskTarget::ReachTaskSet);
        // Each set uses three different targets, so a single report moves at most one mission of
        // the current set.
        Sets({S({TaskType::EarnCoin, 500}, {TaskType::JumpSingleRun, 20}, {TaskType::TimeDeath, 10}),
              S({TaskType::GetExactlyAmountOfCoins, 100}, {TaskType::NoCoinsWithoutScore, 5000},
                {TaskType::ReachTaskSet, 1})},
             {S({TaskType::Roll, 1}, {TaskType::Jump, 1}, {TaskType::EarnCoin, 1}),
              S({TaskType::Roll, 2}, {TaskType::Jump, 2}, {TaskType::EarnCoin, 2})});
    }
    ~TasksFixture() override {
        game::TasksData::Clear();
        engine::ResetSingletons();
    }
    // Replaces both static lists. Called before the first Manager(), it lets a test change the
    // sets before the profile and host are attached.
    void Sets(std::vector<game::TaskSet> story, std::vector<game::TaskSet> repeatable) {
        game::TasksData::singleuseTasks() = std::move(story);
        game::TasksData::repeatableTasks() = std::move(repeatable);
    }
    // Attaches the profile and host on first use and returns the same manager afterwards. Tests go
    // through this instead of the tasks member, which is unconnected until then.
    game::TasksManager& Manager() {
        if (!made_) {
            made_ = true;
            tasks.SetProfile(&profile);
            tasks.SetHost(&host);
        }
        return tasks;
    }
    int Progress(int i) { return Manager().GetTaskInfo(i).progress; }
    /// Puts the profile on `set` with the given stored progress.
    void At(int set, std::array<int, 3> progress) {
        // Chooses the set first and then writes progress straight into the profile, past
        // PlayerDidThis. No completion is triggered, so a test can sit on a set whose goals are
        // already met, such as {500, 20, 10} on set 0.
        Manager().SetCurrentTaskSet(set);
        for (int i = 0; i < 3; ++i)
            profile.SetCurrentTaskProgress(i, progress[static_cast<size_t>(i)]);
    }
    int Completions() { return profile.stats().Get(game::Stat::TaskCompleted); }

    game::PlayerInfo profile;
    FakeHost host;
    game::TasksManager tasks;

private:
    bool made_ = false;
};

TEST_F(TasksFixture, AFreshProfileStartsOnTheFirstSetAndTheMultiplierFollowsTheSet) {
    EXPECT_EQ(Manager().currentTaskSet(), 0);
    EXPECT_EQ(profile.rawMultiplier(), 1);
    At(0, {500, 20, 10});
    EXPECT_TRUE(Manager().GetTaskInfo(0).complete);
    // Story and repeatable sets are counted together, 2 + 2.
    EXPECT_EQ(Manager().taskSetCount(), 4);
    EXPECT_EQ(Manager().taskSetStoryCount(), 2);
}

TEST_F(TasksFixture, ADoubleCoinCompletesAMissionOnceAtItsGoal) {
    At(0, {498, 0, 0});
    std::vector<std::string> texts;
    auto link = Manager().onTaskComplete.Connect([&](const std::string& s) { texts.push_back(s); });
    // 498 + 2 lands exactly on the goal of 500. The two later reports must neither push the
    // progress past it nor announce the mission again.
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 2);
    EXPECT_EQ(Progress(0), 500);
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 2);
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 1);
    EXPECT_EQ(Progress(0), 500);
    EXPECT_EQ(Completions(), 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "500 coins in a run");
}

TEST_F(TasksFixture, SingleRunProgressIsLostAtTheEndOfTheRunAndIgnoredOutsideOne) {
    At(0, {0, 0, 0});
    Manager().SetInRun(true);
    for (int i = 0; i < 15; ++i)
        Manager().PlayerDidThis(TaskTarget::Jump, 1);
    EXPECT_EQ(Progress(1), 15);
    // During the run the 15 jumps are visible through GetTaskInfo but not stored in the profile,
    // so ending the run loses them.
    EXPECT_EQ(profile.GetCurrentTaskProgress(1), 0);
    Manager().SetInRun(false);
    EXPECT_EQ(Progress(1), 0);
    // 30 is above the goal of 20, so the mission would have completed had the report counted.
    Manager().PlayerDidThis(TaskTarget::Jump, 30); // outside a run: dropped
    EXPECT_EQ(Progress(1), 0);
    Manager().SetInRun(true);
    EXPECT_EQ(Progress(1), 0);
    Manager().PlayerDidThis(TaskTarget::Jump, 1);
    EXPECT_EQ(Progress(1), 1);
}

TEST_F(TasksFixture, DyingWithinTheTimeCompletesAStayBelowMission) {
    struct Case {
        int seconds;
        bool complete;
    };
    for (const Case c : {Case{8, true}, Case{10, true}, Case{12, false}}) {
        SCOPED_TRACE(c.seconds);
        // Goes to set 1 and back, so each case starts with a change of set and zero stored
        // progress.
        At(1, {0, 0, 0});
        At(0, {0, 0, 0});
        Manager().SetInRun(true);
        Manager().PlayerDidThis(TaskTarget::TimeDeath, c.seconds);
        EXPECT_EQ(Manager().GetTaskInfo(2).complete, c.complete);
        // The goal of 10 is inclusive. A completed mission shows its goal, so 8 seconds reads as
        // 10, while the failed 12 stays 12.
        EXPECT_EQ(Progress(2), c.complete ? 10 : c.seconds);
        // Without this, ending the run could complete the mission by itself and hide what the
        // report did.
        host.pauseOnTop = true; // the run is left from the pause screen: nothing more completes
        Manager().SetInRun(false);
        host.pauseOnTop = false;
        EXPECT_EQ(Manager().GetTaskInfo(2).complete, c.complete);
    }
}

TEST_F(TasksFixture, StayBelowMissionsCompleteAtTheRunsEndUnlessLeftFromThePauseScreen) {
    for (const bool fromPause : {true, false}) {
        SCOPED_TRACE(fromPause);
        At(1, {0, 0, 0});
        At(0, {0, 0, 0});
        Manager().SetInRun(true);
        // Must be set before the run ends, because the host is asked about it while
        // SetInRun(false) is handled. No death is reported here: progress is still 0, below the
        // goal, so leaving the run normally is enough to complete.
        host.pauseOnTop = fromPause;
        Manager().SetInRun(false);
        EXPECT_EQ(Manager().GetTaskInfo(2).complete, !fromPause);
    }
    host.pauseOnTop = false;
}

TEST_F(TasksFixture, ExactCoinsCompleteOnlyOnTheExactCount) {
    for (const int coins : {99, 101, 100}) {
        SCOPED_TRACE(coins);
        At(0, {0, 0, 0});
        // The 7 already stored shows that the report is taken as a total and not added: 100
        // completes although 7 + 100 is not 100, and a miss leaves the 7 as it was.
        At(1, {7, 0, 0});
        Manager().PlayerDidThis(TaskTarget::GetExactlyAmountOfCoins, coins);
        EXPECT_EQ(Progress(0), coins == 100 ? 100 : 7);
    }
}

TEST_F(TasksFixture, ATakenCoinClearsANoCoinsMissionButNotAFinishedOne) {
    At(1, {0, 3000, 0});
    Manager().RemoveProgressForThis(TaskTarget::NoCoinsWithoutScore);
    EXPECT_EQ(Progress(1), 0);
    Manager().PlayerDidThis(TaskTarget::NoCoinsWithoutScore, 5000);
    EXPECT_TRUE(Manager().GetTaskInfo(1).complete);
    // The same call that wiped 3000 a moment ago must leave the mission alone once it has reached
    // 5000.
    Manager().RemoveProgressForThis(TaskTarget::NoCoinsWithoutScore);
    EXPECT_TRUE(Manager().GetTaskInfo(1).complete);
}

TEST_F(TasksFixture, CompletingASetMovesOnRaisesTheMultiplierAndCountsIt) {
    // The second mission is already at its goal, so the two reports below finish the first and the
    // third, and the last one closes the set.
    At(1, {0, 5000, 0});
    int setsDone = 0;
    auto link = Manager().onTaskSetComplete.Connect([&] { ++setsDone; });
    const int before = profile.taskCompletedSum();
    Manager().PlayerDidThis(TaskTarget::GetExactlyAmountOfCoins, 100);
    EXPECT_EQ(Manager().currentTaskSet(), 1); // the set's third mission is still open
    Manager().PlayerDidThis(TaskTarget::ReachTaskSet, 1);
    EXPECT_EQ(setsDone, 1);
    EXPECT_EQ(Manager().currentTaskSet(), 2);
    // The raw multiplier is the set number plus one: 1 on set 0, 3 on set 2.
    EXPECT_EQ(profile.rawMultiplier(), 3);
    // Two missions complete in this test but the sum rises by one, so it counts sets.
    EXPECT_EQ(profile.taskCompletedSum(), before + 1);
    // The new set starts at zero: the report that finished the old one is not carried over.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Progress(i), 0) << i;
    EXPECT_TRUE(host.chests.empty()); // a story set pays no super chest
}

TEST_F(TasksFixture, TheLastRepeatableSetWrapsToTheFirstAndQueuesASuperChest) {
    // One coin short on the last set, whose goals are 2, 2 and 2.
    At(3, {2, 2, 1});
    Manager().SetInRun(true);
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 1);
    // Wraps to 2, the first repeatable set, and not to 0: finished story sets don't come back.
    EXPECT_EQ(Manager().currentTaskSet(), 2);
    EXPECT_EQ(host.chests, std::vector<bool>{false}); // in a run: shown at the game over
    Manager().SetInRun(false);
    // Set 2 has goals of 1, so these three reports finish it. They arrive outside a run, so the
    // second chest asks to be shown at once.
    Manager().PlayerDidThis(TaskTarget::Roll, 1);
    Manager().PlayerDidThis(TaskTarget::Jump, 1);
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 1);
    EXPECT_EQ(Manager().currentTaskSet(), 3);
    EXPECT_EQ(host.chests, (std::vector<bool>{false, true}));
}

TEST_F(TasksFixture, OneRepeatableSetStartsOverWithZeroProgress) {
    // With no story sets, the repeatable list begins at number 0.
    Sets({}, {S({TaskType::Roll, 1}, {TaskType::Jump, 1}, {TaskType::EarnCoin, 1})});
    At(0, {1, 1, 0});
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 1);
    EXPECT_EQ(Manager().currentTaskSet(), 0);
    // The set number stays 0 when the set repeats, so clearing the progress can't rely on the
    // number having changed.
    EXPECT_EQ(Progress(0), 0);
    EXPECT_EQ(host.chests.size(), 1u);
}

TEST_F(TasksFixture, SetNumbersAreClampedAndAFinishedSetMovesOnAtStartUp) {
    Manager().SetCurrentTaskSet(99);
    // Four sets exist, so 99 is held at the last index, 3.
    EXPECT_EQ(Manager().currentTaskSet(), 3);
    At(0, {500, 20, 10});
    // Stands for loading a profile whose set was finished but not left. The stored progress alone
    // doesn't advance the set; this call does.
    Manager().EnsureValidTaskSet();
    EXPECT_EQ(Manager().currentTaskSet(), 1);
    EXPECT_TRUE(Manager().IsTaskTargetActive(TaskTarget::NoCoinsWithoutScore));
    // Set 0 had a jump mission, so this also shows that just the current set is asked.
    EXPECT_FALSE(Manager().IsTaskTargetActive(TaskTarget::Jump));
}

TEST_F(TasksFixture, NoTablesMeansNoMissionsAndNoCrash) {
    // Both lists are empty, so there is no current set to index. The calls below must cope with
    // that, and the info list comes back empty.
    Sets({}, {});
    Manager().PlayerDidThis(TaskTarget::EarnCoin, 1);
    Manager().SetInRun(true);
    Manager().SetInRun(false);
    EXPECT_TRUE(Manager().GetTaskInfo().empty());
}

} // namespace
