#pragma once
// Components live on game objects; Behaviours are the components that take part in the frame
// (Start, Update, LateUpdate) and own background sequences.

#include "engine/core/Object.h"
#include "engine/sequence/SequenceRunner.h"

#include <string>

namespace engine {

class GameObject;
class Transform;
class Collider;
class Scene;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    /// Calls OnEnable / OnDisable when the object is active in the hierarchy.
    void SetEnabled(bool on);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // ---- Hooks ----
    /// Once, when the component first exists on an active object (after all fields of a prefab are set).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    /// Type name for logs and the scene loader.
    virtual const char* TypeName() const { return "Component"; }

    template <class T> T* GetComponent() const;

protected:
    GameObject* gameObject_ = nullptr;

private:
    friend class GameObject;
    friend class Scene;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false; // OnEnable told and OnDisable not yet
    bool destroyed_ = false;
};

class Behaviour : public Component {
public:
    Behaviour() = default;
    ~Behaviour() override;

    virtual void Start() {}
    /// The base versions note that the behaviour has no hook of its own, so the scene stops
    /// calling that hook, and stops walking over the behaviour once neither does anything. An
    /// override must not call them.
    virtual void Update();
    virtual void LateUpdate();

    /// Runs the sequence at once to its first wait, then once per frame after all updates.
    SequenceId StartCoroutine(Sequence seq);
    void StopCoroutine(SequenceId id);
    void StopAllCoroutines();
    bool IsCoroutineRunning(SequenceId id) const { return runner_.IsRunning(id); }
    size_t runningCoroutines() const { return runner_.count(); }

    bool started() const { return started_; }

private:
    friend class Scene;
    friend class GameObject;
    SequenceRunner runner_;
    int64_t createdFrame_ = 0;
    bool started_ = false;
    bool inUpdateList_ = false;
    bool inRunnerList_ = false;
    bool noUpdate_ = false;     // the base Update ran: nothing to call each frame
    bool noLateUpdate_ = false; // the base LateUpdate ran
};

} // namespace engine
