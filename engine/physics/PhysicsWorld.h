#pragma once
// Inside the physics room: the Bullet collision world (broadphase, shapes, sweeps, ray tests; no
// dynamics) behind Physics, the colliders and the mover. Not for use outside engine/physics.
//
// Cost model: a collider is added to Bullet's broadphase once and stays there while it lives;
// disabling only flags it, so pooled objects switching on and off allocate nothing. An enabled
// collider watches its transform, which queues itself on its first change after each step, so the
// per-step sync visits only what moved: a course of parked pieces (well over a thousand colliders
// at y = -1000) costs nothing per step. There is no pair cache: trigger pairs are found by
// querying the broadphase around the few watched colliders.
//
// Bullet's tree is only ever re-inserted into (its own upkeep runs in the pair search we skip), and
// a course laid in ever-growing z turns insertion into a chain a hundred nodes deep right where the
// runner queries. After enough re-insertions the step rebuilds the tree in place from its own
// nodes (median splits, no allocation), which keeps every query near log2(colliders) deep.

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

struct ColliderBody {
    btCollisionObject object;
    std::unique_ptr<btConvexShape> shape;
    ColliderShape built; // dimensions the Bullet shape was built with
    Handle<Rigidbody> rigidbody;
    btTransform previous = btTransform::getIdentity();
    uint32_t id = 0;
    int allIndex = -1;
    int activeIndex = -1;
    int bodiedIndex = -1;
    bool added = false;   // in Bullet's world
    bool enabled = false; // between OnEnable and OnDisable
    bool valid = false;   // usable shape and finite pose at the last sync
    bool synced = false;  // synced at least once since enabled
    bool hasPrevious = false;
    bool warned = false;
    bool Participates() const { return enabled && valid; }
};

/// What the mover may collide with.
struct SolidFilter {
    LayerMask layers = LayerMask::Everything();
    const Transform* ignoreRoot = nullptr; // the mover's own object and its children
};

/// The mover's shape: a capsule along world y.
struct UprightCapsule {
    float radius = 0.5f;
    float halfHeight = 0.5f; ///< between the end sphere centres
};

struct SweepHit {
    float fraction = 1.0f;
    Vector3 normal{0.0f};
    Collider* collider = nullptr;
};

/// The solid colliders around a move, gathered with one walk of the tree so that the move's several
/// sweeps need not each walk it again. Valid while nothing moves; a sweep that would reach outside
/// the gathered box walks the tree as usual.
struct SolidSet {
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    std::vector<const btDbvtNode*> leaves; // in the order the tree walk meets them
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world, created (and plugged into the frame) on first use.
    static PhysicsWorld& Get();
    /// The world if it exists.
    static PhysicsWorld* Existing();
    /// Registers the frame step again if a test reset dropped it.
    static void EnsureSystem();

    // ---- Colliders ----
    void Enable(Collider& c);
    void Disable(Collider& c);
    /// Reports the exits of the collider's pairs now (it will not exist at the next step).
    void Destroying(Collider& c);
    /// Drops every trace of the collider without reports (destructor).
    void Forget(Collider& c);
    void ShapeChanged(Collider& c);
    void RefreshRigidbodies(GameObject& root);

    // ---- Step ----
    void SyncTransforms();
    void Step();

    // ---- Queries ----
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers, RaycastHit* hit);
    size_t OverlapBounds(const Vector3& lo, const Vector3& hi, std::vector<Collider*>& out, LayerMask mask,
                         QueryTriggerInteraction triggers);
    /// Closest solid hit of an upright capsule (radius, half the distance between its end sphere
    /// centres) moved from `from` to `to`, its centre's path; exact for every shape.
    /// With `near`, the candidates are taken from it when the sweep stays inside its box: the same
    /// candidates in the same order as the tree walk, so the same hit.
    bool SweepSolid(const UprightCapsule& capsule, const Vector3& from, const Vector3& to,
                    const SolidFilter& filter, SweepHit& hit, const SolidSet* near = nullptr);
    /// Fills `out` with the leaves of the colliders that `filter` lets block whose tree boxes meet
    /// [lo, hi]; the sweeps that use it must have the same filter.
    void GatherSolids(const Vector3& lo, const Vector3& hi, const SolidFilter& filter, SolidSet& out);
    /// Deepest penetration of the capsule centred at `centre` into solid colliders: the direction
    /// that leaves it soonest and the depth. With `near`, the candidates are taken from it when
    /// the capsule lies inside its box.
    bool DeepestPenetration(const UprightCapsule& capsule, const Vector3& centre, const SolidFilter& filter,
                            Vector3& push, float& depth, const SolidSet* near = nullptr);

    size_t colliderCount() const { return all_.size(); }
    size_t activeCount() const { return active_.size(); }
    size_t pairCount() const { return pairs_.size(); }
    /// Longest root-to-leaf path of the broadphase tree (walks the whole tree; for tests and tools).
    int treeDepth() const;
    /// Rebuilds the broadphase tree balanced now (the step does it on its own after many moves,
    /// spread over a few steps).
    void RebalanceTree();
    /// Whether a rebuild spread over steps is under way (for tests and tools).
    bool rebuildUnderWay() const { return rebuilding_; }

    static bool SolidAllowed(const Collider& c, const SolidFilter& filter);
    static bool Participates(const Collider& c) { return c.body_ && c.body_->Participates(); }
    /// The dimensions the collider's Bullet shape was built with (its pose is the Bullet object's).
    static const ColliderShape& BuiltShape(const Collider& c) { return c.body_->built; }

private:
    struct Pair {
        Collider* a = nullptr; // the watched side
        Collider* b = nullptr;
        uint32_t ida = 0, idb = 0;
        bool touched = false;
        bool entered = false;
    };
    struct Report {
        Handle<Collider> a, b;
        uint32_t ida = 0, idb = 0;
        bool enter = false;
    };

    void Sync(Collider& c);
    void RebuildShape(ColliderBody& b, const ColliderShape& s);
    void RemoveActive(Collider& c);
    void RemoveBodied(Collider& c);
    void AttachRigidbody(Collider& c);
    void QueryWatched(Collider& w);
    bool Overlapping(ColliderBody& a, ColliderBody& b);
    bool Crossed(ColliderBody& watched, const btTransform& now, ColliderBody& other);
    void Touch(Collider& w, Collider& other);
    void Deliver(const Report& r);
    void BeginRebuild();
    bool ContinueRebuild(size_t budget);
    void ForgetTreeNodes();
    btDbvtNode* LinkBalanced(size_t begin, size_t end, btDbvtNode* parent, size_t& nextInner);
    bool IsCollider(const Component& comp);
    static void Notify(Collider& self, Collider& other, bool enter);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
    std::unique_ptr<btOverlappingPairCache> nullPairs_;

    std::vector<Collider*> all_; // added to Bullet's world
    // Transforms of enabled colliders that changed since the last sync, each once.
    std::vector<Transform*> changed_;
    std::vector<Collider*> active_;
    std::vector<Collider*> bodied_; // active colliders that belong to a Rigidbody
    std::vector<Collider*> candidates_;
    std::vector<Pair> pairs_;
    std::vector<Report> reports_;
    // Leaves re-inserted into the tree since its last rebuild began.
    size_t treeMoves_ = 0;
    struct TreeLeaf {
        btVector3 centre; // of the leaf's box, worked out once per rebuild rather than per comparison
        btDbvtNode* node;
    };
    // Every leaf and inner node of the tree. Re-insertion only moves nodes (Bullet reuses the one it
    // frees), so the lists stay right until a collider joins or leaves the world: a join adds its
    // two nodes, a removal clears treeKnown_ and the next rebuild walks the tree for them.
    std::vector<TreeLeaf> treeLeaves_;
    std::vector<btDbvtNode*> treeInner_;
    bool treeKnown_ = false;
    // A rebuild under way: ranges of treeLeaves_ still to split at their median, a few per step; the
    // tree is relinked from the finished order in one step.
    std::vector<std::pair<size_t, size_t>> splits_;
    size_t planned_ = 0; // leaves in the rebuild's order; those after it joined meanwhile
    bool rebuilding_ = false;
    bool rebuildAgain_ = false;             // cancelled by a removal: start over at the next step
    std::vector<const btDbvtNode*> walk_;   // GatherSolids' stack
    std::vector<Collider*> pushCandidates_; // DeepestPenetration's
    // Component types met by the sync, and whether each is a collider.
    std::vector<std::pair<const std::type_info*, bool>> colliderTypes_;
    // While Step tells its reports: [nextReport_, reportsEnd_) are those not told yet.
    size_t nextReport_ = 0;
    size_t reportsEnd_ = 0;
};

} // namespace engine
