#pragma once
// A box: centre and size in the object's local frame. Rotated boxes serve as ramps.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    const Vector3& size() const { return size_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ShapeChanged();
    }
    /// Every component must be above zero; a degenerate box is kept out of the world with a warning.
    void SetSize(const Vector3& s) {
        size_ = s;
        ShapeChanged();
    }
    const char* TypeName() const override { return "BoxCollider"; }

protected:
    bool LocalShape(ColliderShape& out) const override;

private:
    Vector3 center_{0.0f};
    Vector3 size_{1.0f};
};

} // namespace engine
