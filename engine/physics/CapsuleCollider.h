#pragma once
// A capsule: centre, radius and total height (end caps included) along a local axis (0 x, 1 y, 2 z).
// A height below twice the radius gives a sphere.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ShapeChanged();
    }
    void SetRadius(float r) {
        radius_ = r;
        ShapeChanged();
    }
    void SetHeight(float h) {
        height_ = h;
        ShapeChanged();
    }
    void SetDirection(int axis) {
        direction_ = axis;
        ShapeChanged();
    }
    const char* TypeName() const override { return "CapsuleCollider"; }

protected:
    bool LocalShape(ColliderShape& out) const override;

private:
    Vector3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
