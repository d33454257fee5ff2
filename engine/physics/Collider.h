#pragma once
// Base of the box, capsule and sphere colliders. A collider takes part in the collision world while
// it is enabled on an active object; its layer and tag are its object's. Colliders under a kinematic
// Rigidbody are "watched": each physics step their overlaps are recomputed and pairs that begin or
// end are reported to both sides (onTriggerEnter / onTriggerExit and the components' OnTriggerEnter /
// OnTriggerExit hooks).
//
// Shape values go through setters so the world learns of the change at once; the scene loader
// declares them as fields with those setters.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

#include <memory>

namespace engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderBody;

/// World-space description of a collider's shape (after the object's scale).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 position{0.0f};          ///< world centre
    Quaternion rotation{1, 0, 0, 0}; ///< world rotation
    Vector3 halfExtents{0.5f};       ///< box
    float radius = 0.5f;             ///< sphere, capsule
    float halfHeight = 0.0f;         ///< capsule: half the distance between its end sphere centres
    int axis = 1;                    ///< capsule: 0 x, 1 y, 2 z (local)
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on) { isTrigger_ = on; }
    int layer() const;
    /// The Rigidbody on this object or the nearest ancestor that has one (looked up when enabled).
    Rigidbody* attachedRigidbody() const;

    /// World axis-aligned box of the shape at the transform's current pose.
    ColliderBounds bounds() const;
    /// The world shape at the transform's current pose; false when the shape or pose is not usable.
    bool WorldShape(ColliderShape& out) const;

    /// Raised with the other collider when a trigger pair that includes this collider begins / ends.
    Event<Collider&> onTriggerEnter;
    Event<Collider&> onTriggerExit;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Collider"; }

protected:
    /// The shape in the object's local frame, before scale; false (after a warning) if degenerate.
    virtual bool LocalShape(ColliderShape& out) const = 0;
    /// Shape values changed: the world rebuilds the shape before its next use.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    /// nullptr when usable, else what is wrong (for the world's warning).
    const char* ComputeWorldShape(ColliderShape& out) const;
    std::unique_ptr<ColliderBody> body_;
    bool isTrigger_ = false;
};

} // namespace engine
