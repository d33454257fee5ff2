/*
 * Checks where a moving train's car stands as a runner nears its anchor. A fake character link
 * supplies the runner's z and speed to the track, and the tests lay a train, move that runner by
 * hand and step the scene so the train can react. While it is neither stopped nor on autopilot, a
 * default train mirrors the runner about the anchor: with the anchor at 300 and the runner at 150,
 * the car is at 450. The counts of active and met trains sit in the shared MovingTrains instance,
 * so those checks rely on it starting empty.
 */
#include "game/track/MovingTrain.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/track/Track.h"
#include "game/track/TrackObject.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Vector3;
using game::MovingTrain;
using game::MovingTrains;

struct MovingTrainTestRunner final : game::TrackCharacterLink {
    bool HasCharacterAndCamera() const override { return true; }
    float CharacterZ() const override { return z; }
    float CharacterY() const override { return 0.0f; }
    float CameraZ() const override { return z; }
    void ClearOnTrackPiece() override {}
    float CurrentSpeed() const override { return speed; }
    float z = 0.0f, speed = 200.0f;
};

class MovingTrainTest : public testing_support::SceneFixture {
protected:
    MovingTrainTest() {
        track = Create("Track")->AddComponent<game::Track>();
        track->character = &runner;
    }
    // The runner is a member of this class and dies before the base fixture does, so the track
    // must let go of its pointer first.
    ~MovingTrainTest() override { track->character = nullptr; }

    /// An anchor at z with a 60-long car as its first child; `setup` sets the train's fields before
    /// it wakes (as scene data would).
    MovingTrain* Anchor(float z, const std::function<void(MovingTrain&)>& setup = {}) {
        // Holding construction open keeps the train from waking until its box, its car and the
        // fields from `setup` are in place. Values set after FinishConstruction would come too
        // late for what the train works out on waking, such as its squeezed box.
        scene().BeginConstruction();
        engine::GameObject* anchor = Create("MovingTrain");
        anchor->transform().SetPosition(Vector3(0.0f, 0.0f, z));
        auto* box = anchor->AddComponent<engine::BoxCollider>();
        box->SetCenter(Vector3(0.0f, 36.0f, 30.0f));
        box->SetSize(Vector3(17.0f, 20.0f, 60.0f));
        box->SetIsTrigger(true);
        engine::GameObject* car = Create("Car", anchor);
        car->AddComponent<engine::BoxCollider>()->SetSize(Vector3(17.0f, 24.0f, 60.0f));
        auto* t = anchor->AddComponent<MovingTrain>();
        if (setup) setup(*t);
        scene().FinishConstruction(anchor);
        return t;
    }
    // Anchor() never adds a TrackObject, so this depends on one arriving together with
    // MovingTrain.
    static void Lay(MovingTrain* t) { t->GetComponent<game::TrackObject>()->Activate(); }
    static float CarZ(const MovingTrain* t) { return t->train->position().z; }
    /// Moves the runner forward at its speed for `frames` frames, stepping the scene each time.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            runner.z += runner.speed / 60.0f;
            Step(1);
        }
    }

    MovingTrainTestRunner runner;
    game::Track* track = nullptr;
};

TEST_F(MovingTrainTest, ATrainAnchoredThreeHundredAheadStartsThreeHundredBeyondAndMeetsTheRunnerThere) {
    MovingTrain* t = Anchor(300.0f);
    EXPECT_LT(t->train->position().y, -100.0f) << "parked out of sight until its piece is laid";
    EXPECT_FALSE(t->enabled());
    Lay(t);
    EXPECT_NEAR(CarZ(t), 600.0f, 1e-3f);
    EXPECT_EQ(MovingTrains::Instance().activeTrains.size(), 1u);
    // Halfway there the train has covered as much ground as the runner: they close at twice the speed.
    runner.z = 150.0f;
    // The runner jumps 150 units in a single frame and the car still lands exactly at 450, so its
    // place follows from the runner's position and not from elapsed time.
    Step(1);
    EXPECT_NEAR(CarZ(t), 450.0f, 1e-3f);
    runner.z = 300.0f;
    Step(1);
    EXPECT_NEAR(CarZ(t), 300.0f, 1e-3f);
    EXPECT_EQ(MovingTrains::Instance().met, 1);
    // It carries on past the anchor.
    runner.z = 320.0f;
    Step(1);
    EXPECT_NEAR(CarZ(t), 280.0f, 1e-3f);
    t->GetComponent<game::TrackObject>()->Deactivate();
    EXPECT_TRUE(MovingTrains::Instance().activeTrains.empty());
    EXPECT_FALSE(t->enabled());
}

TEST_F(MovingTrainTest, AStoppingTrainArrivesWhileTheRunnerIsStillItsStopDistanceShortAndStaysThere) {
    MovingTrain* t = Anchor(300.0f, [](MovingTrain& m) {
        m.willStop = true;
        m.stopDistance = 100.0f;
    });
    Lay(t);
    // The stop distance is taken off the lead: 300 + (300 - 0 - 100) = 500, where a train that
    // does not stop would start at 600.
    EXPECT_NEAR(CarZ(t), 500.0f, 1e-3f);
    // At 200 units/s a frame covers 3.33, so 59 frames bring the runner to about 196.7 and leave
    // the car some 3.3 short of its anchor. The last step is then set by hand to hit 200 without
    // rounding drift.
    Run(59);
    EXPECT_FALSE(t->stopped);
    EXPECT_GT(CarZ(t), 300.0f);
    runner.z = 200.0f; // 100 short of the anchor
    Step(1);
    EXPECT_NEAR(CarZ(t), 300.0f, 1e-3f);
    EXPECT_TRUE(t->stopped);
    Run(30);
    EXPECT_NEAR(CarZ(t), 300.0f, 1e-3f) << "a stopped train stands at its anchor";
}

TEST_F(MovingTrainTest, SpeedZeroStandsAtTheAnchor) {
    MovingTrain* t = Anchor(300.0f, [](MovingTrain& m) { m.speed = 0.0f; });
    Lay(t);
    // Each round moves the runner by 100, so the car is checked with the runner at 0, 100, 200 and
    // finally 300, level with the anchor.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(CarZ(t), 300.0f, 1e-3f);
        Run(30);
    }
}

TEST_F(MovingTrainTest, OnlyTrainsCloseAheadDriveOnAfterADeath) {
    MovingTrain* near = Anchor(150.0f);
    MovingTrain* far = Anchor(250.0f);
    Lay(near);
    Lay(far);
    // With the runner at 0 the cars stand at 300 and 500, one on each side of the autopilot's
    // limit.
    MovingTrains::Instance().ActivateAutoPilot();
    EXPECT_TRUE(near->autoPilot);
    EXPECT_FALSE(far->autoPilot);
    // The runner has stopped; the near train keeps driving at the run's speed, the far one waits.
    const float nearZ = CarZ(near), farZ = CarZ(far);
    Step(30);
    // Thirty frames are half a second, so at 200 units/s the near car goes from 300 to about 200
    // although the runner has not moved.
    EXPECT_NEAR(CarZ(near), nearZ - 0.5f * runner.speed, 0.5f);
    EXPECT_NEAR(CarZ(far), farZ, 1e-3f);
}

TEST_F(MovingTrainTest, ATrainAnchorSqueezesItsBoxByItsApproachAndAShieldAnchorKeepsIt) {
    MovingTrain* t = Anchor(100.0f, [](MovingTrain& m) {
        m.trainType = MovingTrain::TrainType::train;
        m.trainCount = 3.0f;
    });
    EXPECT_NEAR(t->trainCollider->size().z, 30.0f, 1e-4f);
    EXPECT_NEAR(t->trainCollider->center().z, 79.0f / 2.0f, 1e-4f);
    MovingTrain* across = Anchor(100.0f, [](MovingTrain& m) {
        m.trainType = MovingTrain::TrainType::train;
        m.direction = MovingTrain::Direction::across;
        m.speed = 5.0f;
    });
    EXPECT_NEAR(across->trainCollider->size().x, 17.0f * 1.5f, 1e-4f);
    EXPECT_NEAR(across->trainCollider->center().x, -8.0f, 1e-4f);
    MovingTrain* shield = Anchor(100.0f);
    // This anchor keeps the default type, and its box still has the 60 depth that Anchor() gave
    // it.
    EXPECT_NEAR(shield->trainCollider->size().z, 60.0f, 1e-4f);
}

TEST_F(MovingTrainTest, AnAnchorWithoutATrainSaysSo) {
    scene().BeginConstruction();
    engine::GameObject* anchor = Create("Bare");
    anchor->AddComponent<MovingTrain>();
    scene().FinishConstruction(anchor);
    EXPECT_TRUE(log.Has("No train child"));
}

} // namespace
