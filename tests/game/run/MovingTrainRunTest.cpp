#include "game/common/Layers.h"
#include "game/track/MovingTrain.h"
#include "game/track/TrackObject.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

class MovingTrainRunTest : public RunFixture {
protected:
    /// The only piece of the course: a straight with a 60-long moving train in `lane` meeting the runner at
    /// `z`.
    MovingTrain* CourseWithTrain(int lane, float z) {
        MovingTrain* train = nullptr;
        CoursePiece(1200.0f, [&](engine::GameObject& piece) {
            engine::GameObject* anchor = Create("MovingTrain", &piece);
            anchor->transform().SetLocalPosition(Vector3(track->GetTrackX(lane) - 20.0f, 0.0f, z));
            engine::GameObject* car = Create("Car", anchor);
            car->SetLayer(game::Layers::Instance().HIT);
            car->tag = "HitMovingTrain";
            auto* box = car->AddComponent<engine::BoxCollider>();
            box->SetCenter(Vector3(0.0f, 12.0f, 30.0f));
            box->SetSize(Vector3(17.0f, 24.0f, 60.0f));
            anchor->AddComponent<TrackObject>(); // as the piece builder lays them out
            train = anchor->AddComponent<MovingTrain>();
        });
        // The only piece: the course beyond it is the fixture's ground.
        return train;
    }
};

class MovingTrainHeadOn : public MovingTrainRunTest, public ::testing::WithParamInterface<float> {};

// Closing at three times the run speed, the car's front is past the runner's centre before the
// contact is seen; straight on it must still kill, at every speed of the curve and beyond.
TEST_P(MovingTrainHeadOn, KillsAsAMovingTrain) {
    const float speed = GetParam();
    MovingTrain* train = CourseWithTrain(1, 600.0f);
    std::vector<Character::CriticalHitType> hits;
    auto link = character->OnCriticalHit.Connect([&](Character::CriticalHitType t) { hits.push_back(t); });
    StartRun();
    HoldSpeed(speed);
    ASSERT_TRUE(train->enabled()) << "laid and approaching";
    for (int i = 0; i < 600 && !game->isDead; ++i)
        Step(1);
    EXPECT_TRUE(game->isDead);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front(), Character::CriticalHitType::MovingTrain);
    EXPECT_NEAR(character->z, 600.0f, speed / 20.0f) << "met at the anchor";
    EXPECT_EQ(fake.trains.autopilots, 1);
}

INSTANTIATE_TEST_SUITE_P(RunSpeeds, MovingTrainHeadOn, ::testing::Values(150.0f, 240.0f, 300.0f, 450.0f));

TEST_F(MovingTrainRunTest, AMovingTrainInTheNextLanePassesByHarmlessly) {
    CourseWithTrain(0, 600.0f);
    StartRun();
    HoldSpeed(240.0f);
    while (character->z < 800.0f && !game->isDead)
        Step(1);
    EXPECT_FALSE(game->isDead);
}

} // namespace
} // namespace run_test
