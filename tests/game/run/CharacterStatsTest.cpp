/*
 * Checks how the character's events become entries in the list of counted moves. The fixture
 * starts the run before it adds CharacterStats, then empties the list, so a test sees just the
 * moves it causes. The first test drives real swipes through the running state; the others invoke
 * the character's events directly. The results are compared as ordered lists, so an extra or
 * misplaced entry fails as surely as a lost one.
 */
#include "game/run/CharacterStats.h"

#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

using C = Character;

class CharacterStatsTest : public RunFixture {
protected:
    void SetUp() override {
        StartRun();
        character->gameObject()->AddComponent<CharacterStats>();
        Step(); // started: subscribed through the run's contracts
        fake.stats.moves.clear();
    }
};

TEST_F(CharacterStatsTest, TheRunnersOwnMovesAreCounted) {
    HoldSpeed(150.0f);
    running->HandleSwipe(SwipeDir::Right);
    // At speed 150 a lane change takes 30 / 150 = 0.2 s, so it is over before the roll begins.
    StepSeconds(0.4);
    running->HandleSwipe(SwipeDir::Down);
    StepSeconds(1.2);
    running->HandleSwipe(SwipeDir::Up);
    Step(2);
    EXPECT_EQ(fake.stats.moves, (std::vector<std::string>{"trackChange", "roll 2", "jump"}));
}

TEST_F(CharacterStatsTest, ObstaclesCrashesAndStumblesMapToTheirCounters) {
    using O = C::ObstacleType;
    using H = C::CriticalHitType;
    character->OnPassedObstacle.Invoke(O::JumpTrain);
    character->OnPassedObstacle.Invoke(O::JumpStone);
    character->OnPassedObstacle.Invoke(O::RollBarrier);
    character->OnPassedObstacle.Invoke(O::JumpBarrier);
    // The landing ends the jump that passed the train above. Without it the next event would be
    // taken for that same train and add no second "jumpOverTrain".
    character->OnLanding.Invoke(nullptr);
    character->OnJumpOverTrain.Invoke(); // a train only the landing's probe saw
    // Seven hit types go in but six crashes are expected: None adds no entry.
    for (H h : {H::Piece, H::Stone, H::Train, H::Barrier, H::MovingTrain, H::FallCliff, H::None})
        character->OnCriticalHit.Invoke(h);
    // The counter's name comes from the last argument, not from the stumble type: a Normal stumble
    // with "bush" gives "stumble bush".
    character->OnStumble.Invoke(C::StumbleType::Normal, C::StumbleHorizontalHit::Center,
                                C::StumbleVerticalHit::Middle, "bush");
    EXPECT_EQ(
        fake.stats.moves,
        (std::vector<std::string>{"jumpOverTrain", "jumpOverStone", "dodgeBarrier", "jumpBarrier",
                                  "jumpOverTrain", "crash Piece", "crash Stone", "crash Train",
                                  "crash Barrier", "crash MovingTrain", "crash FallCliff", "stumble bush"}));
}

TEST_F(CharacterStatsTest, OneJumpedTrainCountsOnceThoughBothItsTriggerAndTheLandingSeeIt) {
    using O = C::ObstacleType;
    // The pass trigger is left in the air; the landing's probe then reports the same train.
    character->OnPassedObstacle.Invoke(O::JumpTrain);
    character->OnJumpOverTrain.Invoke();
    character->OnLanding.Invoke(nullptr);
    EXPECT_EQ(fake.stats.moves, (std::vector<std::string>{"jumpOverTrain"}));
    // The next jump is counted again, by whichever sees it.
    character->OnJumpOverTrain.Invoke();
    // With the order reversed, the probe counts this train and the landing closes the jump, so the
    // trigger event after it counts as a new train: 1 + 1 + 1 = 3.
    character->OnLanding.Invoke(nullptr);
    character->OnPassedObstacle.Invoke(O::JumpTrain);
    EXPECT_EQ(fake.stats.moves,
              (std::vector<std::string>{"jumpOverTrain", "jumpOverTrain", "jumpOverTrain"}));
}

} // namespace
} // namespace run_test
