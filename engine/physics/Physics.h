#pragma once
// Queries and settings of the collision world: ray casts, the layer collision matrix, and the
// physics step of the frame (transform sync, then trigger pairs of kinematic bodies).
//
// The world creates itself when the first collider is enabled and plugs its step into
// FramePhase::Physics as "physics". Collider poses are copied from their transforms at the start of
// each step (or by SyncTransforms); a query made later in the same frame sees the poses of that sync.

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"

#include <cstdint>
#include <vector>

namespace engine {

class Collider;

enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

class Physics {
public:
    // ---- Ray casts ----
    /// Nearest hit along the ray. maxDistance may be Mathf::Infinity; direction need not be unit
    /// length but must not be zero. Triggers are skipped unless `triggers` is Collide.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        LayerMask mask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // ---- Overlap queries ----
    /// Appends to `out` every enabled collider on `mask` whose world bounds overlap the axis-aligned
    /// box [lo, hi] (bounds only, no exact shape test), in no particular order; returns how many it
    /// appended. `out` is not cleared, so a caller that keeps it allocates nothing per query.
    static size_t OverlapBounds(const Vector3& lo, const Vector3& hi, std::vector<Collider*>& out,
                                LayerMask mask = LayerMask::Everything(),
                                QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // ---- Collision matrix ("Settings/Physics") ----
    /// Whether colliders on these two layers meet: the character mover on layer a is blocked by solids
    /// on layer b, and a kinematic body's collider on layer a reports triggers with colliders on b.
    static bool LayersCollide(int a, int b);
    /// The layers that layer `layer` meets.
    static LayerMask GetLayerCollisionMask(int layer);
    /// Changes one cell of the matrix (symmetric) until the next ReloadSettings.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    /// Reads "Settings/Physics" again.
    static void ReloadSettings();

    // ---- Frame ----
    /// Copies moved transforms into the collision world (the step does this first).
    static void SyncTransforms();
    /// One physics step: sync, then recompute the trigger pairs and report enters and exits.
    static void Step();

    /// Watched colliders that move farther than this in one step are treated as teleported:
    /// their overlaps are taken at the new pose only, without a sweep from the old one.
    static inline float maxSweepDistance = 100.0f;

    // ---- Introspection (benchmarks, tests) ----
    static size_t colliderCount();       ///< colliders registered in the world
    static size_t activeColliderCount(); ///< of those, enabled ones
    static size_t pairCount();           ///< trigger pairs currently touching
};

} // namespace engine
