#pragma once
// The GPU's copy of a mesh, packed: what a vertex costs in driver memory (on a phone, in the GPU's
// share of its RAM). Positions and UVs stay floats (UVs address texels of atlases, where half
// floats would be off by a texel); a normal is three signed 10-bit numbers in one word (lighting
// moves by at most 1/1022 of a unit normal); colours are four bytes, as they always were on the
// GPU. An attribute the mesh does not have takes no room: the shader reads its default instead
// (normal up, UV 0, colour white). Indices are 16-bit when every vertex fits.
//
// Pure data, no GL: the backend points its attributes at the offsets given here.

#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Mesh;

struct VertexLayout {
    size_t stride = 12; ///< bytes per vertex
    // Byte offsets in a vertex; -1 when the mesh has no such attribute.
    int normal = -1, color = -1, uv = -1;
};

/// The layout of `mesh`'s packed vertices (position always; normals, colours, UVs when it has them).
VertexLayout LayoutFor(const Mesh& mesh);
/// `mesh`'s vertices packed by `layout` into `out` (resized to vertexCount * stride).
void PackVertices(const Mesh& mesh, const VertexLayout& layout, std::vector<uint8_t>& out);
/// A unit normal as GL_INT_2_10_10_10_REV, normalised: x in the low ten bits, w zero.
uint32_t PackNormal(const Vector3& n);
/// The normal a GLES 3.0 driver reads back from a packed one.
Vector3 UnpackNormal(uint32_t packed);
/// True when `vertexCount` vertices are addressed by 16-bit indices.
inline bool FitsShortIndices(size_t vertexCount) {
    return vertexCount <= 65536;
}

} // namespace engine
