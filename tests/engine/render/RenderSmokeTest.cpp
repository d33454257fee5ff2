// Offscreen rendering through the real window path (SDL offscreen driver, Mesa GLES): known
// scenes are drawn, read back and checked pixel by pixel.

#include "engine/core/Screen.h"
#include "engine/display/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// The channels are 51, 102 and 153 in 8 bits, so the colour survives the trip through the
// framebuffer without rounding, and all three differ, so swapped channels would show.
const Color kClear{0.2f, 0.4f, 0.6f, 1.0f};

// The tolerance lets each channel be off by two 8-bit steps but not three, which absorbs rounding
// on the GPU and in the read-back. Alpha is not compared.
bool Near(const Color& a, const Color& b, float tol = 2.5f / 255.0f) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

std::string OutPath(const std::string& name) {
    // Every shot goes into one folder under gtest's temporary directory. create_directories
    // succeeds quietly when the folder is already there, so each call may run it.
    const auto dir = std::filesystem::path(::testing::TempDir()) / "railwild-render";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

class RenderSmokeTest : public testing_support::SceneFixture {
protected:
    // GTEST_SKIP returns from SetUp at once and the test body is not run, but gtest still calls
    // TearDown, so Display::Close also runs after a failed Open.
    void SetUp() override {
        DisplayOptions o;
        o.window.width = 180;
        o.window.height = 320;
        o.window.offscreen = true;
        o.window.vsync = false;
        o.frameCap = 0;
        if (!Display::Open(o))
            GTEST_SKIP() << "no GLES 3.0 context can be created here (SDL offscreen + Mesa)";
        // Fog would blend the scene towards another colour, and the tests compare pixels with the
        // colours they set.
        RenderSettings::fog = false;
    }
    // Display, RenderSettings and Screen hold state shared by the whole process, so each test puts
    // it back for the next one.
    void TearDown() override {
        Display::Close();
        RenderSettings::Reset();
        Screen::Reset();
    }

    // The tag lets tests fetch this camera again through Camera::main(). It gets no rotation: the
    // tests place it at negative z and it looks along +z towards the origin.
    Camera* MakeCamera(const Vector3& pos) {
        GameObject* go = Create("Main Camera");
        go->tag = "MainCamera";
        go->transform().SetPosition(pos);
        auto* cam = go->AddComponent<Camera>();
        cam->fieldOfView = 60.0f;
        cam->backgroundColor = kClear;
        return cam;
    }
    // Tests may edit r->mesh in place, as the one on missing attributes does, so they rely on
    // every call getting a mesh of its own.
    MeshRenderer* MakeBox(const std::string& name, const Vector3& pos, const Color& color,
                          const char* shader = Shaders::Lit) {
        GameObject* go = Create(name);
        go->transform().SetPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = Primitives::Box(Vector3(1.0f));
        r->SetSharedMaterial(MakeMaterial(name, shader, color));
        return r;
    }
    // The request has to come before Step, because the frame stepped here is the one that is saved
    // and kept for lastScreenshot. EXPECT is used since ASSERT cannot appear in a function that
    // returns a value.
    Image Shoot(const std::string& file) {
        Display::RequestScreenshot(OutPath(file));
        Step(1);
        EXPECT_TRUE(Display::screenshotDone());
        return Display::lastScreenshot();
    }
};

TEST_F(RenderSmokeTest, LitBoxCoversTheCentreAndTheRestIsTheClearColour) {
    MakeCamera({0, 0, -4});
    GameObject* sun = Create("Sun");
    // The sun is tilted about two axes and the box is turned as well, so the visible faces meet
    // the light at different angles and can be told apart by shade.
    sun->transform().SetRotation(Euler(50, 30, 0));
    sun->AddComponent<Light>();
    MeshRenderer* box = MakeBox("Box", {0, 0, 0}, Color(0.9f, 0.2f, 0.1f, 1));
    box->transform().SetRotation(Euler(25, 35, 0));

    const Image img = Shoot("lit-box.png");
    ASSERT_EQ(img.width, 180);
    ASSERT_EQ(img.height, 320);
    // Half of 180 by 320, which is where the box at the origin lands because the camera looks
    // straight at it.
    const Color centre = img.GetPixel(90, 160);
    EXPECT_FALSE(Near(centre, kClear)) << "the box must cover the centre";
    EXPECT_GT(centre.x, centre.z) << "a red box lit white stays red";
    // The four corners plus points near the top, the bottom and the left edge, all well outside
    // the box.
    for (auto [x, y] : {std::pair{2, 2}, {177, 2}, {2, 317}, {177, 317}, {90, 20}, {90, 300}, {10, 160}})
        EXPECT_TRUE(Near(img.GetPixel(x, y), kClear))
            << "pixel " << x << "," << y << " should be the clear colour";
    // Three faces turned differently to the light show three different shades: the light and the
    // normals work, and back faces are culled (seen from inside, the shading would be wrong).
    std::vector<float> shades;
    // Every second pixel of a 100 by 120 window around the centre is sampled, 50 times 60 or 3000
    // pixels, which is plenty to meet each visible face.
    for (int y = 100; y < 220; y += 2)
        for (int x = 40; x < 140; x += 2) {
            const Color c = img.GetPixel(x, y);
            if (Near(c, kClear)) continue;
            bool known = false;
            // A red value within 0.03 of a recorded shade counts as that shade. With 0.50
            // recorded, 0.52 is the same shade and 0.56 is added as a new one, so rounding within
            // a face does not raise the count.
            for (float s : shades)
                known = known || std::fabs(s - c.x) < 0.03f;
            if (!known) shades.push_back(c.x);
        }
    EXPECT_GE(shades.size(), 3u);
}

TEST_F(RenderSmokeTest, ScreenAxesMatchTheWorld) {
    // +x right and +y up: a green box to the right and a blue one above show there, and the
    // projection agrees with Camera::WorldToScreenPoint.
    Camera* cam = MakeCamera({0, 0, -10});
    // Unlit keeps the pure colours, since this scene has no light and the pixels are compared with
    // green and blue themselves.
    MakeBox("Right", {2.5f, 0, 0}, Colors::green, Shaders::Unlit);
    MakeBox("Up", {0, 5, 0}, Colors::blue, Shaders::Unlit);
    const Image img = Shoot("axes.png");
    for (auto [pos, color] :
         {std::pair{Vector3(2.5f, 0, 0), Colors::green}, {Vector3(0, 5, 0), Colors::blue}}) {
        const Vector3 s = cam->WorldToScreenPoint(pos);
        // Screen y counts up from the bottom while image rows count down from the top, so a screen
        // y of 298 is row 320 - 1 - 298 = 21.
        const int px = static_cast<int>(s.x),
                  py = img.height - 1 - static_cast<int>(s.y); // image rows top first
        EXPECT_TRUE(Near(img.GetPixel(px, py), color)) << "expected the box at screen " << s.x << "," << s.y;
    }
    // The screen centre is (90, 160). These two checks fix the direction of the axes: a projection
    // mirrored in the same way as the drawing could still pass the pixel checks above.
    EXPECT_GT(cam->WorldToScreenPoint({2.5f, 0, 0}).x, 90.0f);
    EXPECT_GT(cam->WorldToScreenPoint({0, 5, 0}).y, 160.0f);
}

TEST_F(RenderSmokeTest, InstancedCoinsAndMergedPieceCostAFewDrawCalls) {
    MakeCamera({0, 3, -12});
    // One mesh and one material are made outside the loop and shared by all forty coins. That
    // sharing is what lets them be drawn as a single instanced batch.
    auto coinMesh = Primitives::Cylinder(0.3f, 0.1f, 10, Colors::yellow);
    auto coinMat = MakeMaterial("Coin", Shaders::Lit, Colors::yellow);
    for (int i = 0; i < 40; ++i) {
        GameObject* go = Create("Coin");
        // Eight columns centred on x = 0 and five rows 0.8 apart; i / 8 is an integer division.
        // Coin 13 is in column 5, row 1, so it sits at (1.5, 0.8).
        go->transform().SetPosition({(i % 8) - 3.5f, (i / 8) * 0.8f, 0});
        go->transform().SetRotation(Euler(90, 0, 0));
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = coinMesh;
        r->SetSharedMaterial(coinMat);
    }
    const Image img = Shoot("coins.png");
    // The statistics belong to the frame Shoot has just stepped, so they have to be read before
    // another frame is drawn.
    const RenderStats& s = Display::lastFrameStats();
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.instancedBatches, 1);
    // Triangles are counted for every instance, not once for the batch.
    EXPECT_EQ(s.triangles, 40 * static_cast<int>(coinMesh->triangleCount()));
    // Every coin of the middle row was drawn, not only the first instance.
    int yellow = 0;
    const Camera* cam = Camera::main();
    // Indices 8 to 15 all have i / 8 == 1, which is the row at y = 0.8. The positions repeat the
    // formula used to place the coins, so the two must change together.
    for (int i = 8; i < 16; ++i) {
        const Vector3 p = cam->WorldToScreenPoint({(i % 8) - 3.5f, 0.8f, 0});
        const Color c = img.GetPixel(static_cast<int>(p.x), img.height - 1 - static_cast<int>(p.y));
        // The Lit shader alters the exact yellow, so the test asks only for strong red and little
        // blue. The clear colour, with red 0.2 and blue 0.6, fails on both counts.
        yellow += (c.x > 0.4f && c.z < 0.3f) ? 1 : 0;
    }
    EXPECT_EQ(yellow, 8);
}

// The packed GPU copy: a mesh without normals, UVs or colours reads the defaults (up, 0, white),
// and one too big for 16-bit indices keeps 32-bit ones. All three boxes face every side up to the
// light, so all three must show the one shade.
TEST_F(RenderSmokeTest, MeshesWithoutSomeAttributesOrWithManyVerticesDrawLikeTheFullOne) {
    MakeCamera({0, 0, -12}); // wide enough for three boxes on the narrow screen
    GameObject* sun = Create("Sun");
    sun->transform().SetRotation(Euler(90, 0, 0)); // straight down
    sun->AddComponent<Light>();
    const Color color(0.8f, 0.5f, 0.2f, 1);
    MeshRenderer* full = MakeBox("Full", {-2, 0, 0}, color);
    // Even the side faces get an upward normal here, matching the default that the bare box falls
    // back on. With the box's real normals the shades would differ.
    full->mesh->normals.assign(full->mesh->vertexCount(), {0, 1, 0});
    // Each direct edit of a mesh's arrays in this test is followed by MarkChanged before anything
    // is drawn.
    full->mesh->MarkChanged();
    MeshRenderer* bare = MakeBox("Bare", {0, 0, 0}, color);
    bare->mesh->normals.clear();
    bare->mesh->uvs.clear();
    bare->mesh->colors.clear();
    bare->mesh->MarkChanged();
    MeshRenderer* big = MakeBox("Big", {2, 0, 0}, color);
    {
        // The box's corners after 70,000 unused ones far away: its indices pass 65,535.
        Mesh& m = *big->mesh;
        const size_t pad = 70000;
        // Padding goes in at the front so that the box's own vertices move up by 70,000. Added at
        // the end, it would leave the indices small and the 32-bit path untested.
        m.positions.insert(m.positions.begin(), pad, Vector3(500, 500, 500));
        // Uses the new size, so it must follow the insertion into positions. Normals are replaced
        // outright, while UVs and colours are only padded and keep the box's values.
        m.normals.assign(m.positions.size(), {0, 1, 0});
        m.uvs.insert(m.uvs.begin(), pad, Vector2(0));
        m.colors.insert(m.colors.begin(), pad, Colors::white);
        // Every index moves with its vertex: index 0 becomes 70000, which no longer fits in 16
        // bits.
        for (uint32_t& i : m.indices)
            i += static_cast<uint32_t>(pad);
        m.MarkChanged();
        ASSERT_TRUE(m.Validate());
    }
    // The rotation turns the normals too, so all three boxes need the same one to end up with the
    // same shade.
    for (MeshRenderer* r : {full, bare, big})
        r->transform().SetRotation(Euler(20, 30, 0));
    const Image img = Shoot("attributes.png");
    const Camera* cam = Camera::main();
    // Reads the pixel where a world point is projected, flipping y as the image's rows run from
    // the top. For a box's centre this is the colour of the face in front of it.
    auto at = [&](const Vector3& p) {
        const Vector3 s = cam->WorldToScreenPoint(p);
        return img.GetPixel(static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y));
    };
    const Color ref = at({-2, 0, 0});
    EXPECT_FALSE(Near(ref, kClear)) << "the full box must be drawn";
    EXPECT_GT(ref.x, ref.z);
    EXPECT_TRUE(Near(at({0, 0, 0}), ref)) << "defaults of the bare box";
    EXPECT_TRUE(Near(at({2, 0, 0}), ref)) << "the box behind 70,000 vertices";
    EXPECT_TRUE(Near(at({2, 0.35f, 0}), ref));
}

TEST_F(RenderSmokeTest, CanvasTextDrawsOverTheScene) {
    MakeCamera({0, 0, -4});
    FontPtr font = Font::Default();
    ASSERT_NE(font, nullptr);
    TextStyle style;
    style.size = 40;
    style.color = Colors::white;
    style.align = TextAlign::Center;
    style.outlineWidth = 2;
    // Both calls are made before Shoot, so the queued quads are there when the frame is drawn. The
    // quad has no texture and shows its plain colour.
    Canvas2D::Main().DrawQuad(Rect{0, 0, 180, 40}, nullptr, Colors::red);
    Canvas2D::Main().DrawText(*font, "Ab", Rect{0, 200, 180, 60}, style);
    const Image img = Shoot("text.png");
    // Row 300 is 19 pixels up from the bottom, inside the quad's 0 to 40.
    EXPECT_TRUE(Near(img.GetPixel(90, 300), Colors::red)) << "quad at the bottom (y up)";
    int white = 0, black = 0;
    // The text rectangle covers y from 200 to 260 counted from the bottom, which is rows 60 to 119
    // of the image.
    for (int y = 320 - 260; y < 320 - 200; ++y)
        for (int x = 40; x < 140; ++x) {
            const Color c = img.GetPixel(x, y);
            // Only nearly pure white or black is counted. Blended edge pixels and the clear colour
            // fall in neither group.
            white += (c.x > 0.95f && c.y > 0.95f && c.z > 0.95f) ? 1 : 0;
            black += (c.x < 0.05f && c.y < 0.05f && c.z < 0.05f) ? 1 : 0;
        }
    EXPECT_GT(white, 60) << "glyph fill";
    EXPECT_GT(black, 40) << "glyph outline";
    // Row 100 is inside the text rectangle but left of the centred letters, so text must leave its
    // background untouched.
    EXPECT_TRUE(Near(img.GetPixel(5, 100), kClear));
}

} // namespace
