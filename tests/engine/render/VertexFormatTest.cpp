/*
 * Checks the packed bytes that vertices are turned into for the GPU. Normals go through PackNormal
 * and back, and the bits themselves are compared as well. For whole meshes, LayoutFor decides from
 * the arrays present which attributes exist and at what offset, and PackVertices then writes the
 * vertices one after another by that layout. The largest vertex count that 16-bit indices can
 * serve is checked too.
 */
#include "engine/render/VertexFormat.h"

#include "engine/render/Mesh.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;

namespace {

TEST(VertexFormatTest, PackedNormalsComeBackWithinAStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0}},
        {{0, -1, 0}, {0, -1, 0}},
        {{0, 0, 1}, {0, 0, 1}},
        {glm::normalize(Vector3(1, -2, 3)), glm::normalize(Vector3(1, -2, 3))},
        {{-0.3f, 0.0f, -0.954f}, {-0.3f, 0.0f, -0.954f}},
        {{2, -3, 0}, {1, -1, 0}}, // out of range: clamped, not wrapped into the other sign
        {{nan, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 back = UnpackNormal(PackNormal(c.in));
        // Each component is stored in 511 steps per unit, so rounding may be off by half a step,
        // about 0.001, plus a little for float arithmetic.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], c.out[k], 0.5f / 511.0f + 1e-6f) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
    // The bit layout GL_INT_2_10_10_10_REV reads: x lowest, two's complement, w zero.
    EXPECT_EQ(PackNormal({1, 0, 0}), 511u);
    // -1 is stored as -511, which in ten bits of two's complement is 1024 - 511 = 513 = 0x201,
    // moved up ten bits into y's place.
    EXPECT_EQ(PackNormal({0, -1, 0}), 0x201u << 10);
    EXPECT_EQ(PackNormal({0, 0, 1}) >> 30, 0u);
}

TEST(VertexFormatTest, LayoutHoldsOnlyWhatTheMeshHas) {
    Mesh full;
    full.positions = {{1, 2, 3}, {4, 5, 6}};
    full.normals = {{0, 1, 0}, {1, 0, 0}};
    full.colors = {{1, 0.5f, 0, 1}, {1.5f, -1, 0.25f, 0}};
    full.uvs = {{0.125f, 0.75f}, {3, -2}};
    Mesh bare;
    bare.positions = full.positions;
    Mesh stray = full; // normals for one vertex of two: read as none, never past the end
    stray.normals.pop_back();
    // A position takes 12 bytes, a normal 4, a colour 4 and a UV 8, 28 in all. An absent attribute
    // has offset -1 and the later ones move up, so without normals the colour starts at 12 and the
    // stride is 24.
    struct Case {
        const Mesh* mesh;
        size_t stride;
        int normal, color, uv;
    } cases[] = {{&full, 28, 12, 16, 20}, {&bare, 12, -1, -1, -1}, {&stray, 24, -1, 12, 16}};
    for (const Case& c : cases) {
        const VertexLayout l = LayoutFor(*c.mesh);
        EXPECT_EQ(l.stride, c.stride);
        EXPECT_EQ(l.normal, c.normal);
        EXPECT_EQ(l.color, c.color);
        EXPECT_EQ(l.uv, c.uv);
    }

    const VertexLayout l = LayoutFor(full);
    std::vector<uint8_t> out;
    PackVertices(full, l, out);
    ASSERT_EQ(out.size(), 2 * l.stride);
    // The second vertex is checked, so a wrong stride would show.
    const uint8_t* v1 = out.data() + l.stride;
    Vector3 p;
    Vector2 uv;
    uint32_t n = 0;
    // memcpy reads typed values out of a byte buffer without breaking alignment or aliasing rules.
    std::memcpy(&p, v1, 12);
    std::memcpy(&n, v1 + l.normal, 4);
    std::memcpy(&uv, v1 + l.uv, 8);
    EXPECT_EQ(p, Vector3(4, 5, 6));
    EXPECT_EQ(n, PackNormal({1, 0, 0}));
    EXPECT_EQ(uv, Vector2(3, -2)); // UVs stay exact floats, repeats included
    // 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 = 63.75 becomes 64, while 1.5 and -1 are
    // clamped to 255 and 0.
    const uint8_t c0[4] = {255, 128, 0, 255}, c1[4] = {255, 0, 64, 0}; // rounded, clamped
    EXPECT_EQ(std::memcmp(out.data() + l.color, c0, 4), 0);
    EXPECT_EQ(std::memcmp(v1 + l.color, c1, 4), 0);

    // 65536 vertices have 65535 as their highest index, the largest 16-bit value. One more vertex
    // needs a wider index.
    EXPECT_TRUE(FitsShortIndices(65536));
    EXPECT_FALSE(FitsShortIndices(65537));
}

} // namespace
