/*
 * Runs the character through trigger points on a tutorial piece and checks what each point causes:
 * messages, helmet permissions, the hint arrow and the end of the tutorial. StartOnTutorial builds
 * the course from a list of points and starts the run, and RunTo then steps to a chosen distance.
 * The tests stop between points and compare the lists and counters in the fixture's fake, so both
 * the order and the number of reactions matter. A crash during the tutorial is expected to return
 * the runner to a checkpoint instead of ending the run.
 */
#include "game/run/Tutorial.h"

#include "engine/render/Renderer.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

// One trigger point to lay, with z measured from the start of the piece.
struct PointSpec {
    float z;
    const char* text; ///< null: no message
    bool arrow;
    bool helmet;
    bool end;
};

class TutorialTest : public RunFixture {
protected:
    /// The tutorial piece (800 long, checkpoints at 0 and 400) with these trigger points, followed
    /// by plain course; then the run starts on it.
    void StartOnTutorial(const std::vector<PointSpec>& points) {
        // Both flags are set before StartRun, because the run has to begin on the tutorial track.
        fake.profile.tutorialDone = false;
        track->tutorial = true;
        CoursePiece(
            800.0f,
            [&](engine::GameObject& p) {
                p.GetComponent<TrackPiece>()->CheckPoints = {{1, 0.0f}, {1, 400.0f}};
                for (const PointSpec& s : points) {
                    engine::GameObject* go = Create("Tutorial", &p);
                    go->transform().SetLocalPosition({0.0f, 0.0f, s.z});
                    auto* box = go->AddComponent<engine::BoxCollider>();
                    box->SetIsTrigger(true);
                    box->SetCenter({0.0f, 20.0f, 0.0f});
                    // With its centre at height 20 the box spans x -35 to 35 and heights 0 to 40,
                    // so it covers the lanes at -20, 0 and 20 and a low jump does not miss it.
                    box->SetSize({70.0f, 40.0f, 2.0f});
                    auto* t = go->AddComponent<Tutorial>();
                    t->displayText = s.text != nullptr;
                    // A null text turns the message off above and is stored as an empty string.
                    t->text = s.text ? s.text : "";
                    t->displayMesh = s.arrow;
                    t->meshDir = 90.0f;
                    t->time = 0.5f;
                    t->allowHelmet = s.helmet;
                    t->endTutorial = s.end;
                }
            },
            PieceType::Tutorial);
        for (int i = 0; i < 4; ++i)
            CoursePiece(400.0f);
        StartRun();
        ASSERT_TRUE(game->IsRunningOnTutorialTrack());
    }
    void RunTo(float z) {
        for (int i = 0; i < 2000 && character->z < z; ++i)
            Step(1);
        // A failed ASSERT leaves only this helper and the calling test goes on. The step cap above
        // keeps a runner that has stopped from hanging the test.
        ASSERT_GE(character->z, z);
    }
};

TEST_F(TutorialTest, PointsReactInOrderAndTheLastEndsTheTutorial) {
    StartOnTutorial({{100.0f, nullptr, false, true, false},
                     {200.0f, "Swipe up", false, false, false},
                     {300.0f, "Done", false, true, true}});
    RunTo(150.0f);
    // A point with neither text nor arrow still sets the helmet's permission.
    EXPECT_TRUE(fake.slideIn.messages.empty());
    EXPECT_EQ(fake.helmet.permissions, (std::vector<bool>{true}));
    EXPECT_TRUE(game->IsRunningOnTutorialTrack());
    RunTo(250.0f);
    EXPECT_EQ(fake.slideIn.messages, (std::vector<std::string>{"Swipe up"}));
    EXPECT_EQ(fake.helmet.permissions, (std::vector<bool>{true, false}));
    EXPECT_EQ(fake.profile.tutorialCompletions, 0);
    RunTo(320.0f);
    EXPECT_EQ(fake.slideIn.messages, (std::vector<std::string>{"Swipe up", "Done"}));
    EXPECT_EQ(fake.profile.tutorialCompletions, 1);
    // The runner is only about 320 units into the 800-long piece, so it is the end point that
    // finishes the tutorial, not leaving the piece.
    EXPECT_FALSE(game->IsRunningOnTutorialTrack());
    EXPECT_FALSE(track->tutorial);
    // Off the tutorial track a crash ends the run.
    game->Die();
    EXPECT_TRUE(game->isDead);
}

TEST_F(TutorialTest, OnceCompletedNoPointReacts) {
    StartOnTutorial({{100.0f, "Swipe up", true, true, false}, {200.0f, "Done", false, false, true}});
    // Set after StartOnTutorial, which resets the flag to false.
    fake.profile.tutorialDone = true;
    RunTo(250.0f);
    EXPECT_TRUE(fake.slideIn.messages.empty());
    EXPECT_TRUE(fake.helmet.permissions.empty());
    EXPECT_EQ(fake.profile.tutorialCompletions, 0);
}

TEST_F(TutorialTest, ACrashBeforeTheEndGoesBackAndThePointsFireAgain) {
    StartOnTutorial({{100.0f, "Swipe right", false, false, false}, {700.0f, "Done", false, false, true}});
    RunTo(150.0f);
    game->Die();
    // On the tutorial track the same call must not mark the game as dead.
    EXPECT_FALSE(game->isDead);
    StepSeconds(game->backToCheckpointDelayTime + game->backToCheckpointZoomTime + 0.2f);
    // The crash near 150 is short of the checkpoint at 400, so the runner returns to the one at 0
    // and has the point at 100 ahead of it again.
    EXPECT_LT(character->z, 100.0f);
    RunTo(150.0f);
    EXPECT_EQ(fake.slideIn.messages, (std::vector<std::string>{"Swipe right", "Swipe right"}));
    EXPECT_EQ(fake.profile.tutorialCompletions, 0);
}

TEST_F(TutorialTest, TheArrowSlidesTurnedByItsAngleAndHides) {
    engine::GameObject* arrow = Create("Arrow", lens->gameObject());
    arrow->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::MakeMaterial("HintArrow"));
    // Hidden beforehand, so that the later check proves the point switched it on.
    arrow->SetActive(false);
    StartOnTutorial({{100.0f, nullptr, true, false, false}});
    // Stops just past the point, while the arrow's half-second slide is still going on.
    RunTo(115.0f);
    ASSERT_TRUE(arrow->activeSelf());
    // 90 degrees turns the arrow's up to the runner's left.
    const Vector3 up = arrow->transform().localRotation() * Vector3(0, 1, 0);
    EXPECT_NEAR(up.x, -1.0f, 1e-4f);
    const Vector3 first = arrow->transform().localPosition();
    Step(10);
    EXPECT_LT(arrow->transform().localPosition().x, first.x); // sliding along its up
    // Together with the ten steps above this makes about 0.77 seconds, longer than the 0.5 given
    // to the point.
    StepSeconds(0.6);
    EXPECT_FALSE(arrow->activeSelf());
}

} // namespace
} // namespace run_test
