/*
 * Checks the camera's conversions between screen, viewport and world space, the matrices behind
 * them, and which camera counts as the main one. The tests place cameras through MakeCamera and
 * compare numbers, so nothing is drawn. The screen size is shared state: the expected centre of
 * 270, 480 rests on a 540 by 960 screen, and the resize test changes that size.
 */
#include "engine/render/Camera.h"

#include "engine/core/Screen.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public testing_support::SceneFixture {
protected:
    Camera* MakeCamera(const Vector3& pos, const Quaternion& rot = QuaternionIdentity) {
        GameObject* go = Create("Camera");
        go->transform().SetPosition(pos);
        go->transform().SetRotation(rot);
        return go->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, ScreenToWorldAndBackRoundTripsAtDepthTwo) {
    // The swipe threshold converts touch points this way, 2 units in front of the camera.
    Camera* cam = MakeCamera({3, 33, -33}, Euler(21.5f, 0, 0));
    // Dividing by the aspect widens the view on narrow screens: at 540 by 960 it gives 43 /
    // 0.5625, about 76.4.
    cam->fieldOfView = 43.0f / Screen::aspect();
    // The last point lies outside the screen, so the conversion must not clamp.
    for (Vector2 s :
         {Vector2(0, 0), Vector2(270, 480), Vector2(539, 959), Vector2(100, 800), Vector2(-50, 1200)}) {
        const Vector3 world = cam->ScreenToWorldPoint(Vector3(s, 2.0f));
        // Depth is measured along the forward axis, not as straight-line distance, so points near
        // the corners are farther than 2 units away.
        EXPECT_NEAR(glm::dot(world - cam->transform().position(), cam->transform().forward()), 2.0f, 1e-4f);
        const Vector3 back = cam->WorldToScreenPoint(world);
        EXPECT_NEAR(back.x, s.x, 1e-2f);
        EXPECT_NEAR(back.y, s.y, 1e-2f);
        EXPECT_NEAR(back.z, 2.0f, 1e-4f);
    }
}

TEST_F(CameraTest, ProjectionIsLeftHandedWithXRightYUpZIntoTheScreen) {
    Camera* cam = MakeCamera({0, 0, 0});
    const Vector3 centre = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 270.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 480.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 5.0f, 1e-5f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, centre.x);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, centre.y);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera has negative depth";
    // Depth in clip space grows with distance, near plane at -1 and far plane at +1.
    const Matrix4 vp = cam->viewProjectionMatrix();
    auto ndcZ = [&](float z) {
        const Vector4 c = vp * Vector4(0, 0, z, 1);
        return c.z / c.w;
    };
    EXPECT_NEAR(ndcZ(cam->nearClipPlane), -1.0f, 1e-4f);
    EXPECT_NEAR(ndcZ(cam->farClipPlane), 1.0f, 1e-3f);
    // A yaw of +90 degrees turns the view toward +x.
    Camera* turned = MakeCamera({0, 0, 0}, Euler(0, 90, 0));
    // For an unturned camera this point would lie sideways, at depth 0.
    EXPECT_NEAR(turned->WorldToScreenPoint({5, 0, 0}).z, 5.0f, 1e-4f);
}

TEST_F(CameraTest, ResizeKeepsTheAspectTheProjectionUses) {
    Camera* cam = MakeCamera({0, 0, 0});
    const struct { int w, h; } sizes[] = {{540, 960}, {1080, 1920}, {1920, 1080}, {333, 777}};
    for (const auto& s : sizes) {
        Screen::SetSize(s.w, s.h);
        const float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
        EXPECT_FLOAT_EQ(cam->aspect(), aspect);
        const Matrix4 p = cam->projectionMatrix();
        // The x scale is the y scale divided by the aspect, so this quotient gives the aspect
        // back, 0.5625 for 540 by 960.
        EXPECT_NEAR(p[1][1] / p[0][0], aspect, 1e-5f);
        // The screen corners still map to the edges of the view.
        EXPECT_NEAR(cam->WorldToViewportPoint(cam->ScreenToWorldPoint({static_cast<float>(s.w), 0, 3})).x,
                    1.0f, 1e-4f);
    }
    Screen::SetSize(0, 0); // a minimised window reports nothing: the last size stays
    // 333 is the width of the last entry in sizes.
    EXPECT_EQ(Screen::width(), 333);
    cam->SetAspect(2.0f);
    // An aspect set by hand wins over the screen's 333 / 777.
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
    Camera* a = MakeCamera({0, 0, 0});
    EXPECT_EQ(Camera::main(), a);
    Camera* b = MakeCamera({0, 0, 0});
    b->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->SetActive(false);
    // An inactive camera is passed over even with the tag, and the untagged one is main again.
    EXPECT_EQ(Camera::main(), a);
}

} // namespace
