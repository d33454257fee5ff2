// The collision world and the Physics facade.
//
// Sections: matrix - world lifetime - colliders - sync - trigger pairs - queries - Physics facade

#include "engine/physics/PhysicsWorld.h"

#include "engine/assets/LayerNames.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/physics/RoundedHull.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <typeinfo>

namespace engine {

namespace {

btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// ---- Collision matrix ----

struct Matrix {
    std::array<uint32_t, 32> rows{};      // as written: which layers each layer accepts
    std::array<uint32_t, 32> effective{}; // symmetric: both sides accept each other
    bool loaded = false;
    bool resetRegistered = false;
};
Matrix& M() {
    static Matrix m;
    return m;
}
void RebuildEffective() {
    Matrix& m = M();
    for (int a = 0; a < 32; ++a) {
        uint32_t e = 0;
        for (int b = 0; b < 32; ++b)
            if ((m.rows[a] >> b & 1u) && (m.rows[b] >> a & 1u)) e |= 1u << b;
        m.effective[static_cast<size_t>(a)] = e;
    }
}
void LoadMatrix() {
    Matrix& m = M();
    m.loaded = true;
    if (!m.resetRegistered) {
        m.resetRegistered = true;
        // A test that edits the matrix must not leak the edit into the next one.
        RegisterSingletonReset([] { M().loaded = false; });
    }
    m.rows.fill(0xFFFFFFFFu);
    const auto text = Resources::LoadText("Settings/Physics");
    if (text) {
        const auto doc = nlohmann::json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            Log::Warning("Settings/Physics: not a JSON object; every layer collides with every layer");
        } else if (doc.contains("collisionMatrix")) {
            const auto& cm = doc["collisionMatrix"];
            if (!cm.is_object()) {
                Log::Warning(
                    "Settings/Physics: \"collisionMatrix\" must map a layer name to a list of layer names");
            } else {
                for (const auto& [name, list] : cm.items()) {
                    const int layer = LayerNames::NameToLayer(name);
                    if (layer < 0) {
                        Log::Warning("Settings/Physics: collisionMatrix names unknown layer \"", name, "\"");
                        continue;
                    }
                    if (!list.is_array()) {
                        Log::Warning("Settings/Physics: collisionMatrix \"", name,
                                     "\" must be a list of layer names");
                        continue;
                    }
                    uint32_t row = 0;
                    for (const auto& entry : list) {
                        const int other = entry.is_string()
                                              ? LayerNames::NameToLayer(entry.get<std::string>())
                                          : entry.is_number_integer() ? entry.get<int>()
                                                                      : -1;
                        if (other < 0 || other > 31) {
                            Log::Warning("Settings/Physics: collisionMatrix \"", name,
                                         "\" lists unknown layer ", entry.dump());
                            continue;
                        }
                        row |= 1u << other;
                    }
                    m.rows[static_cast<size_t>(layer)] = row;
                }
            }
        }
    }
    RebuildEffective();
}
const Matrix& Mat() {
    if (!M().loaded) LoadMatrix();
    return M();
}

// ---- World lifetime ----

// Deliberately never freed at exit: colliders destroyed by the scene's static teardown still find it.
PhysicsWorld* g_world = nullptr;
bool g_resetRegistered = false;
uint32_t g_nextId = 0;

void RegisterStep() {
    Engine::SetSystem(FramePhase::Physics, "physics", [] {
        if (g_world) g_world->Step();
    });
}

// Broadphase callback collecting colliders into a reused vector.
struct CollectCallback : btBroadphaseAabbCallback {
    std::vector<Collider*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        out->push_back(static_cast<Collider*>(obj->getUserPointer()));
        return true;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    bool hit = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < 0) hit = true;
        return 0;
    }
};

// A collider's shape as a rounded hull in its own frame (box: three segments; capsule: one; sphere:
// none), to be grown by a round shape's segment and radius.
void ShapeHull(const ColliderShape& s, RoundedHull& hull) {
    hull = RoundedHull{};
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        hull.Add(btVector3(2 * s.halfExtents.x, 0, 0));
        hull.Add(btVector3(0, 2 * s.halfExtents.y, 0));
        hull.Add(btVector3(0, 0, 2 * s.halfExtents.z));
        break;
    case ColliderShape::Kind::Sphere:
        hull.radius = s.radius;
        break;
    case ColliderShape::Kind::Capsule: {
        btVector3 g(0, 0, 0);
        g[s.axis] = 2 * s.halfHeight;
        hull.Add(g);
        hull.radius = s.radius;
        break;
    }
    }
}

bool IsRound(const ColliderShape& s) {
    return s.kind != ColliderShape::Kind::Box;
}

// The round shape's axis segment in world space (full length; zero for a sphere).
btVector3 RoundSegment(const ColliderShape& s, const btTransform& pose) {
    if (s.kind != ColliderShape::Kind::Capsule) return btVector3(0, 0, 0);
    return pose.getBasis().getColumn(s.axis) * (2 * s.halfHeight);
}

// The set of centres of `round` (at its pose's rotation) that touch `other`, in other's frame.
void PairHull(const ColliderShape& round, const btTransform& roundPose, const ColliderShape& other,
              const btTransform& otherPose, RoundedHull& hull) {
    ShapeHull(other, hull);
    // The world vector taken into other's frame: the basis' transpose.
    hull.Add(RoundSegment(round, roundPose) * otherPose.getBasis());
    hull.radius += round.radius;
}

} // namespace

PhysicsWorld::PhysicsWorld() : dispatcher_(&config_) {
    nullPairs_ = std::make_unique<btNullPairCache>();
    broadphase_ = std::make_unique<btDbvtBroadphase>(nullPairs_.get());
    // Pairs are never kept, so the broadphase need not look for them when proxies move.
    broadphase_->m_deferedcollide = true;
    // A moving box's leaf reaches half its size ahead in the direction it moves (Bullet's own
    // prediction; its default 0 pads by 0.05 only): the runner and the trains, which move every
    // frame, are re-inserted every few frames instead of on each one, and so bring the tree's
    // rebuild less often.
    broadphase_->m_prediction = 1.0f;
    world_ = std::make_unique<btCollisionWorld>(&dispatcher_, broadphase_.get(), &config_);
    world_->setForceUpdateAllAabbs(false);
    active_.reserve(4096);
    changed_.reserve(1024);
    all_.reserve(4096);
    treeLeaves_.reserve(4096);
    treeInner_.reserve(4096);
    splits_.reserve(64);
    bodied_.reserve(16);
    candidates_.reserve(256);
    pushCandidates_.reserve(64);
    walk_.reserve(128);
    pairs_.reserve(64);
    reports_.reserve(64);
    colliderTypes_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders outliving the world (a reset while objects exist) are detached and can join the next one.
    for (Collider* c : all_) {
        ColliderBody& b = *c->body_;
        world_->removeCollisionObject(&b.object);
        b.added = false;
        if (b.activeIndex >= 0) c->transform().RemoveChangeWatcher();
        b.allIndex = b.activeIndex = b.bodiedIndex = -1;
        b.enabled = false;
    }
}

PhysicsWorld& PhysicsWorld::Get() {
    if (!g_world) {
        g_world = new PhysicsWorld();
        if (!g_resetRegistered) {
            g_resetRegistered = true;
            RegisterSingletonReset([] {
                delete g_world;
                g_world = nullptr;
                Engine::RemoveSystem("physics");
            });
        }
        RegisterStep();
    }
    return *g_world;
}

PhysicsWorld* PhysicsWorld::Existing() {
    return g_world;
}

void PhysicsWorld::EnsureSystem() {
    if (!Engine::HasSystem("physics")) RegisterStep();
}

// ---- Colliders ----

void PhysicsWorld::Enable(Collider& c) {
    EnsureSystem();
    ColliderBody& b = *c.body_;
    if (!b.added) {
        b.id = ++g_nextId; // never reused, even by a later world
        b.object.setUserPointer(&c);
        b.allIndex = static_cast<int>(all_.size());
        all_.push_back(&c);
    }
    if (b.enabled) return;
    b.enabled = true;
    b.activeIndex = static_cast<int>(active_.size());
    active_.push_back(&c);
    c.transform().AddChangeWatcher(changed_);
    b.hasPrevious = false;
    b.synced = false;
    AttachRigidbody(c);
    Sync(c);
}

void PhysicsWorld::Disable(Collider& c) {
    if (!c.body_ || !c.body_->enabled) return;
    c.body_->enabled = false;
    c.body_->hasPrevious = false;
    RemoveActive(c);
    RemoveBodied(c);
    // Its pairs are not touched by the next step, which reports their exits.
}

void PhysicsWorld::RemoveActive(Collider& c) {
    ColliderBody& b = *c.body_;
    if (b.activeIndex < 0) return;
    Collider* last = active_.back();
    active_[static_cast<size_t>(b.activeIndex)] = last;
    last->body_->activeIndex = b.activeIndex;
    active_.pop_back();
    b.activeIndex = -1;
    c.transform().RemoveChangeWatcher();
}

void PhysicsWorld::RemoveBodied(Collider& c) {
    ColliderBody& b = *c.body_;
    if (b.bodiedIndex < 0) return;
    // Order kept: it decides the order in which new pairs are found.
    bodied_.erase(bodied_.begin() + b.bodiedIndex);
    for (size_t i = static_cast<size_t>(b.bodiedIndex); i < bodied_.size(); ++i)
        bodied_[i]->body_->bodiedIndex = static_cast<int>(i);
    b.bodiedIndex = -1;
}

void PhysicsWorld::AttachRigidbody(Collider& c) {
    ColliderBody& b = *c.body_;
    Rigidbody* rb = c.gameObject() ? c.gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
    b.rigidbody = Handle<Rigidbody>(rb);
    if (rb && b.enabled && b.bodiedIndex < 0) {
        b.bodiedIndex = static_cast<int>(bodied_.size());
        bodied_.push_back(&c);
    } else if (!rb) {
        RemoveBodied(c);
    }
}

void PhysicsWorld::RefreshRigidbodies(GameObject& root) {
    for (Collider* c : root.GetComponentsInChildren<Collider>(true))
        if (c->body_ && c->body_->enabled) AttachRigidbody(*c);
}

void PhysicsWorld::Destroying(Collider& c) {
    if (!c.body_ || c.body_->allIndex < 0) return;
    Disable(c);
    const uint32_t id = c.body_->id;
    auto involves = [id](uint32_t a, uint32_t b) { return a == id || b == id; };
    // This may run from a listener while Step is still telling its reports. The ones not told yet
    // that name this collider are settled here: its pending exits are told now (it is gone before
    // they would be), its pending enters never are, and so neither is an exit for them.
    auto enterPending = [this](const Pair& p) {
        for (size_t i = nextReport_; i < reportsEnd_; ++i)
            if (reports_[i].enter && reports_[i].ida == p.ida && reports_[i].idb == p.idb) return true;
        return false;
    };
    std::vector<Report> exits;
    for (size_t i = nextReport_; i < reportsEnd_; ++i)
        if (!reports_[i].enter && involves(reports_[i].ida, reports_[i].idb)) exits.push_back(reports_[i]);
    for (const Pair& p : pairs_)
        if (involves(p.ida, p.idb) && p.entered && !enterPending(p))
            exits.push_back({p.a, p.b, p.ida, p.idb, false});
    for (size_t i = nextReport_; i < reportsEnd_; ++i)
        if (involves(reports_[i].ida, reports_[i].idb)) {
            reports_[i].a.Reset();
            reports_[i].b.Reset();
        }
    std::erase_if(pairs_, [&](const Pair& p) { return involves(p.ida, p.idb); });
    for (const Report& r : exits)
        Deliver(r);
    Forget(c);
}

void PhysicsWorld::Forget(Collider& c) {
    if (!c.body_ || c.body_->allIndex < 0) return;
    ColliderBody& b = *c.body_;
    RemoveActive(c);
    RemoveBodied(c);
    b.enabled = false;
    const uint32_t id = b.id;
    std::erase_if(pairs_, [id](const Pair& p) { return p.ida == id || p.idb == id; });
    if (b.added) {
        world_->removeCollisionObject(&b.object);
        b.added = false;
        ForgetTreeNodes();
    }
    if (b.allIndex >= 0) {
        Collider* last = all_.back();
        all_[static_cast<size_t>(b.allIndex)] = last;
        last->body_->allIndex = b.allIndex;
        all_.pop_back();
        b.allIndex = -1;
    }
}

void PhysicsWorld::ShapeChanged(Collider& c) {
    if (c.body_ && c.body_->enabled) Sync(c);
}

// ---- Sync ----

void PhysicsWorld::RebuildShape(ColliderBody& b, const ColliderShape& s) {
    switch (s.kind) {
    case ColliderShape::Kind::Box:
        b.shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        break;
    case ColliderShape::Kind::Sphere:
        b.shape = std::make_unique<btSphereShape>(s.radius);
        break;
    case ColliderShape::Kind::Capsule:
        if (s.axis == 0)
            b.shape = std::make_unique<btCapsuleShapeX>(s.radius, 2.0f * s.halfHeight);
        else if (s.axis == 2)
            b.shape = std::make_unique<btCapsuleShapeZ>(s.radius, 2.0f * s.halfHeight);
        else
            b.shape = std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfHeight);
        break;
    }
    b.built = s;
    b.object.setCollisionShape(b.shape.get());
}

static bool SameDimensions(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius &&
           a.halfHeight == b.halfHeight && a.axis == b.axis;
}

void PhysicsWorld::Sync(Collider& c) {
    ColliderBody& b = *c.body_;
    ColliderShape s;
    const char* problem = c.ComputeWorldShape(s);
    if (problem) {
        if (!b.warned) {
            b.warned = true;
            Log::Warning(c.TypeName(), " on '", c.gameObject()->FullName(), "' ", problem,
                         "; it is left out of the collision world");
        }
        b.valid = false;
        b.hasPrevious = false;
        return;
    }
    b.warned = false;
    if (!b.shape || !SameDimensions(b.built, s)) RebuildShape(b, s);
    b.object.setWorldTransform(btTransform(ToBt(s.rotation), ToBt(s.position)));
    if (!b.added) {
        world_->addCollisionObject(&b.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.added = true;
        ++treeMoves_;
        if (treeKnown_) {
            // Its leaf and the inner node that took it in; a rebuild under way did not count them.
            btDbvtNode* leaf = static_cast<btDbvtProxy*>(b.object.getBroadphaseHandle())->leaf;
            treeLeaves_.push_back({leaf->volume.Center(), leaf});
            if (leaf->parent) treeInner_.push_back(leaf->parent);
        }
    } else {
        // Only a box that left its leaf's fattened bounds is re-inserted; a spinning coin, or a
        // collider synced without moving, leaves the tree's shape as it was and must not bring
        // the rebuild nearer. Re-insertions of boxes that moved only a little count too: each
        // goes in from the root, and without rebuilds the tree's overlap grows until the mover's
        // sweeps cost more than the rebuilds saved.
        const unsigned before = broadphase_->m_updates_done;
        world_->updateSingleAabb(&b.object);
        treeMoves_ += broadphase_->m_updates_done - before;
    }
    b.valid = true;
    b.synced = true;
}

// ---- Broadphase tree upkeep ----

namespace {
int Depth(const btDbvtNode* n) {
    if (!n) return 0;
    if (n->isleaf()) return 1;
    return 1 + std::max(Depth(n->childs[0]), Depth(n->childs[1]));
}
template <class Leaf> void Gather(btDbvtNode* n, std::vector<Leaf>& leaves, std::vector<btDbvtNode*>& inner) {
    if (n->isleaf()) {
        leaves.push_back({n->volume.Center(), n});
        return;
    }
    inner.push_back(n);
    Gather(n->childs[0], leaves, inner);
    Gather(n->childs[1], leaves, inner);
}
} // namespace

int PhysicsWorld::treeDepth() const {
    return std::max(Depth(broadphase_->m_sets[0].m_root), Depth(broadphase_->m_sets[1].m_root));
}

void PhysicsWorld::ForgetTreeNodes() {
    treeKnown_ = false;
    treeLeaves_.clear();
    treeInner_.clear();
    if (rebuilding_) {
        rebuilding_ = false;
        rebuildAgain_ = true;
    }
}

void PhysicsWorld::BeginRebuild() {
    treeMoves_ = 0;
    rebuildAgain_ = false;
    // Only the first set is used: the move to Bullet's second set happens in the pair search.
    btDbvt& tree = broadphase_->m_sets[0];
    if (!tree.m_root || tree.m_root->isleaf()) return;
    if (!treeKnown_) {
        treeLeaves_.clear();
        treeInner_.clear();
        Gather(tree.m_root, treeLeaves_, treeInner_);
        treeKnown_ = true;
    } else {
        // A pass over an array instead of a walk of the tree: the loads do not wait on each other.
        for (TreeLeaf& l : treeLeaves_)
            l.centre = l.node->volume.Center();
    }
    splits_.clear();
    splits_.emplace_back(0, treeLeaves_.size());
    planned_ = treeLeaves_.size();
    rebuilding_ = true;
}

bool PhysicsWorld::ContinueRebuild(size_t budget) {
    // Split at the median centre along the widest spread of centres: equal halves, so the depth is
    // ceil(log2 n) whatever the layout, even for a stack of identical parked boxes. The ranges are
    // disjoint, so the order they are split in does not change the result.
    size_t work = 0;
    while (!splits_.empty() && work < budget) {
        const auto [begin, end] = splits_.back();
        splits_.pop_back();
        work += end - begin;
        btVector3 lo = treeLeaves_[begin].centre, hi = lo;
        for (size_t i = begin + 1; i < end; ++i) {
            const btVector3& c = treeLeaves_[i].centre;
            lo.setMin(c);
            hi.setMax(c);
        }
        const int axis = (hi - lo).maxAxis();
        const size_t mid = begin + (end - begin) / 2;
        std::nth_element(
            treeLeaves_.begin() + static_cast<std::ptrdiff_t>(begin),
            treeLeaves_.begin() + static_cast<std::ptrdiff_t>(mid),
            treeLeaves_.begin() + static_cast<std::ptrdiff_t>(end),
            [axis](const TreeLeaf& a, const TreeLeaf& b) { return a.centre[axis] < b.centre[axis]; });
        if (end - mid > 1) splits_.emplace_back(mid, end);
        if (mid - begin > 1) splits_.emplace_back(begin, mid);
    }
    if (!splits_.empty()) return false;
    // Leaves that moved meanwhile were re-inserted by Bullet and are now put where the order says,
    // with the boxes they have now: the tree stays exact, only a little less tight around them.
    btDbvt& tree = broadphase_->m_sets[0];
    size_t nextInner = 0;
    tree.m_root = LinkBalanced(0, planned_, nullptr, nextInner);
    // Colliders that joined meanwhile (each brought its leaf and one inner node) go in as Bullet
    // inserts: down the nearer child to a leaf, which shares the new inner node with them. A join
    // must not start the rebuild over: a course laying a part every step would never finish one.
    for (size_t k = planned_; k < treeLeaves_.size(); ++k) {
        btDbvtNode* leaf = treeLeaves_[k].node;
        btDbvtNode* sibling = tree.m_root;
        while (sibling->isinternal())
            sibling =
                sibling->childs[Select(leaf->volume, sibling->childs[0]->volume, sibling->childs[1]->volume)];
        btDbvtNode* node = treeInner_[nextInner++];
        btDbvtNode* up = sibling->parent;
        node->parent = up;
        node->childs[0] = sibling;
        node->childs[1] = leaf;
        sibling->parent = leaf->parent = node;
        ::Merge(sibling->volume, leaf->volume, node->volume);
        if (!up) {
            tree.m_root = node;
            continue;
        }
        up->childs[up->childs[0] == sibling ? 0 : 1] = node;
        for (; up && !up->volume.Contain(node->volume); node = up, up = up->parent)
            ::Merge(up->childs[0]->volume, up->childs[1]->volume, up->volume);
    }
    rebuilding_ = false;
    return true;
}

btDbvtNode* PhysicsWorld::LinkBalanced(size_t begin, size_t end, btDbvtNode* parent, size_t& nextInner) {
    if (end - begin == 1) {
        btDbvtNode* leaf = treeLeaves_[begin].node;
        leaf->parent = parent;
        return leaf;
    }
    // The halves are those the splits made: the same midpoints.
    const size_t mid = begin + (end - begin) / 2;
    btDbvtNode* node = treeInner_[nextInner++];
    node->parent = parent;
    node->childs[0] = LinkBalanced(begin, mid, node, nextInner);
    node->childs[1] = LinkBalanced(mid, end, node, nextInner);
    ::Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
    return node;
}

void PhysicsWorld::RebalanceTree() {
    BeginRebuild();
    if (rebuilding_) ContinueRebuild(SIZE_MAX);
}

bool PhysicsWorld::IsCollider(const Component& comp) {
    // dynamic_cast walks the class chain comparing type names by strcmp; a moved object's few
    // component types are asked every step, so each type's answer is kept.
    const std::type_info* type = &typeid(comp);
    for (const auto& [known, collider] : colliderTypes_)
        if (known == type) return collider;
    const bool collider = dynamic_cast<const Collider*>(&comp) != nullptr;
    colliderTypes_.emplace_back(type, collider);
    return collider;
}

void PhysicsWorld::SyncTransforms() {
    // Syncing reads poses and never moves anything, so the list does not grow under the loop.
    for (Transform* t : changed_) {
        t->ClearChangeQueued();
        for (const auto& comp : t->gameObject()->components()) {
            if (!IsCollider(*comp)) continue;
            auto* c = static_cast<Collider*>(comp.get());
            if (c->body_ && c->body_->enabled) Sync(*c);
        }
    }
    changed_.clear();
}

// ---- Trigger pairs ----

bool PhysicsWorld::Overlapping(ColliderBody& a, ColliderBody& b) {
    if (!IsRound(a.built) && !IsRound(b.built)) {
        OverlapCallback cb;
        world_->contactPairTest(&a.object, &b.object, cb);
        return cb.hit;
    }
    ColliderBody& round = IsRound(a.built) ? a : b;
    ColliderBody& other = &round == &a ? b : a;
    RoundedHull hull;
    const btTransform& otherPose = other.object.getWorldTransform();
    PairHull(round.built, round.object.getWorldTransform(), other.built, otherPose, hull);
    btVector3 out;
    return HullDistance(hull, otherPose.invXform(round.object.getWorldTransform().getOrigin()), out) < 0;
}

void PhysicsWorld::Touch(Collider& w, Collider& other) {
    const uint32_t a = w.body_->id, o = other.body_->id;
    for (Pair& p : pairs_) {
        if ((p.ida == a && p.idb == o) || (p.ida == o && p.idb == a)) {
            p.touched = true;
            return;
        }
    }
    pairs_.push_back({&w, &other, a, o, true, false});
}

void PhysicsWorld::QueryWatched(Collider& w) {
    ColliderBody& wb = *w.body_;
    const btTransform now = wb.object.getWorldTransform();
    btVector3 lo, hi;
    wb.shape->getAabb(now, lo, hi);
    bool sweep = false;
    if (wb.hasPrevious) {
        const btScalar moved = (now.getOrigin() - wb.previous.getOrigin()).length();
        sweep = moved > btScalar(1e-5) && moved <= Physics::maxSweepDistance;
        if (sweep) {
            btVector3 plo, phi;
            wb.shape->getAabb(wb.previous, plo, phi);
            lo.setMin(plo);
            hi.setMax(phi);
        }
    }
    candidates_.clear();
    CollectCallback collect;
    collect.out = &candidates_;
    broadphase_->aabbTest(lo, hi, collect);
    std::sort(candidates_.begin(), candidates_.end(),
              [](const Collider* x, const Collider* y) { return x->body_->id < y->body_->id; });

    const int wl = w.layer();
    const Matrix& m = Mat();
    for (Collider* c : candidates_) {
        ColliderBody& cb = *c->body_;
        if (c == &w || !cb.Participates()) continue;
        if (wb.rigidbody == cb.rigidbody) continue; // parts of one body do not meet
        if (!(m.effective[static_cast<size_t>(wl)] >> c->layer() & 1u)) continue;
        bool hit = Overlapping(wb, cb);
        if (!hit && sweep) hit = Crossed(wb, now, cb);
        if (hit) Touch(w, *c);
    }
}

bool PhysicsWorld::Crossed(ColliderBody& w, const btTransform& now, ColliderBody& other) {
    // Crossed during the step? A hit counts only if the old pose did not already touch it,
    // otherwise a collider just left behind would linger for one more step.
    if (!IsRound(w.built) && !IsRound(other.built)) {
        btCollisionWorld::ClosestConvexResultCallback res(w.previous.getOrigin(), now.getOrigin());
        btCollisionWorld::objectQuerySingle(w.shape.get(), w.previous, now, &other.object,
                                            other.object.getCollisionShape(),
                                            other.object.getWorldTransform(), res, 0);
        if (!res.hasHit()) return false;
        w.object.setWorldTransform(w.previous);
        const bool before = Overlapping(w, other);
        w.object.setWorldTransform(now);
        return !before;
    }
    // The watched side moves without turning (it keeps its present rotation over the step): the
    // round side's centre runs a straight line through the set of centres that touch the other.
    const bool watchedRound = IsRound(w.built);
    const ColliderShape& round = watchedRound ? w.built : other.built;
    const ColliderShape& flat = watchedRound ? other.built : w.built;
    const btTransform& roundPose = watchedRound ? now : other.object.getWorldTransform();
    const btTransform& flatPose = watchedRound ? other.object.getWorldTransform() : now;
    RoundedHull hull;
    PairHull(round, roundPose, flat, flatPose, hull);
    const btVector3 moved = now.getOrigin() - w.previous.getOrigin();
    // Where the round side's centre was relative to the other side at the start of the step.
    const btVector3 start = watchedRound ? flatPose.invXform(w.previous.getOrigin())
                                         : flatPose.invXform(roundPose.getOrigin() + moved);
    const btVector3 along = (watchedRound ? moved : -moved) * flatPose.getBasis();
    const btScalar length = along.length();
    if (!(length > 0)) return false;
    btVector3 out;
    if (HullDistance(hull, start, out) < 0) return false;
    btScalar t;
    return HullRayEntry(hull, start, along / length, length, t, out);
}

void PhysicsWorld::Step() {
    SyncTransforms();
    // A rebuild costs about what a few hundred re-insertions do; after a quarter of the tree has
    // been re-inserted its shape is mostly the insertion order's. Done in one step it was the worst
    // frame of a run (some 2,600 colliders, parked pieces included): the splits are spread over
    // three or four steps, three tree levels' worth of leaves each.
    if (!rebuilding_ && (rebuildAgain_ || treeMoves_ > std::max<size_t>(64, all_.size() / 4))) BeginRebuild();
    if (rebuilding_) ContinueRebuild(std::max<size_t>(256, 3 * treeLeaves_.size()));
    for (Pair& p : pairs_)
        p.touched = false;
    for (size_t i = 0; i < bodied_.size(); ++i) {
        Collider* w = bodied_[i];
        ColliderBody& wb = *w->body_;
        const Rigidbody* rb = wb.rigidbody.Get();
        if (!rb || !rb->isKinematic || !wb.valid) {
            wb.hasPrevious = false;
            continue;
        }
        QueryWatched(*w);
        wb.previous = wb.object.getWorldTransform();
        wb.hasPrevious = true;
    }

    // Exits first, in pair order, then enters: leaving one trigger and entering the next in one
    // step tells the listener about the old one before the new one.
    reports_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        if (!p.touched) {
            if (p.entered) reports_.push_back({p.a, p.b, p.ida, p.idb, false});
            continue;
        }
        pairs_[kept++] = p;
    }
    pairs_.resize(kept);
    for (Pair& p : pairs_) {
        if (!p.entered) {
            p.entered = true;
            reports_.push_back({p.a, p.b, p.ida, p.idb, true});
        }
    }
    // Listeners may enable, disable, move or destroy colliders. reports_ keeps its size while it is
    // walked; a collider destroyed at once settles its own reports in the range not yet told.
    reportsEnd_ = reports_.size();
    for (nextReport_ = 0; nextReport_ < reportsEnd_;) {
        const Report r = reports_[nextReport_++];
        Deliver(r);
    }
    nextReport_ = reportsEnd_ = 0;
}

void PhysicsWorld::Deliver(const Report& r) {
    Collider* a = r.a.Get();
    Collider* b = r.b.Get();
    if (!a || !b) return;
    if (r.enter) {
        // Switched off by an earlier listener of this step: that pair never began.
        if (!a->body_->Participates() || !b->body_->Participates()) {
            for (Pair& p : pairs_)
                if (p.ida == r.ida && p.idb == r.idb) p.entered = false;
            return;
        }
    }
    Notify(*a, *b, r.enter);
    // The first side's listeners may have destroyed either side at once.
    a = r.a.Get();
    b = r.b.Get();
    if (a && b) Notify(*b, *a, r.enter);
}

void PhysicsWorld::Notify(Collider& self, Collider& other, bool enter) {
    GameObject* go = self.gameObject();
    if (!go || go->destroyed()) return;
    Handle<Collider> selfH(&self), otherH(&other);
    if (enter)
        self.onTriggerEnter.Invoke(other);
    else
        self.onTriggerExit.Invoke(other);
    // A listener may have destroyed either side at once.
    if (!selfH.IsValid() || !otherH.IsValid()) return;
    const auto& comps = go->components();
    const size_t n = comps.size();
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
        if (!selfH.IsValid() || !otherH.IsValid()) return;
    }
}

// ---- Queries ----

bool PhysicsWorld::SolidAllowed(const Collider& c, const SolidFilter& filter) {
    if (!Participates(c) || c.isTrigger() || !filter.layers.Contains(c.layer())) return false;
    if (filter.ignoreRoot && c.transform().IsChildOf(filter.ignoreRoot)) return false;
    return true;
}

namespace {

// Ray tests against our three shapes in the shape's own frame, for a unit direction: the entry
// distance in (0, maxT] and the outward normal there. A ray that starts inside or on the surface
// does not hit that shape. Bullet's own ray test runs a general convex cast for every candidate
// (thousands of instructions each, and about a hundredth off near box edges); these are exact and
// a few dozen instructions.
bool RayHitsBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar maxT, btScalar& t,
                btVector3& normal) {
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int face = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (std::fabs(o[i]) > half[i]) return false;
            continue;
        }
        const btScalar inv = btScalar(1) / d[i];
        btScalar t0 = (-half[i] - o[i]) * inv, t1 = (half[i] - o[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            face = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (face < 0 || !(enter > 0) || enter > maxT) return false;
    t = enter;
    normal.setZero();
    normal[face] = d[face] > 0 ? btScalar(-1) : btScalar(1);
    return true;
}

bool RayHitsSphere(const btVector3& o, const btVector3& d, const btVector3& centre, btScalar r, btScalar maxT,
                   btScalar& t, btVector3& normal) {
    const btVector3 oc = o - centre;
    const btScalar b = oc.dot(d), c = oc.length2() - r * r;
    if (c <= 0 || b >= 0) return false; // inside, or outside and heading away
    const btScalar disc = b * b - c;
    if (disc < 0) return false;
    const btScalar hitT = -b - std::sqrt(disc);
    if (!(hitT > 0) || hitT > maxT) return false;
    t = hitT;
    normal = (oc + d * hitT) / r;
    return true;
}

bool RayHitsCapsule(const btVector3& o, const btVector3& d, int axis, btScalar halfHeight, btScalar r,
                    btScalar maxT, btScalar& t, btVector3& normal) {
    // Inside (or on) the capsule: no hit, like the box and the sphere.
    btVector3 nearest(0, 0, 0);
    nearest[axis] = std::clamp(o[axis], -halfHeight, halfHeight);
    if ((o - nearest).length2() <= r * r) return false;
    bool found = false;
    btScalar best = maxT;
    btVector3 op = o, dp = d;
    op[axis] = 0;
    dp[axis] = 0;
    const btScalar a = dp.length2();
    if (a > btScalar(1e-12)) {
        const btScalar b = op.dot(dp), c = op.length2() - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar side = (-b - std::sqrt(disc)) / a;
            const btScalar along = o[axis] + d[axis] * side;
            if (side > 0 && side <= best && std::fabs(along) <= halfHeight) {
                best = side;
                normal = (op + dp * side) / r;
                found = true;
            }
        }
    }
    for (const btScalar end : {-halfHeight, halfHeight}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        btScalar capT;
        btVector3 capN;
        if (RayHitsSphere(o, d, centre, r, best, capT, capN) && (!found || capT < best)) {
            best = capT;
            normal = capN;
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

// Walks Bullet's tree like its own ray test (same candidates, same order, so the first of equally
// near hits wins as before) and tests each candidate with the exact shape tests above.
struct ExactRayCallback : btBroadphaseRayCallback {
    btVector3 from, dir;
    LayerMask mask;
    bool triggers = false;
    btScalar closest = 0; // the nearest hit so far, or the ray's length
    btVector3 normal{0, 0, 0};
    const btCollisionObject* hitObject = nullptr;

    ExactRayCallback(const btVector3& f, const btVector3& unitDir, btScalar length) : from(f), dir(unitDir) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        m_lambda_max = length;
        closest = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* c = static_cast<const Collider*>(obj->getUserPointer());
        if (!c || !PhysicsWorld::Participates(*c) || !mask.Contains(c->layer()) ||
            (!triggers && c->isTrigger()))
            return true;
        const ColliderShape& s = PhysicsWorld::BuiltShape(*c);
        const btTransform& pose = obj->getWorldTransform();
        const btVector3 o = pose.invXform(from);
        const btVector3 d = dir * pose.getBasis(); // the basis' transpose applied: into the shape's frame
        btScalar t = 0;
        btVector3 n;
        bool hit = false;
        switch (s.kind) {
        case ColliderShape::Kind::Box:
            hit = RayHitsBox(o, d, ToBt(s.halfExtents), closest, t, n);
            break;
        case ColliderShape::Kind::Sphere:
            hit = RayHitsSphere(o, d, btVector3(0, 0, 0), s.radius, closest, t, n);
            break;
        case ColliderShape::Kind::Capsule:
            hit = RayHitsCapsule(o, d, s.axis, s.halfHeight, s.radius, closest, t, n);
            break;
        }
        // Strictly nearer only: of two hits at the same distance the one met first stays.
        if (hit && (!hitObject || t < closest)) {
            closest = t;
            normal = pose.getBasis() * n;
            hitObject = obj;
        }
        return true;
    }
};

// The mover's sweep against the candidates the tree walk (or a SolidSet) gives, in their order: each
// an exact test of the capsule's centre line against the shape grown by the capsule.
struct CapsuleSweep {
    btVector3 from, dir;
    btScalar length = 0;
    UprightCapsule capsule;
    const SolidFilter* filter = nullptr;
    btScalar closest = 0; // distance along dir of the nearest hit so far
    btVector3 normal{0, 0, 0};
    const btCollisionObject* hitObject = nullptr;

    void Test(const btCollisionObject* obj) {
        const auto* c = static_cast<const Collider*>(obj->getUserPointer());
        if (!c || !PhysicsWorld::SolidAllowed(*c, *filter)) return;
        const btTransform& pose = obj->getWorldTransform();
        RoundedHull hull;
        ShapeHull(PhysicsWorld::BuiltShape(*c), hull);
        // World y into the shape's frame: the basis' transpose applied, its second row.
        hull.Add(btVector3(0, 2 * capsule.halfHeight, 0) * pose.getBasis());
        hull.radius += capsule.radius;
        btScalar t;
        btVector3 n;
        if (!HullRayEntry(hull, pose.invXform(from), dir * pose.getBasis(), hitObject ? closest : length, t,
                          n))
            return;
        // Strictly nearer only: of two hits at the same distance the one met first stays.
        if (hitObject && !(t < closest)) return;
        closest = t;
        normal = pose.getBasis() * n;
        hitObject = obj;
    }
};

struct CapsuleSweepCallback : btBroadphaseRayCallback {
    CapsuleSweep* sweep = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        sweep->Test(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

} // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers, RaycastHit* hit) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Log::Warning("Physics::Raycast: origin, direction and distance must be numbers; the ray is ignored");
        return false;
    }
    const float len2 = glm::dot(direction, direction);
    if (len2 < 1e-20f) {
        Log::Warning("Physics::Raycast: zero direction; the ray is ignored");
        return false;
    }
    if (maxDistance <= 0.0f || active_.empty()) return false;
    const Vector3 dir = direction / std::sqrt(len2);
    // An unlimited ray is cut where it leaves the space the colliders occupy: Bullet's hit fraction
    // loses precision on absurdly long rays.
    btVector3 wlo, whi;
    broadphase_->getBroadphaseAabb(wlo, whi);
    float tEnter = 0.0f, tExit = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = dir[axis];
        const float lo = wlo[axis] - 1.0f, hi = whi[axis] + 1.0f;
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float t0 = (lo - o) / d, t1 = (hi - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    const float length = tExit;
    if (!(length > 0.0f)) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    ExactRayCallback cb(from, ToBt(dir), length);
    cb.mask = mask;
    cb.triggers = triggers == QueryTriggerInteraction::Collide;
    broadphase_->rayTest(from, to, cb);
    if (!cb.hitObject) return false;
    if (hit) {
        hit->distance = cb.closest;
        hit->point = origin + dir * cb.closest;
        const Vector3 n = FromBt(cb.normal);
        const float nl = glm::length(n);
        hit->normal = nl > 0.0f ? n / nl : -dir;
        hit->collider = static_cast<Collider*>(cb.hitObject->getUserPointer());
    }
    return true;
}

size_t PhysicsWorld::OverlapBounds(const Vector3& lo, const Vector3& hi, std::vector<Collider*>& out,
                                   LayerMask mask, QueryTriggerInteraction triggers) {
    if (!Finite(lo) || !Finite(hi)) {
        Log::Warning("Physics::OverlapBounds: the box corners must be numbers; the query is ignored");
        return 0;
    }
    // Bullet's tree holds slightly padded boxes: it only narrows the search, our own bounds decide.
    const ColliderBounds box{glm::min(lo, hi), glm::max(lo, hi)};
    const size_t first = out.size();
    CollectCallback collect;
    collect.out = &out;
    broadphase_->aabbTest(ToBt(box.min), ToBt(box.max), collect);
    size_t kept = first;
    for (size_t i = first; i < out.size(); ++i) {
        Collider* c = out[i];
        if (!c || !Participates(*c) || !mask.Contains(c->layer())) continue;
        if (c->isTrigger() && triggers == QueryTriggerInteraction::Ignore) continue;
        if (!c->bounds().Intersects(box)) continue;
        out[kept++] = c;
    }
    out.resize(kept);
    return kept - first;
}

void PhysicsWorld::GatherSolids(const Vector3& lo, const Vector3& hi, const SolidFilter& filter,
                                SolidSet& out) {
    out.leaves.clear();
    out.lo = ToBt(glm::min(lo, hi));
    out.hi = ToBt(glm::max(lo, hi));
    // Rounding in the sweeps' own box tests must not lose a leaf at the border: gather a little wider.
    const btVector3 pad = btVector3(0.01f, 0.01f, 0.01f) + (out.lo.absolute() + out.hi.absolute()) * 1e-5f;
    const btDbvtVolume box = btDbvtVolume::FromMM(out.lo - pad, out.hi + pad);
    // Bullet's walk order: depth first, the second child before the first, set 0 before set 1.
    for (const btDbvt& tree : broadphase_->m_sets) {
        if (!tree.m_root) continue;
        walk_.clear();
        walk_.push_back(tree.m_root);
        while (!walk_.empty()) {
            const btDbvtNode* n = walk_.back();
            walk_.pop_back();
            if (!Intersect(n->volume, box)) continue;
            if (n->isinternal()) {
                walk_.push_back(n->childs[0]);
                walk_.push_back(n->childs[1]);
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(n->data);
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const auto* c = static_cast<const Collider*>(obj->getUserPointer());
            if (c && SolidAllowed(*c, filter)) out.leaves.push_back(n);
        }
    }
}

namespace {
// The capsule's own box, as the tree walk pads the ray by it.
void CapsuleBox(const UprightCapsule& c, btVector3& lo, btVector3& hi) {
    hi = btVector3(c.radius, c.radius + c.halfHeight, c.radius);
    lo = -hi;
}

// The candidates of a SolidSet as the tree walk would give them: the same box test per leaf (so the
// same leaves, in the same order). False when the sweep reaches outside the set's box.
bool SweepNear(CapsuleSweep& sweep, const SolidSet& near) {
    btVector3 shapeLo, shapeHi;
    CapsuleBox(sweep.capsule, shapeLo, shapeHi);
    const btVector3 f = sweep.from, t = sweep.from + sweep.dir * sweep.length;
    btVector3 sweptLo = f, sweptHi = f;
    sweptLo.setMin(t);
    sweptHi.setMax(t);
    sweptLo += shapeLo;
    sweptHi += shapeHi;
    for (int i = 0; i < 3; ++i)
        if (sweptLo[i] < near.lo[i] || sweptHi[i] > near.hi[i]) return false;
    btVector3 inverse;
    unsigned signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = sweep.dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / sweep.dir[i];
        signs[i] = inverse[i] < btScalar(0);
    }
    for (const btDbvtNode* leaf : near.leaves) {
        const btVector3 bounds[2] = {leaf->volume.Mins() - shapeHi, leaf->volume.Maxs() - shapeLo};
        btScalar tmin = 1;
        if (!btRayAabb2(f, inverse, signs, bounds, tmin, 0, sweep.length)) continue;
        sweep.Test(static_cast<const btCollisionObject*>(
            static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject));
    }
    return true;
}
} // namespace

bool PhysicsWorld::SweepSolid(const UprightCapsule& capsule, const Vector3& from, const Vector3& to,
                              const SolidFilter& filter, SweepHit& hit, const SolidSet* near) {
    const btVector3 f = ToBt(from), t = ToBt(to);
    const btVector3 along = t - f;
    if (along.length2() < btScalar(1e-14)) return false;
    CapsuleSweep sweep;
    sweep.from = f;
    sweep.length = along.length();
    sweep.dir = along / sweep.length;
    sweep.capsule = capsule;
    sweep.filter = &filter;
    if (!near || !SweepNear(sweep, *near)) {
        CapsuleSweepCallback cb;
        cb.sweep = &sweep;
        for (int i = 0; i < 3; ++i) {
            cb.m_rayDirectionInverse[i] =
                sweep.dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / sweep.dir[i];
            cb.m_signs[i] = cb.m_rayDirectionInverse[i] < btScalar(0);
        }
        cb.m_lambda_max = sweep.length;
        btVector3 lo, hi;
        CapsuleBox(capsule, lo, hi);
        broadphase_->rayTest(f, t, cb, lo, hi);
    }
    if (!sweep.hitObject) return false;
    hit.fraction = float(sweep.closest / sweep.length);
    hit.normal = FromBt(sweep.normal);
    const float nl = glm::length(hit.normal);
    if (nl > 0.0f) hit.normal /= nl;
    hit.collider = static_cast<Collider*>(sweep.hitObject->getUserPointer());
    return true;
}

bool PhysicsWorld::DeepestPenetration(const UprightCapsule& capsule, const Vector3& centre,
                                      const SolidFilter& filter, Vector3& push, float& depth,
                                      const SolidSet* near) {
    btVector3 lo, hi;
    CapsuleBox(capsule, lo, hi);
    const btVector3 c = ToBt(centre);
    pushCandidates_.clear();
    const btVector3 boxLo = c + lo, boxHi = c + hi;
    bool inside = near != nullptr;
    for (int i = 0; i < 3 && inside; ++i)
        inside = boxLo[i] >= near->lo[i] && boxHi[i] <= near->hi[i];
    if (inside) {
        const btDbvtVolume box = btDbvtVolume::FromMM(boxLo, boxHi);
        for (const btDbvtNode* leaf : near->leaves) {
            if (!Intersect(leaf->volume, box)) continue;
            const auto* obj = static_cast<const btCollisionObject*>(
                static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
            pushCandidates_.push_back(static_cast<Collider*>(obj->getUserPointer()));
        }
    } else {
        CollectCallback collect;
        collect.out = &pushCandidates_;
        broadphase_->aabbTest(boxLo, boxHi, collect);
    }
    btScalar deepest = 0;
    btVector3 way(0, 0, 0);
    for (Collider* other : pushCandidates_) {
        if (!other || !SolidAllowed(*other, filter)) continue;
        const btTransform& pose = other->body_->object.getWorldTransform();
        RoundedHull hull;
        ShapeHull(other->body_->built, hull);
        hull.Add(btVector3(0, 2 * capsule.halfHeight, 0) * pose.getBasis());
        hull.radius += capsule.radius;
        btVector3 out;
        const btScalar d = -HullDistance(hull, pose.invXform(c), out);
        if (d <= deepest) continue;
        deepest = d;
        way = pose.getBasis() * out;
    }
    if (deepest <= 0) return false;
    push = FromBt(way);
    const float pl = glm::length(push);
    if (pl > 0.0f) push /= pl;
    depth = float(deepest);
    return true;
}

// ---- Physics facade ----

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    if (!w) {
        if (!Finite(origin) || !Finite(direction))
            Log::Warning("Physics::Raycast: origin and direction must be numbers");
        return false;
    }
    return w->Raycast(origin, direction, maxDistance, mask, triggers, &hit);
}

size_t Physics::OverlapBounds(const Vector3& lo, const Vector3& hi, std::vector<Collider*>& out,
                              LayerMask mask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w ? w->OverlapBounds(lo, hi, out, mask, triggers) : 0;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                      QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Existing();
    if (!w) return false;
    return w->Raycast(origin, direction, maxDistance, mask, triggers, nullptr);
}

bool Physics::LayersCollide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (Mat().effective[static_cast<size_t>(a)] >> b & 1u) != 0;
}

LayerMask Physics::GetLayerCollisionMask(int layer) {
    if (layer < 0 || layer > 31) return LayerMask::Nothing();
    return LayerMask(Mat().effective[static_cast<size_t>(layer)]);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics::IgnoreLayerCollision: layers must be 0..31, got ", a, " and ", b);
        return;
    }
    Mat();
    Matrix& m = M();
    const auto set = [&](int x, int y) {
        if (ignore)
            m.rows[static_cast<size_t>(x)] &= ~(1u << y);
        else
            m.rows[static_cast<size_t>(x)] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    RebuildEffective();
}

void Physics::ReloadSettings() {
    LoadMatrix();
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->SyncTransforms();
}

void Physics::Step() {
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Step();
}

size_t Physics::colliderCount() {
    return PhysicsWorld::Existing() ? PhysicsWorld::Existing()->colliderCount() : 0;
}
size_t Physics::activeColliderCount() {
    return PhysicsWorld::Existing() ? PhysicsWorld::Existing()->activeCount() : 0;
}
size_t Physics::pairCount() {
    return PhysicsWorld::Existing() ? PhysicsWorld::Existing()->pairCount() : 0;
}

} // namespace engine
