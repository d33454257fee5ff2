/*
 * Turns a collider's local box, sphere or capsule into a world-space shape and an axis-aligned
 * box, and passes component events on to the PhysicsWorld. LocalShape checks the settings of one
 * collider type, ComputeWorldShape applies the object's transform to the result, and WorldShape
 * and bounds() build on that. Enabling a collider goes through PhysicsWorld::Get(); the other
 * events use Existing() and do nothing when there is no world. The declarations at the end let
 * scene data set collider values through the same setters that code calls.
 */
#include "engine/physics/Collider.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace engine {

namespace {
bool FiniteVector(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// NaN and infinity fail as well as zero and negatives, so one test covers a size or radius.
bool Positive(float f) {
    return std::isfinite(f) && f > 0.0f;
}
} // namespace

// ---- Collider ----

// The body is made with the component, at load for pooled pieces, so the first time a collider
// is switched on (a rarely drawn part of a piece, well into a run) takes nothing from the heap.
Collider::Collider() : body_(std::make_unique<ColliderBody>()) {}

Collider::~Collider() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Forget(*this);
}

int Collider::layer() const {
    return gameObject_ ? gameObject_->layer() : 0;
}

// An enabled collider answers from the handle kept in its body, even when that is null; a disabled
// one searches its parents on each call.
Rigidbody* Collider::attachedRigidbody() const {
    if (body_ && body_->enabled) return body_->rigidbody.Get();
    return gameObject_ ? gameObject_->GetComponentInParent<Rigidbody>() : nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld::Get().Enable(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Disable(*this);
}

void Collider::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Destroying(*this);
}

// The setters call this after storing the new value, so the world can read the changed shape from
// the collider.
void Collider::ShapeChanged() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->ShapeChanged(*this);
}

// Returns nullptr on success, otherwise the reason as a phrase to follow the collider's name.
// `out` is meaningful only on success: the early failures leave it untouched, the last one leaves
// it partly scaled.
const char* Collider::ComputeWorldShape(ColliderShape& out) const {
    ColliderShape local;
    if (!LocalShape(local)) return "has a zero or invalid size";
    if (!gameObject_) return "has no object";
    const Transform& t = gameObject_->transform();
    // A mirrored scale of -2 sizes the shape like 2; a zero on one axis is enough to refuse it.
    const Vector3 s = glm::abs(t.lossyScale());
    if (!FiniteVector(s) || s.x <= 0.0f || s.y <= 0.0f || s.z <= 0.0f) return "has a zero or invalid scale";
    const Vector3 pos = t.TransformPoint(local.position);
    const Quaternion rot = t.rotation();
    if (!FiniteVector(pos) || !std::isfinite(rot.x) || !std::isfinite(rot.y) || !std::isfinite(rot.z) ||
        !std::isfinite(rot.w))
        return "has a position or rotation that is not a number";
    out = local;
    out.position = pos;
    out.rotation = rot;
    switch (local.kind) {
    case ColliderShape::Kind::Box:
        out.halfExtents = local.halfExtents * s;
        break;
    case ColliderShape::Kind::Sphere:
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 2, 3)
        // becomes 1.5.
        out.radius = local.radius * std::max(s.x, std::max(s.y, s.z));
        break;
    case ColliderShape::Kind::Capsule: {
        // The axis scale stretches the total length, the larger of the other two widens the
        // radius. With radius 0.5, halfHeight 0.5, axis 1 and scale (1, 2, 3), the radius is 1.5,
        // half the length is 2 and halfHeight is 0.5.
        const int a = local.axis;
        const float along = s[a];
        const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
        out.radius = local.radius * across;
        const float halfLength = (local.halfHeight + local.radius) * along;
        out.halfHeight = std::max(0.0f, halfLength - out.radius);
        break;
    }
    }
    // Catches products that overflowed or shrank to zero. It tests the radius and half extents of
    // every kind, though LocalShape sets only its own, so ColliderShape's defaults must stay
    // positive.
    if (!Positive(out.radius) || !Positive(out.halfExtents.x) || !Positive(out.halfExtents.y) ||
        !Positive(out.halfExtents.z) || !std::isfinite(out.halfHeight))
        return "has a zero or invalid size";
    return nullptr;
}

bool Collider::WorldShape(ColliderShape& out) const {
    return ComputeWorldShape(out) == nullptr;
}

// Without a valid shape the box shrinks to a point at the object's position, or at the origin when
// there is no object.
ColliderBounds Collider::bounds() const {
    ColliderShape s;
    if (!WorldShape(s)) {
        const Vector3 p = gameObject_ ? gameObject_->transform().position() : Vector3(0.0f);
        return ColliderBounds{p, p};
    }
    Vector3 ext(0.0f);
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        // glm indexes r[column][row], so each world axis sums the absolute share of the three box
        // axes. Half extents (2, 1, 1) turned 90 degrees about z give (1, 2, 1).
        const glm::mat3 r = glm::mat3_cast(s.rotation);
        for (int i = 0; i < 3; ++i)
            ext[i] = std::fabs(r[0][i]) * s.halfExtents.x + std::fabs(r[1][i]) * s.halfExtents.y +
                     std::fabs(r[2][i]) * s.halfExtents.z;
        break;
    }
    case ColliderShape::Kind::Sphere:
        ext = Vector3(s.radius);
        break;
    case ColliderShape::Kind::Capsule: {
        // Rotates the offset from the centre to one end sphere's centre; abs covers the opposite
        // end, and the radius is added on every axis.
        Vector3 axis(0.0f);
        axis[s.axis] = s.halfHeight;
        ext = glm::abs(s.rotation * axis) + Vector3(s.radius);
        break;
    }
    }
    return ColliderBounds{s.position - ext, s.position + ext};
}

// ---- Shapes ----

bool BoxCollider::LocalShape(ColliderShape& out) const {
    if (!FiniteVector(center_) || !Positive(size_.x) || !Positive(size_.y) || !Positive(size_.z))
        return false;
    out.kind = ColliderShape::Kind::Box;
    out.position = center_;
    out.halfExtents = size_ * 0.5f;
    return true;
}

bool SphereCollider::LocalShape(ColliderShape& out) const {
    if (!FiniteVector(center_) || !Positive(radius_)) return false;
    out.kind = ColliderShape::Kind::Sphere;
    out.position = center_;
    out.radius = radius_;
    return true;
}

// The direction check matters beyond this method, as ComputeWorldShape and bounds() use the axis
// as a vector index. A height of zero is accepted.
bool CapsuleCollider::LocalShape(ColliderShape& out) const {
    if (!FiniteVector(center_) || !Positive(radius_) || !std::isfinite(height_) || height_ < 0.0f ||
        direction_ < 0 || direction_ > 2)
        return false;
    out.kind = ColliderShape::Kind::Capsule;
    out.position = center_;
    out.radius = radius_;
    // Height 2 with radius 0.5 gives 0.5; height 0.6 would give -0.2 and is held at 0, a sphere.
    out.halfHeight = std::max(0.0f, height_ * 0.5f - radius_);
    out.axis = direction_;
    return true;
}

// ---- Rigidbody ----

void Rigidbody::OnEnable() {
    // Enabled colliders answer from a stored handle, so the world has to update those when a body
    // is switched on after them.
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->RefreshRigidbodies(*gameObject());
}

// ---- Scene data ----

namespace {
// The `template` keyword is required because the type of `d` depends on T.
template <class T> void DeclareColliderBase(ComponentDecl<T>& d) {
    d.template Setter<bool>("isTrigger", [](T& c, const bool& v) { c.SetIsTrigger(v); });
}

// Initialising this constant runs the declarations at program start. Shape values use setters
// rather than Field so that each write also reaches ShapeChanged.
const bool kColliderRegistered = [] {
    auto box = ComponentRegistry::Declare<BoxCollider>("BoxCollider");
    DeclareColliderBase(box);
    box.Setter<Vector3>("center", [](BoxCollider& c, const Vector3& v) { c.SetCenter(v); })
        .Setter<Vector3>("size", [](BoxCollider& c, const Vector3& v) { c.SetSize(v); });
    auto sphere = ComponentRegistry::Declare<SphereCollider>("SphereCollider");
    DeclareColliderBase(sphere);
    sphere.Setter<Vector3>("center", [](SphereCollider& c, const Vector3& v) { c.SetCenter(v); })
        .Setter<float>("radius", [](SphereCollider& c, const float& v) { c.SetRadius(v); });
    auto capsule = ComponentRegistry::Declare<CapsuleCollider>("CapsuleCollider");
    DeclareColliderBase(capsule);
    capsule.Setter<Vector3>("center", [](CapsuleCollider& c, const Vector3& v) { c.SetCenter(v); })
        .Setter<float>("radius", [](CapsuleCollider& c, const float& v) { c.SetRadius(v); })
        .Setter<float>("height", [](CapsuleCollider& c, const float& v) { c.SetHeight(v); })
        .Setter<int>("direction", [](CapsuleCollider& c, const int& v) { c.SetDirection(v); });
    ComponentRegistry::Declare<Rigidbody>("Rigidbody").Field("isKinematic", &Rigidbody::isKinematic);
    return true;
}();
} // namespace

} // namespace engine
