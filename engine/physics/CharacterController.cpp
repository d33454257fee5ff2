// The capsule mover. A move runs in three passes, each an exact sweep of the capsule:
//   up    the rising part of the move, plus stepOffset when walking (so a low ledge is cleared),
//   side  the horizontal part, sliding along walls and turned up along walkable slopes,
//   down  the falling part, plus whatever the up pass added for stepping.
// Every sweep stops skinWidth short of what it hits, so the next one never starts inside a surface;
// a capsule that does start inside something (a collider moved into it, a taller shape after a
// squeeze) is first pushed out along the deepest contact.

#include "engine/physics/CharacterController.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

struct MoverBody {
    Handle<Collider> ground;
    SolidSet near; // reused from move to move
};

namespace {

bool FiniteMove(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr int kSideIterations = 4;
constexpr int kDepenetrationIterations = 4;

struct MoveContext {
    PhysicsWorld& world;
    UprightCapsule shape;
    SolidFilter filter;
    float skin;
    float cosSlope;
    const SolidSet* near = nullptr;
};

/// Sweeps `pos` along `motion`, stopping skin short of a hit. Returns true (with the hit) when blocked.
/// The sweep looks skin further than the motion, so a surface within the skin counts as touched:
/// a capsule resting skin above the ground is grounded by the next small step down.
bool SweepMove(MoveContext& m, Vector3& pos, const Vector3& motion, SweepHit& hit) {
    const float len = glm::length(motion);
    if (len < 1e-6f) return false;
    const Vector3 dir = motion / len;
    const float reach = len + m.skin;
    if (!m.world.SweepSolid(m.shape, pos, pos + dir * reach, m.filter, hit, m.near)) {
        pos += motion;
        return false;
    }
    // Backing off along the motion by skin / cos keeps about `skin` between capsule and surface even
    // when the surface is met at a grazing angle.
    const float into = std::max(-glm::dot(dir, hit.normal), 0.2f);
    const float travel = std::clamp(hit.fraction * reach - m.skin / into, 0.0f, len);
    pos += dir * travel;
    return true;
}

struct SolveResult {
    Vector3 pos{0.0f};
    uint32_t flags = CollisionFlagsNone;
    Collider* ground = nullptr;
    bool steppedOntoSteep = false;
};

SolveResult Solve(MoveContext& m, const Vector3& start, const Vector3& delta, float stepOffset) {
    SolveResult r;
    Vector3 pos = start;
    const float v = delta.y;
    const Vector3 horizontal(delta.x, 0.0f, delta.z);
    const bool walking = glm::length(horizontal) > 1e-6f;
    const float stepUp = walking && v <= 0.0f ? std::max(0.0f, stepOffset) : 0.0f;

    // ---- Up ----
    const float rise = std::max(v, 0.0f) + stepUp;
    float raised = 0.0f;
    if (rise > 0.0f) {
        SweepHit hit;
        const float before = pos.y;
        if (SweepMove(m, pos, Vector3(0.0f, rise, 0.0f), hit) && v > 0.0f) r.flags |= CollisionFlagsAbove;
        raised = pos.y - before;
    }

    // ---- Side ----
    Vector3 remaining = horizontal;
    for (int i = 0; i < kSideIterations && glm::length(remaining) > 1e-6f; ++i) {
        SweepHit hit;
        const Vector3 from = pos;
        if (!SweepMove(m, pos, remaining, hit)) break;
        Vector3 left = remaining - (pos - from);
        const Vector3 n = hit.normal;
        if (n.y >= m.cosSlope) {
            // A walkable slope: keep the horizontal progress and rise along the plane instead.
            const Vector3 flat(left.x, 0.0f, left.z);
            left = flat + Vector3(0.0f, std::max(0.0f, -glm::dot(flat, n) / n.y), 0.0f);
        } else {
            r.flags |= CollisionFlagsSides;
            Vector3 wall(n.x, 0.0f, n.z);
            const float wl = glm::length(wall);
            if (wl < 1e-4f) break;
            wall /= wl;
            left -= wall * glm::dot(left, wall);
            if (n.y < 0.0f) left.y = std::min(left.y, 0.0f); // an overhang never lifts
        }
        remaining = left;
    }

    // ---- Down ----
    const float drop = (v <= 0.0f ? raised : 0.0f) + std::max(-v, 0.0f);
    if (drop > 0.0f) {
        SweepHit hit;
        if (SweepMove(m, pos, Vector3(0.0f, -drop, 0.0f), hit) && hit.normal.y > 1e-3f) {
            r.flags |= CollisionFlagsBelow;
            r.ground = hit.collider;
            if (stepUp > 0.0f && hit.normal.y < m.cosSlope && pos.y > start.y + 1e-4f)
                r.steppedOntoSteep = true;
        }
    }
    r.pos = pos;
    return r;
}

} // namespace

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

bool CharacterController::WorldCapsule(Capsule& out) const {
    const Transform& t = gameObject_->transform();
    const Vector3 s = glm::abs(t.lossyScale());
    out.centre = t.position() + center * s;
    out.radius = radius * std::max(s.x, s.z);
    const float half = height * s.y * 0.5f;
    out.halfHeight = std::max(0.0f, half - out.radius);
    return FiniteMove(out.centre) && std::isfinite(out.radius) && out.radius > 0.0f &&
           std::isfinite(out.halfHeight);
}

ColliderBounds CharacterController::bounds() const {
    Capsule c;
    if (!WorldCapsule(c)) {
        const Vector3 p = gameObject_->transform().position();
        return ColliderBounds{p, p};
    }
    const Vector3 ext(c.radius, c.radius + c.halfHeight, c.radius);
    return ColliderBounds{c.centre - ext, c.centre + ext};
}

Collider* CharacterController::groundCollider() const {
    return body_ ? body_->ground.Get() : nullptr;
}

void CharacterController::OnDisable() {
    flags_ = CollisionFlagsNone;
    isGrounded_ = false;
}

uint32_t CharacterController::Move(const Vector3& delta) {
    if (!isActiveAndEnabled()) return CollisionFlagsNone;
    if (!FiniteMove(delta)) {
        Log::Warning("CharacterController on '", gameObject_->FullName(),
                     "': Move with a delta that is not a number is ignored");
        return flags_ = CollisionFlagsNone;
    }
    Capsule cap;
    if (!WorldCapsule(cap)) {
        Log::Warning("CharacterController on '", gameObject_->FullName(),
                     "' has an invalid position or shape (radius must be above zero); Move is ignored");
        return flags_ = CollisionFlagsNone;
    }
    if (!body_) {
        body_ = std::make_unique<MoverBody>();
        // Room for a busy stretch of course, so a crowded gather later in a run does not allocate.
        body_->near.leaves.reserve(256);
    }
    body_->ground.Reset();
    PhysicsWorld* world = PhysicsWorld::Existing();
    if (!detectCollisions || !world) {
        transform().Translate(delta);
        isGrounded_ = false;
        return flags_ = CollisionFlagsNone;
    }
    const float limit = Mathf::Clamp(slopeLimit, 0.0f, 90.0f);
    MoveContext m{
        *world, UprightCapsule{cap.radius, cap.halfHeight},
        SolidFilter{Physics::GetLayerCollisionMask(gameObject_->layer()), &gameObject_->transform()},
        std::max(0.0f, skinWidth), std::cos(limit * Mathf::Deg2Rad)};

    // The push out of whatever the capsule starts in and the sweeps that follow (three to a dozen)
    // stay near the start while nothing else moves: the tree is walked once for the solids they can
    // meet; a push or sweep reaching further walks it itself.
    Vector3 start = cap.centre;
    {
        const Vector3 half(cap.radius, cap.radius + cap.halfHeight, cap.radius);
        const float reach = glm::length(delta) + std::max(0.0f, stepOffset) + 2.0f * m.skin + 0.05f;
        world->GatherSolids(start - half - Vector3(reach), start + half + Vector3(reach), m.filter,
                            body_->near);
        m.near = &body_->near;
    }
    for (int i = 0; i < kDepenetrationIterations; ++i) {
        Vector3 push;
        float depth = 0.0f;
        if (!world->DeepestPenetration(m.shape, start, m.filter, push, depth, m.near) || depth < 1e-4f) break;
        start += push * (depth + m.skin * 0.5f);
    }
    SolveResult r = Solve(m, start, delta, stepOffset);
    // Stepping must not become a way up slopes too steep to walk.
    if (r.steppedOntoSteep) {
        r = Solve(m, start, delta, 0.0f);
    } else if ((r.flags & CollisionFlagsSides) && stepOffset > 0.0f) {
        // The lift can itself cause the block (a low bridge with room for the capsule but not for the
        // capsule plus stepOffset): keep whichever attempt got further.
        const SolveResult flat = Solve(m, start, delta, 0.0f);
        const auto progress = [&](const SolveResult& x) {
            const Vector3 d = x.pos - start;
            return d.x * d.x + d.z * d.z;
        };
        if (progress(flat) > progress(r) + 1e-6f) r = flat;
    }

    transform().Translate(r.pos - cap.centre);
    body_->ground = Handle<Collider>(r.ground);
    flags_ = r.flags;
    isGrounded_ = (r.flags & CollisionFlagsBelow) != 0;
    return flags_;
}

namespace {
const bool kCharacterControllerRegistered =
    ComponentRegistry::Declare<CharacterController>("CharacterController")
        .Field("center", &CharacterController::center)
        .Field("height", &CharacterController::height)
        .Field("radius", &CharacterController::radius)
        .Field("skinWidth", &CharacterController::skinWidth)
        .Field("stepOffset", &CharacterController::stepOffset)
        .Field("slopeLimit", &CharacterController::slopeLimit)
        .Field("detectCollisions", &CharacterController::detectCollisions);
} // namespace

} // namespace engine
