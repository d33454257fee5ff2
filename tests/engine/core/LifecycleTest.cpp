/*
 * Pins down the order in which the scene calls component hooks, and what creating, destroying and
 * switching objects does to that order. Probe components append their id and hook name to one
 * shared list; a test clears the list, acts or steps a frame, and compares the whole sequence, so
 * an extra or missing call fails too. The remaining tests cover queries, the cached instance
 * lookup and transforms.
 */
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Shared by the probes and kept outside them, so that calls made while a probe is being destroyed
// can still be read afterwards.
std::vector<std::string> g_calls;

class Probe : public Behaviour {
public:
    explicit Probe(std::string id) : id_(std::move(id)) {}
    void Awake() override { g_calls.push_back(id_ + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id_ + ".OnEnable"); }
    void Start() override { g_calls.push_back(id_ + ".Start"); }
    void Update() override {
        g_calls.push_back(id_ + ".Update");
        // Runs after the call is recorded, so whatever the action triggers appears behind this
        // Update in the list.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { g_calls.push_back(id_ + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id_ + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id_ + ".OnDestroy"); }
    std::function<void()> onUpdate;

private:
    std::string id_;
};

class LifecycleTest : public testing_support::SceneFixture {
protected:
    // The list outlives each test, so it is emptied before the next one records anything.
    LifecycleTest() { g_calls.clear(); }
};

TEST_F(LifecycleTest, HooksRunInOrderAndUpdatesFollowCreationOrder) {
    Create("a")->AddComponent<Probe>("a");
    Create("b")->AddComponent<Probe>("b");
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first
    // Step.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    g_calls.clear();
    Step();
    // Each phase finishes for all objects before the next begins: every Start comes before the
    // first Update, and every Update before the first LateUpdate.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                                 "b.LateUpdate"}));
}

// Behaviours with only some hooks of their own: the scene stops visiting those with neither
// Update nor LateUpdate, and the others keep their order and their hooks.
class LateOnly : public Behaviour {
public:
    void LateUpdate() override { g_calls.push_back("late.LateUpdate"); }
};
class Quiet : public Behaviour {
public:
    void Start() override { g_calls.push_back("quiet.Start"); }
    void OnEnable() override { g_calls.push_back("quiet.OnEnable"); }
    void OnDestroy() override { g_calls.push_back("quiet.OnDestroy"); }
};

TEST_F(LifecycleTest, BehavioursWithoutFrameHooksLeaveTheLoopWithoutDisturbingTheOthers) {
    Create("a")->AddComponent<Probe>("a");
    GameObject* quiet = Create("quiet");
    quiet->AddComponent<Quiet>();
    Create("late")->AddComponent<LateOnly>();
    Create("b")->AddComponent<Probe>("b");
    // Lets Start run and gives the scene time to drop the component without frame hooks; the frame
    // measured below is then a steady one.
    Step(3);
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "late.LateUpdate",
                                                 "b.LateUpdate"}));
    // Out of the loop, it still hears its object switch on again and go, and a newcomer joins behind.
    g_calls.clear();
    quiet->SetActive(false);
    quiet->SetActive(true);
    Scene::Current().Destroy(quiet);
    Create("c")->AddComponent<Probe>("c");
    // Takes in the Start of the new object and the teardown of the quiet one; these calls are
    // discarded so that only the regular loop is compared.
    Step();
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                                 "late.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateFirstUpdatesNextFrame) {
    auto* a = Create("a")->AddComponent<Probe>("a");
    Step();
    a->onUpdate = [&] {
        Create("late")->AddComponent<Probe>("late");
        a->onUpdate = nullptr;
    };
    g_calls.clear();
    Step();
    // Awake and OnEnable happen at once in the middle of the Update phase, but the newcomer gets
    // neither Start nor Update nor LateUpdate in this frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "late.Awake", "late.OnEnable", "a.LateUpdate"}));
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"late.Start", "a.Update", "late.Update", "a.LateUpdate",
                                                 "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsDeferredToEndOfFrame) {
    auto* a = Create("a")->AddComponent<Probe>("a");
    GameObject* bObj = Create("b");
    bObj->AddComponent<Probe>("b");
    Handle<GameObject> bHandle(bObj);
    Step();
    a->onUpdate = [&] { scene().Destroy(bObj); };
    g_calls.clear();
    Step();
    // b still updates this frame (destroy is deferred), then is torn down at the end of it.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate",
                                                 "b.OnDisable", "b.OnDestroy"}));
    // The handle is the only way to ask about b now; the raw pointer bObj must not be used after
    // this frame.
    EXPECT_FALSE(bHandle.IsValid());
    EXPECT_EQ(scene().Find("b"), nullptr);
    a->onUpdate = nullptr;
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, SetActivePropagatesThroughTheSubtree) {
    GameObject* root = Create("root");
    GameObject* child = Create("child", root);
    GameObject* grandchild = Create("grandchild", child);
    grandchild->AddComponent<Probe>("g");
    // Added after the grandchild's probe on purpose: the order expected below, c before g, follows
    // the hierarchy and not the order of creation.
    child->AddComponent<Probe>("c");
    g_calls.clear();

    root->SetActive(false);
    EXPECT_FALSE(grandchild->activeInHierarchy());
    EXPECT_TRUE(grandchild->activeSelf());
    // activeSelf stays true below a switched-off root, while the hooks follow the effective state,
    // parent first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "g.OnDisable"}));

    g_calls.clear();
    // Already inactive through the root, so switching the child itself off calls no hook.
    child->SetActive(false);
    root->SetActive(true); // child stays inactive, so nothing below it wakes
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(grandchild->activeInHierarchy());

    child->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnEnable", "g.OnEnable"}));
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivationAndInactiveObjectsDoNotUpdate) {
    GameObject* holder = Create("holder");
    holder->SetActive(false);
    GameObject* go = Create("x", holder);
    go->AddComponent<Probe>("x");
    Step();
    // Under an inactive parent not even Awake has run, although the component was added and a
    // frame has passed.
    EXPECT_TRUE(g_calls.empty());
    holder->SetActive(true);
    Step();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"x.Awake", "x.OnEnable", "x.Start", "x.Update", "x.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedComponentsLeaveTheirObjectsEvenWhenTheOwnerGoesInTheSamePass) {
    GameObject* keep = Create("keep");
    auto* gone = keep->AddComponent<Probe>("gone");
    keep->AddComponent<Probe>("stays");
    GameObject* doomed = Create("doomed");
    auto* first = doomed->AddComponent<Probe>("first");
    Handle<GameObject> doomedHandle(doomed);
    scene().Destroy(gone);
    scene().Destroy(first); // its owner goes too, after it, before the pass frees anything
    scene().Destroy(doomed);
    g_calls.clear();
    // Runs the pass directly, without a frame, so that the list holds teardown hooks only.
    scene().ProcessDestroys();
    // The component destroyed both by itself and through its owner still gets each hook exactly
    // once.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"gone.OnDisable", "gone.OnDestroy", "first.OnDisable",
                                                 "first.OnDestroy"}));
    EXPECT_FALSE(doomedHandle.IsValid());
    // Asserted, because the next line reads element 0; the survivor must be the other probe, not
    // the destroyed one.
    ASSERT_EQ(keep->components().size(), 1u);
    EXPECT_NE(keep->components()[0].get(), gone);
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stays.Start", "stays.Update", "stays.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentQueriesAndFind) {
    GameObject* root = Create("root");
    GameObject* child = Create("child", root);
    GameObject* leaf = Create("leaf", child);
    auto* p = leaf->AddComponent<Probe>("p");
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), p);
    EXPECT_EQ(scene().Find("root/child/leaf"), leaf);
    EXPECT_EQ(leaf->FullName(), "root/child/leaf");
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), p);
    child->SetActive(false);
    // Queries pass over inactive objects by default; passing true includes them.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), p);
    EXPECT_EQ(scene().FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(scene().FindObjectOfType<Probe>(true), p);
}

TEST_F(LifecycleTest, SceneInstanceMissIsForgottenOnceOneArrives) {
    struct Lone : Component {};
    static Handle<Lone> cache;
    GameObject* a = Create("a");
    EXPECT_EQ(FindSceneInstance(cache), nullptr);
    EXPECT_EQ(FindSceneInstance(cache), nullptr); // remembered, not searched again
    Create("b");                                  // objects alone cannot hold one
    EXPECT_EQ(FindSceneInstance(cache), nullptr);
    // Adding a component of the type has to cancel the remembered miss, or the lookup would go on
    // returning null.
    auto* lone = a->AddComponent<Lone>();
    EXPECT_EQ(FindSceneInstance(cache), lone);
    scene().Destroy(a);
    scene().ProcessDestroys();
    // The cached hit expires with its object, because the cache is a handle and not a raw pointer.
    EXPECT_EQ(FindSceneInstance(cache), nullptr);
    // A miss in one scene says nothing about the next.
    Scene::ResetCurrent();
    auto* again = Create("c")->AddComponent<Lone>();
    EXPECT_EQ(FindSceneInstance(cache), again);
}

TEST_F(LifecycleTest, TransformWorldPoseFollowsParent) {
    GameObject* parent = Create("parent");
    GameObject* child = Create("child", parent);
    child->transform().SetLocalPosition({0, 0, 10});
    parent->transform().SetLocalPosition({1, 2, 3});
    parent->transform().SetLocalRotation(Euler(0, 90, 0));
    // The local offset (0, 0, 10) turns into (10, 0, 0) under the parent's yaw, and adding (1, 2,
    // 3) gives (11, 2, 3).
    const Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-4f); // yaw +90 turns forward (+z) toward +x
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 3.0f, 1e-4f);
    // With true the world pose is kept, so the local position of the now parentless child takes
    // over the world value.
    child->transform().SetParent(nullptr, true);
    EXPECT_NEAR(child->transform().localPosition().x, 11.0f, 1e-4f);
    // Three different angles, so that a swapped axis or a wrong rotation order would show on the
    // way back.
    const Vector3 e = EulerAngles(Euler(10, 20, 30));
    EXPECT_NEAR(e.x, 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 20.0f, 1e-3f);
    EXPECT_NEAR(e.z, 30.0f, 1e-3f);
}

} // namespace
