#pragma once
// A sphere: centre and radius in the object's local frame (scaled by the largest axis of the scale).

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    float radius() const { return radius_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ShapeChanged();
    }
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }
    const char* TypeName() const override { return "SphereCollider"; }

protected:
    bool LocalShape(ColliderShape& out) const override;

private:
    Vector3 center_{0.0f};
    float radius_ = 0.5f;
};

} // namespace engine
