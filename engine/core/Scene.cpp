/*
 * Runs the life of game objects and components from attachment through waking, enabling and
 * updating to destruction. The scene owns its objects and they own their components, while
 * behaviours are also listed by plain pointer in pending_, updateList_ and runnerList_. A new
 * behaviour waits in pending_ until a later frame, then gets Start once, followed by Update and
 * LateUpdate. Destroy only queues; ProcessDestroys runs the closing hooks, frees the objects and
 * compacts the lists. Flags such as awoken_, enableNotified_ and destroyed_ keep hooks paired and
 * stop them from repeating.
 */
#include "engine/core/Scene.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

// ---- Component / Behaviour ----

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::name() const {
    return gameObject_->name;
}
const std::string& Component::tag() const {
    return gameObject_->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->tag == t;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

// The flag is stored even when no hook can run yet; ActivateComponents or FinishConstruction reads
// it later and sends OnEnable then. enableNotified_ records that OnEnable was sent, so a component
// switched off in its first Awake gets no OnDisable.
void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || destroyed_) return;
    if (on && !enableNotified_) {
        enableNotified_ = true;
        OnEnable();
    } else if (!on && enableNotified_) {
        // Cleared before the hook, so that deactivating the object from inside OnDisable does not
        // send it again.
        enableNotified_ = false;
        OnDisable();
        if (auto* b = dynamic_cast<Behaviour*>(this)) b->StopAllCoroutines();
    }
}

Behaviour::~Behaviour() = default;

// Runs only if a subclass has no override. An override must not call it, because RunUpdates stops
// calling Update once the flag is set.
void Behaviour::Update() {
    noUpdate_ = true;
}
void Behaviour::LateUpdate() {
    noLateUpdate_ = true;
}

// Returns 0 when the behaviour is inactive and nothing was started.
SequenceId Behaviour::StartCoroutine(Sequence seq) {
    if (!isActiveAndEnabled()) {
        Log::Warning("Coroutine couldn't be started because the behaviour '",
                     gameObject_ ? gameObject_->name : "", "' is inactive");
        return 0;
    }
    const SequenceId id = runner_.Start(std::move(seq));
    // Registers only if there is something left to step, and just once: inRunnerList_ stays set
    // until RunSequences finds the runner empty and drops it.
    if (!runner_.empty() && !inRunnerList_ && gameObject_) gameObject_->scene().RegisterRunner(this);
    return id;
}

void Behaviour::StopCoroutine(SequenceId id) {
    runner_.Stop(id);
}
void Behaviour::StopAllCoroutines() {
    runner_.StopAll();
}

// ---- GameObject ----

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene), transform_(this) {}

GameObject::~GameObject() {
    // Children are deleted by the scene in the same sweep; unhook so no one walks a dead parent.
    if (transform_.parent()) {
        auto& siblings = const_cast<std::vector<Transform*>&>(transform_.parent()->children());
        std::erase(siblings, &transform_);
    }
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    ++Scene::componentsVersion_;
    if (auto* b = dynamic_cast<Behaviour*>(raw)) scene_->RegisterBehaviour(b);
    // While a tree is under construction, or the object is inactive, the hooks are put off to
    // FinishConstruction or ActivateComponents.
    if (scene_->constructing() || !activeInHierarchy_) return;
    raw->awoken_ = true;
    raw->Awake();
    // Everything is checked again because Awake may have disabled the component, deactivated the
    // object or already caused OnEnable.
    if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_ && !raw->enableNotified_) {
        raw->enableNotified_ = true;
        raw->OnEnable();
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* p = transform_.parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

void GameObject::OnParentChanged() {
    // An object marked for destruction keeps its state. As a new root it would count as having an
    // active parent, which could wake one that was inactive.
    if (destroyRequested_) return;
    const Transform* p = transform_.parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy() : true);
}

// Active in the hierarchy means active itself with an active parent. Switching a parent off turns
// its children off here but leaves their activeSelf_ alone, so switching it back on restores just
// those that were on before. An unchanged result ends the descent, since the children depend on
// nothing else above them.
void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    // Set before the hooks, so isActiveAndEnabled already gives the new answer inside them.
    activeInHierarchy_ = now;
    if (!scene_->constructing()) {
        if (now)
            ActivateComponents();
        else
            DeactivateComponents();
    }
    // By index: a hook may reparent children while we walk.
    for (size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->gameObject()->RefreshActive(activeInHierarchy_);
}

void GameObject::ActivateComponents() {
    // Walks by index because Awake or OnEnable may attach more components and move the vector's
    // storage. The active flag is read again at each step, as a hook may switch the object off
    // midway.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_ || !activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->enableNotified_ && activeInHierarchy_) {
            c->enableNotified_ = true;
            c->OnEnable();
        }
    }
}

void GameObject::DeactivateComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enableNotified_) {
            c->enableNotified_ = false;
            c->OnDisable();
        }
        // Not limited to components that were sent OnEnable: a behaviour can start a coroutine in
        // Awake, before that hook.
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();
    }
}

// Puts each ancestor's name in front, giving a path from the root such as "a/b/c".
std::string GameObject::FullName() const {
    std::string out = name;
    for (const Transform* p = transform_.parent(); p; p = p->parent())
        out = p->gameObject()->name + "/" + out;
    return out;
}

// ---- Scene ----

Scene::Scene() = default;

Scene::~Scene() {
    // Tear down without hooks: at process exit other singletons may already be gone.
    objects_.clear();
}

namespace {
std::unique_ptr<Scene>& CurrentScene() {
    static std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    return scene;
}
} // namespace

Scene& Scene::Current() {
    return *CurrentScene();
}

void Scene::ResetCurrent() {
    Scene& s = Current();
    // RootObjects returns a separate list, and the closing hooks run in ProcessDestroys while the
    // old scene is still the current one. References to the old scene dangle after the replacement
    // below.
    for (GameObject* root : s.RootObjects())
        s.Destroy(root);
    s.ProcessDestroys();
    CurrentScene() = std::make_unique<Scene>();
    ++componentsVersion_;
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
    GameObject* go = objects_.back().get();
    if (parent) {
        go->transform().SetParent(parent, false);
        // The object has no components yet, so its state can be set directly without sending
        // hooks.
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    }
    return go;
}

// Only a root can match the first name. For "a/b/c" each root named "a" is searched for "b/c", and
// the next root of that name is tried if the rest is not found.
GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& go : objects_) {
        if (go->destroyRequested_ || go->transform().parent() || go->name != rootName) continue;
        if (slash == std::string_view::npos) return go.get();
        if (Transform* t = go->transform().Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& go : objects_)
        if (!go->transform().parent() && !go->destroyRequested_) out.push_back(go.get());
    return out;
}

void Scene::FinishConstruction(GameObject* root) {
    RW_ASSERT(constructionDepth_ > 0, "FinishConstruction without BeginConstruction");
    // Constructions can nest, and only the outermost call sends hooks: at depth 2 the inner call
    // lowers the count to 1 and returns. The root given to the outermost call must therefore
    // contain the nested trees.
    if (--constructionDepth_ > 0 || !root) return;
    std::vector<GameObject*> tree;
    CollectSubtree(root, tree);
    // Every Awake of the tree runs before any OnEnable, so OnEnable may use what others set up.
    for (GameObject* go : tree) {
        // Inactive objects are passed over; ActivateComponents wakes them when they are first
        // switched on.
        if (!go->activeInHierarchy_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (!c->awoken_ && !c->destroyed_) {
                c->awoken_ = true;
                c->Awake();
            }
        }
    }
    for (GameObject* go : tree) {
        if (!go->activeInHierarchy_) continue;
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->awoken_ && c->enabled_ && !c->enableNotified_ && !c->destroyed_) {
                c->enableNotified_ = true;
                c->OnEnable();
            }
        }
    }
}

void Scene::RegisterBehaviour(Behaviour* b) {
    b->createdFrame_ = Time::frameCount();
    pending_.push_back(b);
}

void Scene::RegisterRunner(Behaviour* b) {
    b->inRunnerList_ = true;
    runnerList_.push_back(b);
}

// Entries are nulled, not erased, so a loop walking a list by index keeps its place.
// ProcessDestroys removes the holes.
void Scene::UnregisterBehaviour(Behaviour* b) {
    for (auto* list : {&updateList_, &pending_, &runnerList_})
        for (auto& p : *list)
            if (p == b) p = nullptr;
    listsHaveHoles_ = true;
}

void Scene::RunUpdates() {
    const int64_t frame = Time::frameCount();
    // Behaviours created before this frame join the update list now; the ones created during this
    // frame wait for the next.
    const size_t firstNew = updateList_.size();
    size_t kept = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Behaviour* b = pending_[i];
        if (!b) continue;
        // A behaviour created in frame 10 stays pending during frame 10 and can get its Start and
        // first Update in frame 11.
        if (b->createdFrame_ < frame) {
            b->inUpdateList_ = true;
            updateList_.push_back(b);
        } else {
            // Packs the waiting entries to the front in their order; the resize after the loop
            // cuts off the rest, null entries included.
            pending_[kept++] = b;
        }
    }
    pending_.resize(kept);
    // All newcomers that are active get Start before anyone's Update in this frame.
    for (size_t i = firstNew; i < updateList_.size(); ++i) {
        Behaviour* b = updateList_[i];
        if (b && !b->started_ && b->isActiveAndEnabled()) {
            b->started_ = true;
            b->Start();
        }
    }
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = updateList_[i];
        if (!b || !b->isActiveAndEnabled()) continue;
        // Catches behaviours that were inactive when they joined the list: they get Start in the
        // first frame that finds them active.
        if (!b->started_) {
            b->started_ = true;
            b->Start();
            // Start may have disabled the behaviour or destroyed it.
            if (!b->isActiveAndEnabled()) continue;
        }
        // The base hook only notes that there is none (nothing calls it from an override).
        if (!b->noUpdate_) b->Update();
    }
}

void Scene::RunSequences() {
    // The count is taken first, so a runner registered during this walk waits for the next one.
    const size_t n = runnerList_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = runnerList_[i];
        if (!b) continue;
        // A finished runner is dropped on the visit after its last step. Clearing inRunnerList_
        // lets StartCoroutine register it again.
        if (b->runner_.empty()) {
            b->inRunnerList_ = false;
            runnerList_[i] = nullptr;
            listsHaveHoles_ = true;
            continue;
        }
        b->runner_.StepAll();
    }
}

void Scene::RunLateUpdates() {
    const size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = updateList_[i];
        // A behaviour switched on after this frame's RunUpdates passed it has had no Start, so its
        // LateUpdate waits too.
        if (!b || !b->started_ || !b->isActiveAndEnabled()) continue;
        if (!b->noLateUpdate_) b->LateUpdate();
        // Most behaviours of a laid course only react to events: once both base hooks have run,
        // leave the list (its order stays) and stop costing two visits per frame while parked.
        // Start has run, and the destroy path only clears entries it finds.
        if (updateList_[i] == b && b->noUpdate_ && b->noLateUpdate_) {
            updateList_[i] = nullptr;
            b->inUpdateList_ = false;
            listsHaveHoles_ = true;
        }
    }
}

// Parents come before their descendants, which also sets the hook order. Results are appended, so
// callers pass an empty list.
void Scene::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform().children())
        CollectSubtree(c->gameObject(), out);
}

// Marks and queues the object, ignoring repeats. Find and RootObjects skip it from now on, though
// its hooks wait for ProcessDestroys.
void Scene::Destroy(GameObject* go) {
    if (!go || go->destroyRequested_) return;
    go->destroyRequested_ = true;
    destroyQueue_.push_back(go);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    // destroyed_ is not set yet, so the component keeps running until the queue is processed. It
    // may be queued twice; DestroyComponentNow ignores the second time.
    componentDestroyQueue_.push_back(c);
}

// Closes a component in order: OnDisable if OnEnable was sent, coroutines stopped, scene lists
// cleared, then OnDestroy if it ever had Awake. The memory is freed later, in ProcessDestroys.
void Scene::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        b->StopAllCoroutines();
        UnregisterBehaviour(b);
    }
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    // Only a surviving owner needs trimming; one marked for destruction takes its components with
    // it.
    if (GameObject* owner = c->gameObject(); owner && !owner->destroyRequested_)
        componentOwnersToTrim_.push_back(owner);
}

void Scene::DestroyNow(GameObject* go) {
    DestroyPass pass(destroyPasses_);
    scratch_.clear();
    CollectSubtree(go, scratch_);
    std::vector<GameObject*> tree = scratch_;
    for (GameObject* o : tree) {
        o->destroyRequested_ = true;
        for (auto& c : o->components_)
            DestroyComponentNow(c.get());
    }
    // The tree is unhooked only after all its hooks have run, so OnDisable and OnDestroy can still
    // reach parents and children.
    go->transform().SetParent(nullptr, true);
    for (GameObject* o : tree)
        o->transform().DetachForDestroy();
    objectsToErase_ = true;
}

void Scene::DestroyImmediate(GameObject* go) {
    // Freeing at once is only sound where nothing holds plain pointers into the scene: a pass of
    // destroys (its OnDisable / OnDestroy hooks included) walks objects it has not freed yet, and the input,
    // animation, render and audio steps walk components (trigger listeners are fine: the physics step holds
    // handles).
    RW_ASSERT(destroyPasses_ == 0, "DestroyImmediate from a destroy hook: use Destroy");
    RW_ASSERT(!Engine::InPhase(FramePhase::PlatformEvents) && !Engine::InPhase(FramePhase::Animation) &&
                  !Engine::InPhase(FramePhase::Render) && !Engine::InPhase(FramePhase::Audio),
              "DestroyImmediate during a frame phase that walks components: use Destroy");
    if (!go) return;
    DestroyNow(go);
    // Frees the tree closed above, and also carries out everything that Destroy had queued before.
    ProcessDestroys();
}

void Scene::ProcessDestroys() {
    DestroyPass pass(destroyPasses_);
    // Hooks run during destruction may destroy more; loop until the queues are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // The queue is moved out before the walk because hooks may add to it; what they add is
        // handled in the next round.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps)
            DestroyComponentNow(c);
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* go : queue)
            DestroyNow(go);
    }
    // Components destroyed on their own stay in their object's list until here. Trimmed before the
    // objects are freed: an owner destroyed later in this pass is still alive, and skipped.
    for (GameObject* go : componentOwnersToTrim_)
        if (!go->destroyRequested_)
            std::erase_if(go->components_, [](const auto& c) { return c->destroyed_; });
    componentOwnersToTrim_.clear();
    if (objectsToErase_) {
        // Children first would not matter: each object only unhooks itself from its parent.
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyRequested_; });
        objectsToErase_ = false;
    }
    if (listsHaveHoles_) {
        // Erasing keeps the remaining entries in order, so the update order does not change.
        for (auto* list : {&updateList_, &pending_, &runnerList_})
            std::erase(*list, nullptr);
        listsHaveHoles_ = false;
    }
}

void Scene::BroadcastApplicationPause(bool paused) {
    // Walks by index with the size read each time, since a hook may create objects; those are then
    // reached too.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go->destroyRequested_ || !go->activeInHierarchy()) continue;
        for (size_t k = 0; k < go->components_.size(); ++k)
            if (go->components_[k]->isActiveAndEnabled()) go->components_[k]->OnApplicationPause(paused);
    }
}

void Scene::BroadcastApplicationFocus(bool focused) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (go->destroyRequested_ || !go->activeInHierarchy()) continue;
        // As with pause, components that are disabled or already destroyed are not told.
        for (size_t k = 0; k < go->components_.size(); ++k)
            if (go->components_[k]->isActiveAndEnabled()) go->components_[k]->OnApplicationFocus(focused);
    }
}

} // namespace engine
