#include "engine/render/VertexFormat.h"

#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

VertexLayout LayoutFor(const Mesh& mesh) {
    // Arrays of the wrong length are refused by Mesh::Validate; here a short one counts as absent
    // rather than being read past its end.
    const size_t n = mesh.vertexCount();
    VertexLayout l;
    size_t at = 12;
    auto take = [&](size_t bytes) {
        const int off = static_cast<int>(at);
        at += bytes;
        return off;
    };
    if (n && mesh.normals.size() == n) l.normal = take(4);
    if (n && mesh.colors.size() == n) l.color = take(4);
    if (n && mesh.uvs.size() == n) l.uv = take(8);
    l.stride = at;
    return l;
}

uint32_t PackNormal(const Vector3& n) {
    auto q = [](float v) {
        // NaN goes to 0 rather than to whatever the float-to-int conversion makes of it.
        const float c = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
        const auto i = static_cast<int32_t>(std::lround(c * 511.0f));
        return static_cast<uint32_t>(i) & 0x3ffu;
    };
    return q(n.x) | (q(n.y) << 10) | (q(n.z) << 20);
}

Vector3 UnpackNormal(uint32_t p) {
    auto f = [](uint32_t bits) {
        // Sign-extend ten bits; GLES 3.0 maps -512 to -1 as it does -511.
        const int32_t v = static_cast<int32_t>(bits << 22) >> 22;
        return std::max(static_cast<float>(v) / 511.0f, -1.0f);
    };
    return {f(p & 0x3ffu), f((p >> 10) & 0x3ffu), f((p >> 20) & 0x3ffu)};
}

void PackVertices(const Mesh& mesh, const VertexLayout& l, std::vector<uint8_t>& out) {
    const size_t n = mesh.vertexCount();
    out.resize(n * l.stride);
    uint8_t* v = out.data();
    for (size_t i = 0; i < n; ++i, v += l.stride) {
        std::memcpy(v, &mesh.positions[i], 12);
        if (l.normal >= 0) {
            const uint32_t packed = PackNormal(mesh.normals[i]);
            std::memcpy(v + l.normal, &packed, 4);
        }
        if (l.color >= 0) {
            const Color& c = mesh.colors[i];
            for (int k = 0; k < 4; ++k)
                v[l.color + k] = static_cast<uint8_t>(Mathf::Clamp01(c[k]) * 255.0f + 0.5f);
        }
        if (l.uv >= 0) std::memcpy(v + l.uv, &mesh.uvs[i], 8);
    }
}

} // namespace engine
