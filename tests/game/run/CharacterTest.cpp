#include "engine/core/Time.h"
#include "tests/game/run/RunFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace run_test {
namespace {

using testing_support::EventRecorder;
using C = Character;

class CharacterTest : public RunFixture {
protected:
    void SetUp() override { StartRun(); }
};

TEST_F(CharacterTest, LaneChangeTakesLengthOverSpeedAndAReversalTheRemainingFraction) {
    game->currentLevelSpeed = 150.0f; // the curve moves a little; pin it for exact frame counts
    game->currentSpeedInfo = {150.0f, 150.0f, 200.0f};
    // 30 / 150 = 0.2 s = 12 frames; the first step runs at once with the swipe.
    running->HandleSwipe(SwipeDir::Right);
    Step(5);
    EXPECT_NEAR(character->trackIndexPosition, 1.5f, 1e-3f);
    running->HandleSwipe(SwipeDir::Left); // back from 1.5: half a lane, 0.1 s
    EXPECT_EQ(character->trackIndexTarget, 1);
    int frames = 0;
    while (character->trackMovement != 0 && frames < 30) {
        Step(1);
        ++frames;
    }
    // 0.1 s is six steps, the first ran with the swipe, plus the frame that ends the sequence;
    // a full 0.2 s would take about twelve.
    EXPECT_NEAR(frames, 6, 1);
    EXPECT_EQ(character->trackIndex, 1);
    EXPECT_NEAR(character->x, track->GetTrackX(1), 1e-4f);
}

TEST_F(CharacterTest, TwoQuickRightSwipesFromTheLeftLaneEndOnTheRight) {
    character->ForceChangeTrack(-1, 0.01f);
    Step(3);
    ASSERT_EQ(character->trackIndex, 0);
    running->HandleSwipe(SwipeDir::Right);
    Step(2);
    running->HandleSwipe(SwipeDir::Right); // buffered
    EXPECT_EQ(character->trackMovementNext, 1);
    StepSeconds(0.6);
    EXPECT_EQ(character->trackIndex, 2);
    EXPECT_NEAR(character->transform().position().x, track->trackSpacing, 1e-3f);
}

TEST_F(CharacterTest, LeftSwipeOnTheLeftLaneStumblesOrEndsTheShield) {
    character->ForceChangeTrack(-1, 0.01f);
    Step(3);
    EventRecorder<C::StumbleType, C::StumbleHorizontalHit, C::StumbleVerticalHit, std::string> stumbles(
        character->OnStumble);
    running->HandleSwipe(SwipeDir::Left);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(stumbles.calls[0], std::make_tuple(C::StumbleType::Side, C::StumbleHorizontalHit::Left,
                                                 C::StumbleVerticalHit::Middle, std::string("side")));
    EXPECT_EQ(character->trackIndex, 0);
    EXPECT_EQ(character->trackMovement, 0);

    RunAttachments& att = RunServices::attachments();
    att.Add(att.shield);
    running->HandleSwipe(SwipeDir::Left);
    EXPECT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(att.shield.stop, RunStopFlag::Stop);
}

TEST_F(CharacterTest, DefaultJumpArc) {
    EXPECT_NEAR(character->CalculateJumpVerticalSpeed(), std::sqrt(8000.0f), 1e-3f);
    EXPECT_NEAR(character->JumpLength(200.0f, 20.0f), 178.885f, 0.01f);
    Step(5);
    running->HandleSwipe(SwipeDir::Up);
    EXPECT_TRUE(character->isJumping);
    int airborne = 0;
    float peak = 0.0f;
    for (int i = 0; i < 120 && character->isJumping; ++i) {
        Step(1);
        ++airborne;
        peak = std::max(peak, character->height());
    }
    EXPECT_NEAR(airborne / 60.0f, 0.894f, 2.0f / 60.0f);
    EXPECT_NEAR(peak, 20.0f, 1.0f);
    EXPECT_TRUE(character->IsGrounded.Get());
}

TEST_F(CharacterTest, LateJumpWindowAndBufferedJump) {
    // Falling slowly off an edge: the jump happens at once.
    character->transform().SetPosition(Vector3(0, 30, character->z));
    mover->isGrounded = false;
    character->verticalSpeed = -10.0f;
    character->Jump();
    EXPECT_TRUE(character->isJumping);
    // Falling fast: remembered and fired on landing.
    character->isJumping = false;
    character->verticalSpeed = -40.0f;
    character->Jump();
    EXPECT_FALSE(character->isJumping);
    EXPECT_TRUE(character->inAirJump);
    for (int i = 0; i < 60 && !character->isJumping; ++i)
        Step(1);
    EXPECT_TRUE(character->isJumping);
    EXPECT_FALSE(character->inAirJump);
}

TEST_F(CharacterTest, RollingInTheAirSlamsDown) {
    running->HandleSwipe(SwipeDir::Up);
    Step(10);
    running->HandleSwipe(SwipeDir::Down);
    EXPECT_TRUE(character->isRolling);
    EXPECT_NEAR(character->verticalSpeed, -std::sqrt(8000.0f), 1e-3f);
    EXPECT_TRUE(character->squeezeCollider.value());
    EXPECT_FLOAT_EQ(character->characterColliderTrigger->size.y, 4.0f);
    character->verticalSpeed = 5.0f;
    character->Roll(); // already rolling: nothing
    EXPECT_FLOAT_EQ(character->verticalSpeed, 5.0f);
    StepSeconds(1.1); // the roll clip's length
    EXPECT_FALSE(character->isRolling);
    EXPECT_FLOAT_EQ(character->characterColliderTrigger->size.y, character->characterColliderHeight);
}

// ---- Contacts ----

class ContactTest : public CharacterTest {
protected:
    using Stumbles =
        EventRecorder<C::StumbleType, C::StumbleHorizontalHit, C::StumbleVerticalHit, std::string>;
    /// Frozen in place: contacts are fed by hand, the loop does not move the character.
    void Freeze(float worldX, float z) {
        game->ChangeState(nullptr, engine::Sequence());
        Place(worldX, z);
    }
};

TEST_F(ContactTest, ChestHeightFrontHitStumblesAndKillsInTheSameFrame) {
    Freeze(0.0f, 98.0f);
    Stumbles stumbles(character->OnStumble);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    RunCollider* train = Box("train", "HitTrain", "Hit", Vector3(0, 0, 100), Vector3(17, 30, 200));
    character->OnCharacterColliderEnter(*train);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(stumbles.calls[0], std::make_tuple(C::StumbleType::Normal, C::StumbleHorizontalHit::Center,
                                                 C::StumbleVerticalHit::Middle, std::string("train")));
    ASSERT_EQ(hits.count(), 1u);
    EXPECT_EQ(std::get<0>(hits.calls[0]), C::CriticalHitType::Train);
}

TEST_F(ContactTest, RunningIntoAStandingTrainEndsTheRun) {
    // The whole path: the frame's trigger step finds the contact as the character runs on.
    const float front = character->z + 60.0f;
    Box("train", "HitTrain", "Hit", Vector3(0, 0, front), Vector3(17, 30, 200));
    StepSeconds(1.0);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Hit);
    EXPECT_LT(character->z, front + 5.0f); // stopped at the front, not run through
}

TEST_F(ContactTest, FootHeightTouchHopsAndASecondWithinFiveSecondsKills) {
    Freeze(0.0f, 98.0f);
    Stumbles stumbles(character->OnStumble);
    RunCollider* low = Box("barrier", "HitBarrier", "Hit", Vector3(0, 0, 100), Vector3(17, 2, 4));
    character->OnCharacterColliderEnter(*low);
    EXPECT_NEAR(character->verticalSpeed, std::sqrt(2.0f * 8.0f * 200.0f), 1e-3f);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(std::get<2>(stumbles.calls[0]), C::StumbleVerticalHit::Lower);
    StepSeconds(2.0);
    EXPECT_FALSE(game->isDead);
    game->ChangeState(running); // a state must be current for the stumble death
    Step(1);
    Place(0.0f, 98.0f);
    character->OnCharacterColliderEnter(*low);
    StepSeconds(0.3);
    EXPECT_TRUE(game->isDead);
}

TEST_F(ContactTest, LaneChangeIntoATrainSideBouncesBackAndStumblesThatSide) {
    Stumbles stumbles(character->OnStumble);
    RunCollider* train =
        Box("train", "HitTrain", "Hit", Vector3(20, 0, character->z - 50), Vector3(17, 30, 400));
    running->HandleSwipe(SwipeDir::Right);
    for (int i = 0; i < 30 && stumbles.count() == 0; ++i)
        Step(1);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(std::get<1>(stumbles.calls[0]), C::StumbleHorizontalHit::Left);
    EXPECT_EQ(character->trackIndexTarget, 1);
    EXPECT_EQ(character->trackMovement, -1);
    StepSeconds(0.6);
    EXPECT_EQ(character->trackIndex, 1);
    EXPECT_FALSE(game->isDead);
    (void)train;
}

TEST_F(ContactTest, ShieldJumpsOverALowTrain) {
    Freeze(0.0f, 98.0f);
    RunAttachments& att = RunServices::attachments();
    att.Add(att.shield);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    RunCollider* train = Box("train", "HitTrain", "Hit", Vector3(0, 0, 100), Vector3(17, 15, 200));
    character->OnCharacterColliderEnter(*train);
    EXPECT_EQ(hits.count(), 0u);
    EXPECT_TRUE(character->isJumping);
    EXPECT_NEAR(character->verticalSpeed, std::sqrt(8000.0f), 1e-3f);
    EXPECT_EQ(att.shield.stop, RunStopFlag::Stop);
}

TEST_F(ContactTest, UnderpassLimitsTheJumpToItsCeiling) {
    RunCollider* bridge =
        Box("bridge", "Underpass", "Default", Vector3(0, 0, character->z), Vector3(60, 18, 40), true);
    character->OnCharacterColliderEnter(*bridge);
    EXPECT_TRUE(character->isInsideUnderpass);
    EXPECT_FALSE(character->isInsideMetrotube);
    EXPECT_FLOAT_EQ(character->metrotubeMaxY, 15.0f);
    Step(2);
    character->Jump();
    EXPECT_NEAR(character->verticalSpeed, std::sqrt(2.0f * 15.0f * 200.0f), 1e-3f);
    character->OnCharacterColliderExit(*bridge);
    EXPECT_FALSE(character->isInsideUnderpass);
}

TEST_F(ContactTest, PassingAJumpTrainTriggerCountsOnlyInTheEntryLane) {
    Freeze(0.0f, 98.0f);
    EventRecorder<C::ObstacleType> passed(character->OnPassedObstacle);
    RunCollider* gate = Box("gate", "JumpTrain", "Default", Vector3(0, 0, 100), Vector3(17, 40, 200), true);
    character->OnCharacterColliderEnter(*gate);
    character->OnCharacterColliderExit(*gate);
    ASSERT_EQ(passed.count(), 1u);
    EXPECT_EQ(std::get<0>(passed.calls[0]), C::ObstacleType::JumpTrain);
    character->OnCharacterColliderEnter(*gate);
    character->trackIndex = 2;
    character->OnCharacterColliderExit(*gate);
    EXPECT_EQ(passed.count(), 1u);
}

TEST_F(ContactTest, CornerOfABounceOnlyObstacleWhileChangingTowardItKills) {
    Freeze(10.0f, 99.0f);
    character->trackMovement = 1; // changing toward the right lane
    Stumbles stumbles(character->OnStumble);
    game->ChangeState(running);
    Step(1);
    Place(10.0f, 99.0f);
    character->trackMovement = 1;
    RunCollider* barrier =
        Box("barrier", "HitBarrier", "HitBounceOnly", Vector3(20, 0, 100), Vector3(17, 10, 10));
    character->OnCharacterColliderEnter(*barrier);
    ASSERT_EQ(stumbles.count(), 2u);
    EXPECT_EQ(std::get<1>(stumbles.calls[0]), C::StumbleHorizontalHit::Center);
    EXPECT_EQ(std::get<2>(stumbles.calls[0]), C::StumbleVerticalHit::Lower);
    EXPECT_EQ(std::get<1>(stumbles.calls[1]), C::StumbleHorizontalHit::LeftCorner);
    StepSeconds(0.3);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Stumble);
}

TEST_F(ContactTest, CliffAndBushAndCheckpointMove) {
    Freeze(0.0f, 98.0f);
    EventRecorder<> fell(character->OnFallIntoCliff);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    Stumbles stumbles(character->OnStumble);
    RunCollider* bush = Box("bush", "Untagged", "Hit", Vector3(0, 0, 100), Vector3(10, 10, 10), true);
    character->OnCharacterColliderEnter(*bush);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(std::get<0>(stumbles.calls[0]), C::StumbleType::Bush);

    // During a checkpoint move every obstacle is ignored.
    character->stopColliding = true;
    RunCollider* train = Box("train", "HitTrain", "Hit", Vector3(0, 0, 100), Vector3(17, 30, 200));
    character->OnCharacterColliderEnter(*train);
    EXPECT_EQ(hits.count(), 0u);
    EXPECT_EQ(stumbles.count(), 1u);
    character->stopColliding = false;

    RunCollider* cliff = Box("fall", "FallCliff", "Default", Vector3(0, -50, 100), Vector3(60, 60, 60), true);
    character->OnCharacterColliderEnter(*cliff);
    EXPECT_EQ(fell.count(), 1u);
    ASSERT_EQ(hits.count(), 1u);
    EXPECT_EQ(std::get<0>(hits.calls[0]), C::CriticalHitType::FallCliff);
}

} // namespace
} // namespace run_test
