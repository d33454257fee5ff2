// The spring jump's arc and the movement the rides lend the runner, on the run rig.

#include "game/run/SpringJump.h"

#include "game/common/ISpringBonusBox.h"
#include "tests/game/run/RunFixture.h"

#include <set>

namespace run_test {
namespace {

/// Records where the spring puts its box and when it clears it.
class FakeBox final : public game::ISpringBonusBox {
public:
    const char* TypeName() const override { return "FakeBox"; }
    // Each placement is kept in order and each clear only counted, so a test can tell how often
    // the spring acted as well as where the box went last.
    void Place(const Vector3& p) override { placed.push_back(p); }
    void Clear() override { ++clears; }
    std::vector<Vector3> placed;
    int clears = 0;
};

class SpringJumpTest : public RunFixture {
protected:
    SpringJumpTest() {
        box = Create("Box")->AddComponent<FakeBox>();
        spring = Create("SpringJump")->AddComponent<SpringJump>();
        // The base fixture's constructor has already built the game and stepped it once, so the
        // spring is handed over by plain assignment afterwards.
        game->springJump = spring;
    }
    /// Peak height of one jump from the ground.
    float JumpPeak() {
        // All 120 steps (two seconds at 60 a second) run instead of stopping at the top, so an
        // ordinary jump of about 52 frames is over on return and the next one starts from the
        // ground.
        character->Jump();
        float peak = character->height();
        for (int i = 0; i < 120; ++i) {
            Step(1);
            peak = std::max(peak, character->height());
        }
        return peak;
    }
    SpringJump* spring = nullptr;
    FakeBox* box = nullptr;
};

TEST(SpringJumpRows, RowsAreLaidOnlyBetweenTheStartAndEndRows) {
    // Both end rows are left out: nothing lies between 1 and 1, and from 1 to 5 only 2, 3 and 4
    // remain.
    EXPECT_TRUE(SpringJump::RowIndices(5, 1, 1).empty());
    EXPECT_EQ(SpringJump::RowIndices(5, 1, 5), (std::vector<int>{2, 3, 4}));
}

TEST_F(SpringJumpTest, TheArcCarriesTheRunnerHighAndLandsItRunning) {
    StartRun();
    HoldSpeed(200.0f);
    const float z0 = character->z;
    game->StartSpringJump();
    ASSERT_EQ(game->characterState(), spring);
    float peak = 0.0f;
    // At 200 units a second the 800-unit arc takes about 240 steps, so the cap of 400 only stops a
    // spring that fails to end.
    for (int i = 0; i < 400 && game->characterState() == spring; ++i) {
        Step(1);
        if (i == 0) {
            EXPECT_EQ(fake.attachment.flightPauses, 1);
            EXPECT_EQ(fake.rendering.blobShadowHides, 1) << "no shadow under the arc";
        }
        peak = std::max(peak, character->height());
    }
    EXPECT_EQ(game->characterState(), running);
    EXPECT_GT(peak, 0.8f * spring->jumpHeight);
    // One step covers about 3.3 units at this speed, so the tolerance allows some six steps of
    // drift.
    EXPECT_NEAR(character->z - z0, spring->jumpDistance, 20.0f);
    EXPECT_EQ(fake.attachment.flightResumes, 1);
    EXPECT_FALSE(game->isDead);
}

TEST_F(SpringJumpTest, TheBonusBoxStandsInALanePastTheArcAndGoesOnceTheRunnerIsWellBeyond) {
    StartRun();
    HoldSpeed(200.0f);
    std::set<float> lanes;
    // The lane is drawn, so one spring cannot show all three; the set gathers the exact x values
    // over twelve rounds.
    for (int n = 0; n < 12; ++n) {
        const float z0 = character->z;
        game->StartSpringJump();
        Step(1); // the state's first step springs
        ASSERT_EQ(box->placed.size(), static_cast<size_t>(n + 1));
        const Vector3 at = box->placed.back();
        // The box stands 20 units past the end of the arc. A spring from z 0 over 800 units puts
        // it near 820, which gives 800 here and a clear once the runner is beyond 900.
        const float endZ = at.z - 20.0f;
        EXPECT_NEAR(endZ, z0 + spring->jumpDistance, 10.0f);
        EXPECT_NEAR(at.y, spring->jumpCurve.Evaluate(1.0f) * spring->jumpHeight, 0.01f);
        EXPECT_TRUE(at.x == -20.0f || at.x == 0.0f || at.x == 20.0f) << at.x;
        lanes.insert(at.x);
        // Landed and still short of end + 100: the box waits for the runner.
        while (game->characterState() == spring)
            Step(1);
        // Only the earlier rounds' clears may be counted yet: neither springing nor landing
        // removes this round's box.
        EXPECT_EQ(box->clears, n);
        while (character->z < endZ + 100.0f)
            Step(1);
        // The loop stops as soon as the runner crosses the limit, so one more step gives the
        // spring the chance to notice it.
        Step(1);
        EXPECT_EQ(box->clears, n + 1);
    }
    EXPECT_EQ(lanes.size(), 3u) << "every lane is drawn";
}

TEST_F(SpringJumpTest, TheMenuClearsTheBox) {
    StartRun();
    game->StartSpringJump();
    Step(1);
    ASSERT_EQ(box->placed.size(), 1u);
    game->StartTopMenu();
    Step(2);
    // At least one, since repeated clears on the way to the menu are allowed.
    EXPECT_GE(box->clears, 1);
}

TEST_F(SpringJumpTest, ADownSwipeHalfwayEndsTheSpringWithARoll) {
    StartRun();
    HoldSpeed(200.0f);
    game->StartSpringJump();
    StepSeconds(2.0); // 400 of the 800 units
    ASSERT_EQ(game->characterState(), spring);
    game->HandleSwipe(SwipeDir::Down);
    // Checked without a step in between: the state change and the roll must happen inside the
    // swipe call itself.
    EXPECT_EQ(game->characterState(), running);
    EXPECT_TRUE(character->isRolling);
    EXPECT_EQ(spring->cutShort, 1);
}

TEST_F(SpringJumpTest, NoSpringStartsOutsideTheRunningState) {
    game->StartSpringJump(); // the menu
    EXPECT_NE(game->characterState(), spring);
}

TEST_F(SpringJumpTest, RideMovesRaiseTheJumpAndSlowTheFall) {
    StartRun();
    const float plain = JumpPeak();
    // Only the address matters: it names the holder of a lent move, and the same address must be
    // given to Remove.
    int owner = 0;
    character->highJump.Add(&owner);
    const float high = JumpPeak();
    EXPECT_NEAR(high / plain, character->highJumpFactor, 0.15f);
    // Left in place, the high jump would carry over into the jumps measured below.
    character->highJump.Remove(&owner);

    // A second jump in the air with the double jump; none without it.
    character->doubleJump.Add(&owner);
    character->Jump();
    StepSeconds(0.3);
    const float before = character->verticalSpeed;
    character->Jump();
    EXPECT_GT(character->verticalSpeed, before + 50.0f);
    const float after = character->verticalSpeed;
    character->Jump(); // used up until landing
    // No step lies between the two readings, so gravity cannot change the speed and a refused jump
    // leaves it exactly equal.
    EXPECT_FLOAT_EQ(character->verticalSpeed, after);
    character->doubleJump.Remove(&owner);
    StepSeconds(2.0);

    // Gliding: the fall from the same jump takes longer.
    auto airTime = [&] {
        character->Jump();
        int frames = 0;
        // The loop ends at the first grounded frame, so one uncounted step first gets the runner
        // off the ground.
        Step(1);
        while (!mover->isGrounded() && frames < 600) {
            Step(1);
            ++frames;
        }
        return frames;
    };
    const int normal = airTime();
    character->glide.Add(&owner);
    // The expected gap is about 18 frames, so asking for more than 12 leaves some slack.
    EXPECT_GT(airTime(), normal + 12); // about 52 frames on foot, 70 gliding
}

} // namespace
} // namespace run_test
