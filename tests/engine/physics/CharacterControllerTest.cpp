// The capsule mover: landing, ramps, walls, ledges, layers, squeeze, bad input.

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using physics_test::Layer;
using physics_test::MakeBox;
using physics_test::MakeMover;

namespace {

class CharacterControllerTest : public testing_support::SceneFixture {
protected:
    /// Runs `frames` frames of the game's movement: forward at `speed`, gravity 200 while airborne.
    void Run(CharacterController* cc, int frames, float speed, float dt = 1.0f / 30.0f) {
        for (int i = 0; i < frames; ++i) {
            verticalSpeed = cc->isGrounded() ? -0.5f : verticalSpeed - 200.0f * dt;
            cc->Move({0, verticalSpeed * dt, speed * dt});
        }
    }
    float verticalSpeed = 0.0f;
};

TEST_F(CharacterControllerTest, LandingSetsGrounded) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 100});
    CharacterController* cc = MakeMover({0, 5, 0});
    // Settle like a run start: lifted by 5, then moved down by 5.
    uint32_t flags = cc->Move({0, -3, 0});
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_EQ(flags, CollisionFlagsNone);
    flags = cc->Move({0, -5, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(flags, CollisionFlagsBelow);
    EXPECT_EQ(cc->groundCollider()->name(), "Ground");
    const float feet = cc->transform().position().y;
    EXPECT_GE(feet, 0.0f);
    EXPECT_LT(feet, 0.2f); // resting within the skin
    // A jump leaves the ground.
    cc->Move({0, 3, 0});
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(CharacterControllerTest, RunsUpATwentyDegreeRampOntoARoof) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 400});
    // The ramp's top surface rises 20 degrees over z 20..(20 + 40 cos 20); the roof continues from its top.
    const float angle = 20.0f * Mathf::Deg2Rad;
    const float length = 40.0f;
    const float rise = length * std::sin(angle), run = length * std::cos(angle);
    const Vector3 mid(0, rise * 0.5f - 0.5f * std::cos(angle), 20.0f + run * 0.5f + 0.5f * std::sin(angle));
    MakeBox("Ramp", mid, {20, 1, length}, 0, false, {-20.0f, 0, 0});
    MakeBox("Roof", {0, rise - 1.0f, 20.0f + run + 50.0f}, {20, 2, 100});
    CharacterController* cc = MakeMover({0, 0.05f, 0});
    cc->Move({0, -1, 0});
    ASSERT_TRUE(cc->isGrounded());
    Run(cc, 60, 60.0f); // 2 s at 60 units/s: ~120 units, well onto the roof
    const Vector3 p = cc->transform().position();
    EXPECT_GT(p.z, 110.0f) << "the ramp must not slow the run to a stop";
    EXPECT_NEAR(p.y, rise, 0.3f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(cc->groundCollider()->name(), "Roof");
}

TEST_F(CharacterControllerTest, StopsAtAWallFaceWithoutEnteringIt) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 400});
    MakeBox("Wall", {0, 10, 30}, {40, 20, 2}); // face at z = 29
    CharacterController* cc = MakeMover({0, 0.05f, 0});
    uint32_t flags = 0;
    for (int i = 0; i < 30; ++i)
        flags = cc->Move({0, -0.5f, 4.0f});
    const float front = cc->transform().position().z + 2.0f;
    EXPECT_LE(front, 29.0f);
    EXPECT_GT(front, 28.7f);
    EXPECT_TRUE(flags & CollisionFlagsSides);
    EXPECT_TRUE(flags & CollisionFlagsBelow);
    // Sliding: a diagonal push into the wall keeps its sideways part.
    const float x0 = cc->transform().position().x;
    cc->Move({3, -0.5f, 3});
    EXPECT_NEAR(cc->transform().position().x - x0, 3.0f, 0.2f);
    EXPECT_LE(cc->transform().position().z + 2.0f, 29.0f);
}

TEST_F(CharacterControllerTest, StepsUpLowLedgesOnly) {
    struct Case {
        float ledge;
        bool onTop;
    };
    for (Case c : {Case{2.0f, true}, Case{5.0f, false}}) { // stepOffset is 3
        SCOPED_TRACE(c.ledge);
        testing_support::ResetWorld();
        MakeBox("Ground", {0, -1, 0}, {100, 2, 400});
        MakeBox("Ledge", {0, c.ledge * 0.5f, 60}, {40, c.ledge, 60}); // front at z = 30
        CharacterController* cc = MakeMover({0, 0.05f, 0});
        verticalSpeed = 0.0f;
        Run(cc, 30, 60.0f);
        const Vector3 p = cc->transform().position();
        if (c.onTop) {
            EXPECT_NEAR(p.y, c.ledge, 0.2f);
            EXPECT_GT(p.z, 50.0f);
        } else {
            EXPECT_LT(p.y, 0.2f);
            EXPECT_LE(p.z + 2.0f, 30.0f);
        }
        EXPECT_TRUE(cc->isGrounded());
    }
}

TEST_F(CharacterControllerTest, SteepSlopesActAsWalls) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 400});
    MakeBox("Steep", {0, 0, 40}, {40, 1, 40}, 0, false, {-60.0f, 0, 0});
    CharacterController* cc = MakeMover({0, 0.05f, 0});
    Run(cc, 60, 60.0f);
    EXPECT_LT(cc->transform().position().y, 4.0f); // no higher than one step up the face
    EXPECT_LT(cc->transform().position().z, 40.0f);
}

TEST_F(CharacterControllerTest, CollisionMatrixDecidesWhatBlocksTheMover) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 400});
    MakeBox("TrainHitBox", {0, 10, 20}, {20, 20, 2}, Layer("Hit"));
    MakeBox("Wall", {0, 10, 60}, {20, 20, 2}, Layer("Default"));
    CharacterController* cc = MakeMover({0, 0.05f, 0});
    ASSERT_FALSE(Physics::LayersCollide(Layer("Player"), Layer("Hit")));
    ASSERT_TRUE(Physics::LayersCollide(Layer("Player"), Layer("Default")));
    Run(cc, 40, 60.0f);
    const float front = cc->transform().position().z + 2.0f;
    EXPECT_GT(front, 25.0f) << "hit boxes are for the trigger capsule, not the mover";
    EXPECT_LE(front, 59.0f);
    EXPECT_GT(front, 58.5f);
}

TEST_F(CharacterControllerTest, SqueezeAppliesAtOnce) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 400});
    MakeBox("LowBridge", {0, 10, 30}, {40, 8, 10}); // underside at y = 6
    CharacterController* cc = MakeMover({0, 0.05f, 0});
    cc->Move({0, -1, 0});
    EXPECT_NEAR(cc->bounds().max.y, 10.05f, 0.1f);
    // Rolling: centre (0, 2, 0), height 4.
    cc->center = {0, 2, 0};
    cc->height = 4.0f;
    EXPECT_NEAR(cc->bounds().max.y, 4.05f, 0.1f);
    for (int i = 0; i < 30; ++i)
        cc->Move({0, -0.5f, 2.0f});
    EXPECT_GT(cc->transform().position().z, 50.0f);
    // Standing up under the bridge is blocked by it; standing up in the open is not.
    cc->center = {0, 5, 0};
    cc->height = 10.0f;
    cc->Move({0, -0.5f, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_LT(cc->transform().position().y, 0.2f);
}

TEST_F(CharacterControllerTest, BadInputLeavesTheMoverInPlace) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 100});
    CharacterController* cc = MakeMover({0, 0.05f, 0});
    const Vector3 before = cc->transform().position();
    EXPECT_EQ(cc->Move({NAN, 0, 1}), CollisionFlagsNone);
    EXPECT_EQ(cc->Move({0, INFINITY, 0}), CollisionFlagsNone);
    cc->radius = 0.0f;
    EXPECT_EQ(cc->Move({0, 0, 1}), CollisionFlagsNone);
    EXPECT_EQ(cc->transform().position(), before);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    // A disabled mover does not move (the character places itself directly then).
    cc->radius = 2.0f;
    cc->SetEnabled(false);
    cc->Move({0, 0, 5});
    EXPECT_EQ(cc->transform().position(), before);
}

TEST_F(CharacterControllerTest, PushedOutOfAColliderItStartsIn) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 100});
    CharacterController* cc = MakeMover({0, -1.0f, 0}); // feet 1 unit into the ground
    cc->Move({0, -0.1f, 0});
    EXPECT_GE(cc->transform().position().y, -0.01f);
    EXPECT_LT(cc->transform().position().y, 0.3f);
    EXPECT_TRUE(cc->isGrounded());
}

} // namespace
