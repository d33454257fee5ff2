#pragma once
// Axis-aligned boxes (mesh and renderer bounds) and the view frustum they are culled against.

#include "engine/core/Math.h"

#include <array>

namespace engine {

struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f}; ///< half the size on each axis

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    void Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
    bool Contains(const Vector3& p) const {
        const Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vector3 d = glm::abs(o.center - center);
        const Vector3 e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    /// The box that holds this one after `m` (rotation and scale widen it).
    Bounds Transformed(const Matrix4& m) const;
};

/// Six inward-facing planes (a·x + b·y + c·z + d >= 0 inside), taken from a view-projection matrix.
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Matrix4& viewProjection);
    /// False only when the box is wholly outside one plane (boxes near corners may pass).
    bool Intersects(const Bounds& b) const;

private:
    std::array<Vector4, 6> planes_{};
};

} // namespace engine
