// Pieces: hiding obstacles, checkpoints, randomizers and the reactions of track objects (the
// renderer side is in TrackRenderTest).

#include "TrackFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "game/track/Randomizer.h"
#include "game/track/TrackActivators.h"
#include "game/track/TrackObject.h"

using game::TrackPiece;
using track_test::FakeCharacter;
using track_test::PieceSpec;

namespace {

// Builds small pieces on a fixture track and checks what they do to their child objects: parking
// obstacles and putting them back, answering checkpoint queries, and running the choosers and
// reactions attached to children. SetUp makes the track and gives it the fake character before a
// test builds its pieces. Where a test needs children, it passes MakePiece a lambda that fills the
// piece's object, and the pointers captured there are read afterwards. Positions are checked in
// local coordinates, while hiding limits and checkpoint queries are given in world z.
class TrackPieceTest : public track_test::TrackFixture {
protected:
    void SetUp() override {
        MakeTrack();
        track->character = &character;
    }
    engine::GameObject* Child(engine::GameObject& parent, const std::string& name, engine::Vector3 pos = {}) {
        engine::GameObject* go = Create(name, &parent);
        go->transform().SetLocalPosition(pos);
        return go;
    }
    FakeCharacter character;
};

TEST_F(TrackPieceTest, HidingParksUnitsBelowMaxZUntilRestored) {
    engine::GameObject *nearUnit = nullptr, *farUnit = nullptr, *lowLayer = nullptr, *inner = nullptr,
                       *bolt = nullptr, *longTrain = nullptr;
    auto* piece = MakePiece({.zSize = 200}, [&](engine::GameObject& go) {
        engine::GameObject* group = Child(go, "Group"); // no flag: its children are visited
        nearUnit = Child(*group, "Barrier", {0, 0, 50});
        nearUnit->AddComponent<game::FlagObject>();
        // Its own flag does not make it a second unit: a flagged object inside a flagged one is
        // neither moved nor counted separately, so its local y stays 0 while its parent goes down.
        inner = Child(*nearUnit, "Part", {0, 0, 70}); // moves with its unit
        inner->AddComponent<game::FlagObject>();
        bolt = Child(*nearUnit, "Bolt");
        farUnit = Child(go, "Train", {20, 0, 150});
        farUnit->AddComponent<game::FlagObject>();
        lowLayer = Child(go, "Ramp", {-20, 0, 10});
        lowLayer->AddComponent<game::FlagObject>();
        // Layer 16 exempts a flagged object from hiding. The ramp would stand at world z 1010,
        // well inside the limit, and must still stay at y 0.
        lowLayer->SetLayer(16);
        // A unit with a collider counts from the near end of its bounds.
        longTrain = Child(go, "LongTrain", {0, 0, 115});
        longTrain->AddComponent<game::FlagObject>();
        // The box is 40 long around the pivot, so it reaches from local z 95 to 135. With the
        // piece at 1000 its near end is at 1095, inside the limit of 1100, although the pivot at
        // 1115 is past it.
        longTrain->AddComponent<engine::BoxCollider>()->SetSize({5, 5, 40});
    });
    piece->transform().SetPosition({0, 0, 1000});
    // Laying empty pieces hides obstacles on the pieces listed here, so the piece must be on the
    // list before the call.
    track->activeTrackPieces = {piece};
    track->LayEmptyPieces(1000, 100); // maxZ 1100: between the two units
    EXPECT_FLOAT_EQ(longTrain->transform().localPosition().y, -1000.0f);
    EXPECT_FLOAT_EQ(nearUnit->transform().localPosition().y, -1000.0f);
    // Parking changes y alone; x and z stay, so the unit sinks straight down.
    EXPECT_FLOAT_EQ(nearUnit->transform().localPosition().z, 50.0f);
    EXPECT_FLOAT_EQ(inner->transform().localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(farUnit->transform().localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(lowLayer->transform().localPosition().y, 0.0f);
    // The two are the barrier and the long train. The part inside the barrier is not counted.
    EXPECT_EQ(piece->hiddenObstacleCount(), 2u);

    // Hiding again keeps the first remembered place; a farther limit reaches the far unit.
    piece->DeactivateObstacles(5000);
    EXPECT_FLOAT_EQ(farUnit->transform().localPosition().y, -1000.0f);
    piece->RestoreHiddenObstacles();
    // The barrier was already at y -1000 when the second call came. Had that call stored its
    // position again, it would come back to (0, -1000, 50).
    EXPECT_EQ(nearUnit->transform().localPosition(), engine::Vector3(0, 0, 50));
    EXPECT_EQ(farUnit->transform().localPosition(), engine::Vector3(20, 0, 150));

    // The shield hides the unit a struck part belongs to.
    piece->DeactiveObstacles(*bolt, 5000);
    EXPECT_FLOAT_EQ(nearUnit->transform().localPosition().y, -1000.0f);
    // The layer exemption also holds when the object itself is the one struck.
    piece->DeactiveObstacles(*lowLayer, 5000);
    EXPECT_FLOAT_EQ(lowLayer->transform().localPosition().y, 0.0f);
    // The barrier is destroyed while it is still on the hidden list, so the list then refers to an
    // object that no longer exists.
    scene().DestroyImmediate(nearUnit);
    piece->RestoreHiddenObstacles(); // a destroyed unit is skipped
    EXPECT_EQ(piece->hiddenObstacleCount(), 0u);
    piece->DeactivateObstacles(5000); // and so is it when hiding again
    // The far train and the long train are left.
    EXPECT_EQ(piece->hiddenObstacleCount(), 2u);
}

// The shield and the ride clearing may both hide a unit in one laying; either order must remember
// the place it stood, once, and the next laying starts afresh.
TEST_F(TrackPieceTest, AUnitHiddenByShieldAndRideIsRememberedOnce) {
    engine::GameObject *unit = nullptr, *part = nullptr;
    auto* piece = MakePiece({.zSize = 200}, [&](engine::GameObject& go) {
        unit = Child(go, "Barrier", {0, 0, 50});
        unit->AddComponent<game::FlagObject>();
        part = Child(*unit, "Part");
    });
    // The second round starts from the state that the first restore left, so a record that
    // outlived it would show up as a wrong count or position.
    for (int laying = 0; laying < 2; ++laying) {
        piece->DeactiveObstacles(*part, 5000);
        piece->DeactivateObstacles(5000);
        piece->DeactiveObstacles(*part, 5000);
        EXPECT_EQ(piece->hiddenObstacleCount(), 1u) << "laying " << laying;
        piece->RestoreHiddenObstacles();
        EXPECT_EQ(unit->transform().localPosition(), engine::Vector3(0, 0, 50)) << "laying " << laying;
    }
    // The other order: the ride clearing comes first and the shield finds the unit already parked.
    piece->DeactivateObstacles(5000);
    piece->DeactiveObstacles(*part, 5000);
    EXPECT_EQ(piece->hiddenObstacleCount(), 1u);
    piece->RestoreHiddenObstacles();
    EXPECT_EQ(unit->transform().localPosition(), engine::Vector3(0, 0, 50));
}

TEST_F(TrackPieceTest, CheckpointLookups) {
    auto* piece = MakePiece({.zSize = 300});
    // Each entry is a lane number followed by a z measured from the start of the piece, in rising
    // z.
    piece->CheckPoints = {{1, 10}, {2, 100}, {0, 200}};
    piece->transform().SetPosition({0, 0, 1000});
    struct Case {
        float z;
        float nextZ;
        int nextLane, lastLane;
    };
    // A checkpoint exactly at the asked z is both next and last: world 1100 is local 100 and gives
    // lane 2 twice. Past the final one the next wraps to the first, so local 250 gives z 10 and
    // lane 1. Before the first one the last falls back to the first, so local 0 gives lane 1.
    for (const Case& c : {Case{1000, 10, 1, 1}, Case{1050, 100, 2, 1}, Case{1100, 100, 2, 2},
                          Case{1150, 200, 0, 2}, Case{1250, 10, 1, 0}}) {
        EXPECT_FLOAT_EQ(piece->GetNextCheckPoint_Z(c.z), c.nextZ) << c.z;
        EXPECT_EQ(piece->GetNextCheckPoint_Number(c.z), c.nextLane) << c.z;
        EXPECT_EQ(piece->GetLastCheckPoint_Number(c.z), c.lastLane) << c.z;
    }
    // The world z is compared directly (the tutorial piece lies at z = 0).
    EXPECT_FLOAT_EQ(piece->GetLastCheckPoint_Z(150), 100.0f);
    EXPECT_FLOAT_EQ(piece->GetLastCheckPoint_Z(5), 10.0f);
    // Both ends are excluded: a piece from 1000 to 1300 contains neither 1000 nor 1300.
    EXPECT_FALSE(piece->CheckIfOnTrackPiece(1000));
    EXPECT_TRUE(piece->CheckIfOnTrackPiece(1000.5f));
    EXPECT_FALSE(piece->CheckIfOnTrackPiece(1300));
}

TEST(RandomizerHoldTest, BandsFollowTheFixedIndexTable) {
    EXPECT_EQ(game::RandomizerHold::IndexForZ(0), 0);
    EXPECT_EQ(game::RandomizerHold::IndexForZ(2999), 0);
    EXPECT_EQ(game::RandomizerHold::IndexForZ(3000), 1);
    // A band is 3000 long, and band 5 gives index 4, so the index is looked up and is not the band
    // number.
    EXPECT_EQ(game::RandomizerHold::IndexForZ(5 * 3000 + 1), 4);
    EXPECT_EQ(game::RandomizerHold::IndexForZ(20 * 3000), 3);
    // Bands 21 and 22 give the same indices as bands 0 and 1.
    EXPECT_EQ(game::RandomizerHold::IndexForZ(21 * 3000), 0);
    EXPECT_EQ(game::RandomizerHold::IndexForZ(22 * 3000 + 5), 1);
}

TEST_F(TrackPieceTest, RandomizersKeepOneAndSwitchOffTheRest) {
    engine::GameObject* root = Create("Root");
    auto* hold = Child(*root, "Hold")->AddComponent<game::RandomizerHold>();
    for (int i = 0; i < 3; ++i)
        hold->children.push_back(Child(*hold->gameObject(), "V" + std::to_string(i)));
    std::vector<engine::GameObject*> chosen;
    hold->transform().SetPosition({0, 0, 3500}); // band 1 -> index 1
    hold->PerformRandomizer(chosen);
    EXPECT_EQ(chosen, std::vector<engine::GameObject*>{hold->children[1]});
    EXPECT_FALSE(hold->children[0]->activeSelf());
    EXPECT_FALSE(hold->children[2]->activeSelf());
    // Choosers append to the vector, which picks() below relies on to gather two results, so the
    // earlier choice has to be cleared here.
    chosen.clear();
    hold->transform().SetPosition({0, 0, 5 * 3000}); // index 4: past the end, nothing kept
    hold->PerformRandomizer(chosen);
    EXPECT_TRUE(chosen.empty());
    for (auto* c : hold->children)
        EXPECT_FALSE(c->activeSelf());

    // The uniform choosers give the same pick for the same seed.
    auto* one = Child(*root, "One")->AddComponent<game::RandomizerOne>();
    auto* target = Child(*root, "Target")->AddComponent<game::RandomizerTarget>();
    for (int i = 0; i < 5; ++i) {
        Child(*one->gameObject(), "C" + std::to_string(i));
        // The target chooser works from an explicit list, so its candidates may sit outside its
        // own object, unlike those of the chooser above.
        target->Targets.push_back(Child(*root, "T" + std::to_string(i)));
    }
    auto picks = [&] {
        std::vector<engine::GameObject*> out;
        one->PerformRandomizer(out);
        target->PerformRandomizer(out);
        return out;
    };
    engine::Random::InitState(77);
    const auto first = picks();
    ASSERT_EQ(first.size(), 2u);
    int activeTargets = 0;
    for (auto* t : target->Targets)
        activeTargets += t->activeSelf();
    EXPECT_EQ(activeTargets, 1);
    engine::Random::InitState(77);
    // The first round left most candidates switched off. Getting the same picks again shows that
    // the active state does not influence the draw.
    EXPECT_EQ(picks(), first);

    auto* empty = Child(*root, "Empty")->AddComponent<game::RandomizerOne>();
    std::vector<engine::GameObject*> none;
    empty->PerformRandomizer(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(TrackPieceTest, SelectorOffsetMovesOnlyToAllowedLanes) {
    engine::GameObject* go = Create("Coin");
    go->transform().SetLocalPosition({5, 3, 40});
    auto* s = go->AddComponent<game::SelectorOffset>();
    s->randomOffsets = {false, false, false};
    s->ChooseRandomOffset();
    EXPECT_EQ(go->transform().localPosition(), engine::Vector3(5, 3, 40));
    s->randomOffsets = {false, false, true};
    // Repeating shows that x is set and not added to: it stays 20, and y and z keep their values.
    for (int i = 0; i < 5; ++i) {
        s->ChooseRandomOffset();
        EXPECT_EQ(go->transform().localPosition(), engine::Vector3(20, 3, 40));
    }
}

TEST_F(TrackPieceTest, MirrorFlipsCompose) {
    // Find a seed whose first two draws are both 0 (mirror, mirror).
    uint32_t seed = 1;
    for (;; ++seed) {
        // This relies on a stream started from a seed drawing the same numbers as the shared
        // generator after InitState with that seed.
        engine::RandomStream probe(seed);
        if (probe.Range(0, 2) == 0 && probe.Range(0, 2) == 0) break;
    }
    engine::GameObject* go = Create("Set");
    engine::GameObject* a = Child(*go, "A", {20, 0, 5});
    auto* mirror = go->AddComponent<game::Mirror>();
    auto* trackObject = go->GetComponent<game::TrackObject>();
    ASSERT_NE(trackObject, nullptr);
    // Nothing in the test fills this list; it holds A, which was created before the component was
    // added.
    ASSERT_EQ(mirror->children.size(), 1u);
    engine::Random::InitState(seed);
    trackObject->Activate();
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, -20.0f);
    // The flip negates the current x, so two of them lead back to the start: 20, -20, 20.
    trackObject->Activate();
    EXPECT_FLOAT_EQ(a->transform().localPosition().x, 20.0f);
}

TEST_F(TrackPieceTest, TunnelActivatorLanes) {
    for (auto [id, lane] : {std::pair{0, 0}, {3, 0}, {1, 2}, {2, 1}, {7, 1}}) {
        auto* piece = MakePiece({}, [&](engine::GameObject& go) {
            Child(go, "Tunnel")->AddComponent<game::TunnelActivator>()->id = id;
            // The checkpoint starts on lane 1, so a result of 0 or 2 was written by the activator.
            go.GetComponent<TrackPiece>()->CheckPoints = {{1, 5}};
        });
        piece->objects[0]->Activate();
        EXPECT_EQ(piece->CheckPoints[0].TrackNumber, lane) << id;
    }
}

} // namespace
