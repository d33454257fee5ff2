#pragma once
// The capsule mover. Move(delta) sweeps an upright capsule through the solid colliders of the layers
// the collision matrix lets this object's layer meet, slides along what it hits, climbs slopes up to
// slopeLimit, steps up ledges up to stepOffset and stops at walls without entering them. Triggers
// never block it, and it is not itself part of the collision world (the character's trigger capsule
// is what other colliders meet).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

#include <cstdint>
#include <memory>

namespace engine {

class Collider;
struct MoverBody;

/// Which sides of the capsule touched something during the last Move (bits).
enum CollisionFlags : uint32_t {
    CollisionFlagsNone = 0,
    CollisionFlagsSides = 1,
    CollisionFlagsAbove = 2,
    CollisionFlagsBelow = 4,
};

class CharacterController : public Component {
public:
    CharacterController();
    ~CharacterController() override;

    // Shape, in the object's local frame; changes apply at the next Move or query.
    Vector3 center{0.0f};
    float height = 2.0f; ///< total, end caps included
    float radius = 0.5f;
    /// Gap kept between the capsule and what it touches, so the next sweep does not start inside it.
    float skinWidth = 0.08f;
    /// Highest ledge the capsule walks onto without jumping.
    float stepOffset = 0.3f;
    /// Steepest walkable slope in degrees; steeper surfaces act as walls.
    float slopeLimit = 45.0f;
    /// With false, Move goes where it is told without colliding.
    bool detectCollisions = true;

    /// Moves by `delta` world units, resolving collisions at once; returns the CollisionFlags bits.
    /// A disabled controller, or a delta or position that is not finite, leaves the object in place.
    uint32_t Move(const Vector3& delta);

    /// Whether the last Move touched a surface below.
    bool isGrounded() const { return isGrounded_; }
    uint32_t collisionFlags() const { return flags_; }
    /// The world capsule's axis-aligned box.
    ColliderBounds bounds() const;
    /// The collider hit below by the last Move (nullptr when none); valid until colliders change.
    Collider* groundCollider() const;

    void OnDisable() override;
    const char* TypeName() const override { return "CharacterController"; }

private:
    struct Capsule {
        Vector3 centre{0.0f};
        float radius = 0.5f;
        float halfHeight = 0.5f; // between the end sphere centres
    };
    bool WorldCapsule(Capsule& out) const;

    std::unique_ptr<MoverBody> body_;
    uint32_t flags_ = CollisionFlagsNone;
    bool isGrounded_ = false;
};

} // namespace engine
