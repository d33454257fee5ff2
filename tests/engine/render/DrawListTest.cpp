// Culling, batching and draw-call counting work out without a GL context.

#include "engine/render/DrawList.h"

#include "engine/render/Camera.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatching.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Holds one camera at the origin looking along +z, and the list under test. A test adds renderers,
// calls Build for each frame it wants, then reads the batches and counts.
class DrawListTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        GameObject* go = Create("Camera");
        cam = go->AddComponent<Camera>();
        // Puts the far plane where a box at z 150 is out of reach and one at 60 is not.
        cam->farClipPlane = 100.0f;
    }
    MeshRenderer* Add(const Vector3& pos, MeshPtr mesh, std::vector<MaterialPtr> mats) {
        GameObject* go = Create("R");
        go->transform().SetPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->SetSharedMaterials(std::move(mats));
        return r;
    }
    // Plays one frame. Both calls get the same new frame number, and the list is built first so
    // that the visibility update follows this frame's culling.
    const DrawList& Build() {
        list.Build(*cam, ++frame);
        Renderer::UpdateVisibility(frame);
        return list;
    }
    Camera* cam = nullptr;
    DrawList list;
    uint64_t frame = 0;
    MeshPtr box = Primitives::Box();
    MaterialPtr mat = MakeMaterial("Mat");
};

TEST_F(DrawListTest, CullsByWorldBoundsLayersAndState) {
    MeshRenderer* inFront = Add({0, 0, 10}, box, {mat});
    MeshRenderer* behind = Add({0, 0, -10}, box, {mat});
    MeshRenderer* beyondFar = Add({0, 0, 150}, box, {mat});
    // Well within the depth range but six times as far sideways as ahead, so a side plane has to
    // reject it.
    MeshRenderer* farSide = Add({60, 0, 10}, box, {mat});
    // The unit box spans z from -0.3 to 0.7, so part of it is still in view.
    MeshRenderer* edge = Add({0, 0, 0.2f}, box, {mat}); // straddles the near plane
    MeshRenderer* otherLayer = Add({0, 0, 20}, box, {mat});
    otherLayer->gameObject()->SetLayer(5);
    // Clears bit 5 and leaves the others set, which hides layer 5 from this camera.
    cam->cullingMask = ~(1u << 5);
    MeshRenderer* off = Add({0, 0, 30}, box, {mat});
    off->SetEnabled(false);
    MeshRenderer* noMaterials = Add({0, 0, 40}, box, {});

    Build();
    EXPECT_EQ(list.stats().visibleRenderers, 2);
    // Eight renderers exist but five are counted. The three culled match those whose bounds miss
    // the view; a masked layer, a disabled renderer and an empty material list add to neither
    // count.
    EXPECT_EQ(list.stats().culledRenderers, 3);
    EXPECT_TRUE(inFront->isVisible());
    EXPECT_TRUE(edge->isVisible());
    for (Renderer* r : {static_cast<Renderer*>(behind), static_cast<Renderer*>(beyondFar),
                        static_cast<Renderer*>(farSide), static_cast<Renderer*>(otherLayer),
                        static_cast<Renderer*>(off), static_cast<Renderer*>(noMaterials)})
        EXPECT_FALSE(r->isVisible());
}

TEST_F(DrawListTest, VisibilityChangesAreReportedOnce) {
    MeshRenderer* r = Add({0, 0, 10}, box, {mat});
    std::vector<bool> seen;
    auto conn = r->onVisibleChanged.Connect([&](bool v) { seen.push_back(v); });
    Build();
    Build();
    r->transform().SetPosition({0, 0, -10});
    Build();
    r->transform().SetPosition({0, 0, 10});
    Build();
    r->SetEnabled(false);
    // The first build reports true and the second nothing, the move behind the camera reports
    // false and the move back true. The last false comes from SetEnabled itself, with no build
    // after it.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DrawListTest, IdenticalMeshesAreInstancedAndDistinctOnesDrawnAlone) {
    // The frame of the benchmark: 300 different meshes and 500 coins of one mesh and material.
    MeshPtr coin = Primitives::Cylinder(0.5f, 0.1f, 12);
    MaterialPtr coinMat = MakeMaterial("Coin");
    // Fifteen rows of twenty, x from -10 to 9 and y from -7 to 7, small enough at depth 50 to stay
    // in view. Box() is called anew for each renderer, so no two share a mesh.
    for (int i = 0; i < 300; ++i)
        Add({(i % 20) - 10.0f, (i / 20) - 7.0f, 50}, Primitives::Box(), {mat});
    for (int i = 0; i < 500; ++i)
        Add({(i % 25) - 12.0f, (i / 25) - 10.0f, 60}, coin, {coinMat});
    Build();
    // 300 single boxes plus one instanced batch for the coins.
    EXPECT_EQ(list.stats().drawCalls, 301);
    EXPECT_EQ(list.stats().instancedBatches, 1);
    EXPECT_EQ(list.stats().triangles, 300 * 12 + 500 * static_cast<int>(coin->triangleCount()));
    list.instancing = false;
    Build();
    // Without instancing the coins cost one draw apiece: 300 + 500.
    EXPECT_EQ(list.stats().drawCalls, 800);
}

TEST_F(DrawListTest, AMergedPieceCostsOneDrawPerMaterial) {
    MaterialPtr rails = MakeMaterial("Rails"), ground = MakeMaterial("Ground");
    std::vector<MergePart> parts;
    // The last field is the material slot: even boxes go to slot 0 and odd ones to slot 1, ten in
    // each.
    for (int i = 0; i < 20; ++i)
        parts.push_back({box.get(), glm::translate(Matrix4(1.0f), Vector3(0, 0, i * 2.0f)), 0, i % 2});
    MeshPtr merged = MergeMeshes(parts, "Piece");
    ASSERT_EQ(merged->subMeshCount(), 2);
    Add({0, 0, 10}, merged, {rails, ground});
    Build();
    ASSERT_EQ(list.batches().size(), 2u);
    EXPECT_EQ(list.stats().triangles, 20 * 12);
    // Ten boxes of 12 triangles with 3 indices each make 360.
    EXPECT_EQ(list.batches()[0].mesh->GetSubMesh(list.batches()[0].subMesh).indexCount, 10u * 36u);
}

TEST_F(DrawListTest, TransparentDrawsAfterOpaqueFarthestFirst) {
    MaterialPtr glass = MakeMaterial("Glass", Shaders::Transparent);
    // Separate meshes let the checks below tell the two panes apart by pointer.
    MeshRenderer* nearGlass = Add({0, 0, 5}, Primitives::Box(), {glass});
    MeshRenderer* farGlass = Add({0, 0, 50}, Primitives::Box(), {glass});
    Add({0, 0, 20}, box, {mat});
    Build();
    ASSERT_EQ(list.batches().size(), 3u);
    // Batches before this index are opaque. The opaque box comes first although it was added last,
    // because blending needs what lies behind already drawn.
    EXPECT_EQ(list.opaqueEnd(), 1u);
    EXPECT_EQ(list.batches()[1].mesh, farGlass->mesh.get());
    EXPECT_EQ(list.batches()[2].mesh, nearGlass->mesh.get());
}

TEST_F(DrawListTest, SwappedMaterialListIsWhatGetsDrawn) {
    // The track swaps a renderer's list by names (normal <-> "_fadeout"); the next frame draws it.
    MaterialPtr wall = MakeMaterial("Wall"), roof = MakeMaterial("Roof");
    MaterialPtr wallFade = MakeMaterial("Wall_fadeout", Shaders::Fade);
    std::vector<MergePart> parts{{box.get(), Matrix4(1.0f), 0, 0}, {box.get(), Matrix4(1.0f), 0, 1}};
    MeshRenderer* r = Add({0, 0, 10}, MergeMeshes(parts), {wall, roof});
    Build();
    std::vector<MaterialPtr> swapped;
    // Wall plus the suffix matches the fade material and is replaced; Roof has no counterpart and
    // stays. Keeping the order matters, since a material's position picks the sub-mesh it draws.
    for (const auto& m : r->sharedMaterials())
        swapped.push_back(m->name + "_fadeout" == wallFade->name ? wallFade : m);
    r->SetMaterials(swapped);
    Build();
    std::vector<std::string> drawn;
    for (const auto& b : list.batches())
        drawn.push_back(b.material->name);
    // Roof is drawn first despite being the second slot, since the faded wall now belongs with the
    // transparent batches.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Roof", "Wall_fadeout"}));
    EXPECT_EQ(r->sharedMaterials()[0], wallFade);
}

} // namespace

namespace {

TEST_F(DrawListTest, StaticBatchingTurnsAPieceIntoOneDrawPerMaterial) {
    MaterialPtr rails = MakeMaterial("Rails"), ground = MakeMaterial("Ground");
    GameObject* piece = Create("Piece");
    piece->transform().SetPosition({0, 0, 20});
    for (int i = 0; i < 12; ++i) {
        GameObject* part = Create("Part", piece);
        part->transform().SetLocalPosition({0, 0, static_cast<float>(i)});
        auto* r = part->AddComponent<MeshRenderer>();
        r->mesh = Primitives::Box();
        // Parts 0, 3, 6 and 9 get rails and the other eight get ground.
        r->SetSharedMaterial(i % 3 ? ground : rails);
    }
    Build();
    EXPECT_EQ(list.stats().drawCalls, 12);
    const int triangles = list.stats().triangles;
    MeshRenderer* combined = StaticBatching::Combine(piece);
    ASSERT_NE(combined, nullptr);
    Build();
    // One draw for each of the two materials. Were the twelve parts still drawn beside the merged
    // mesh, this would be 14.
    EXPECT_EQ(list.stats().drawCalls, 2);
    EXPECT_EQ(list.stats().triangles, triangles);
    // The merged mesh sits where the parts were: its world bounds span them.
    EXPECT_NEAR(combined->bounds().min().z, 19.5f, 1e-4f);
    // Part centres run from z 20 to 31, and half a box on either side gives 19.5 to 31.5.
    EXPECT_NEAR(combined->bounds().max().z, 31.5f, 1e-4f);
    // Combining again replaces the merged mesh instead of stacking a second one.
    StaticBatching::Combine(piece);
    Build();
    // A second merged mesh stacked on the first would make this 4.
    EXPECT_EQ(list.stats().drawCalls, 2);
}

} // namespace
