// Ray casts: nearest hit, layer masks, triggers, unlimited length, bad input.

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/SphereCollider.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using physics_test::Layer;
using physics_test::MakeBox;

namespace {

class RaycastTest : public testing_support::SceneFixture {};

TEST_F(RaycastTest, NearestHitWithPointNormalDistanceAndCollider) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 100});
    // The height of 2 around y 10 puts the top face at y 11, so a ray from y 30 travels 19 to it.
    // The ground's top at y 0 is also on the ray, 30 away, and has to lose to the nearer roof. The
    // later cast of length 18.5 stops half a unit above the roof.
    BoxCollider* roof = MakeBox("TrainRoof", {0, 10, 0}, {10, 2, 40}, Layer("Hit"));
    roof->gameObject()->tag = "HitTrain";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 30, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, roof);
    EXPECT_EQ(hit.collider->tag(), "HitTrain");
    EXPECT_NEAR(hit.distance, 19.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 11.0f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // Too short to reach it.
    EXPECT_FALSE(Physics::Raycast({0, 30, 5}, {0, -1, 0}, 18.5f));
}

TEST_F(RaycastTest, MaskAndTriggersChooseWhatCounts) {
    MakeBox("Ground", {0, -1, 0}, {100, 2, 100});
    MakeBox("Train", {0, 10, 0}, {10, 2, 40}, Layer("Hit"));
    // The three boxes are stacked under the ray's start at y 40: the coin's top is at 21, the
    // train's at 11 and the ground's at 0. Each filter that drops a box therefore shows the next
    // one down.
    MakeBox("Coin", {0, 20, 0}, {2, 2, 2}, 0, true);
    struct Case {
        LayerMask mask;
        QueryTriggerInteraction triggers;
        const char* expected;
    };
    // A null name stands for an expected miss. The last row lets triggers count but masks for a
    // layer that none of the boxes is on, so the mask has to hold for triggers too.
    const Case cases[] = {
        {LayerMask::Everything(), QueryTriggerInteraction::Ignore, "Train"},
        {LayerMask::GetMask({"Hit"}), QueryTriggerInteraction::Ignore, "Train"},
        {LayerMask::GetMask({"Default"}), QueryTriggerInteraction::Ignore, "Ground"},
        {LayerMask::Everything(), QueryTriggerInteraction::Collide, "Coin"},
        {LayerMask::GetMask({"HitBounceOnly"}), QueryTriggerInteraction::Collide, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = Physics::Raycast({0, 40, 0}, {0, -1, 0}, hit, Mathf::Infinity, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(got);
            continue;
        }
        // The assertion leaves the whole test on a miss, because the next line reads through
        // hit.collider.
        ASSERT_TRUE(got) << c.expected;
        EXPECT_EQ(hit.collider->name(), c.expected);
    }
}

TEST_F(RaycastTest, UnlimitedLengthReachesFarCollidersPrecisely) {
    // The depth of 2 puts the near face at z 89999, which is the distance expected from the
    // origin.
    MakeBox("Far", {0, 0, 90000}, {20, 20, 2});
    SphereCollider* ball = Scene::Current().CreateGameObject("Ball")->AddComponent<SphereCollider>();
    ball->transform().SetPosition({0, -1000, 0});
    ball->SetRadius(2.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 5}, hit)); // direction need not be unit length
    EXPECT_EQ(hit.collider->name(), "Far");
    // The distance is in world units although the direction has length 5; counted in direction
    // lengths it would be about 18000. The tolerance is wide because neighbouring floats near
    // 90000 are already about 0.008 apart.
    EXPECT_NEAR(hit.distance, 89999.0f, 0.05f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, ball);
    // The ball's centre is 1000 below the origin and its radius is 2, so its top is met after 998.
    EXPECT_NEAR(hit.distance, 998.0f, 0.01f);
    // Nothing lies above the origin, so even a ray without a length limit has to end in a miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}));
}

TEST_F(RaycastTest, ExactHitsOnEveryShapeAndNoneFromInside) {
    // A ramp tilted 30 degrees about x, a lying capsule (axis x) and a ball, each alone in a row.
    MakeBox("Ramp", {0, 0, 0}, {4, 2, 20}, 0, false, {-30, 0, 0});
    CapsuleCollider* cap = Scene::Current().CreateGameObject("Capsule")->AddComponent<CapsuleCollider>();
    cap->transform().SetPosition({50, 0, 0});
    cap->SetRadius(1.0f);
    // The height includes both round ends: 6 minus two radii of 1 leaves 4 between the sphere
    // centres, 2 to each side of x = 50. The tip towards the ray from x = 60 is at 53, hence the
    // distance of 7.
    cap->SetHeight(6.0f); // end sphere centres at x = 48 and 52
    cap->SetDirection(0);
    SphereCollider* ball = Scene::Current().CreateGameObject("Ball")->AddComponent<SphereCollider>();
    ball->transform().SetPosition({100, 0, 0});
    ball->SetRadius(2.0f);
    // The floor's top is at y -29 and it reaches x = 200, so it lies under every shape in the row.
    // A ray that skips the shape it starts in travels its start height plus 29, for example 29.5
    // from y 0.5.
    MakeBox("Floor", {0, -30, 0}, {400, 2, 400});
    // The half height of 1 becomes 1 / cos(30), about 1.155, when measured straight up, so the
    // ramp is met after about 8.845. Turning the up vector by -30 degrees about x gives the normal
    // (0, 0.866, -0.5).
    const float tilt = 30.0f * Mathf::Deg2Rad;
    struct Case {
        const char* what;
        Vector3 origin, direction;
        const char* collider;
        float distance;
        Vector3 normal;
    };
    // In the end sphere row the ray passes 0.6 beside the centre of a sphere of radius 1, so it
    // meets the surface at height sqrt(1 - 0.36) = 0.8. That gives the distance 9.2 and the normal
    // (0, 0.8, 0.6).
    const Case cases[] = {
        // The ramp's top face through its centre is 1 / cos(30) above it.
        {"ramp top",
         {0, 10, 0},
         {0, -1, 0},
         "Ramp",
         10.0f - 1.0f / std::cos(tilt),
         {0, std::cos(tilt), -std::sin(tilt)}},
        {"capsule side", {50, 10, 0}, {0, -1, 0}, "Capsule", 9.0f, {0, 1, 0}},
        {"capsule end", {60, 0, 0}, {-1, 0, 0}, "Capsule", 7.0f, {1, 0, 0}},
        {"capsule end sphere", {52, 10, 0.6f}, {0, -1, 0}, "Capsule", 10.0f - 0.8f, {0, 0.8f, 0.6f}},
        {"ball", {100, 0, 10}, {0, 0, -1}, "Ball", 8.0f, {0, 0, 1}},
        // Starting inside a shape (or on it) skips that shape: the floor below is hit.
        {"inside ramp", {0, 0, 0}, {0, -1, 0}, "Floor", 29.0f, {0, 1, 0}},
        {"inside capsule", {49, 0.5f, 0}, {0, -1, 0}, "Floor", 29.5f, {0, 1, 0}},
        {"inside ball", {100, 1, 0}, {0, -1, 0}, "Floor", 30.0f, {0, 1, 0}},
        {"on the floor", {200, -29, 0}, {0, -1, 0}, nullptr, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.direction, hit, 100.0f);
        if (!c.collider) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(hit.collider->name(), c.collider);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The expected point is origin plus direction times distance, which holds only while the
        // directions in the table have unit length.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + c.direction * c.distance)), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
    }
}

TEST_F(RaycastTest, DisabledAndMovedCollidersFollowTheWorld) {
    BoxCollider* box = MakeBox("Box", {0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
    // Switching a collider off has to show in the very next cast, with no sync in between, unlike
    // the move further down.
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
    box->SetEnabled(true);
    box->transform().SetPosition({0, -1000, 0}); // parked: seen after the next sync
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    // The box is 2 high, so its top is 1 above the parked centre at y -1000.
    EXPECT_NEAR(hit.point.y, -999.0f, 0.01f);
}

TEST_F(RaycastTest, ColliderMovedWithItsParentOrTwiceIsSyncedAtItsLastPose) {
    GameObject* piece = Create("Piece");
    BoxCollider* box = MakeBox("Box", {0, 0, 0}, {2, 2, 2});
    box->transform().SetParent(&piece->transform(), true);
    // Settles the starting pose, so that only the two moves below are waiting when the next sync
    // runs.
    Physics::SyncTransforms();
    // Two moves before one sync, the second through the parent only.
    box->transform().SetPosition({0, 0, 50});
    // The box stands 50 in front of its parent by now, so moving the parent to z 100 carries it to
    // z 150. The casts at z 0 and z 50 make sure that neither the first pose nor the one in
    // between was left in the world.
    piece->transform().SetPosition({0, 0, 100});
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20.0f));
    EXPECT_FALSE(Physics::Raycast({0, 10, 50}, {0, -1, 0}, 20.0f));
    EXPECT_TRUE(Physics::Raycast({0, 10, 150}, {0, -1, 0}, 20.0f));
}

TEST_F(RaycastTest, ColliderMovedThenDestroyedBeforeTheSyncLeavesNothingBehind) {
    BoxCollider* gone = MakeBox("Gone", {0, 0, 0}, {2, 2, 2});
    BoxCollider* kept = MakeBox("Kept", {0, 0, 20}, {2, 2, 2});
    BoxCollider* off = MakeBox("Off", {0, 0, 60}, {2, 2, 2});
    gone->transform().SetPosition({0, 0, 10});
    kept->transform().SetPosition({0, 0, 30});
    off->transform().SetPosition({0, 0, 70});
    off->SetEnabled(false); // switched off while its move waits: the move stays out of the world
    // The collider goes away while its move still waits for the sync, which must then neither
    // touch it nor place it at z 10. The variable gone must not be used after this line.
    scene().DestroyImmediate(gone->gameObject());
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({0, 10, 30}, {0, -1, 0}, 20.0f));
    EXPECT_FALSE(Physics::Raycast({0, 10, 10}, {0, -1, 0}, 20.0f));
    off->SetEnabled(true); // enabling syncs at once
    EXPECT_TRUE(Physics::Raycast({0, 10, 70}, {0, -1, 0}, 20.0f));
}

TEST_F(RaycastTest, OverlapBoundsFindsEnabledCollidersOnTheMaskOnly) {
    // The query box spans x -1 to 1, y 0 to 10 and z 0 to 80. The colliders set up here differ
    // from this one in one respect each: trigger, layer, enabled state, or a place outside the box
    // along z or x.
    BoxCollider* near = MakeBox("Near", {0, 5, 20}, {4, 4, 4}, Layer("Hit"));
    BoxCollider* trigger = MakeBox("Trigger", {0, 5, 40}, {4, 4, 4}, Layer("Hit"));
    trigger->SetIsTrigger(true);
    MakeBox("OtherLayer", {0, 5, 30}, {4, 4, 4});
    MakeBox("Beyond", {0, 5, 90}, {4, 4, 4}, Layer("Hit"));
    BoxCollider* off = MakeBox("Off", {0, 5, 50}, {4, 4, 4}, Layer("Hit"));
    off->SetEnabled(false);
    MakeBox("Aside", {20, 5, 20}, {4, 4, 4}, Layer("Hit"));

    const LayerMask hit = LayerMask::GetMask({"Hit"});
    std::vector<Collider*> found{nullptr}; // what the caller had stays in front
    // The return value counts only what this call added, so it is 1 while the vector holds 2 with
    // the entry from before.
    EXPECT_EQ(Physics::OverlapBounds({-1, 0, 0}, {1, 10, 80}, found, hit), 1u);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], near);
    found.clear();
    EXPECT_EQ(Physics::OverlapBounds({-1, 0, 0}, {1, 10, 80}, found, hit, QueryTriggerInteraction::Collide),
              2u);
    // Looked up anywhere in the vector, so the test does not depend on the order of the results.
    EXPECT_NE(std::find(found.begin(), found.end(), trigger), found.end());
}

TEST_F(RaycastTest, BadRaysAreRejectedWithAWarning) {
    // A sound ray down from y 10 would hit this box, so a false result below comes from the bad
    // input and not from an empty path.
    MakeBox("Box", {0, 0, 0}, {2, 2, 2});
    EXPECT_FALSE(Physics::Raycast({NAN, 10, 0}, {0, -1, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, NAN));
    // One warning for each rejected call: a NaN origin, a direction of zero length and a NaN
    // length.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

} // namespace
