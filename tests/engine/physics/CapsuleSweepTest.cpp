// The mover's capsule sweeps and the capsule overlap tests against answers worked out by hand:
// box faces, edges and corners, a tilted ramp, spheres and capsules, starting in contact, grazing.

#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RoundedHull.h"
#include "engine/physics/SphereCollider.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using physics_test::MakeBox;

namespace {

class CapsuleSweepTest : public testing_support::SceneFixture {};

// The mover's capsule in every case: radius 0.5, end sphere centres 0.5 above and below the centre.
constexpr UprightCapsule kCapsule{0.5f, 0.5f};
const float kRoot2 = std::sqrt(2.0f), kRoot3 = std::sqrt(3.0f);

struct SweepCase {
    const char* name;
    Vector3 from, direction; // direction need not be of unit length
    float length;
    bool hits;
    float distance; // along the unit direction, to the first touch
    Vector3 normal;
};

void CheckSweeps(const std::vector<SweepCase>& cases) {
    Physics::SyncTransforms();
    PhysicsWorld& world = *PhysicsWorld::Existing();
    const SolidFilter filter{LayerMask::Everything(), nullptr};
    for (const SweepCase& c : cases) {
        const Vector3 dir = glm::normalize(c.direction);
        SweepHit hit;
        const bool got = world.SweepSolid(kCapsule, c.from, c.from + dir * c.length, filter, hit);
        ASSERT_EQ(got, c.hits) << c.name;
        if (!got) continue;
        EXPECT_NEAR(hit.fraction * c.length, c.distance, 1e-4f) << c.name;
        EXPECT_NEAR(glm::length(hit.normal - glm::normalize(c.normal)), 0.0f, 1e-4f) << c.name;
    }
}

TEST_F(CapsuleSweepTest, AgainstABoxFacesEdgesAndCorners) {
    // A 2-unit cube at the origin: with the capsule's segment and radius, its centre touches the
    // cube on the box [-1.5, 1.5] x [-2, 2] x [-1.5, 1.5] with rounded edges, the corners of the
    // cube grown by the segment [-0.5, 0.5] in y as the centre lines of the roundings.
    MakeBox("Cube", {0, 0, 0}, {2, 2, 2});
    const float grazeY = 1.999f; // 0.499 above the top edge's rounding centre, inside its radius
    const float grazeX = -1.0f - std::sqrt(0.25f - 0.499f * 0.499f);
    CheckSweeps({
        {"down onto the top face", {0.3f, 5, -0.2f}, {0, -1, 0}, 10, true, 3.0f, {0, 1, 0}},
        {"up into the bottom face", {0, -6, 0}, {0, 1, 0}, 10, true, 4.0f, {0, -1, 0}},
        {"sideways into a side face", {-5, 0.4f, 0.5f}, {1, 0, 0}, 10, true, 3.5f, {-1, 0, 0}},
        {"at a slant into a side face", {-5, 0, -3.5f}, {1, 0, 1}, 10, true, 3.5f * kRoot2, {-1, 0, 0}},
        {"into a vertical edge", {-5, 0, -5}, {1, 0, 1}, 10, true, 4 * kRoot2 - 0.5f, {-1, 0, -1}},
        {"into a top edge", {-5, 5.5f, 0}, {1, -1, 0}, 10, true, 4 * kRoot2 - 0.5f, {-1, 1, 0}},
        {"into a top corner", {-5, 5.5f, -5}, {1, -1, 1}, 10, true, 4 * kRoot3 - 0.5f, {-1, 1, -1}},
        {"grazing a top edge from the side",
         {-5, grazeY, 0},
         {1, 0, 0},
         10,
         true,
         5.0f + grazeX,
         {grazeX + 1.0f, grazeY - 1.5f, 0}},
        {"skimming just over the top", {-5, 2.001f, 0}, {1, 0, 0}, 10, false, 0, {}},
        {"passing beside", {-5, 0, 1.6f}, {1, 0, 0}, 10, false, 0, {}},
        {"stopping short", {-5, 0, 0}, {1, 0, 0}, 3.4f, false, 0, {}},
        {"heading away", {-5, 0, 0}, {-1, 0, 0}, 10, false, 0, {}},
        // Starting inside: the sweep blocks at once when it heads further in, never when it leaves
        // or runs along the surface, so a capsule caught in a wall can always get out.
        {"inside, heading in", {0, 1.8f, 0}, {0, -1, 0}, 1, true, 0.0f, {0, 1, 0}},
        {"inside, heading out", {0, 1.8f, 0}, {0, 1, 0}, 1, false, 0, {}},
        {"inside, along the surface", {0, 1.8f, 0}, {1, 0, 0}, 1, false, 0, {}},
    });
}

TEST_F(CapsuleSweepTest, AgainstATiltedRamp) {
    // A ramp 4 wide, 1 thick and 20 long tilted 20 degrees up toward +z, its centre at the origin.
    MakeBox("Ramp", {0, 0, 0}, {4, 1, 20}, 0, false, {-20.0f, 0, 0});
    const float a = 20.0f * Mathf::Deg2Rad;
    const Vector3 n(0, std::cos(a), -std::sin(a)); // the top face's outward normal
    // The centre touches the top face's plane lifted by the radius and by the segment's reach along
    // n: n.c = 0.5 + 0.5 + 0.5 cos a.
    const float lift = 1.0f + 0.5f * n.y;
    const float dropFrom = 6.0f;
    // Walking into the slope at height 1 from z = -20: n.(0, 1, z) = lift.
    const float walkTo = (lift - n.y) / n.z;
    CheckSweeps({
        {"dropping onto the slope", {0, dropFrom, 0}, {0, -1, 0}, 10, true, dropFrom - lift / n.y, n},
        {"walking into the slope", {0, 1, -20}, {0, 0, 1}, 30, true, walkTo + 20.0f, n},
        {"dropping beside it", {2.6f, dropFrom, 0}, {0, -1, 0}, 10, false, 0, {}},
    });
}

TEST_F(CapsuleSweepTest, AgainstSpheresAndCapsules) {
    GameObject* ball = Scene::Current().CreateGameObject("Ball");
    ball->transform().SetPosition({0, 0, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(1.0f);
    // A capsule lying along x, 20 units away: its segment and the mover's lie in one plane.
    GameObject* log = Scene::Current().CreateGameObject("Log");
    log->transform().SetPosition({0, 0, 20});
    auto* cap = log->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    cap->SetHeight(5.0f); // end sphere centres at x = -2 and 2
    cap->SetDirection(0);
    CheckSweeps({
        {"down onto a sphere", {0, 5, 0}, {0, -1, 0}, 10, true, 3.0f, {0, 1, 0}},
        {"side into a sphere", {-5, 0.25f, 0}, {1, 0, 0}, 10, true, 3.5f, {-1, 0, 0}},
        {"along a lying capsule's axis, in their common plane",
         {-10, 0, 20},
         {1, 0, 0},
         10,
         true,
         7.0f,
         {-1, 0, 0}},
        {"down onto a lying capsule", {1, 5, 20}, {0, -1, 0}, 10, true, 3.5f, {0, 1, 0}},
        {"across a lying capsule", {0, 0.4f, 15}, {0, 0, 1}, 10, true, 4.0f, {0, 0, -1}},
    });
}

TEST_F(CapsuleSweepTest, DistanceAndDepthOfACentre) {
    // The cube grown by the capsule (radius 0.5, segment 1 along y): inner box [-1,1]x[-1.5,1.5]x[-1,1].
    RoundedHull hull;
    hull.Add(btVector3(2, 0, 0));
    hull.Add(btVector3(0, 2, 0));
    hull.Add(btVector3(0, 0, 2));
    hull.Add(btVector3(0, 1, 0)); // parallel: lengthens the y segment
    hull.radius = 0.5f;
    EXPECT_EQ(hull.count, 3);
    struct Case {
        btVector3 p;
        float distance;
        btVector3 normal;
    };
    const Case cases[] = {
        {{0, 3, 0}, 1.0f, {0, 1, 0}},                               // over the top face
        {{2, 2.5f, 2}, kRoot3 - 0.5f, btVector3(1, 1, 1) / kRoot3}, // past a corner
        {{2, 0, 2}, kRoot2 - 0.5f, btVector3(1, 0, 1) / kRoot2},    // past a vertical edge
        {{0, 1.3f, 0.1f}, -0.7f, {0, 1, 0}},                        // inside: out through the top
        {{0.9f, 0, 0}, -0.6f, {1, 0, 0}},                           // inside: out through the side
    };
    for (const Case& c : cases) {
        btVector3 n;
        EXPECT_NEAR(HullDistance(hull, c.p, n), c.distance, 1e-5f) << c.p.x() << " " << c.p.y();
        EXPECT_NEAR((n - c.normal).length(), 0.0f, 1e-5f) << c.p.x() << " " << c.p.y();
    }
}

TEST_F(CapsuleSweepTest, DepenetrationPushesOutTheShortestWay) {
    MakeBox("Wall", {0, 0, 0}, {2, 10, 10});
    Physics::SyncTransforms();
    Vector3 push;
    float depth = 0;
    // 0.3 into the wall's +x side (the capsule's surface at x = 0.7, the wall's at 1).
    ASSERT_TRUE(PhysicsWorld::Existing()->DeepestPenetration(
        kCapsule, {1.2f, 0, 0}, SolidFilter{LayerMask::Everything(), nullptr}, push, depth));
    EXPECT_NEAR(depth, 0.3f, 1e-5f);
    EXPECT_NEAR(glm::length(push - Vector3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_FALSE(PhysicsWorld::Existing()->DeepestPenetration(
        kCapsule, {1.6f, 0, 0}, SolidFilter{LayerMask::Everything(), nullptr}, push, depth));
}

} // namespace
