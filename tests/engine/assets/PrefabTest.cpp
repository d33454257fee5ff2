/*
 * Feeds small JSON prefabs and a scene to the loader, then checks the objects that come out and
 * the warnings that get logged. The Gadget component is registered with fields of several kinds,
 * so the files can set numbers, text, a vector, an enum, a list and references. The fixture points
 * the data directory at a temporary folder, where each test writes its files before loading them.
 * Rejected values are recognised by a field still holding its in-class default, so those defaults
 * are part of the expectations.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LayerNames.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace rwtest {
RW_ENUM(Mood, Calm, Angry)
}

namespace {

class Gadget : public Behaviour {
public:
    int count = 3;
    float speed = 1.5f;
    bool armed = false;
    std::string label = "none";
    Vector3 offset{0.0f, 1.0f, 0.0f};
    rwtest::Mood mood = rwtest::Mood::Calm;
    std::vector<int> steps;
    GameObject* target = nullptr;
    Gadget* partner = nullptr;
    bool awokeWithCount = false;
    // Stays -1 until Awake copies count into it, which tells "never woke" apart from "woke with
    // the default 3".
    int awakeCount = -1;
    const char* TypeName() const override { return "Gadget"; }
    void Awake() override { awakeCount = count; }
};

// Registration runs as this constant is initialised, before the tests start. JSON files use the
// name given here, TestGadget, not the one TypeName returns, and each string is the key a file
// uses for that member.
const bool kPrefabTestRegistered = ComponentRegistry::Declare<Gadget>("TestGadget")
                                       .Field("count", &Gadget::count)
                                       .Field("speed", &Gadget::speed)
                                       .Field("armed", &Gadget::armed)
                                       .Field("label", &Gadget::label)
                                       .Field("offset", &Gadget::offset)
                                       .Field("mood", &Gadget::mood)
                                       .Field("steps", &Gadget::steps)
                                       .Field("target", &Gadget::target)
                                       .Field("partner", &Gadget::partner);

class PrefabTest : public testing_support::SceneFixture {
protected:
    // The order matters: the old data directory is saved and the layer table read while the real
    // directory is still set, and the prefab cache is emptied once the new one is in place.
    PrefabTest() {
        dir_ = std::filesystem::temp_directory_path() / ("rw_prefab_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "Prefabs");
        std::filesystem::create_directories(dir_ / "Scenes");
        oldData_ = Resources::DataDir();
        LayerNames::NameToLayer("Default"); // read the real layer table before the data dir moves
        Resources::SetDataDir(dir_.string());
        Prefab::ClearCache();
    }
    // Restores the data directory before deleting the temporary one, and drops cached prefabs so
    // none outlive the files they came from.
    ~PrefabTest() override {
        Resources::SetDataDir(oldData_);
        Prefab::ClearCache();
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it. rel must lie in Prefabs or Scenes, since no other folder is created.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    std::filesystem::path dir_;
    std::string oldData_;
};

TEST_F(PrefabTest, FieldsOverrideDefaultsAndReferencesResolveRelativeToTheRoot) {
    ASSERT_TRUE(kPrefabTestRegistered);
    // A refers to B and B/Leaf, which are listed after it, so references can only be resolved once
    // the later sibling exists. The paths start at the root, not at A.
    Write("Prefabs/Pair.json", R"({
      "name": "Pair", "layer": "Hit", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "children": [
        {"name": "A", "components": [{"type": "TestGadget", "count": 7, "label": "a", "mood": "Angry",
                                      "offset": [4, 5, 6], "steps": [1, 2, 3], "target": "B/Leaf",
                                      "partner": "B"}]},
        {"name": "B", "active": false, "children": [{"name": "Leaf"}],
         "components": [{"type": "TestGadget", "armed": true, "enabled": false}]}
      ]})");
    GameObject* root = Instantiate("Prefabs/Pair");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->layer(), 8);
    // A yaw of 90 degrees turns forward from +z to +x.
    EXPECT_NEAR(root->transform().forward().x, 1.0f, 1e-5f);
    auto* a = root->transform().Find("A")->gameObject()->GetComponent<Gadget>();
    auto* b = root->transform().Find("B")->gameObject()->GetComponent<Gadget>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->count, 7);
    EXPECT_EQ(a->awakeCount, 7);     // Awake sees the data, not the in-class default
    EXPECT_FLOAT_EQ(a->speed, 1.5f); // untouched field keeps its default
    EXPECT_EQ(a->mood, rwtest::Mood::Angry);
    EXPECT_EQ(a->offset, Vector3(4, 5, 6));
    EXPECT_EQ(a->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->target, root->transform().Find("B/Leaf")->gameObject());
    // The file gives only an object path; the member's type, Gadget*, selects the component on
    // that object.
    EXPECT_EQ(a->partner, b);
    EXPECT_TRUE(b->armed);
    EXPECT_FALSE(b->enabled());
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->awakeCount, -1); // inactive objects wake on first activation
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PrefabTest, BadDataIsWarnedWithFileObjectAndFieldAndSkipped) {
    Write("Prefabs/Bad.json", R"({
      "name": "Bad",
      "components": [
        {"type": "TestGadget", "count": "many", "speed": 4, "mood": "Sleepy", "colour": 3, "steps": [1, "x", 3]},
        {"type": "NoSuchThing"}
      ],
      "layer": "Nowhere"})");
    GameObject* root = Instantiate("Prefabs/Bad");
    ASSERT_NE(root, nullptr);
    auto* g = root->GetComponent<Gadget>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->count, 3);          // wrong kind: default kept
    EXPECT_FLOAT_EQ(g->speed, 4.0f); // the good field still applies
    EXPECT_EQ(g->mood, rwtest::Mood::Calm);
    // A bad element becomes 0 instead of being dropped, so the 3 keeps its index.
    EXPECT_EQ(g->steps, (std::vector<int>{1, 0, 3}));
    EXPECT_TRUE(
        log.Has("Prefabs/Bad: object \"Bad\", field \"count\": expected a whole number, got a string"));
    EXPECT_TRUE(log.Has("Prefabs/Bad: object \"Bad\", field \"mood\": \"Sleepy\" is not a member of Mood"));
    EXPECT_TRUE(log.Has("Prefabs/Bad: object \"Bad\", field \"colour\": unknown field of TestGadget"));
    EXPECT_TRUE(log.Contains("field \"steps[1]\""));
    EXPECT_TRUE(log.Has("Prefabs/Bad: object \"Bad\": unknown component type \"NoSuchThing\""));
    EXPECT_TRUE(log.Has("Prefabs/Bad: object \"Bad\": unknown layer \"Nowhere\""));
    EXPECT_EQ(Instantiate("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Prefab \"Prefabs/Missing\" not found"));
}

TEST_F(PrefabTest, FieldsOfTheWrongKindOrRangeAreReportedNeverThrown) {
    // Each of these once threw out of the loader, wrapped silently, or converted out of range.
    Write("Prefabs/Odd.json", R"({
      "name": 7, "tag": ["x"], "layer": 4294967297, "prefab": 3,
      "children": [{"name": {"a": 1}, "components": [
        {"type": "TestGadget", "count": 1e30, "speed": 1e300, "offset": [1, 1e300, 0]},
        {"type": "TestGadget", "count": 4294967296, "speed": -2.5}]}]})");
    GameObject* root = nullptr;
    ASSERT_NO_THROW(root = Instantiate("Prefabs/Odd"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "GameObject");
    // 4294967297 is 2^32 + 1 and would wrap to layer 1 in 32 bits; 0 shows it was refused.
    EXPECT_EQ(root->layer(), 0);
    EXPECT_TRUE(log.Has("Prefabs/Odd: object \"GameObject\": \"name\" must be a string"));
    EXPECT_TRUE(log.Has("Prefabs/Odd: object \"GameObject\": \"tag\" must be a string"));
    EXPECT_TRUE(log.Contains("\"layer\" must be a layer name or a number from 0 to 31"));
    EXPECT_TRUE(log.Has("Prefabs/Odd: object \"GameObject\": \"prefab\" must be a prefab path"));
    // Both gadgets sit on the one child, in the order the file lists them.
    const auto gadgets = root->GetComponentsInChildren<Gadget>();
    ASSERT_EQ(gadgets.size(), 2u);
    EXPECT_EQ(gadgets[0]->count, 3);
    EXPECT_FLOAT_EQ(gadgets[0]->speed, 1.5f);
    // One bad component rejects the whole vector: the valid leading 1 is not applied either,
    // unlike a list, where just the bad element is replaced.
    EXPECT_EQ(gadgets[0]->offset, Vector3(0, 1, 0));
    // 4294967296 is 2^32 and would wrap to 0, so finding the default 3 proves the value was
    // rejected rather than truncated.
    EXPECT_EQ(gadgets[1]->count, 3);
    EXPECT_FLOAT_EQ(gadgets[1]->speed, -2.5f);
    EXPECT_TRUE(log.Has("Prefabs/Odd: object \"GameObject/GameObject\", field \"count\": the number 1e+30 is "
                        "out of range (-2147483648 to 2147483647)"));
    EXPECT_TRUE(log.Contains("field \"speed\": the number 1e+300 is out of range"));
    EXPECT_TRUE(log.Contains("field \"offset\": the number 1e+300 is out of range"));
    EXPECT_TRUE(log.Contains("field \"count\": the number 4294967296 is out of range"));
}

TEST_F(PrefabTest, NestedPrefabsAndSelfInclusionAreBounded) {
    Write("Prefabs/Coin.json", R"({"name": "Coin", "components": [{"type": "TestGadget", "count": 1}]})");
    Write("Prefabs/Row.json", R"({"name": "Row", "children": [
        {"prefab": "Prefabs/Coin", "name": "C1", "position": [0, 0, 10]},
        {"prefab": "Prefabs/Coin", "name": "C2", "position": [0, 0, 20]}]})");
    // This prefab includes itself, so loading it ends only through the depth limit; the levels
    // built up to there are still returned.
    Write("Prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Prefabs/Loop"}]})");
    GameObject* row = Instantiate("Prefabs/Row");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->transform().childCount(), 2);
    // The name and position beside a "prefab" key override the included file's own, while its
    // components come along unchanged.
    EXPECT_EQ(row->transform().GetChild(1)->gameObject()->name, "C2");
    EXPECT_EQ(row->transform().GetChild(1)->localPosition().z, 20.0f);
    EXPECT_EQ(row->transform().GetChild(0)->gameObject()->GetComponent<Gadget>()->count, 1);
    EXPECT_NE(Instantiate("Prefabs/Loop"), nullptr); // no hang, no crash
    EXPECT_TRUE(log.Contains("deeper than 64 levels"));
}

TEST_F(PrefabTest, AsyncSceneLoadSpreadsOverFramesWithProgress) {
    std::string objects;
    // Builds twenty entries, O0 to O19, with a comma before each one but the first.
    for (int i = 0; i < 20; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + "\"}";
    Write("Scenes/Big.json", R"({"name": "Big", "objects": [)" + objects + "]}");
    // Eight objects a frame splits the twenty into 8, 8 and 4, so the load needs three steps.
    SceneLoader::SetObjectsPerFrame(8);
    auto op = SceneLoader::LoadSceneAsync("Big");
    int completedCalls = 0;
    op->completed = [&](AsyncOperation&) { ++completedCalls; };
    EXPECT_FALSE(op->isDone());
    Step();
    // 8 of 20 objects built gives 0.4.
    EXPECT_FLOAT_EQ(op->progress(), 0.4f);
    Step();
    EXPECT_FALSE(op->isDone());
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->succeeded());
    // The callback was attached after the load was requested but before any frame ran, and it
    // fires once, on completion.
    EXPECT_EQ(completedCalls, 1);
    EXPECT_NE(scene().Find("O19"), nullptr);
    // A scene that does not exist is finished at once, without a step, so callers must check
    // succeeded as well as isDone.
    auto missing = SceneLoader::LoadSceneAsync("Nope");
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->succeeded());
}

} // namespace
