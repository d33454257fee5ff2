/*
 * Keeps a tree of local poses and works out world poses only when they are read. Setters store a
 * local value and call MarkDirty, which flags the subtree and queues watched nodes in their sink;
 * the first read of a dirty node runs Recompute, which refreshes its ancestors first.
 * subtreeMarked_ lets repeated changes skip branches already flagged and queued, so it has to be
 * cleared up the chain once a node below is clean again. SetPosition and SetRotation turn their
 * input into the parent's space and go through the local setters.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <string>

namespace engine {

// The sink holds a raw pointer to a queued transform, which would dangle after this.
Transform::~Transform() {
    if (changeQueued_ && changeSink_) std::erase(*changeSink_, this);
}

void Transform::AddChangeWatcher(std::vector<Transform*>& sink) {
    ++changeWatchers_;
    changeSink_ = &sink;
    LoseMarkedSubtree(); // watched but not queued yet
}

void Transform::LoseMarkedSubtree() const {
    // A marked node's descendants are all marked, so an unmarked ancestor ends the walk.
    for (const Transform* t = this; t && t->subtreeMarked_; t = t->parent_)
        t->subtreeMarked_ = false;
}

void Transform::RemoveChangeWatcher() {
    if (changeWatchers_ == 0) return;
    if (--changeWatchers_ > 0) return;
    // The sink must not keep a transform nobody watches: it may be destroyed before the drain.
    if (changeQueued_ && changeSink_) std::erase(*changeSink_, this);
    changeQueued_ = false;
    changeSink_ = nullptr;
}

void Transform::MarkDirty() {
    // A clean node's descendants may still be dirty from an earlier change, so the walk goes on
    // below it; it stops only at a subtree that is dirty and queued throughout since it was last
    // marked (an animated skeleton under a runner that moves every frame, read by nothing headless).
    dirty_ = true;
    if (changeSink_ && !changeQueued_) {
        changeQueued_ = true;
        changeSink_->push_back(this);
    }
    for (Transform* c : children_)
        if (!c->subtreeMarked_) c->MarkDirty();
    // Set only after the children are walked, when the whole subtree is flagged.
    subtreeMarked_ = true;
}

void Transform::Recompute() const {
    // Scale applies first, then rotation, then translation: unrotated, with scale 2 and position
    // (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    const Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(Matrix4(1.0f), localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // Built from quaternions rather than taken from world_, whose axes also carry scale.
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    // This node is clean now, so a later change must be able to reach it through its ancestors.
    LoseMarkedSubtree();
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) Recompute();
    return world_;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::position() const {
    return Vector3(localToWorldMatrix()[3]);
}

Quaternion Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

void Transform::SetPosition(const Vector3& p) {
    if (parent_)
        SetLocalPosition(parent_->InverseTransformPoint(p));
    else
        SetLocalPosition(p);
}

// World rotation is parent * local, so the inverse of the parent's goes on the left.
void Transform::SetRotation(const Quaternion& q) {
    if (parent_)
        SetLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        SetLocalRotation(q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_)
        s *= p->localScale_;
    return s;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(world, 1.0f));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_) {
        if (p == this) return; // would make a cycle
    }
    // Read before relinking, since all three depend on the old parent.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->LoseMarkedSubtree(); // the newcomer may be clean
    }
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
            const Vector3 ps = parent_->lossyScale();
            // Per axis, a world scale of 6 under a parent scale of 2 becomes 3; a parent scale of
            // 0 cannot divide, so the world scale is stored as it is.
            localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                  ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    MarkDirty();
    // Called last, so the object sees the finished links and pose.
    if (gameObject_) gameObject_->OnParentChanged();
}

// Walks the path one part at a time: empty parts and "." stay put, ".." climbs and gives null
// above the root. So "../Arm" finds a sibling named Arm, and an empty path returns this transform.
// Of children sharing a name the first wins, and the others are not tried if the rest of the path
// fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject_ && c->gameObject_->name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

// The walk starts at this, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

// Only the order changes, which no world value depends on, so nothing is marked dirty.
void Transform::SetAsLastSibling() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_->children_.push_back(this);
}

} // namespace engine
