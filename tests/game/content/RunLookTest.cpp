// The runner's blob shadow lies on the surface below it, shrinks as it rises and goes above its
// fade height; the speed streaks stay hidden without a run.

#include "engine/assets/Prefab.h"
#include "engine/render/Renderer.h"
#include "game/content/BlobShadow.h"
#include "game/content/SpeedLines.h"
#include "support/SceneFixture.h"

#include <nlohmann/json.hpp>

namespace {

class RunLookTest : public testing_support::SceneFixture {};

// Each position is followed by one Step before anything is read, because the shadow is judged
// after a frame, not straight after SetPosition. The ground box is centred at y -1 with height 2,
// so its top is 0; the roof is centred at 24.5 with height 1, so its top is 25.
TEST_F(RunLookTest, TheShadowSitsOnTheSurfaceBelowAndFadesWithHeight) {
    // The ground and, over the right lane, a train roof at 24..25; a trigger above the ground is
    // a pickup's, not a surface.
    engine::InstantiateJson(nlohmann::json::parse(R"({"name": "Course", "children": [
      {"name": "Ground", "components": [{"type": "BoxCollider", "center": [0, -1, 0], "size": [70, 2, 400]}]},
      {"name": "Roof", "components": [{"type": "BoxCollider", "center": [20, 24.5, 0], "size": [17, 1, 40]}]},
      {"name": "Pickup", "components": [{"type": "SphereCollider", "isTrigger": true, "center": [0, 5, 0], "radius": 5}]}
    ]})"),
                            "test");
    engine::GameObject* runner = Create("Runner");
    runner->AddComponent<game::BlobShadow>();
    // The course holds only colliders, so the one mesh renderer to be found is the shadow's; the
    // name check guards that assumption.
    engine::GameObject* disc = scene().FindObjectOfType<engine::MeshRenderer>(true)->gameObject();
    ASSERT_EQ(disc->name, "BlobShadowDisc");
    auto* renderer = disc->GetComponent<engine::MeshRenderer>();

    struct Case {
        engine::Vector3 at;
        bool shown;
        float surfaceY;
    };
    // Starts far above any real scale so that the first ground case passes its comparison.
    float lastScale = 1e9f;
    // The roof covers x 11.5 to 28.5, so the cases at x 0 miss it and must find the ground. At 45
    // the runner is too high and the disc's renderer is off.
    for (const Case& c :
         {Case{{0, 0, 0}, true, 0.0f}, Case{{0, 12, 5}, true, 0.0f}, Case{{0, 30, 5}, true, 0.0f},
          Case{{20, 25, 0}, true, 25.0f}, Case{{0, 45, 0}, false, 0.0f}}) {
        runner->transform().SetPosition(c.at);
        Step();
        EXPECT_EQ(renderer->enabled(), c.shown) << c.at.y;
        if (!c.shown) continue;
        // The disc floats 0.15 above the surface: 0.15 over the ground, 25.15 over the roof.
        EXPECT_NEAR(disc->transform().position().y, c.surfaceY + 0.15f, 0.01f) << c.at.x << "," << c.at.y;
        EXPECT_FLOAT_EQ(disc->transform().position().x, c.at.x);
        EXPECT_FLOAT_EQ(disc->transform().position().z, c.at.z);
        // The roof case is left out of the size comparison, since there the runner stands right on
        // its surface again and nothing has shrunk.
        if (c.surfaceY == 0.0f) {
            EXPECT_LT(disc->transform().localScale().x, lastScale) << "smaller as the runner rises";
            lastScale = disc->transform().localScale().x;
        }
    }
}

TEST_F(RunLookTest, SpeedStreaksShowOnlyNearTopSpeedOfARun) {
    engine::GameObject* camera = Create("Camera");
    auto* lines = camera->AddComponent<game::SpeedLines>();
    // Read before the first Step, so the streak objects must exist as soon as the component is
    // added.
    EXPECT_EQ(camera->transform().childCount(), static_cast<size_t>(lines->count));
    EXPECT_FLOAT_EQ(lines->IntensityAt(150.0f), 0.0f);
    EXPECT_FLOAT_EQ(lines->IntensityAt(230.0f), 0.5f);
    EXPECT_FLOAT_EQ(lines->IntensityAt(400.0f), 1.0f);
    Step(2);
    for (engine::Transform* t : camera->transform().children())
        EXPECT_FALSE(t->gameObject()->activeSelf()) << "no run, no streaks";
}

} // namespace
