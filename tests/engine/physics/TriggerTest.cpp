// Trigger pairs of kinematic bodies: enter once, exit on every way a pair can end, continuity.

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/SphereCollider.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>
#include <map>

using namespace engine;
using physics_test::MakeBox;
using physics_test::MakeWatched;
using physics_test::Reports;
using physics_test::TriggerLog;

namespace {

class TriggerTest : public testing_support::SceneFixture {};

TEST_F(TriggerTest, FastPassThroughThinPickupReportsOneEnterAndOneExit) {
    // 12 units a step is flight speed at 30 frames per second; the pickup is 2 units deep.
    for (float speed : {12.0f, 1.0f}) {
        SCOPED_TRACE(speed);
        testing_support::ResetWorld();
        CapsuleCollider* w = MakeWatched("Player", {0, 2, -20});
        BoxCollider* coin = MakeBox("Coin", {0, 2, 0}, {2, 2, 2}, 0, true);
        auto* coinLog = coin->gameObject()->AddComponent<TriggerLog>();
        auto* playerLog = w->gameObject()->AddComponent<TriggerLog>();
        Reports enters(w->onTriggerEnter), exits(w->onTriggerExit);
        // Start just short of a multiple of the speed so the fast pass never ends a step inside the coin.
        for (float z = -20.0f; z < 40.0f; z += speed) {
            w->transform().SetPosition({0, 2, z + 0.5f});
            Step();
        }
        EXPECT_EQ(enters.count(), 1u);
        EXPECT_EQ(exits.count(), 1u);
        EXPECT_EQ(coinLog->events, (std::vector<std::string>{"enter Player", "exit Player"}));
        EXPECT_EQ(playerLog->events, (std::vector<std::string>{"enter Coin", "exit Coin"}));
        EXPECT_EQ(Physics::pairCount(), 0u);
    }
}

TEST_F(TriggerTest, EndedPairReportsExitHoweverTheOtherSideGoes) {
    enum class End { Disable, Deactivate, Park, Destroy, DisableWatched };
    for (End how : {End::Disable, End::Deactivate, End::Park, End::Destroy, End::DisableWatched}) {
        SCOPED_TRACE(static_cast<int>(how));
        testing_support::ResetWorld();
        CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
        BoxCollider* box = MakeBox("Barrier", {0, 2, 0}, {4, 4, 4}, physics_test::Layer("Hit"));
        auto* playerLog = w->gameObject()->AddComponent<TriggerLog>();
        Step(5); // a lasting pair enters once
        ASSERT_EQ(playerLog->events, (std::vector<std::string>{"enter Barrier"}));
        switch (how) {
        case End::Disable:
            box->SetEnabled(false);
            break;
        case End::Deactivate:
            box->gameObject()->SetActive(false);
            break;
        case End::Park:
            box->transform().SetPosition({0, -1000, 0});
            break;
        case End::Destroy:
            Scene::Current().Destroy(box->gameObject());
            break;
        case End::DisableWatched:
            w->SetEnabled(false);
            break;
        }
        Step(3);
        EXPECT_EQ(playerLog->events, (std::vector<std::string>{"enter Barrier", "exit Barrier"}));
        EXPECT_EQ(Physics::pairCount(), 0u);
    }
}

TEST_F(TriggerTest, ReenabledColliderEntersAgain) {
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    BoxCollider* box = MakeBox("Coin", {0, 2, 0}, {2, 2, 2}, 0, true);
    Reports enters(w->onTriggerEnter), exits(w->onTriggerExit);
    Step();
    box->SetEnabled(false);
    Step();
    box->SetEnabled(true);
    Step();
    EXPECT_EQ(enters.count(), 2u);
    EXPECT_EQ(exits.count(), 1u);
}

TEST_F(TriggerTest, OnlyKinematicBodiesAreWatchedAndPartsOfOneBodyDoNotMeet) {
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    // A second collider on the same body, overlapping the first.
    GameObject* part = Scene::Current().CreateGameObject("Tramcar", &w->transform());
    part->AddComponent<SphereCollider>()->SetRadius(2.0f);
    // Two overlapping colliders with no kinematic body: nothing watches them.
    MakeBox("A", {50, 0, 0}, {2, 2, 2}, 0, true);
    BoxCollider* b = MakeBox("B", {50, 0, 0}, {2, 2, 2});
    b->gameObject()->AddComponent<Rigidbody>(); // not kinematic
    Reports enters(w->onTriggerEnter);
    Step(2);
    EXPECT_EQ(enters.count(), 0u);
    EXPECT_EQ(Physics::pairCount(), 0u);
}

TEST_F(TriggerTest, MatrixDecidesWhichLayersTheWatchedColliderMeets) {
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    MakeBox("Obstacle", {0, 2, 0}, {4, 4, 4}, physics_test::Layer("Hit"));
    Physics::IgnoreLayerCollision(0, physics_test::Layer("Hit"));
    Reports enters(w->onTriggerEnter);
    Step();
    EXPECT_EQ(enters.count(), 0u);
    Physics::IgnoreLayerCollision(0, physics_test::Layer("Hit"), false);
    Step();
    EXPECT_EQ(enters.count(), 1u);
}

TEST_F(TriggerTest, ExitsComeBeforeEntersWithinAStep) {
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    MakeBox("First", {0, 2, 0}, {2, 2, 2}, 0, true);
    MakeBox("Second", {0, 2, 10}, {2, 2, 2}, 0, true);
    auto* log = w->gameObject()->AddComponent<TriggerLog>();
    Step();
    w->transform().SetPosition({0, 2, 10});
    Step();
    EXPECT_EQ(log->events, (std::vector<std::string>{"enter First", "exit First", "enter Second"}));
}

TEST_F(TriggerTest, ListenerThatDisablesTheColliderItEntersGetsOneExit) {
    // A pickup switches itself off when taken, from inside the enter report.
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    BoxCollider* coin = MakeBox("Coin", {0, 2, 0}, {2, 2, 2}, 0, true);
    auto conn = w->onTriggerEnter.Connect([](Collider& c) { c.gameObject()->SetActive(false); });
    Reports enters(w->onTriggerEnter), exits(w->onTriggerExit);
    Step(3);
    EXPECT_EQ(enters.count(), 1u);
    EXPECT_EQ(exits.count(), 1u);
    EXPECT_FALSE(coin->gameObject()->activeSelf());
}

/// Destroys one collider at once from inside the first report it receives (a pickup that frees
/// itself, or one that removes a neighbour), and logs every report like TriggerLog.
class DestroyAtFirstReport : public Component {
public:
    enum class Target { Reported, Other };
    bool onExit = false;
    Target target = Target::Reported;
    std::vector<Collider*> triggers; // the two triggers the watched body meets
    std::vector<std::string> events;

    void OnTriggerEnter(Collider& c) override { Report("enter ", c, false); }
    void OnTriggerExit(Collider& c) override { Report("exit ", c, true); }

private:
    void Report(const char* what, Collider& c, bool exit) {
        events.push_back(what + c.name());
        if (done_ || exit != onExit) return;
        done_ = true;
        Collider* victim = &c;
        if (target == Target::Other) victim = triggers[0] == &c ? triggers[1] : triggers[0];
        Scene::Current().DestroyImmediate(victim->gameObject());
    }
    bool done_ = false;
};

TEST_F(TriggerTest, ColliderDestroyedAtOnceByAListenerLeavesTheOtherReportsOfItsStepIntact) {
    // Two triggers met (then left) in the same step; the first report's listener destroys one of them.
    // Every enter that was told is followed by exactly one exit, and no exit comes without its enter.
    using T = DestroyAtFirstReport::Target;
    struct Case {
        const char* name;
        bool onExit;
        T target;
    };
    for (const Case& c : {Case{"enter destroys the entered trigger", false, T::Reported},
                          Case{"enter destroys the other trigger", false, T::Other},
                          Case{"exit destroys the other trigger", true, T::Other}}) {
        SCOPED_TRACE(c.name);
        testing_support::ResetWorld();
        CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
        auto* listener = w->gameObject()->AddComponent<DestroyAtFirstReport>();
        listener->onExit = c.onExit;
        listener->target = c.target;
        listener->triggers = {MakeBox("A", {0, 2, 0}, {2, 2, 2}, 0, true),
                              MakeBox("B", {0, 2, 0}, {2, 2, 2}, 0, true)};
        Step();
        w->transform().SetPosition({0, 2, 50});
        Step(2);

        std::map<std::string, int> open; // enters minus exits so far, per trigger
        for (const std::string& e : listener->events) {
            const std::string name = e.substr(e.find(' ') + 1);
            open[name] += e.starts_with("enter") ? 1 : -1;
            EXPECT_GE(open[name], 0) << "exit without an enter: " << e;
            EXPECT_LE(open[name], 1) << "second enter: " << e;
        }
        for (const auto& [name, n] : open)
            EXPECT_EQ(n, 0) << name << ": enters and exits do not pair up";
        // Only a trigger destroyed before its own enter was told may go unreported.
        const size_t expected = c.target == T::Other && !c.onExit ? 2u : 4u;
        EXPECT_EQ(listener->events.size(), expected) << testing::PrintToString(listener->events);
        EXPECT_EQ(Physics::pairCount(), 0u);
    }
}

TEST_F(TriggerTest, BadShapesAndPositionsStayOutOfTheWorld) {
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    MakeBox("Flat", {0, 2, 0}, {2, 0, 2}, 0, true);
    BoxCollider* lost = MakeBox("Lost", {0, 2, 0}, {2, 2, 2}, 0, true);
    Reports enters(w->onTriggerEnter), exits(w->onTriggerExit);
    Step();
    EXPECT_TRUE(log.Contains("BoxCollider on 'Flat' has a zero or invalid size"));
    EXPECT_EQ(enters.count(), 1u); // only "Lost"
    lost->transform().SetPosition({NAN, 2, 0});
    Step(2);
    EXPECT_TRUE(log.Contains("BoxCollider on 'Lost' has a position or rotation that is not a number"));
    EXPECT_EQ(exits.count(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2); // warned once each, not every step
}

TEST_F(TriggerTest, StepRunsInAFreshWorldAfterReset) {
    MakeWatched("Player", {0, 2, 0});
    MakeBox("Coin", {0, 2, 0}, {2, 2, 2}, 0, true);
    Step();
    EXPECT_EQ(Physics::pairCount(), 1u);
    testing_support::ResetWorld();
    EXPECT_FALSE(Engine::HasSystem("physics"));
    CapsuleCollider* w = MakeWatched("Player", {0, 2, 0});
    MakeBox("Coin", {0, 2, 0}, {2, 2, 2}, 0, true);
    Reports enters(w->onTriggerEnter);
    Step();
    EXPECT_TRUE(Engine::HasSystem("physics"));
    EXPECT_EQ(enters.count(), 1u);
}

} // namespace
