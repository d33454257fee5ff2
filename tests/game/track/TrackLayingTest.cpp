// Laying the course: coverage, tutorial start, recycling, flights, and the per-piece sequence that
// turns contents on over several frames.

#include "TrackFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/track/Randomizer.h"
#include "game/track/TrackObject.h"

#include <algorithm>
#include <map>

using game::PieceType;
using game::TrackPiece;
using track_test::PieceSpec;

namespace {

// Lays a course from hand-built pieces on a real Track and checks which pieces end up where, and
// on which frame their contents come on. The usual order is to build the pieces, call Restart to
// empty the course, then call LayTrackPieces with the character's z and read activeTrackPieces and
// trackPieceZ. Positions are settled inside that call, while contents come on over later frames,
// so tests about contents move time with Step. LayJetpackPieces appends a flight to the same list.
// Local links handed to the track are unset before they go out of scope.
class TrackLayingTest : public track_test::TrackFixture {
protected:
    void SetUp() override { MakeTrack(); }
    /// Six forest straights of different lengths, start pieces all of them.
    std::vector<TrackPiece*> MakeStraights(int n = 6) {
        std::vector<TrackPiece*> out;
        // Lengths are 60, 80, 100 and so on, up to 160 for the default six. As no two match, a
        // piece placed by another's length would show up as a wrong z.
        for (int i = 0; i < n; ++i)
            out.push_back(MakePiece({.zSize = 60.0f + 20.0f * static_cast<float>(i)}));
        return out;
    }
    // The position is local to the parent, so a child of a moved holder sits at the sum of both
    // offsets.
    engine::GameObject* Child(engine::GameObject& parent, const std::string& name, engine::Vector3 pos = {}) {
        engine::GameObject* go = Create(name, &parent);
        go->transform().SetLocalPosition(pos);
        return go;
    }
    float Z(const TrackPiece* p) const { return p->transform().position().z; }
};

TEST_F(TrackLayingTest, RestartThenLayCoversTheCourseEndToEnd) {
    // Ten straights run from 60 to 240 and add up to 1500, more than twice the 700 needed, so the
    // no-repeat check below does not run out of pieces.
    MakeStraights(10);
    track->Restart();
    const float ahead = track->LayTrackPieces(0);
    ASSERT_FALSE(track->activeTrackPieces.empty());
    float expected = 0;
    for (const TrackPiece* p : track->activeTrackPieces) {
        EXPECT_FLOAT_EQ(Z(p), expected);
        EXPECT_FLOAT_EQ(p->transform().position().y, 0.0f);
        expected += p->zSize;
    }
    EXPECT_GE(expected, 700.0f);
    EXPECT_FLOAT_EQ(track->trackPieceZ, expected);
    // The return value is the distance from the character to the end of the course. It equals
    // trackPieceZ here only because the character stands at 0.
    EXPECT_FLOAT_EQ(ahead, expected);
    // No piece is laid twice.
    auto sorted = track->activeTrackPieces;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(TrackLayingTest, OneSeedGivesOneTrack) {
    auto pieces = MakeStraights();
    auto run = [&](uint32_t seed) {
        // Seeding comes before Restart so that draws made while restarting or laying all come from
        // the same state.
        engine::Random::InitState(seed);
        track->Restart();
        std::vector<TrackPiece*> order;
        for (float z = 0; z < 6000; z += 50) {
            track->LayTrackPieces(z);
            // Only a change of the last piece is recorded, so the list holds the order in which
            // the end of the course moved, not one entry per 50 units.
            if (order.empty() || order.back() != track->LastTrackPiece())
                order.push_back(track->LastTrackPiece());
            Step();
        }
        // Ends any contents sequence still waiting, so the next run does not start with work left
        // from this one.
        track->DeactivateTrackPieces();
        return order;
    };
    const auto a = run(5);
    const auto b = run(5);
    const auto c = run(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Guards against equal but nearly empty lists: with no straight longer than 160, a 6000 run
    // needs far more than ten.
    EXPECT_GT(a.size(), 10u);
}

TEST_F(TrackLayingTest, RestartParksEveryPiece) {
    auto pieces = MakeStraights(3);
    pieces[0]->transform().SetPosition({4, 0, 80});
    track->Restart();
    // Parking changes only the height. x and z keep their old values, so z alone cannot tell
    // whether a piece is laid.
    EXPECT_EQ(pieces[0]->transform().position(), engine::Vector3(4, -1000, 80));
    EXPECT_FLOAT_EQ(pieces[2]->transform().position().y, -1000.0f);
    EXPECT_FLOAT_EQ(track->trackPieceZ, 0.0f);
}

TEST_F(TrackLayingTest, TutorialPieceStartsTheRun) {
    MakeStraights();
    auto* plainTutorial = MakePiece({.type = PieceType::Tutorial, .zSize = 300, .isTutorial = true});
    track->tutorial = true;
    track->Restart();
    track->LayTrackPieces(0);
    EXPECT_EQ(track->activeTrackPieces.front(), plainTutorial);
    // A tutorial piece can open the run without the run counting as a tutorial track; that flag
    // also needs checkpoints on the piece. Without them the last checkpoint is answered as 0.
    EXPECT_FALSE(track->IsRunningOnTutorialTrack); // no checkpoints
    EXPECT_FLOAT_EQ(track->GetLastCheckPoint(100), 0.0f);

    // Checkpoints are added between two runs, so the second Restart and laying must pick them up.
    // From 250, both 50 and 200 are behind, and the nearer one, 200, is expected.
    plainTutorial->CheckPoints = {{1, 50}, {0, 200}};
    track->Restart();
    track->LayTrackPieces(0);
    EXPECT_TRUE(track->IsRunningOnTutorialTrack);
    EXPECT_FLOAT_EQ(track->GetLastCheckPoint(250), 200.0f);
    // Only the first piece of a run.
    EXPECT_EQ(std::count(track->activeTrackPieces.begin(), track->activeTrackPieces.end(), plainTutorial), 1);
}

TEST_F(TrackLayingTest, RecyclingBehindTheCharacter) {
    // Pieces of 100: laying up to 2099 + 700 ends at 2800, so the next call past 2100 must add one.
    std::map<TrackPiece*, int> recycled;
    // Declared after the map, so the connections are dropped before the map their handlers write
    // to is destroyed.
    std::vector<engine::ScopedConnection> conns;
    for (int i = 0; i < 40; ++i) {
        TrackPiece* p =
            MakePiece({.zSize = 100}, [](engine::GameObject& go) { go.AddComponent<game::TrackObject>(); });
        conns.push_back(p->objects[0]->OnDeactivate.Connect([&recycled, p] { ++recycled[p]; }));
    }
    auto* tut = MakePiece({.type = PieceType::Tutorial, .zSize = 100, .isTutorial = true});
    auto* to = tut->gameObject()->AddComponent<game::TrackObject>();
    int deactivations = 0;
    auto conn = to->OnDeactivate.Connect([&] { ++deactivations; });
    track->tutorial = true;
    track->Restart();
    track->LayTrackPieces(0);
    ASSERT_EQ(track->activeTrackPieces.front(), tut);
    TrackPiece* second = track->activeTrackPieces[1];
    // This test steps no frames, so the contents sequence cannot run on by itself and the flag is
    // set by hand.
    second->SetUpdateEnabled(true);

    track->LayTrackPieces(2099); // the tutorial piece's far end is 1999 behind: it stays
    EXPECT_TRUE(track->IsPieceInActivePieces(tut));
    EXPECT_FLOAT_EQ(track->trackPieceZ, 2800.0f);
    // The tutorial piece ends at 100, now 2000.5 behind, and leaves. The second piece ends at 200,
    // only 1900.5 behind, and stays.
    track->LayTrackPieces(2100.5f);
    EXPECT_FALSE(track->IsPieceInActivePieces(tut));
    EXPECT_EQ(deactivations, 0); // tutorial pieces are not deactivated
    EXPECT_TRUE(track->IsPieceInActivePieces(second));
    EXPECT_EQ(recycled[second], 0);
    // The second piece's end is now 2005 behind, past the 2000 limit, while the third ends at 300,
    // 1905 behind. Exactly one deactivation is therefore due. The course must also reach 2905,
    // which takes a new piece at 2900.
    track->LayTrackPieces(2205);
    // Recycled and at once a candidate again: it may even be the piece just laid at 2900.
    EXPECT_EQ(recycled[second], 1);
    EXPECT_TRUE(!track->IsPieceInActivePieces(second) || Z(second) == 2900.0f);
    for (const TrackPiece* p : track->activeTrackPieces)
        EXPECT_GE(Z(p), 200.0f);
    int total = 0;
    for (auto& [p, n] : recycled)
        total += n;
    EXPECT_EQ(total, 1);
}

TEST_F(TrackLayingTest, FlightLaysJetpackPiecesThenALanding) {
    MakeStraights();
    std::vector<TrackPiece*> jets;
    // zMinimum rises with the index, which fixes the order of the jetpack pieces: the first one
    // laid should be jets[7], the next jets[6].
    for (int i = 0; i < 8; ++i)
        jets.push_back(MakePiece({.type = PieceType::Jetpack, .zSize = 100, .zMinimum = float(i)}));
    auto* landing = MakePiece({.type = PieceType::JetpackLanding, .zSize = 80});
    struct Flypack : game::TrackFlypackLink {
        void PlacePickups(float z) override { placed.push_back(z); }
        std::vector<float> placed;
    } flypack;
    track->flypack = &flypack;
    track->Restart();
    track->LayTrackPieces(0);
    const size_t before = track->activeTrackPieces.size();
    const float flightStart = track->trackPieceZ;
    const float result = track->LayJetpackPieces(100, 500);
    const float landingZ = Z(landing);
    EXPECT_GE(landingZ, 600.0f);
    // The result is measured from the character's z of 100, not from the start of the course.
    EXPECT_FLOAT_EQ(result, landingZ - 100.0f);
    EXPECT_EQ(track->LastTrackPiece(), landing);
    EXPECT_EQ(flypack.placed, std::vector<float>{landingZ});
    // In between: jetpack pieces, highest zMinimum first.
    for (size_t i = before; i + 1 < track->activeTrackPieces.size(); ++i)
        EXPECT_EQ(track->activeTrackPieces[i], jets[jets.size() - 1 - (i - before)]);
    // The flight should end at 100 + 500 = 600, but pieces are only added after what is already
    // laid. If the course already reaches beyond 600, the landing goes at its end instead.
    EXPECT_FLOAT_EQ(landingZ, std::max(flightStart, 600.0f));
    // The link is a local object and the track outlives this function, so the pointer must not
    // stay behind.
    track->flypack = nullptr;
}

TEST_F(TrackLayingTest, ASecondFlightSkipsThePiecesTheFirstOneStillHasLaid) {
    MakeStraights();
    std::vector<TrackPiece*> jets;
    for (int i = 0; i < 8; ++i)
        jets.push_back(MakePiece({.type = PieceType::Jetpack, .zSize = 100, .zMinimum = float(i)}));
    MakePiece({.type = PieceType::JetpackLanding, .zSize = 80});
    MakePiece({.type = PieceType::JetpackLanding, .zSize = 80});
    track->Restart();
    track->LayTrackPieces(0);
    // Starting from 0 makes the returned distance equal to the landing's world z. The flight
    // covers 300 beyond the laid course, which takes three of the eight jetpack pieces.
    const float firstLanding = track->LayJetpackPieces(0, track->trackPieceZ + 300);
    TrackPiece* landing1 = track->LastTrackPiece();
    // Straight off the first landing piece: everything of the first flight is still laid behind.
    const float secondStart = firstLanding + landing1->zSize;
    // Three more jetpack pieces are needed and five are still free, so this flight can be laid
    // without touching the first. It also needs the second landing piece.
    track->LayJetpackPieces(secondStart, 300);
    TrackPiece* landing2 = track->LastTrackPiece();
    EXPECT_NE(landing2, landing1);
    EXPECT_FLOAT_EQ(Z(landing1), firstLanding); // not pulled from under the runner
    EXPECT_GE(Z(landing2), secondStart + 300.0f);
    auto sorted = track->activeTrackPieces;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a piece is laid twice";
    // The course stays end to end.
    float expected = 0;
    for (const TrackPiece* p : track->activeTrackPieces) {
        EXPECT_FLOAT_EQ(Z(p), expected);
        expected += p->zSize;
    }
}

TEST_F(TrackLayingTest, FlightWithoutLandingPieceSaysSo) {
    MakeStraights();
    MakePiece({.type = PieceType::Jetpack, .zSize = 1000});
    track->Restart();
    track->LayTrackPieces(0);
    const float end = track->trackPieceZ;
    // One piece of 1000 covers the 10 that are missing. With no landing to measure to, the result
    // is the end of the course, and the lack is only logged.
    EXPECT_FLOAT_EQ(track->LayJetpackPieces(0, end + 10), end + 1000);
    EXPECT_TRUE(log.Has("There has not a JetpackLandingPiece!!!"));
}

TEST_F(TrackLayingTest, ContentsTurnOnFourPerFrameThenActivateOnePerFrameInZOrder) {
    std::vector<std::pair<std::string, int64_t>> events;
    engine::GameObject* box[8] = {};
    // A length of 2000 covers the 700 ahead with this piece alone, so no other laying mixes its
    // frames in.
    auto* piece = MakePiece({.zSize = 2000}, [&](engine::GameObject& go) {
        // Root + 8 children = 9 objects to turn on: frames of 4, 4, 1.
        const float zs[8] = {70, 10, 50, 30, 60, 20, 40, 80};
        for (int i = 0; i < 8; ++i) {
            box[i] = Child(go, "O" + std::to_string(static_cast<int>(zs[i])), {0, 0, zs[i]});
            box[i]->SetActive(false);
        }
        // Track objects at z 30, 10, 20 and 80.
        for (int i : {3, 1, 5, 7}) {
            auto* t = box[i]->AddComponent<game::TrackObject>();
            const std::string name = box[i]->name;
            (void)t->OnActivate.Add(
                [&events, name] { events.emplace_back(name, engine::Time::frameCount()); });
        }
    });
    track->Restart();
    track->LayTrackPieces(0);
    ASSERT_EQ(track->LastTrackPiece(), piece);
    const int64_t f0 = engine::Time::frameCount();
    auto activeCount = [&] { return std::count_if(box, box + 8, [](auto* b) { return b->activeSelf(); }); };
    // The first batch runs inside LayTrackPieces itself, without waiting for a frame.
    EXPECT_EQ(activeCount(), 3); // root and the nearest three
    EXPECT_TRUE(box[1]->activeSelf() && box[5]->activeSelf() && box[3]->activeSelf());
    Step();
    EXPECT_EQ(activeCount(), 7);
    EXPECT_TRUE(events.empty());
    // The ninth object, O80, comes on in this frame, and the first track object is activated in
    // the same frame.
    Step();
    EXPECT_EQ(activeCount(), 8);
    Step(6);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first, "O10");
    EXPECT_EQ(events[1].first, "O20");
    EXPECT_EQ(events[2].first, "O30");
    EXPECT_EQ(events[3].first, "O80");
    // Activations fall on f0 + 2 to f0 + 5, one for each track object. Those at 10, 20 and 30 were
    // on since f0 but still waited for the last batch.
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].second, f0 + 2 + static_cast<int64_t>(i));
    EXPECT_TRUE(piece->enabled());
    EXPECT_EQ(track->pendingLayings(), 0u);
}

TEST_F(TrackLayingTest, InactiveTrackObjectsAreSkippedWithoutAFrame) {
    std::vector<std::string> order;
    std::vector<int64_t> frames;
    auto* piece = MakePiece({.zSize = 2000}, [&](engine::GameObject& go) {
        engine::GameObject* holder = Child(go, "Holder", {0, 0, 5});
        holder->AddComponent<game::RandomizerTarget>(); // empty: keeps nothing
        for (float z : {10.0f, 20.0f, 30.0f}) {
            engine::GameObject* parent = z == 20.0f ? holder : &go;
            // T20 sits under the holder at 5, so it lies at 25 on the piece, still between T10 and
            // T30 in the order.
            engine::GameObject* o = Child(*parent, "T" + std::to_string(static_cast<int>(z)), {0, 0, z});
            auto* t = o->AddComponent<game::TrackObject>();
            (void)t->OnActivate.Add([&, n = o->name] {
                order.push_back(n);
                frames.push_back(engine::Time::frameCount());
            });
        }
    });
    track->Restart();
    track->LayTrackPieces(0);
    ASSERT_EQ(track->LastTrackPiece(), piece);
    Step(6);
    EXPECT_EQ(order, (std::vector<std::string>{"T10", "T30"}));
    ASSERT_EQ(frames.size(), 2u);
    // Had the inactive T20 used up a turn, the gap would be two frames.
    EXPECT_EQ(frames[1], frames[0] + 1);
}

TEST_F(TrackLayingTest, LayerSixteenFirstAndSpawnPointsLast) {
    std::vector<std::string> turnedOn;
    // Records the order in which objects come on. The target is set only after AddComponent
    // returns, so this relies on OnEnable not running while the piece is under construction.
    struct Watch : engine::Component {
        std::vector<std::string>* out = nullptr;
        void OnEnable() override { out->push_back(gameObject()->name); }
    };
    auto* piece = MakePiece({.zSize = 2000}, [&](engine::GameObject& go) {
        auto add = [&](engine::GameObject& parent, const std::string& n, float z) {
            engine::GameObject* o = Child(parent, n, {0, 0, z});
            o->AddComponent<Watch>()->out = &turnedOn;
            o->SetActive(false);
            return o;
        };
        add(go, "Near", 10);
        add(go, "Ramp", 90)->SetLayer(16);
        // Spawn points stay on; their pickups start off.
        engine::GameObject* spawnFar = Child(go, "SpawnFar", {0, 0, 60});
        spawnFar->AddComponent<game::SpawnUpgrade>();
        add(*spawnFar, "PickupFar", 0);
        engine::GameObject* spawnNear = Child(go, "SpawnNear", {0, 0, 20});
        spawnNear->AddComponent<game::SpawnUpgrade>();
        add(*spawnNear, "PickupNear", 0);
    });
    // Shows the first kind of every spot (the pickups are named after no kind: fill it by hand).
    struct FirstKind final : game::ISpawnUpgradeManager {
        void Restart() override {}
        int PerformSelection(float, bool, const game::SpawnSpotObjects& spot,
                             std::vector<engine::GameObject*>& out) override {
            if (spot[0]) out.push_back(spot[0]);
            return 0;
        }
    } firstKind;
    for (const char* name : {"SpawnFar", "SpawnNear"}) {
        auto* point = piece->transform().Find(name)->gameObject()->GetComponent<game::SpawnUpgrade>();
        // The pickup goes in the one slot that FirstKind reads as spot[0]; without it the spot
        // would select nothing.
        point->dailyLetter = point->transform().GetChild(0)->gameObject();
    }
    track->spawning = &firstKind;
    track->Restart();
    track->LayTrackPieces(0);
    ASSERT_EQ(track->LastTrackPiece(), piece);
    Step(3);
    track->spawning = nullptr;
    // Ramp at 90 beats Near at 10 because of its layer. The pickups follow by the z of their spawn
    // points, 20 before 60, not by the order they were built in.
    EXPECT_EQ(turnedOn, (std::vector<std::string>{"Ramp", "Near", "PickupNear", "PickupFar"}));
}

TEST_F(TrackLayingTest, DeactivateStopsPendingLayings) {
    // With the root this makes 13 objects, so batches of four need the laying call and three more
    // frames. The sequence is thus still pending when it is stopped.
    auto* piece = MakePiece({.zSize = 2000}, [&](engine::GameObject& go) {
        for (int i = 0; i < 12; ++i)
            Child(go, "C" + std::to_string(i), {0, 0, float(i)})->SetActive(false);
    });
    track->Restart();
    track->LayTrackPieces(0);
    EXPECT_EQ(track->pendingLayings(), 1u);
    track->DeactivateTrackPieces();
    EXPECT_EQ(track->pendingLayings(), 0u);
    EXPECT_EQ(track->activeTrackPieces.size(), 1u); // kept until the next Restart
    // Five frames would be enough to turn on the remaining objects, so a piece that is still
    // disabled shows the sequence did not resume.
    Step(5);
    EXPECT_FALSE(piece->enabled());
    track->Restart();
    EXPECT_TRUE(track->activeTrackPieces.empty());
}

TEST_F(TrackLayingTest, GeometryFromTheLaneMarkers) {
    engine::GameObject* left = Create("Left");
    left->transform().SetPosition({-20, 0, 0});
    engine::GameObject* right = Create("Right");
    right->transform().SetPosition({20, 0, 0});
    // The markers must be set before FinishConstruction wakes the track, because the spacing is
    // read right afterwards with no other call between.
    scene().BeginConstruction();
    engine::GameObject* go = Create("Track2");
    auto* t = go->AddComponent<game::Track>();
    t->trackLeft = &left->transform();
    t->trackRight = &right->transform();
    scene().FinishConstruction(go);
    // The markers are 40 apart and mark the outer lanes, with two gaps between three lanes: 40 / 2
    // = 20.
    EXPECT_FLOAT_EQ(t->trackSpacing, 20.0f);
    EXPECT_FLOAT_EQ(t->GetTrackX(2), 40.0f);
    // x counts from the left marker: -20 + 20 gives world x 0. GetTrackX uses the same scale, so
    // lane 2 is 40 there and not its world x of 20.
    EXPECT_EQ(t->GetPosition(20, 100), engine::Vector3(0, 0, 100));
}

} // namespace
