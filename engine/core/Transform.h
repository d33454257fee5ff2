#pragma once
// Position, rotation and scale of a game object relative to its parent. World values are
// derived on demand and cached; changing a local value marks the subtree dirty.

#include "engine/core/Math.h"

#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    // ---- Local ----
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    /// Local Euler angles in degrees (z, then x, then y).
    Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

    // ---- World ----
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    /// Product of the local scales up the hierarchy (ignores shear from rotated, scaled parents).
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }
    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * Euler(eulerDegrees)); }

    // ---- Hierarchy ----
    Transform* parent() const { return parent_; }
    /// Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    /// Child by name, or by a "/"-separated path of names below this transform.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();

    // ---- Change watch ----
    /// One more watcher of the world pose (the physics world, once per enabled collider on this
    /// object). While any is registered, the first change after each drain appends this
    /// transform to `sink` once, so the watcher visits only what moved. Every watcher of one
    /// transform shares one sink.
    void AddChangeWatcher(std::vector<Transform*>& sink);
    /// Drops one watcher; the last one also takes the transform out of the sink if it is queued.
    void RemoveChangeWatcher();
    /// The sink's owner is draining it: the next change queues this transform again.
    void ClearChangeQueued() {
        changeQueued_ = false;
        LoseMarkedSubtree();
    }

    /// Drops every link without hooks (the scene, just before deleting a destroyed subtree).
    void DetachForDestroy() {
        parent_ = nullptr;
        children_.clear();
    }

private:
    void MarkDirty();
    void Recompute() const;
    /// This node (and so every ancestor) no longer heads a marked subtree.
    void LoseMarkedSubtree() const;

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    mutable Matrix4 world_{1.0f};
    mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool dirty_ = false;
    bool changeQueued_ = false;
    int changeWatchers_ = 0;
    std::vector<Transform*>* changeSink_ = nullptr;
    // Every node of this subtree has been dirty and (if watched) queued since it was last marked:
    // marking it again would change nothing. Cleared up the ancestor chain by a recompute, a
    // drain of the queue, a new watcher or a new child anywhere below.
    mutable bool subtreeMarked_ = false;
};

} // namespace engine
