/*
 * Checks the notification building blocks: events whose listeners change during a raise,
 * connections that end before or after their event, variables that report changes, enum name
 * tables and handles that expire. Most tests need no scene and record calls in local variables;
 * the handle test resets the world before and after itself.
 */
#include "engine/core/Event.h"

#include "engine/core/Enum.h"
#include "engine/core/Variable.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace rwtest {
// Left jumps to 5 and Right counts on to 6, so the table cannot take a value's position for the
// value itself.
RW_ENUM(Sample, Up, Down, Left = 5, Right)
}

namespace {

TEST(EventTest, ListenerRemovedDuringDispatchIsNotCalledAgain) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared before the first listener, which captures it by reference; the real id is stored
    // only once the second listener has been added.
    uint32_t second = 0;
    ev.Add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        ev.Remove(second); // removes a listener that has not run yet
    });
    second = ev.Add([&](int) { calls.push_back("second"); });
    uint32_t self = 0;
    self = ev.Add([&](int) {
        calls.push_back("self");
        ev.Remove(self);                                // removing itself while running is safe
        ev.Add([&](int) { calls.push_back("added"); }); // first called by the next raise
    });
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "self"}));
    calls.clear();
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added"}));
}

TEST(EventTest, ScopedConnectionDisconnectsAndRecorderSeesArguments) {
    Event<int, std::string> ev;
    {
        testing_support::EventRecorder<int, std::string> rec(ev);
        ev.Invoke(3, "x");
        ASSERT_EQ(rec.count(), 1u);
        EXPECT_EQ(std::get<1>(rec.calls[0]), "x");
    }
    EXPECT_TRUE(ev.empty());
}

TEST(EventTest, VariablesNotifyOnChange) {
    Variable<bool> v(false);
    int told = 0;
    v.OnChange.Add([&](const bool&) { ++told; });
    v = true;
    v = true;
    v = false;
    // Three assignments but two calls: setting true again changes nothing and must stay silent.
    EXPECT_EQ(told, 2);

    VariableBool vb;
    std::vector<bool> flips;
    vb.OnChange.Add([&](bool b) { flips.push_back(b); });
    int a = 0, b = 0;
    vb.Add(&a);
    vb.Add(&b);
    // The same key again does not count twice: the single Remove(&a) below releases it, and only b
    // still holds the value true.
    vb.Add(&a);
    vb.Remove(&a);
    EXPECT_TRUE(vb.value());
    vb.Remove(&b);
    vb.Remove(&b);
    vb.Add(&a);
    vb.Clear();
    // True with the first key, false when b leaves, true again when a returns, false on Clear. The
    // second Remove(&b) finds nothing and reports nothing.
    EXPECT_EQ(flips, (std::vector<bool>{true, false, true, false}));
}

TEST(EventTest, EnumNamesConvertBothWays) {
    using rwtest::Sample;
    EXPECT_EQ(EnumName(Sample::Down), "Down");
    EXPECT_EQ(EnumName(Sample::Right), "Right");
    EXPECT_EQ(static_cast<int>(Sample::Right), 6);
    EXPECT_EQ(EnumParse<Sample>("Left"), Sample::Left);
    EXPECT_FALSE(EnumParse<Sample>("left").has_value());
    // A value without a name is written as its number rather than failing.
    EXPECT_EQ(EnumName(static_cast<Sample>(42)), "42");
    // Counts the named entries, not the range of 0 to 6.
    EXPECT_EQ(EnumCount<Sample>(), 4);
    static_assert(HasEnumTable<Sample>::value);
    static_assert(!HasEnumTable<int>::value);
}

TEST(EventTest, AConnectionOutlivingItsEventIsHarmless) {
    // A screen subscribed to a plain object's notification, and the object goes first; the
    // connection is then moved, disconnected and destroyed without touching the freed event.
    struct Notifier {
        Event<int> OnChanged;
    };
    int heard = 0;
    // Declared outside the block so that it outlives the notifier created inside.
    ScopedConnection kept;
    {
        auto notifier = std::make_unique<Notifier>();
        kept = notifier->OnChanged.Connect([&](int v) { heard += v; });
        notifier->OnChanged.Invoke(2);
        EXPECT_TRUE(kept.connected());
    }
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(kept.connected());
    ScopedConnection moved = std::move(kept);
    moved.Disconnect();
    EXPECT_FALSE(moved.connected());

    // The other order still detaches: the event outlives its connection.
    Event<int> ev;
    {
        ScopedConnection c = ev.Connect([&](int v) { heard += v; });
        EXPECT_EQ(ev.count(), 1u);
    }
    EXPECT_EQ(ev.count(), 0u);
}

TEST(EventTest, HandlesExpireWithTheirTarget) {
    // This is a plain TEST without the scene fixture, so it clears the shared scene itself, here
    // and at the end.
    testing_support::ResetWorld();
    GameObject* go = Scene::Current().CreateGameObject("h");
    Handle<GameObject> h(go);
    EXPECT_EQ(h.Get(), go);
    Scene::Current().DestroyImmediate(go);
    EXPECT_FALSE(h.IsValid());
    // The slot is reused by the next object, but the old handle stays invalid.
    GameObject* other = Scene::Current().CreateGameObject("other");
    EXPECT_FALSE(h.IsValid());
    EXPECT_TRUE(Handle<GameObject>(other).IsValid());
    testing_support::ResetWorld();
}

} // namespace
