// Colliders, bodies and the mover built from scene data take their fields from it.

#include "engine/assets/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/SphereCollider.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

class PhysicsSceneDataTest : public testing_support::SceneFixture {};

TEST_F(PhysicsSceneDataTest, PrefabFieldsReachTheWorld) {
    const auto prefab = nlohmann::json::parse(R"({
      "name": "Piece", "children": [
        {"name": "Roof", "layer": "Default", "position": [0, 0, 0],
         "components": [{"type": "BoxCollider", "center": [0, 5, 0], "size": [10, 2, 10]}]},
        {"name": "Coin", "position": [0, 20, 0],
         "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5}]},
        {"name": "Character", "layer": "Player", "position": [0, 30, 0], "components": [
          {"type": "Rigidbody", "isKinematic": true},
          {"type": "CharacterController", "radius": 2, "height": 8, "center": [0, 4, 0], "stepOffset": 1.5,
           "slopeLimit": 30, "skinWidth": 0.1, "detectCollisions": true},
          {"type": "CapsuleCollider", "isTrigger": true, "radius": 1, "height": 6, "direction": 1}]}
      ]})");
    GameObject* root = InstantiateJson(prefab, "test");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(log.Contains("unknown")) << (log.entries().empty() ? "" : log.entries()[0].text);

    RaycastHit hit;
    // The mask leaves out the character, which hangs between the ray's start and the roof, and the
    // coin is skipped as a trigger. The roof's top is its centre offset 5 plus half its height of
    // 2, so 6.
    ASSERT_TRUE(
        Physics::Raycast({0, 100, 0}, {0, -1, 0}, hit, Mathf::Infinity, LayerMask::GetMask({"Default"})));
    EXPECT_NEAR(hit.point.y, 6.0f, 1e-3f);
    // Starts at y 25, below the character. The coin's top is at 20 + 1.5, which leaves 3.5 to
    // travel. Its data names no layer, so this also shows that it ends up on "Default".
    ASSERT_TRUE(Physics::Raycast({0, 25, 0}, {0, -1, 0}, hit, Mathf::Infinity,
                                 LayerMask::GetMask({"Default"}), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->name(), "Coin");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);

    auto* cc = root->transform().Find("Character")->gameObject()->GetComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FLOAT_EQ(cc->stepOffset, 1.5f);
    EXPECT_FLOAT_EQ(cc->slopeLimit, 30.0f);
    // The centre offset of 4 is half the height of 8, so the bounds start at the object's own y of
    // 30.
    EXPECT_NEAR(cc->bounds().min.y, 30.0f, 1e-4f);
    EXPECT_NEAR(cc->bounds().max.y, 38.0f, 1e-4f);
    // The mover lands on the roof; its trigger capsule, on a kinematic body, reports the roof.
    physics_test::Reports enters(cc->gameObject()->GetComponent<CapsuleCollider>()->onTriggerEnter);
    // The fall from 30 to 6 takes about 12 moves of 2; the limit of 30 ends the loop if the mover
    // never lands.
    for (int i = 0; i < 30 && !cc->isGrounded(); ++i)
        cc->Move({0, -2, 0});
    ASSERT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 6.0f, 0.2f);
    // At the landed pose the capsule spans about y 3 to 9, across the roof's 4 to 6 and far below
    // the coin, so one enter is expected.
    Step();
    EXPECT_EQ(enters.count(), 1u);
}

} // namespace
