#include "engine/render/Bounds.h"

namespace engine {

Bounds Bounds::Transformed(const Matrix4& m) const {
    // Arvo's method: the new extents are the absolute rotation-scale matrix applied to the old ones.
    Bounds out;
    out.center = Vector3(m * Vector4(center, 1.0f));
    const glm::mat3 r(m);
    const glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    out.extents = a * extents;
    return out;
}

Frustum::Frustum(const Matrix4& vp) {
    // Gribb-Hartmann extraction; glm is column-major, so row i is (m[0][i], m[1][i], m[2][i], m[3][i]).
    auto row = [&](int i) { return Vector4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : planes_) {
        const float len = glm::length(Vector3(p));
        if (len > 0.0f) p /= len;
    }
}

bool Frustum::Intersects(const Bounds& b) const {
    for (const auto& p : planes_) {
        const Vector3 n(p);
        const float r = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
    }
    return true;
}

} // namespace engine
