#pragma once
// The world: owns every game object, runs the per-frame hooks in creation order and applies
// deferred destroys at the end of the frame.

#include "engine/core/GameObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The one scene of the process.
    static Scene& Current();
    /// Destroys every object (with their OnDisable / OnDestroy) and starts an empty scene.
    static void ResetCurrent();

    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Deferred to the end of the frame; the object and its subtree are gone from then on.
    void Destroy(GameObject* go);
    void Destroy(Component* c);
    /// At once. Not from a destroy hook nor in the input, animation, render or audio phases (an
    /// assertion stops it there); meant for tests, teardown, loaders and trigger listeners.
    void DestroyImmediate(GameObject* go);

    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& go : objects_) {
            if (go->destroyRequested_ || (!includeInactive && !go->activeInHierarchy())) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& go : objects_) {
            if (go->destroyRequested_ || (!includeInactive && !go->activeInHierarchy())) continue;
            go->GetComponents<T>(out);
        }
        return out;
    }
    /// A root object by name, or a path "Root/Child/..." from a root.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> RootObjects() const;
    size_t objectCount() const { return objects_.size(); }
    /// Bumped whenever a component joins any object, and when the scene is replaced: a search for a
    /// component type that failed cannot succeed before it changes.
    static uint64_t componentsVersion() { return componentsVersion_; }

    // ---- Prefab construction ----
    /// While constructing, added components are not awoken; FinishConstruction awakes and enables
    /// the tree once every field is set.
    void BeginConstruction() { ++constructionDepth_; }
    void FinishConstruction(GameObject* root);
    bool constructing() const { return constructionDepth_ > 0; }

    // ---- Frame steps (called by Engine::Frame) ----
    void RunUpdates();
    void RunSequences();
    void RunLateUpdates();
    void ProcessDestroys();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    void RegisterBehaviour(Behaviour* b);
    void RegisterRunner(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);
    void DestroyComponentNow(Component* c);
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
    void DestroyNow(GameObject* go);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> updateList_;
    std::vector<Behaviour*> pending_;
    std::vector<Behaviour*> runnerList_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<GameObject*> scratch_;
    int constructionDepth_ = 0;
    // Nesting of destroy passes (their hooks run inside); an immediate destroy from one is an error.
    int destroyPasses_ = 0;
    struct DestroyPass {
        explicit DestroyPass(int& depth) : depth_(depth) { ++depth_; }
        ~DestroyPass() { --depth_; }
        DestroyPass(const DestroyPass&) = delete;
        DestroyPass& operator=(const DestroyPass&) = delete;
        int& depth_;
    };
    static inline uint64_t componentsVersion_ = 1;
    bool listsHaveHoles_ = false;
    bool objectsToErase_ = false;
    // Live objects that lost a component of their own; an object destroyed whole takes its
    // components with it and needs no trimming.
    std::vector<GameObject*> componentOwnersToTrim_;
};

/// `Instance` accessors of scene singletons: find the object in the scene on first use and cache it.
template <class T> T* FindSceneInstance(Handle<T>& cache) {
    if (T* t = cache.Get()) return t;
    // A scene without the singleton (a tool, a test, a bench) would otherwise be searched whole on
    // every call; asked per coin or per frame, that search was most of the frame.
    static uint64_t missedAt = 0;
    if (missedAt == Scene::componentsVersion()) return nullptr;
    T* t = Scene::Current().FindObjectOfType<T>(true);
    cache = Handle<T>(t);
    missedAt = t ? 0 : Scene::componentsVersion();
    return t;
}

} // namespace engine
