#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "tests/game/run/RunFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace run_test {
namespace {

using testing_support::EventRecorder;
using C = Character;
using Stumbles = EventRecorder<C::StumbleType, C::StumbleHorizontalHit, C::StumbleVerticalHit, std::string>;

class CharacterTest : public RunFixture {
protected:
    void SetUp() override { StartRun(); }
};

TEST_F(CharacterTest, BuiltFromThePrefabOnTheRealWorld) {
    EXPECT_EQ(character->characterController, mover);
    ASSERT_NE(character->characterColliderTrigger, nullptr);
    EXPECT_EQ(character->characterColliderTrigger->name(), "CharacterCollider");
    EXPECT_EQ(character->gameObject()->layer(), engine::LayerNames::NameToLayer("Player"));
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(character->height(), 0.0f, 0.2f);
}

TEST_F(CharacterTest, LaneChangeTakesLengthOverSpeedAndAReversalTheRemainingFraction) {
    HoldSpeed(150.0f);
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
    Stumbles stumbles(character->OnStumble);
    running->HandleSwipe(SwipeDir::Left);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(stumbles.calls[0], std::make_tuple(C::StumbleType::Side, C::StumbleHorizontalHit::Left,
                                                 C::StumbleVerticalHit::Middle, std::string("side")));
    EXPECT_EQ(character->trackIndex, 0);
    EXPECT_EQ(character->trackMovement, 0);

    fake.attachment.Add(AttachmentKind::shield);
    running->HandleSwipe(SwipeDir::Left);
    EXPECT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(fake.attachment[AttachmentKind::shield].stop, StopFlag::Stop);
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
    EXPECT_TRUE(mover->isGrounded());
}

TEST_F(CharacterTest, LateJumpWindowAndBufferedJump) {
    // Off the ground and falling slowly: the jump happens at once.
    character->transform().SetPosition(Vector3(0, 30, character->z));
    mover->Move(Vector3(0.0f, -0.1f, 0.0f));
    ASSERT_FALSE(mover->isGrounded());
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
    EXPECT_GT(character->verticalSpeed, 0.0f);
}

TEST_F(CharacterTest, RollingInTheAirSlamsDownAndARollLastsItsClip) {
    running->HandleSwipe(SwipeDir::Up);
    Step(10);
    running->HandleSwipe(SwipeDir::Down);
    EXPECT_TRUE(character->isRolling);
    EXPECT_NEAR(character->verticalSpeed, -std::sqrt(8000.0f), 1e-3f);
    EXPECT_TRUE(character->squeezeCollider.value());
    // Squeezed: the trigger capsule spans 2..6 above the feet, the mover 0..4.
    EXPECT_FLOAT_EQ(character->characterColliderTrigger->height(), 4.0f);
    EXPECT_FLOAT_EQ(mover->height, 4.0f);
    const engine::ColliderBounds low = character->characterColliderTrigger->bounds();
    EXPECT_NEAR(low.max.y - low.min.y, 4.0f, 1e-3f);
    character->verticalSpeed = 5.0f;
    character->Roll(); // already rolling: nothing
    EXPECT_FLOAT_EQ(character->verticalSpeed, 5.0f);
    EXPECT_TRUE(anim->IsPlaying("roll"));

    int frames = 0;
    while (character->isRolling && frames < 120) {
        Step(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, kRollClip, 3.0f / 60.0f);
    EXPECT_FLOAT_EQ(character->characterColliderTrigger->height(), character->characterColliderHeight);
    EXPECT_FLOAT_EQ(mover->height, character->characterControllerHeight);

    // The next roll, straight after, lasts its clip again, and a stumble during it does not stop
    // the roll's clock.
    running->HandleSwipe(SwipeDir::Down);
    Step(2);
    ASSERT_TRUE(character->isRolling);
    character->HandleStumble(C::StumbleType::Bush, C::StumbleHorizontalHit::Center,
                             C::StumbleVerticalHit::Lower, "bush");
    StepSeconds(kRollClip + 0.1f);
    EXPECT_FALSE(character->isRolling);
}

// ---- Contacts through the frame loop and the collision world ----

class ContactTest : public CharacterTest {};

class FrontHitAtSpeed : public ContactTest, public ::testing::WithParamInterface<float> {};

TEST_P(FrontHitAtSpeed, ChestHeightFrontHitStumblesAndKillsInTheSameFrame) {
    HoldSpeed(GetParam());
    Stumbles stumbles(character->OnStumble);
    std::vector<int64_t> stumbleFrames, hitFrames;
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    auto s = character->OnStumble.Connect(
        [&](auto, auto, auto, const std::string&) { stumbleFrames.push_back(engine::Time::frameCount()); });
    auto h = character->OnCriticalHit.Connect(
        [&](C::CriticalHitType) { hitFrames.push_back(engine::Time::frameCount()); });
    const float front = character->z + 60.0f;
    Piece("StandingTrain", 1, front);
    StepSeconds(1.0);
    ASSERT_EQ(stumbles.count(), 1u) << "speed " << GetParam();
    EXPECT_EQ(stumbles.calls[0], std::make_tuple(C::StumbleType::Normal, C::StumbleHorizontalHit::Center,
                                                 C::StumbleVerticalHit::Middle, std::string("train")));
    ASSERT_EQ(hits.count(), 1u);
    EXPECT_EQ(std::get<0>(hits.calls[0]), C::CriticalHitType::Train);
    EXPECT_EQ(stumbleFrames, hitFrames);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Hit);
    EXPECT_LT(character->z, front + 5.0f); // stopped at the front, not run through
}

// Above 150 units/s one frame carries the capsule further than its radius, so the physics step
// that reports the contact can find its centre already past the front face.
INSTANTIATE_TEST_SUITE_P(Speeds, FrontHitAtSpeed, ::testing::Values(150.0f, 195.0f, 240.0f, 300.0f));

TEST_F(ContactTest, FootHeightTouchHopsAndASecondWithinFiveSecondsKills) {
    HoldSpeed(150.0f);
    Stumbles stumbles(character->OnStumble);
    float speedAtStumble = 0.0f;
    auto link = character->OnStumble.Connect(
        [&](auto, auto, auto, const std::string&) { speedAtStumble = character->verticalSpeed; });
    Piece("LowBarrier", 1, character->z + 30.0f);
    Piece("LowBarrier", 1, character->z + 330.0f); // two seconds later
    StepSeconds(0.5);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(stumbles.calls[0], std::make_tuple(C::StumbleType::Normal, C::StumbleHorizontalHit::Center,
                                                 C::StumbleVerticalHit::Lower, std::string("barrier")));
    EXPECT_NEAR(speedAtStumble, std::sqrt(2.0f * 8.0f * 200.0f), 1e-3f);
    EXPECT_FALSE(game->isDead);
    StepSeconds(1.2);
    EXPECT_FALSE(game->isDead) << "a first stumble never kills";
    StepSeconds(1.0);
    EXPECT_EQ(stumbles.count(), 2u);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Stumble);
}

TEST_F(ContactTest, LaneChangeIntoATrainSideBouncesBackAndStumblesThatSide) {
    Stumbles stumbles(character->OnStumble);
    engine::GameObject* train = Piece("StandingTrain", 2, character->z - 50.0f);
    train->transform().SetLocalScale(Vector3(1.0f, 1.0f, 2.0f)); // 400 long: the character is beside it
    Step(1);
    running->HandleSwipe(SwipeDir::Right);
    for (int i = 0; i < 30 && stumbles.count() == 0; ++i)
        Step(1);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(std::get<1>(stumbles.calls[0]), C::StumbleHorizontalHit::Left);
    EXPECT_EQ(character->trackIndexTarget, 1);
    EXPECT_EQ(character->trackMovement, -1);
    StepSeconds(0.6);
    EXPECT_EQ(character->trackIndex, 1);
    EXPECT_NEAR(character->transform().position().x, 0.0f, 1e-3f);
    EXPECT_FALSE(game->isDead);
}

TEST_F(ContactTest, ShieldJumpsOverALowTrain) {
    HoldSpeed(150.0f);
    fake.attachment.Add(AttachmentKind::shield);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    EventRecorder<> jumps(character->OnJump);
    engine::GameObject* train = Piece("StandingTrain", 1, character->z + 30.0f);
    train->transform().SetLocalScale(Vector3(1.0f, 0.6f, 1.0f)); // 14.4 high: within a jump's reach
    for (int i = 0; i < 60 && jumps.count() == 0; ++i)
        Step(1);
    ASSERT_EQ(jumps.count(), 1u);
    EXPECT_TRUE(character->isJumping);
    EXPECT_EQ(fake.attachment[AttachmentKind::shield].stop, StopFlag::Stop);
    StepSeconds(1.5);
    EXPECT_EQ(hits.count(), 0u);
    EXPECT_FALSE(game->isDead);
    EXPECT_FALSE(fake.attachment.IsActive(AttachmentKind::shield));
    EXPECT_GT(character->z, train->transform().position().z + 200.0f);
}

TEST_F(ContactTest, UnderpassLimitsTheJumpToItsCeiling) {
    HoldSpeed(150.0f);
    Piece("Underpass", 1, character->z + 10.0f);
    for (int i = 0; i < 30 && !character->isInsideUnderpass; ++i)
        Step(1);
    ASSERT_TRUE(character->isInsideUnderpass);
    EXPECT_FALSE(character->isInsideMetrotube);
    EXPECT_FLOAT_EQ(character->metrotubeMaxY, 15.0f);
    running->HandleSwipe(SwipeDir::Up);
    EXPECT_NEAR(character->verticalSpeed, std::sqrt(2.0f * 15.0f * 200.0f), 1e-3f);
    float peak = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Step(1);
        peak = std::max(peak, character->height());
    }
    EXPECT_NEAR(peak, 15.0f, 1.0f);
    EXPECT_FALSE(character->isInsideUnderpass); // run out from under it
}

TEST_F(ContactTest, PassingAJumpTrainTriggerCountsOnlyInTheEntryLane) {
    HoldSpeed(150.0f);
    EventRecorder<C::ObstacleType> passed(character->OnPassedObstacle);
    Piece("JumpTrain", 1, character->z + 10.0f);
    StepSeconds(1.0);
    ASSERT_EQ(passed.count(), 1u);
    EXPECT_EQ(std::get<0>(passed.calls[0]), C::ObstacleType::JumpTrain);

    const float z = character->z;
    character->lastObstacleTriggerType = C::ObstacleType::None;
    Piece("JumpTrain", 1, z + 10.0f);
    StepSeconds(0.15);
    ASSERT_EQ(character->lastObstacleTriggerType, C::ObstacleType::JumpTrain);
    running->HandleSwipe(SwipeDir::Right); // leaves it from the right lane
    StepSeconds(1.0);
    EXPECT_EQ(character->trackIndex, 2);
    EXPECT_EQ(passed.count(), 1u);
}

TEST_F(ContactTest, BushStumblesSoftly) {
    Stumbles stumbles(character->OnStumble);
    Piece("Bush", 1, character->z + 20.0f);
    StepSeconds(0.5);
    ASSERT_EQ(stumbles.count(), 1u);
    EXPECT_EQ(stumbles.calls[0], std::make_tuple(C::StumbleType::Bush, C::StumbleHorizontalHit::Center,
                                                 C::StumbleVerticalHit::Lower, std::string("bush")));
    EXPECT_FALSE(game->isDead);
}

TEST_F(ContactTest, ATramcarStopIsToldOnceAndTheContactGoesOn) {
    // A bush carrying a tramcar stop: the stop is told, and the bush rule still applies after it.
    Stumbles stumbles(character->OnStumble);
    engine::GameObject* bush = Piece("Bush", 1, character->z + 20.0f);
    ASSERT_NE(bush, nullptr);
    auto* stop =
        bush->transform().Find("bush")->gameObject()->AddComponent<testing_support::RecordingTramcarStop>();
    StepSeconds(0.5);
    EXPECT_EQ(stop->taken, 1);
    EXPECT_EQ(stumbles.count(), 1u);
}

TEST_F(ContactTest, APickupGetsTheCharactersEffectsObjectAndEndsTheContact) {
    Stumbles stumbles(character->OnStumble);
    engine::GameObject* bush = Piece("Bush", 1, character->z + 20.0f);
    ASSERT_NE(bush, nullptr);
    auto* pickup =
        bush->transform().Find("bush")->gameObject()->AddComponent<testing_support::RecordingPickup>();
    StepSeconds(0.5);
    EXPECT_EQ(pickup->taken, 1);
    EXPECT_EQ(pickup->particles, particles);
    EXPECT_EQ(stumbles.count(), 0u);
}

TEST_F(ContactTest, RunningOffAnEdgeIntoTheCliffEndsTheRunByFalling) {
    // The ground ends 40 units ahead; the cliff trigger waits below the gap.
    const float edge = character->z + 40.0f;
    ground->SetActive(false);
    engine::GameObject* shortGround = engine::Instantiate("Prefabs/Test/Ground");
    shortGround->transform().SetLocalScale(Vector3(1.0f, 1.0f, 0.02f)); // 100 long, from -2 to 98
    shortGround->transform().SetPosition(Vector3(0.0f, 0.0f, edge - 98.0f));
    Piece("Cliff", 1, edge);
    EventRecorder<> fell(character->OnFallIntoCliff);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    StepSeconds(2.0);
    ASSERT_EQ(fell.count(), 1u);
    ASSERT_EQ(hits.count(), 1u);
    EXPECT_EQ(std::get<0>(hits.calls[0]), C::CriticalHitType::FallCliff);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Fall);
}

TEST_F(ContactTest, DuringACheckpointMoveEveryObstacleIsIgnored) {
    Stumbles stumbles(character->OnStumble);
    EventRecorder<C::CriticalHitType> hits(character->OnCriticalHit);
    EventRecorder<> resumed(character->OnTutorialStartFromCheckPoint);
    character->SetBackToCheckPoint(0.5f);
    Step(1);
    ASSERT_TRUE(character->stopColliding);
    // Obstacles all over the character while it is carried back.
    Piece("StandingTrain", 1, character->z - 20.0f);
    Piece("Bush", 1, character->z - 2.0f);
    StepSeconds(0.3);
    EXPECT_EQ(stumbles.count(), 0u);
    EXPECT_EQ(hits.count(), 0u);
    StepSeconds(0.3);
    EXPECT_EQ(resumed.count(), 1u);
    EXPECT_FALSE(character->stopColliding);
}

// ---- Contact rules with the character held in place (exact geometry) ----

class HeldContactTest : public CharacterTest {
protected:
    /// No state runs: the character stays where it is put and contacts are fed by hand.
    void Hold(float worldX, float z) {
        game->ChangeState(nullptr, engine::Sequence());
        Place(worldX, z);
    }
};

TEST_F(HeldContactTest, CornerOfABounceOnlyObstacleWhileChangingTowardItKills) {
    game->ChangeState(running);
    Step(1);
    Hold(10.0f, 99.0f);
    game->ChangeState(running, engine::Sequence()); // a state must be current for the stumble death
    character->trackMovement = 1;                   // changing toward the right lane
    Stumbles stumbles(character->OnStumble);
    engine::GameObject* piece = Piece("LowBarrier", 2, 100.0f);
    piece->transform().Find("barrier")->gameObject()->SetLayer(
        engine::LayerNames::NameToLayer("HitBounceOnly"));
    piece->transform().SetLocalScale(Vector3(1.0f, 2.5f, 5.0f)); // 10 high, 10 deep
    character->OnCharacterColliderEnter(*Part(piece, "barrier"));
    ASSERT_EQ(stumbles.count(), 2u);
    EXPECT_EQ(std::get<1>(stumbles.calls[0]), C::StumbleHorizontalHit::Center);
    EXPECT_EQ(std::get<2>(stumbles.calls[0]), C::StumbleVerticalHit::Lower);
    EXPECT_EQ(std::get<1>(stumbles.calls[1]), C::StumbleHorizontalHit::LeftCorner);
    StepSeconds(0.3);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Stumble);
}

/// A track piece at z 0 holding standing trains in the given lanes, 10 units ahead of the character.
class ShieldDisplaceTest : public HeldContactTest {
protected:
    TrackPiece* PieceWithTrains(const std::vector<int>& lanes) {
        trains.clear();
        return CoursePiece(300.0f, [&](engine::GameObject& piece) {
            for (int lane : lanes)
                trains.push_back(Piece("StandingTrain", lane, 110.0f, &piece.transform()));
        });
    }
    /// The train was hidden by its piece (parked far below the track).
    static bool Hidden(engine::GameObject* train) { return train->transform().position().y < -500.0f; }
    std::vector<engine::GameObject*> trains;
};

TEST_F(ShieldDisplaceTest, FreeLaneSearch) {
    struct Case {
        int lane;
        std::vector<int> trainLanes;
        int wantLane; ///< -1: no lane is free, the piece clears its obstacles instead
    } cases[] = {
        {1, {1}, 0},        // the left lane is tried first from the centre
        {1, {0, 1}, 2},     // left blocked: the right lane
        {1, {1, 0}, 2},     // whatever the order of the trains
        {1, {0, 1, 2}, -1}, // all blocked
        {0, {0}, 1},        // from a side lane the centre is tried
        {2, {1, 2}, -1},    // and only the centre
    };
    for (const Case& c : cases) {
        TrackPiece* piece = PieceWithTrains(c.trainLanes);
        Hold(track->GetTrackX(c.lane) - track->trackSpacing, 100.0f);
        character->trackIndex = character->trackIndexTarget = c.lane;
        character->trackIndexPosition = static_cast<float>(c.lane);
        character->OnTrackPiece = piece;
        game->currentSpeed = 150.0f;
        fake.attachment.Add(AttachmentKind::shield);
        size_t hitIndex = 0;
        for (size_t i = 0; i < trains.size(); ++i)
            if (c.trainLanes[i] == c.lane) hitIndex = i;
        character->HandleShieldDisplace(*Part(trains[hitIndex], "train"));
        EXPECT_EQ(fake.attachment[AttachmentKind::shield].stop, StopFlag::Stop);
        if (c.wantLane < 0) {
            // Only the struck train goes; the piece can put it back when it is laid again.
            EXPECT_EQ(piece->hiddenObstacleCount(), 1u) << "from lane " << c.lane;
            for (size_t i = 0; i < trains.size(); ++i)
                EXPECT_EQ(Hidden(trains[i]), i == hitIndex) << "from lane " << c.lane << " train " << i;
            EXPECT_EQ(character->trackIndexTarget, c.lane);
        } else {
            EXPECT_EQ(piece->hiddenObstacleCount(), 0u) << "from lane " << c.lane;
            EXPECT_EQ(character->trackIndexTarget, c.wantLane) << "from lane " << c.lane;
        }
        character->StopAllCoroutines();
        piece->gameObject()->SetActive(false);
    }
}

TEST_F(ShieldDisplaceTest, ObstaclesOutsideTheNextSecondDoNotBlock) {
    // A train in the left lane 200 units ahead is beyond z + speed: the left lane is free.
    engine::GameObject* hit = nullptr;
    TrackPiece* piece = CoursePiece(400.0f, [&](engine::GameObject& p) {
        hit = Piece("StandingTrain", 1, 110.0f, &p.transform());
        Piece("StandingTrain", 0, 300.0f, &p.transform());
    });
    Hold(0.0f, 100.0f);
    character->OnTrackPiece = piece;
    game->currentSpeed = 150.0f;
    fake.attachment.Add(AttachmentKind::shield);
    character->HandleShieldDisplace(*Part(hit, "train"));
    EXPECT_EQ(character->trackIndexTarget, 0);
}

TEST_F(HeldContactTest, RevivePlacementUsesTheCheckpointsOfThePiece) {
    TrackPiece* piece = CoursePiece(300.0f, [](engine::GameObject& p) {
        // Out of order on purpose: the piece sorts its checkpoints when it wakes.
        p.GetComponent<TrackPiece>()->CheckPoints = {{2, 150.0f}, {0, 50.0f}, {1, 250.0f}};
    });
    piece->transform().SetPosition(Vector3(0.0f, 0.0f, 1000.0f));
    struct Case {
        float z;
        bool useLast;
        int lane;
        float wantZ; ///< NaN: z unchanged
        float wantY;
    } cases[] = {
        {1100.0f, false, 2, 1150.0f, 12.0f}, // forward to the next checkpoint, height kept
        {1160.0f, false, 1, 1250.0f, 12.0f},
        {1100.0f, true, 0, NAN, 0.0f}, // the last one's lane, dropped to the ground
        {1260.0f, true, 1, NAN, 0.0f},
        {1290.0f, false, 0, 1050.0f, 12.0f}, // past the last: the piece answers with its first
    };
    for (const Case& c : cases) {
        Hold(0.0f, c.z);
        character->transform().SetPosition(Vector3(0.0f, 12.0f, c.z));
        character->trackMovement = 1;
        character->verticalSpeed = 0.0f;
        game->currentSpeed = 0.0f;
        character->OnTrackPiece = piece;
        character->MoveCharacterToRevivePosition(c.useLast);
        EXPECT_EQ(character->trackIndex, c.lane) << c.z << " " << c.useLast;
        EXPECT_EQ(character->trackIndexTarget, c.lane);
        EXPECT_EQ(character->trackMovement, 0);
        EXPECT_FLOAT_EQ(character->x, track->GetTrackX(c.lane));
        const Vector3 p = character->transform().position();
        EXPECT_NEAR(p.z, std::isnan(c.wantZ) ? c.z : c.wantZ, 0.5f) << c.z;
        EXPECT_NEAR(p.y, c.wantY, 0.2f) << c.z;
    }
    // Without a piece, or on one without checkpoints, the character revives where it is, and the
    // log says why.
    TrackPiece* bare = CoursePiece(300.0f);
    for (TrackPiece* p : {static_cast<TrackPiece*>(nullptr), bare}) {
        Hold(0.0f, 100.0f);
        character->OnTrackPiece = p;
        character->trackIndex = 2;
        character->MoveCharacterToRevivePosition(false);
        EXPECT_EQ(character->trackIndex, 2);
        EXPECT_NEAR(character->transform().position().z, 100.0f, 0.5f);
        EXPECT_TRUE(log.Contains("no checkpoint"));
        log.Clear();
    }
}

} // namespace
} // namespace run_test
