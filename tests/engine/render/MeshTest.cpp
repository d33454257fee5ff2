#include "engine/render/GpuResources.h"
#include "engine/render/Primitives.h"
#include "support/SceneFixture.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// Every triangle of a convex solid must face away from a point inside it, with the stored normal
// agreeing: the back-face culling and lighting both rely on it.
void ExpectOutward(const Mesh& m, const std::string& what, const Vector3& inside = Vector3(0.0f)) {
    ASSERT_TRUE(m.Validate()) << what;
    int bad = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                      c = m.positions[m.indices[i + 2]];
        const Vector3 n = glm::cross(b - a, c - a);
        const Vector3 centroid = (a + b + c) / 3.0f;
        if (glm::length(n) < 1e-8f) continue;
        if (glm::dot(n, centroid - inside) <= 0.0f) ++bad;
        if (glm::dot(m.normals[m.indices[i]], n) <= 0.0f) ++bad;
    }
    EXPECT_EQ(bad, 0) << what;
}

TEST(MeshTest, PrimitivesFaceOutward) {
    ExpectOutward(*Primitives::Box({2, 1, 3}), "box");
    ExpectOutward(*Primitives::Wedge({2, 1, 3}), "wedge", {0, -0.25f, 0.5f}); // the slope passes the origin
    ExpectOutward(*Primitives::Cylinder(0.5f, 2.0f, 9), "cylinder");
    ExpectOutward(*Primitives::Cone(0.5f, 2.0f, 7), "cone");
    ExpectOutward(*Primitives::Sphere(1.0f, 10, 6), "sphere");
    EXPECT_EQ(Primitives::Box()->triangleCount(), 12u);
    const Bounds b = Primitives::Wedge({2, 1, 3})->bounds();
    EXPECT_EQ(b.size(), Vector3(2, 1, 3));
}

TEST(MeshTest, MergeKeepsWindingUnderMirrorsAndGroupsBySlot) {
    auto box = Primitives::Box({1, 1, 1}, Colors::red);
    auto cone = Primitives::Cone();
    std::vector<MergePart> parts{
        {box.get(), glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1)), 0, 1}, // mirrored
        {cone.get(), glm::scale(Matrix4(1.0f), Vector3(2, 2, 2)), 0, 0, Colors::gray},
    };
    MeshPtr merged = MergeMeshes(parts);
    ASSERT_EQ(merged->subMeshCount(), 2);
    EXPECT_EQ(merged->GetSubMesh(0).indexCount, cone->indices.size());
    EXPECT_EQ(merged->GetSubMesh(1).indexCount, box->indices.size());
    EXPECT_EQ(merged->GetSubMesh(1).indexStart, cone->indices.size());
    ExpectOutward(*merged, "merged");
    EXPECT_EQ(merged->colors.back(), Colors::gray * Colors::white);
    EXPECT_EQ(merged->vertexCount(), box->vertexCount() + cone->vertexCount());
}

// Bare meshes (no normals, UVs or colours), a skipped slot, parts to leave out and a stray index
// past the last whole triangle: the merge must still line every index up with its own vertices.
TEST(MeshTest, MergeFillsMissingDataAndLeavesGapsAndStraysOut) {
    Mesh bare("Bare");
    bare.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    bare.indices = {0, 1, 2, 3}; // the 4th index is no triangle
    auto box = Primitives::Box({1, 1, 1}, Colors::red);
    const Matrix4 up = glm::translate(Matrix4(1.0f), Vector3(0, 10, 0));
    std::vector<MergePart> parts{
        {box.get(), Matrix4(1.0f), 0, 2},
        {nullptr, Matrix4(1.0f), 0, 5}, // no mesh: no slot either
        {&bare, up, 0, 0, Colors::gray},
        {box.get(), Matrix4(1.0f), 0, -1}, // left out
        {box.get(), up, 0, 2},
    };
    MeshPtr m = MergeMeshes(parts);
    ASSERT_TRUE(m->Validate());
    ASSERT_EQ(m->subMeshCount(), 3);
    EXPECT_EQ(m->GetSubMesh(0).indexCount, 3u);
    EXPECT_EQ(m->GetSubMesh(1).indexCount, 0u);
    EXPECT_EQ(m->GetSubMesh(2).indexStart, 3u);
    EXPECT_EQ(m->GetSubMesh(2).indexCount, 2 * box->indices.size());
    ASSERT_EQ(m->vertexCount(), 2 * box->vertexCount() + bare.positions.size());
    // The bare triangle sits after the first box, moved up, facing up by default, tinted white * gray.
    const size_t b = box->vertexCount();
    EXPECT_EQ(m->indices[0], b);
    EXPECT_EQ(m->positions[b + 2], Vector3(0, 11, 0));
    EXPECT_EQ(m->normals[b], Vector3(0, 1, 0));
    EXPECT_EQ(m->uvs[b], Vector2(0.0f));
    EXPECT_EQ(m->colors[b], Colors::white * Colors::gray);
    // Both boxes share slot 2, each pointing at its own copy of the vertices.
    const size_t n = box->indices.size(), second = b + bare.positions.size();
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(m->indices[3 + i], box->indices[i]);
        EXPECT_EQ(m->indices[3 + n + i], second + box->indices[i]);
    }
    EXPECT_EQ(m->positions.back(), box->positions.back() + Vector3(0, 10, 0));
}

TEST(MeshTest, ValidateReportsBrokenData) {
    LogCapture log;
    Mesh m("Broken");
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 3};
    EXPECT_FALSE(m.Validate());
    EXPECT_TRUE(log.Has("mesh 'Broken': index out of range"));
    m.indices = {0, 1, 2};
    m.uvs = {{0, 0}};
    EXPECT_FALSE(m.Validate());
    m.uvs.clear();
    EXPECT_TRUE(m.Validate());
}

// Welding must leave the drawn model exactly as it was: every triangle's corners keep their bits.
struct Corner {
    Vector3 p, n;
    Vector2 uv;
    Color c;
    bool operator==(const Corner& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
std::vector<Corner> Corners(const Mesh& m) {
    std::vector<Corner> out;
    for (uint32_t i : m.indices)
        out.push_back({m.positions[i], m.normals[i], m.uvs[i], m.colors[i]});
    return out;
}

TEST(MeshTest, WeldingSharesEqualCornersAndDrawsTheSameTriangles) {
    // Two copies of a quad built corner by corner (six corners each) in two sub-meshes: its four
    // corners are all there is.
    const MeshPtr quad = Primitives::Quad({1, 2});
    auto m = MergeMeshes({{quad.get(), Matrix4(1.0f), 0, 0}, {quad.get(), Matrix4(1.0f), 0, 1}}, "Two");
    ASSERT_EQ(m->vertexCount(), 12u);
    const std::vector<Corner> before = Corners(*m);
    const auto subMeshes = m->subMeshes;
    const uint64_t version = m->version();
    EXPECT_EQ(m->WeldVertices(), 8u);
    EXPECT_EQ(m->vertexCount(), 4u);
    EXPECT_TRUE(m->Validate());
    EXPECT_TRUE(Corners(*m) == before);
    ASSERT_EQ(m->subMeshes.size(), subMeshes.size());
    for (size_t i = 0; i < subMeshes.size(); ++i)
        EXPECT_EQ(m->subMeshes[i].indexCount, subMeshes[i].indexCount);
    EXPECT_GT(m->version(), version) << "the GPU copy must be made again";
    // A box: its faces' two triangles may differ in a normal's last bit, and then stay apart.
    auto box = Primitives::Box({1, 2, 3});
    const std::vector<Corner> boxBefore = Corners(*box);
    box->WeldVertices();
    EXPECT_LE(box->vertexCount(), 28u);
    EXPECT_TRUE(Corners(*box) == boxBefore);

    // Corners equal but for one attribute, or for the sign of a zero, stay apart.
    Mesh q("Near twins");
    q.positions = {{0, 0, 0}, {0, 0, 0}, {-0.0f, 0, 0}, {1, 0, 0}};
    q.normals.assign(4, {0, 1, 0});
    q.uvs.assign(4, {0, 0});
    q.colors = {Colors::white, Colors::red, Colors::white, Colors::white};
    q.indices = {0, 1, 3, 2, 0, 3};
    EXPECT_EQ(q.WeldVertices(), 0u);
    EXPECT_EQ(q.vertexCount(), 4u);

    // A broken mesh is left as it is (Validate logs it).
    LogCapture log;
    Mesh bad("Broken");
    bad.positions = {{0, 0, 0}, {0, 0, 0}};
    bad.indices = {0, 1, 5};
    EXPECT_EQ(bad.WeldVertices(), 0u);
    EXPECT_EQ(bad.indices[2], 5u);
}

// A model kept only on the GPU still draws: its index ranges and bounds stay when the arrays go.
// With no backend (headless) an early upload leaves the arrays alone, since nothing else has them.
TEST(MeshTest, DroppedArraysKeepWhatDrawingNeeds) {
    auto m = Primitives::Box({2, 4, 6}, Colors::white);
    m->keepArrays = false;
    const size_t indices = m->indices.size();
    const Bounds bounds = m->bounds();
    gpu::UploadNow(*m);
    EXPECT_FALSE(m->arraysDropped());
    EXPECT_FALSE(m->positions.empty());

    m->DropArrays();
    EXPECT_TRUE(m->arraysDropped());
    EXPECT_TRUE(m->positions.empty() && m->normals.empty() && m->colors.empty() && m->indices.empty());
    EXPECT_EQ(m->indexCount(), indices);
    EXPECT_EQ(m->GetSubMesh(0).indexCount, indices);
    EXPECT_EQ(m->bounds().size(), bounds.size());
}

TEST(BoundsTest, TransformedBoxHoldsTheRotatedCorners) {
    const Bounds b(Vector3(1, 0, 0), Vector3(2, 2, 2));
    const Matrix4 m = glm::translate(Matrix4(1.0f), Vector3(0, 5, 0)) * glm::mat4_cast(Euler(0, 45, 0));
    const Bounds t = b.Transformed(m);
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = b.center + b.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vector3 p = Vector3(m * Vector4(corner, 1));
        EXPECT_TRUE(Bounds(t.center, t.size() + Vector3(1e-4f)).Contains(p));
    }
}

} // namespace
