#include "engine/core/Time.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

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
    RunAttachments& att = RunServices::attachments();
    att.Add(att.helmet);
    std::vector<RunCollider*> roofs;
    for (int i = 0; i < 7; ++i)
        roofs.push_back(Box("roof" + std::to_string(i), "HitStone", "Hit", Vector3(0, 0, 1000.0f + 300 * i),
                            Vector3(17, 20, 200)));
    auto& grinded = RunServices::stats().grindedTrains;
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
    EXPECT_EQ(CountCalls("Mission LandOnTrainInRow 1"), 10);
}

TEST_F(RunningTest, LandingOnATaggedRoofIsFoundByTheDownwardRay) {
    StartRun();
    RunAttachments& att = RunServices::attachments();
    att.Add(att.helmet);
    Box("roof", "HitStone", "Hit", Vector3(0, -20, character->z - 50), Vector3(17, 20, 200));
    running->UpdateGroundTag(&character->transform());
    EXPECT_EQ(running->currentRunPosition, Running::RunPositions::stone);
    EXPECT_EQ(RunServices::stats().grindedTrains, 1);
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
    running->StartUpstair(400.0f, 10.0f);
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
