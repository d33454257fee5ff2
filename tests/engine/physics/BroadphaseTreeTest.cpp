// The broadphase tree under a course laid in growing z, with parked stacks of identical boxes:
// it stays shallow, and rebuilding it loses, duplicates or strands no collider. A move's solids
// gathered in one walk give the same sweeps as walking the tree for each.

#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using physics_test::MakeBox;

namespace {

class BroadphaseTreeTest : public testing_support::SceneFixture {};

int Log2Ceil(size_t n) {
    return static_cast<int>(std::ceil(std::log2(static_cast<double>(n))));
}

TEST_F(BroadphaseTreeTest, CourseLaidInGrowingZStaysShallowAndEveryBoxIsFound) {
    // Parked copies of one piece: identical boxes, the worst case for splitting.
    for (int i = 0; i < 200; ++i)
        MakeBox("Parked", {0, -1000, 0}, {4, 2, 4});
    std::vector<BoxCollider*> course;
    for (int i = 0; i < 600; ++i) {
        course.push_back(MakeBox("Slab" + std::to_string(i), {0, 0, float(i) * 10.0f}, {8, 2, 10}));
        Physics::Step(); // one laid per step, as the track does
    }
    PhysicsWorld* world = PhysicsWorld::Existing();
    ASSERT_NE(world, nullptr);
    // Re-inserted one by one the tree would be a chain hundreds deep; rebuilt now and then it stays
    // within a small multiple of the balanced depth.
    EXPECT_LE(world->treeDepth(), 3 * Log2Ceil(world->colliderCount()));
    world->RebalanceTree();
    EXPECT_EQ(world->treeDepth(), Log2Ceil(world->colliderCount()) + 1);

    for (size_t i = 0; i < course.size(); i += 37) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 10, float(i) * 10.0f}, {0, -1, 0}, hit)) << i;
        EXPECT_EQ(hit.collider, course[i]) << i;
    }
    // After a rebuild, leaves still leave and move cleanly: Bullet walks their new parents.
    Scene::Current().Destroy(course[300]->gameObject());
    Scene::Current().ProcessDestroys();
    course[301]->transform().SetPosition({0, -500, 3010});
    Physics::Step();
    EXPECT_FALSE(Physics::Raycast({0, 10, 3000}, {0, -1, 0}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 3010}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -499.0f, 0.01f);
    world->RebalanceTree();
    ASSERT_TRUE(Physics::Raycast({0, 10, 3020}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, course[302]);
}

TEST_F(BroadphaseTreeTest, RebuildSpreadOverStepsSurvivesMovesJoinsAndRemovals) {
    std::vector<BoxCollider*> course;
    for (int i = 0; i < 1000; ++i)
        course.push_back(MakeBox("Slab" + std::to_string(i), {0, 0, float(i) * 10.0f}, {8, 2, 10}));
    Physics::SyncTransforms();
    PhysicsWorld& world = *PhysicsWorld::Existing();
    world.RebalanceTree();
    // Enough boxes leave their leaves to set off a rebuild, which then takes several steps.
    for (int i = 0; i < 1000; i += 3)
        course[static_cast<size_t>(i)]->transform().SetPosition({40, 0, float(i) * 10.0f});
    Physics::Step();
    ASSERT_TRUE(world.rebuildUnderWay());

    auto xOf = [&](size_t i) { return course[i] && i % 3 == 0 ? 40.0f : 0.0f; };
    auto everyBoxFound = [&](const char* when) {
        for (size_t i = 0; i < course.size(); ++i) {
            if (!course[i]) {
                EXPECT_FALSE(Physics::Raycast({0, 10, float(i) * 10.0f}, {0, -1, 0})) << when << ' ' << i;
                continue;
            }
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast({xOf(i), 10, float(i) * 10.0f}, {0, -1, 0}, hit))
                << when << ' ' << i;
            EXPECT_EQ(hit.collider, course[i]) << when << ' ' << i;
        }
    };
    // Meanwhile: a box moves (and is linked by the order worked out before it did), one joins (the
    // rebuild starts over with it), one is destroyed (its nodes are gone: the lists are gathered again).
    course[10]->transform().SetPosition({0, 0, 10000});
    course.push_back(course[10]);
    course[10] = nullptr;
    Physics::Step();
    everyBoxFound("after a move");
    ASSERT_TRUE(world.rebuildUnderWay());
    course.push_back(MakeBox("Late", {0, 0, 10010}, {8, 2, 10}));
    Physics::Step();
    everyBoxFound("after a join");
    Scene::Current().Destroy(course[20]->gameObject());
    Scene::Current().ProcessDestroys();
    course[20] = nullptr;
    Physics::Step();
    everyBoxFound("after a removal");
    for (int i = 0; i < 100 && world.rebuildUnderWay(); ++i)
        Physics::Step();
    ASSERT_FALSE(world.rebuildUnderWay());
    EXPECT_EQ(world.treeDepth(), Log2Ceil(world.colliderCount()) + 1);
    everyBoxFound("once rebuilt");
}

TEST_F(BroadphaseTreeTest, SweepsThroughGatheredSolidsMatchTheTreeWalk) {
    // Abutting floor slabs (a sweep down onto a seam hits two at the same fraction: the walk's order
    // decides which), a clutter of turned boxes, triggers and boxes on a layer the filter leaves out.
    for (int i = 0; i < 20; ++i)
        MakeBox("Slab" + std::to_string(i), {float(i) * 2.0f - 20.0f, -1, 0}, {2, 2, 40});
    RandomStream rng(7);
    for (int i = 0; i < 150; ++i) {
        const Vector3 at(rng.Range(-18.0f, 18.0f), rng.Range(0.0f, 6.0f), rng.Range(-18.0f, 18.0f));
        const Vector3 size(rng.Range(0.3f, 3.0f), rng.Range(0.3f, 3.0f), rng.Range(0.3f, 3.0f));
        const Vector3 turn(rng.Range(0.0f, 40.0f), rng.Range(0.0f, 90.0f), 0.0f);
        const int layer = i % 7 == 0 ? physics_test::Layer("Hit") : 0;
        MakeBox("Box" + std::to_string(i), at, size, layer, i % 5 == 0, turn);
    }
    Physics::SyncTransforms();
    PhysicsWorld& world = *PhysicsWorld::Existing();
    world.RebalanceTree();
    const SolidFilter filter{LayerMask::GetMask({"Default"}), nullptr};
    const UprightCapsule capsule{0.5f, 0.5f};
    SolidSet near;
    int hits = 0, seamHits = 0;
    for (int i = 0; i < 400; ++i) {
        // Every fourth sweep goes down onto a seam between two slabs.
        const bool seam = i % 4 == 0;
        const Vector3 from =
            seam ? Vector3(float(rng.Range(-8, 8)) * 2.0f - 1.0f, 1.5f, rng.Range(-15.0f, 15.0f))
                 : Vector3(rng.Range(-18.0f, 18.0f), rng.Range(0.5f, 6.0f), rng.Range(-18.0f, 18.0f));
        // Most stay inside the gathered box; every tenth reaches out of it (and walks the tree).
        const float reach = i % 10 == 0 ? 6.0f : 1.5f;
        const Vector3 motion =
            seam ? Vector3(0, -1.2f, 0)
                 : Vector3(rng.Range(-reach, reach), rng.Range(-reach, reach), rng.Range(-reach, reach));
        world.GatherSolids(from - Vector3(3.0f), from + Vector3(3.0f), filter, near);
        SweepHit walked, gathered;
        const bool a = world.SweepSolid(capsule, from, from + motion, filter, walked);
        const bool b = world.SweepSolid(capsule, from, from + motion, filter, gathered, &near);
        ASSERT_EQ(a, b) << i;
        if (!a) continue;
        ++hits;
        if (seam) ++seamHits;
        EXPECT_EQ(walked.collider, gathered.collider) << i;
        EXPECT_EQ(walked.fraction, gathered.fraction) << i;
        EXPECT_EQ(walked.normal, gathered.normal) << i;
    }
    EXPECT_GT(hits, 150);
    EXPECT_EQ(seamHits, 100);
}

} // namespace
