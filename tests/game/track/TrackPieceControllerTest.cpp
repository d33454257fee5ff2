// Environment tables, the environment state machine and the weighted candidate draw.

#include "game/track/TrackPieceController.h"

#include "TrackFixture.h"
#include "engine/core/Random.h"
#include "game/track/TrackDatas.h"

#include <algorithm>
#include <map>

using game::EnvType;
using game::PieceType;
using game::TrackDatas;
using game::TrackPiece;
using game::TrackPieceController;
using track_test::PieceSpec;

namespace {

// Checks how the controller decides which pieces may be laid next. Pieces enter a shared registry
// by type as they wake; Initialize sets the starting environment, and MoveForward filters the
// registry by environment, distance and what the track already has laid. GetRandomActive then
// draws from the result by weight, and FinallyHandleTrakPiece feeds a laid piece back into the
// environment state. Most tests skip real laying and write lastEvnIdSetDistance or
// activeTrackPieces directly to reach the state they need. Where the order of candidates does not
// matter, they are looked up with Has.
bool Has(const std::vector<TrackPiece*>& list, const TrackPiece* p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

class TrackPieceControllerTest : public track_test::TrackFixture {
protected:
    void SetUp() override {
        MakeTrack();
        // The track owns the controller; this pointer is only borrowed and is good for as long as
        // the track lives.
        ctrl = track->trackPieces.get();
    }
    TrackPieceController* ctrl = nullptr;
};

TEST(TrackDatasTest, LookupsMatchTheTables) {
    EXPECT_EQ(TrackDatas::FindEnvDataId("Rock"), 1);
    EXPECT_EQ(TrackDatas::FindEnvDataId("Mine"), 0);
    EXPECT_EQ(TrackDatas::FindEnvDataId("Desert"), -1);
    // The position in the table must equal the enum value, because environments are passed around
    // as plain indexes: 0 for the mine, 1 for rock, 2 for forest.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<int>(TrackDatas::envsList()[static_cast<size_t>(i)].envType), i);
    EXPECT_TRUE(TrackDatas::FindEnvData(EnvType::Mine)->isTunnel);
    EXPECT_EQ(TrackDatas::FindEnvData(2)->minLength, 8000);
    EXPECT_EQ(TrackDatas::FindEnvData(1)->maxLength, 15000);
    // Going through the enum itself means a piece type added without a table entry fails here. The
    // assert stops the test before the lookups below dereference a null.
    for (PieceType t : engine::EnumValues<PieceType>())
        ASSERT_NE(TrackDatas::FindDefineByType(t), nullptr);
    EXPECT_EQ(TrackDatas::FindDefineByType(PieceType::ZRockToMineEnd)->newEnvFlag, "Mine");
    EXPECT_FALSE(TrackDatas::FindDefineByType(PieceType::Jetpack)->isNormal);
    // From the mine the next outdoor environment is never the one asked to avoid.
    for (int i = 0; i < 50; ++i) {
        // Ruling out the tunnel and environment 2 leaves only 1. The calls are repeated so that a
        // wrong pick made by chance would have room to show.
        EXPECT_EQ(TrackDatas::NextEnv(2), 1);
        EXPECT_EQ(TrackDatas::NextEnvTunnel(), 0);
    }
}

TEST_F(TrackPieceControllerTest, RegistryKeepsEachTypeSortedByZMinimumLaterFirstOnTies) {
    auto* a = MakePiece({.zMinimum = 500});
    auto* b = MakePiece({.zMinimum = 0});
    auto* c = MakePiece({.zMinimum = 500});
    const auto& list = TrackPieceController::trackPieces()[PieceType::ZStaight];
    ASSERT_EQ(list.size(), 3u);
    // The order is b, c, a: zMinimum 0 first, then the two at 500 with the later one in front.
    // Code that takes pieces from the end of the list depends on this order.
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], a);
    // A type with no pieces has no key at all. Asking with count matters, since indexing a map
    // would create the entry.
    EXPECT_EQ(TrackPieceController::trackPieces().count(PieceType::Jetpack), 0u);
}

// Destroyed pieces must not stay behind as dangling entries for the next scene to lay.
TEST_F(TrackPieceControllerTest, ADestroyedPieceLeavesTheRegistryEvenIfItsTypeChangedAfterWaking) {
    auto* kept = MakePiece({});
    auto* moved = MakePiece({});
    // The piece was registered as ZStaight, so removal by its current type would look in the wrong
    // list and leave a dangling pointer.
    moved->pieceType = PieceType::ZForestToMineEnd;
    scene().DestroyImmediate(moved->gameObject());
    const auto& registry = TrackPieceController::trackPieces();
    ASSERT_EQ(registry.count(PieceType::ZStaight), 1u);
    EXPECT_EQ(registry.at(PieceType::ZStaight), std::vector<TrackPiece*>{kept});
    EXPECT_EQ(registry.count(PieceType::ZForestToMineEnd), 0u);
}

TEST_F(TrackPieceControllerTest, InitializeStartsInTheForestWithItsStraights) {
    auto* forest = MakePiece({.isNative = true});
    auto* far = MakePiece({.zMinimum = 5000});
    // These two must stay out: one belongs to another environment, and the other is a transition,
    // which the forest allows only after its minimum length.
    MakePiece({.env = EnvType::Rock});
    MakePiece({.type = PieceType::ZForestToMineEnd});
    ctrl->Initialize();
    EXPECT_EQ(ctrl->GetLastEnvId(), 2);
    EXPECT_EQ(ctrl->lastTunnelEnvId, -1);
    // No distance test at initialisation: both forest straights are candidates.
    ASSERT_EQ(ctrl->candidates().size(), 2u);
    EXPECT_TRUE(Has(ctrl->candidates(), forest));
    EXPECT_TRUE(Has(ctrl->candidates(), far));
    EXPECT_TRUE(ctrl->CanDeliver());
}

TEST_F(TrackPieceControllerTest, NativePiecesAreNeverCandidatesAtTheStartOfTheCourse) {
    auto* native = MakePiece({.isNative = true});
    auto* plain = MakePiece({.isNative = false});
    ctrl->Initialize();
    ctrl->MoveForward(0.0f);
    EXPECT_EQ(ctrl->candidates(), std::vector<TrackPiece*>{plain});
    // Only the course distance changes between the two calls. Both pieces have a zMinimum of 0, so
    // it is the start of the course itself that kept the native one out.
    ctrl->MoveForward(100.0f);
    EXPECT_TRUE(Has(ctrl->candidates(), native));
    EXPECT_TRUE(Has(ctrl->candidates(), plain));
}

TEST_F(TrackPieceControllerTest, NativeWindowsCountFromTheEnvironmentOthersFromTheCourse) {
    auto* native = MakePiece({.zMinimum = 300, .isNative = true});
    auto* plain = MakePiece({.zMinimum = 300, .isNative = false});
    auto* capped = MakePiece({.zMinimum = 0, .zMaximumActive = true, .zMaximum = 1000});
    ctrl->Initialize();
    // The environment is 100 long and the course 5000. The native piece compares 300 with 100 and
    // is out, the plain one compares 300 with 5000 and is in, and the capped one is past its 1000.
    ctrl->lastEvnIdSetDistance = 100;
    ctrl->MoveForward(5000.0f);
    EXPECT_FALSE(Has(ctrl->candidates(), native));
    EXPECT_TRUE(Has(ctrl->candidates(), plain));
    EXPECT_FALSE(Has(ctrl->candidates(), capped));
    // Now the measures are swapped: 300 in the environment just reaches the native minimum, which
    // is inclusive, while a course distance of 200 is too short for the plain piece but within the
    // cap.
    ctrl->lastEvnIdSetDistance = 300;
    ctrl->MoveForward(200.0f);
    EXPECT_TRUE(Has(ctrl->candidates(), native));
    EXPECT_FALSE(Has(ctrl->candidates(), plain));
    EXPECT_TRUE(Has(ctrl->candidates(), capped));
}

TEST_F(TrackPieceControllerTest, ForestLengthWindowGatesTheMineTransition) {
    auto* straight = MakePiece({});
    auto* toMine = MakePiece({.type = PieceType::ZForestToMineEnd});
    ctrl->Initialize();
    struct Case {
        float laid;
        bool straightCandidate;
        bool transitionCandidate;
    };
    // Both ends of the window are inclusive. Below 8000 only straights qualify, from 8000 to 12000
    // both kinds do, and from 12001 on only the way out is left.
    for (const Case& c : {Case{7999, true, false}, Case{8000, true, true}, Case{12000, true, true},
                          Case{12001, false, true}}) {
        ctrl->lastEvnIdSetDistance = c.laid;
        ctrl->MoveForward(20000.0f);
        EXPECT_EQ(Has(ctrl->candidates(), straight), c.straightCandidate) << c.laid;
        EXPECT_EQ(Has(ctrl->candidates(), toMine), c.transitionCandidate) << c.laid;
    }
}

TEST_F(TrackPieceControllerTest, MineEnteredFromTheForestNeverLeadsBackToIt) {
    auto* toMine = MakePiece({.type = PieceType::ZForestToMineEnd});
    auto* mineStraight = MakePiece({.env = EnvType::Mine});
    auto* mineToForest = MakePiece({.type = PieceType::ZMineToForestEnd, .env = EnvType::Mine});
    auto* mineToRock = MakePiece({.type = PieceType::ZMineToRockEnd, .env = EnvType::Mine});
    ctrl->Initialize();
    ctrl->FinallyHandleTrakPiece(*toMine);
    EXPECT_EQ(ctrl->GetLastEnvId(), 0);
    // The mine is a tunnel, so the last outdoor environment remains the forest. That memory is
    // what rules out the exit leading back there.
    EXPECT_EQ(ctrl->lastAddedEvnId, 2);
    for (float laid : {9000.0f, 12000.0f}) {
        ctrl->lastEvnIdSetDistance = laid;
        ctrl->MoveForward(30000.0f);
        EXPECT_TRUE(Has(ctrl->candidates(), mineStraight));
        EXPECT_TRUE(Has(ctrl->candidates(), mineToRock));
        EXPECT_FALSE(Has(ctrl->candidates(), mineToForest));
    }
    // Beyond the maximum length the mine straight drops out too, leaving one exit. Repeating it
    // would expose an exit that was chosen by chance.
    for (int i = 0; i < 10; ++i) {
        ctrl->lastEvnIdSetDistance = 12001;
        ctrl->MoveForward(30000.0f);
        EXPECT_EQ(ctrl->candidates(), std::vector<TrackPiece*>{mineToRock});
    }
}

TEST_F(TrackPieceControllerTest, TransitionsWalkForestMineRockMineForest) {
    auto* f2m = MakePiece({.type = PieceType::ZForestToMineEnd, .zSize = 60});
    auto* m2r = MakePiece({.type = PieceType::ZMineToRockEnd, .env = EnvType::Mine});
    auto* r2m = MakePiece({.type = PieceType::ZRockToMineEnd, .env = EnvType::Rock});
    auto* m2f = MakePiece({.type = PieceType::ZMineToForestEnd, .env = EnvType::Mine});
    auto* jet = MakePiece({.type = PieceType::Jetpack, .zSize = 250});
    ctrl->Initialize();
    // An ordinary piece adds its length to the environment's: 500 + 250 = 750. Jetpack pieces
    // count as well.
    ctrl->lastEvnIdSetDistance = 500;
    ctrl->FinallyHandleTrakPiece(*jet);
    EXPECT_FLOAT_EQ(ctrl->lastEvnIdSetDistance, 750.0f);

    // Within this test the name hides the fixture's frame-stepping Step.
    struct Step {
        TrackPiece* piece;
        int env, outdoor, tunnel;
    };
    // Entering the mine changes only the tunnel id and keeps the outdoor one, as with f2m: 0, 2,
    // 0. Leaving it sets the outdoor id and puts the tunnel back to -1, meaning none.
    for (const Step& s : {Step{f2m, 0, 2, 0}, Step{m2r, 1, 1, -1}, Step{r2m, 0, 1, 0}, Step{m2f, 2, 2, -1}}) {
        // A nonzero start value makes the reset visible; without it, a length that was never
        // cleared could pass as 0.
        ctrl->lastEvnIdSetDistance = 4321;
        ctrl->FinallyHandleTrakPiece(*s.piece);
        EXPECT_FLOAT_EQ(ctrl->lastEvnIdSetDistance, 0.0f); // its own length is not counted
        EXPECT_EQ(ctrl->GetLastEnvId(), s.env);
        EXPECT_EQ(ctrl->lastAddedEvnId, s.outdoor);
        EXPECT_EQ(ctrl->lastTunnelEnvId, s.tunnel);
    }
}

TEST_F(TrackPieceControllerTest, AllCandidatesLaidKeepsThePreviousList) {
    auto* a = MakePiece({});
    auto* b = MakePiece({});
    ctrl->Initialize();
    ctrl->MoveForward(100.0f);
    // This has to be a copy, or the comparison below would set the controller's list against
    // itself.
    const auto before = ctrl->candidates();
    // Marks both pieces as laid without moving them, since the controller looks only at the
    // track's list.
    track->activeTrackPieces = {a, b};
    ctrl->MoveForward(200.0f);
    EXPECT_TRUE(log.Has("There has not valid piece To Attach..."));
    EXPECT_EQ(ctrl->candidates(), before);
    // A laid piece drops out of a list that still has others.
    track->activeTrackPieces = {a};
    ctrl->MoveForward(300.0f);
    EXPECT_EQ(ctrl->candidates(), std::vector<TrackPiece*>{b});
}

TEST_F(TrackPieceControllerTest, FailuresAreLoggedAndAnsweredWithNoPiece) {
    ctrl->Initialize();
    EXPECT_FALSE(ctrl->CanDeliver());
    ctrl->MoveForward(0.0f);
    EXPECT_TRUE(log.Has("Cannot Find a valid piece at distance 0 in world"));
    EXPECT_EQ(ctrl->GetRandomActive(), nullptr);
    EXPECT_TRUE(log.Has("None of TrackPiece can be Selected."));
    EXPECT_EQ(ctrl->TutorialTrackPiece(), nullptr);
    EXPECT_TRUE(log.Has("There do not have a TutorialTrackPiece."));
    EXPECT_EQ(ctrl->GetRandomTrackPieceByType(PieceType::JetpackLanding), nullptr);

    // Nothing passes the distance window: the old draw list stays and finds no valid candidate.
    MakePiece({.zMinimum = 1000});
    // Initialize ignores distance, so the piece at 1000 fills the draw list. The next MoveForward
    // at 10 then rejects it, which leaves something to draw from but no candidate.
    ctrl->Initialize();
    ASSERT_TRUE(ctrl->CanDeliver());
    // The same message was logged earlier in the test, so the log is emptied to make sure the last
    // check sees a new one.
    log.Clear();
    ctrl->MoveForward(10.0f);
    EXPECT_TRUE(ctrl->candidates().empty());
    EXPECT_EQ(ctrl->GetRandomActive(), nullptr);
    EXPECT_TRUE(log.Has("None of TrackPiece can be Selected."));
}

TEST_F(TrackPieceControllerTest, JetpackPiecesComeFromTheEndOfTheListInTheCurrentEnvironment) {
    auto* low = MakePiece({.type = PieceType::Jetpack, .zMinimum = 0});
    MakePiece({.type = PieceType::Jetpack, .env = EnvType::Rock, .zMinimum = 50});
    auto* high = MakePiece({.type = PieceType::Jetpack, .zMinimum = 100});
    ctrl->Initialize();
    int index = 0;
    // The registry order is 0, 50, 100. The first request gives the piece at 100, the second
    // passes over the rock piece at 50 and gives the one at 0, and the third finds the list used
    // up.
    EXPECT_EQ(ctrl->GetJetPakPiece(index), high);
    ++index;
    EXPECT_EQ(ctrl->GetJetPakPiece(index), low);
    ++index;
    EXPECT_EQ(ctrl->GetJetPakPiece(index), nullptr);
    EXPECT_TRUE(log.Has("missing TrackChunks used in headstart mode"));
}

TEST_F(TrackPieceControllerTest, WeightedDrawFollowsProbabilities) {
    auto* heavy = MakePiece({.probability = 3});
    auto* light = MakePiece({.probability = 1});
    auto* never = MakePiece({.probability = 0});
    ctrl->Initialize();
    ctrl->MoveForward(100.0f);
    // Each piece takes as many slots as its probability: 3 + 1 + 0 = 4. A zero therefore keeps a
    // piece from being drawn even though it passes the filters.
    EXPECT_EQ(ctrl->randomSpace.size(), 4u);
    std::map<TrackPiece*, int> counts;
    for (int i = 0; i < 4000; ++i)
        ++counts[ctrl->GetRandomActive()];
    EXPECT_EQ(counts[never], 0);
    // Three of four slots give 0.75. Over 4000 draws the standard deviation is about 0.007, so a
    // margin of 0.03 leaves chance little room to fail the test.
    EXPECT_NEAR(counts[heavy] / 4000.0, 0.75, 0.03);
    EXPECT_NEAR(counts[light] / 4000.0, 0.25, 0.03);

    auto* landing = MakePiece({.type = PieceType::JetpackLanding, .probability = 0});
    EXPECT_EQ(ctrl->GetRandomTrackPieceByType(PieceType::JetpackLanding), nullptr);
    // The new value works without registering the piece again, so the weight is read at the time
    // of the draw.
    landing->probability = 2;
    EXPECT_EQ(ctrl->GetRandomTrackPieceByType(PieceType::JetpackLanding), landing);
}

TEST_F(TrackPieceControllerTest, FlightAboveTheMineForcesTheWayOut) {
    // The fixture's fake character stays at height 0, so this test needs its own at 80.
    struct Flying : game::TrackCharacterLink {
        bool HasCharacterAndCamera() const override { return true; }
        float CharacterZ() const override { return 0; }
        float CharacterY() const override { return 80; }
        float CameraZ() const override { return 0; }
        void ClearOnTrackPiece() override {}
    } flying;
    track->character = &flying;
    auto* toMine = MakePiece({.type = PieceType::ZForestToMineEnd});
    MakePiece({.env = EnvType::Mine});
    auto* out = MakePiece({.type = PieceType::ZMineToRockEnd, .env = EnvType::Mine});
    ctrl->Initialize();
    ctrl->FinallyHandleTrakPiece(*toMine);
    // The environment length is 0 after the transition, far below the minimum that normally opens
    // an exit. The height alone removes the mine straight and lets the way out through.
    ctrl->MoveForward(1000.0f);
    EXPECT_EQ(ctrl->candidates(), std::vector<TrackPiece*>{out});
    // The link lives on this function's stack and the track outlasts it, so it is unset here.
    track->character = nullptr;
}

} // namespace
