#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

using testing_support::EventRecorder;

class RunningTest : public RunFixture {};

TEST_F(RunningTest, EnteringFromAHeightStartsTheFlypackTransitionOnlyInItsBand) {
    StartRun();
    struct Case {
        float height;
        bool transition;
    } cases[] = {{100.0f, true}, {130.0f, false}, {60.0f, false}};
    for (const Case& c : cases) {
        character->transform().SetPosition(Vector3(0.0f, c.height, character->z));
        game->ChangeState(running);
        Step(1);
        EXPECT_EQ(running->transitionFromHeight, c.transition) << c.height;
    }
}

TEST_F(RunningTest, ARoofCountsOnceWhileAmongTheLastSix) {
    StartRun();
    fake.attachment.Add(AttachmentKind::helmet);
    std::vector<engine::Collider*> roofs;
    for (int i = 0; i < 7; ++i)
        roofs.push_back(Part(Piece("StandingTrain", 1, 1000.0f + 300.0f * i), "Roof"));
    const int& grinded = fake.stats.grindedTrains;
    running->LandedOnTrain(roofs[0]);
    running->LandedOnTrain(roofs[0]);
    EXPECT_EQ(grinded, 1);
    for (int i = 1; i < 6; ++i)
        running->LandedOnTrain(roofs[i]);
    EXPECT_EQ(grinded, 6);
    running->LandedOnTrain(roofs[0]); // still remembered
    EXPECT_EQ(grinded, 6);
    running->LandedOnTrain(roofs[6]); // the queue is full: the oldest (roof 0) is dropped
    EXPECT_EQ(grinded, 7);
    EXPECT_EQ(running->GrindedTrains.size(), 6u);
    running->LandedOnTrain(roofs[0]);
    EXPECT_EQ(grinded, 8);
    EXPECT_EQ(fake.tasks.Count(TaskTarget::LandOnTrainInRow), 10);
}

TEST_F(RunningTest, UpARampOntoATrainRoofAndLandingOnItIsFoundByTheDownwardRay) {
    StartRun();
    HoldSpeed(150.0f);
    fake.attachment.Add(AttachmentKind::helmet);
    const float foot = character->z + 20.0f;
    Piece("Ramp", 1, foot);
    engine::GameObject* train = Piece("StandingTrain", 1, foot + 96.8246f);
    EventRecorder<Character::CriticalHitType> hits(character->OnCriticalHit);
    // Up the ramp and onto the roof (25 high) without touching the hit box below it.
    while (character->z < foot + 140.0f && !game->isDead)
        Step(1);
    EXPECT_EQ(hits.count(), 0u);
    EXPECT_NEAR(character->height(), 25.0f, 0.3f);
    ASSERT_TRUE(mover->isGrounded());
    EXPECT_EQ(mover->groundCollider(), Part(train, "Roof"));
    // A hop on the roof: the landing's ray finds the roof's tag.
    running->HandleSwipe(SwipeDir::Up);
    for (int i = 0; i < 90 && (character->isJumping || character->height() > 25.5f); ++i)
        Step(1);
    EXPECT_EQ(running->currentRunPosition, Running::RunPositions::stone);
    EXPECT_EQ(fake.stats.grindedTrains, 1);
    // Off the end of the train and back on the ground.
    StepSeconds(1.5);
    EXPECT_NEAR(character->height(), 0.0f, 0.3f);
    EXPECT_EQ(running->currentRunPosition, Running::RunPositions::ground);
    EXPECT_FALSE(game->isDead);
}

TEST_F(RunningTest, TunnelDipsTheCameraAlongItsCurve) {
    StartRun();
    HoldSpeed(150.0f);
    Step(30);
    const float camBefore = camera->position.y, aimBefore = camera->target.y;
    const float L = 300.0f;
    running->StartTunnel(L);
    const engine::Curve& curve = running->offsetDeltaCurve;
    EXPECT_NEAR(curve.Evaluate(0.0f).y, 0.0f, 1e-4f);
    EXPECT_NEAR(curve.Evaluate(L / 2.0f).y, running->tunnelDelta, 1e-4f);
    EXPECT_NEAR(curve.Evaluate(L).y, 0.0f, 1e-4f);
    // The entry tangent of -1 per unit of distance carries the dip past tunnelDelta before the middle:
    // a quarter of the way in it is -150 / 8 - 20 / 2 = -28.75.
    EXPECT_NEAR(curve.Evaluate(L / 4.0f).y, -28.75f, 0.01f);
    for (float d = 10.0f; d < L; d += 10.0f)
        EXPECT_LT(curve.Evaluate(d).y, 0.0f) << d;
    EXPECT_NEAR(curve.Evaluate(L + 100.0f).y, 0.0f, 1e-4f); // held after the tunnel
    StepSeconds(1.0);                                       // 150 units in: the middle
    const float dip = curve.Evaluate(character->z - running->tunnelStartZ).y;
    ASSERT_LT(dip, -15.0f);
    // The camera drops by the whole dip, its aim by half of it.
    EXPECT_NEAR(camera->position.y - camBefore, dip, 1e-2f);
    EXPECT_NEAR(camera->target.y - aimBefore, dip / 2.0f, 1e-2f);
    StepSeconds(1.2);
    EXPECT_NEAR(camera->position.y, camBefore, 1e-2f);
}

TEST_F(RunningTest, CameraStaysBelowTheTubeCeilingAndAimDropsWithIt) {
    StartRun();
    character->isInsideMetrotube = true;
    character->metrotubeMaxY = 20.0f;
    for (int i = 0; i < 30; ++i) {
        Step(1);
        ASSERT_LE(camera->position.y, 20.0f);
        // The aim keeps its height relative to the camera (20 above the base vs 33).
        EXPECT_NEAR(camera->target.y - camera->position.y, running->cameraAimOffset - running->cameraOffset.y,
                    1e-3f);
    }
    EXPECT_FLOAT_EQ(camera->position.y, 20.0f);
}

TEST_F(RunningTest, StairOffsetsTheAimButNotTheCamera) {
    StartRun();
    Step(10);
    const float camBefore = camera->position.y, aimBefore = camera->target.y;
    engine::GameObject* stair = scene().CreateGameObject("Stair");
    game::Tunnel* section = stair->AddComponent<game::Tunnel>();
    section->slope = 0.18f;
    running->StartUpstair(400.0f, *section);
    StepSeconds(1.0); // well inside the stair
    const float dip = running->offsetDeltaCurve.Evaluate(character->z - running->tunnelStartZ).y;
    ASSERT_LT(dip, -15.0f);
    EXPECT_NEAR(camera->position.y, camBefore, 1e-3f);
    EXPECT_NEAR(camera->target.y - aimBefore, dip / 2.0f, 1e-3f);
}

class CameraTest : public RunFixture {};

TEST_F(CameraTest, AfterAShakeTheCameraSitsExactlyAtPosition) {
    game->ChangeState(nullptr);
    camera->SetEnabled(true);
    camera->position = Vector3(1, 2, 3);
    camera->target = Vector3(1, 2, 10);
    camera->Shake();
    Step(3);
    EXPECT_NE(camera->transform().position(), camera->position);
    StepSeconds(0.4);
    EXPECT_EQ(camera->shake, Vector3(0.0f));
    EXPECT_EQ(camera->transform().position(), camera->position);
}

TEST_F(CameraTest, FovPulseRunsOnceAndReturns) {
    camera->SetEnabled(true);
    lens->fieldOfView = 50.0f;
    camera->FOVGip(0.8f, 1.2f);
    camera->FOVGip(0.8f, 1.2f);
    EXPECT_EQ(camera->runningCoroutines(), 1u);
    StepSeconds(0.4);
    EXPECT_NEAR(lens->fieldOfView, 60.0f, 0.5f);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);
    EXPECT_FALSE(camera->fovGipping);
}

TEST_F(CameraTest, TheComfortOptionsShrinkShakesAndPulses) {
    struct Comfort final : game::IPlayerOptions {
        bool on = false;
        bool Get(game::PlayerSwitch o) const override {
            return on && (o == game::PlayerSwitch::reducedShake || o == game::PlayerSwitch::reducedFovPulse);
        }
        void Set(game::PlayerSwitch, bool) override {}
        float Get(game::PlayerVolume) const override { return 1.0f; }
        void Set(game::PlayerVolume, float) override {}
    } comfort;
    camera->options = &comfort;
    camera->SetEnabled(true);
    auto shakeOf = [&] {
        engine::Random::InitState(7);
        camera->Shake(10.0f);
        return glm::length(camera->shake);
    };
    const float full = shakeOf();
    lens->fieldOfView = 50.0f;
    comfort.on = true;
    EXPECT_NEAR(shakeOf(), full * camera->reducedShakeScale, 1e-5f);
    ASSERT_GT(full, 0.0f);
    // The pulse to x1.2 becomes one to x1.04: 52 degrees at its middle instead of 60.
    camera->FOVGip(0.8f, 1.2f);
    StepSeconds(0.4);
    EXPECT_NEAR(lens->fieldOfView, 52.0f, 0.2f);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50.0f);
}

TEST_F(CameraTest, TheFieldOfViewFollowsTheScreenShapeAndStaysUsableWhenWide) {
    engine::Screen::SetSize(540, 960);
    StartRun();
    const float deg = running->cameraFOV;
    EXPECT_NEAR(lens->fieldOfView, deg / (540.0f / 960.0f), 1e-3f);
    struct Case {
        int w, h;
        float divisor;
    } cases[] = {
        {1080, 1920, 540.0f / 960.0f}, // same shape, same view
        {600, 1000, 0.6f},             // a wider phone: the rule as it stands
        {960, 540, 0.75f},             // landscape keeps the 3:4 framing instead of narrowing further
        {480, 960, 0.5f},
    };
    for (const Case& c : cases) {
        engine::Screen::SetSize(c.w, c.h);
        EXPECT_NEAR(lens->fieldOfView, deg / c.divisor, 1e-3f) << c.w << "x" << c.h;
    }
    // Back in the menu the menu's own angle gets the same treatment.
    engine::Screen::SetSize(960, 540);
    game->StartTopMenu();
    Step(3);
    EXPECT_NEAR(lens->fieldOfView, 43.0f / 0.75f, 1e-3f);
}

TEST_F(CameraTest, SpeedIsZeroWhenTheFrameTimeIsZero) {
    camera->SetEnabled(true);
    camera->position = Vector3(0, 0, 10);
    Step(1);
    camera->position.z = 20;
    Step(1);
    EXPECT_NEAR(camera->speed, 600.0f, 1e-2f);
    engine::Time::SetTimeScale(0.0f);
    camera->position.z = 30;
    Step(1);
    EXPECT_EQ(camera->speed, 0.0f);
}

} // namespace
} // namespace run_test
