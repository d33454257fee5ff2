#pragma once
// An axis-aligned box in world space (a collider's `bounds`). Named apart from the renderer's
// `Bounds` (centre and extents) so that both rooms can be used in one translation unit.

#include "engine/core/Math.h"

namespace engine {

struct ColliderBounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool Intersects(const ColliderBounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
};

} // namespace engine
