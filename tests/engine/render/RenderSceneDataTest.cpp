// Cameras, lights and particle effects built from scene data take their fields from it.

#include "engine/assets/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

using RenderSceneDataTest = testing_support::SceneFixture;

TEST_F(RenderSceneDataTest, PrefabFieldsReachTheComponents) {
    const auto prefab = nlohmann::json::parse(R"({
      "name": "Rig", "children": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 76.4,
          "farClipPlane": 1200, "clearFlags": "Depth", "cullingMask": 5, "backgroundColor": [0, 0, 0, 1]}]},
        {"name": "Sun", "components": [{"type": "Light", "intensity": 0.8, "color": [1, 0.9, 0.8, 1]}]},
        {"name": "Rain", "components": [{"type": "ParticleSystem", "playOnAwake": false, "emissionRate": 200,
          "shape": "Box", "boxSize": [100, 1, 100], "gravity": [0, -300, 0], "velocityStretch": 0.02,
          "startLifetime": [0.5, 0.8]}]}
      ]})");
    GameObject* root = InstantiateJson(prefab, "test");
    // No frame is stepped in this test, so everything checked below must already be in place when
    // InstantiateJson returns.
    ASSERT_NE(root, nullptr);
    // The streamed text is evaluated only when the check fails, and the test for an empty log
    // keeps entries()[0] from reading past the end.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.entries().empty() ? "" : log.entries()[0].text);
    // The camera sits on a child named in the data, and it is found here through Camera::main()
    // rather than by searching under root.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 76.4f);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 1200.0f);
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    // 5 is binary 101, so bits 0 and 2 of the mask are set.
    EXPECT_EQ(cam->cullingMask, 5u);
    ASSERT_NE(Light::main(), nullptr);
    EXPECT_FLOAT_EQ(Light::main()->intensity, 0.8f);
    auto* rain = root->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(rain, nullptr);
    EXPECT_FALSE(rain->isPlaying()) << "playOnAwake false is read before Awake";
    EXPECT_EQ(rain->shape, ParticleShape::Box);
    // The two-number array fills a pair: 0.5 goes to x and 0.8 to y.
    EXPECT_FLOAT_EQ(rain->startLifetime.y, 0.8f);
}

} // namespace
