// The broadphase tree under a course laid in growing z, with parked stacks of identical boxes:
// it stays shallow, and rebuilding it loses, duplicates or strands no collider.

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

} // namespace
