// The piece text's groups (randomizers, lane shifts, mirroring, tunnel entrances), its animated set
// pieces and soft obstacles: what they parse to, the errors they name, and what a laid piece shows.

#include "engine/anim/Animation.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/PieceBuilder.h"
#include "game/track/EvnetOrAnimationTrigger.h"
#include "game/track/Randomizer.h"
#include "game/track/Track.h"
#include "game/track/TrackActivators.h"
#include "game/track/TrackLinks.h"
#include "support/SceneFixture.h"

#include <set>

using game::PieceBuilder;
using game::PieceDef;
using game::PieceGroupKind;

namespace {

// Rows are listed far end first and are 20 deep, so the base grid covers z 0 to 60 with its c at z
// 0 in lane 0. The groups then start at 60, 100, 140 and 180, each past the last row of what comes
// before; the two-row mirror option fills 140 to 180. Keep it so when editing: a start must be a
// multiple of 20, and cells that can be laid on each other are a parse error. The checkpoint line
// is needed too, since `option tunnel 1` is refused in a piece without one.
const char* kVariants = R"(piece Variants
  length 200
  checkpoint 1 10
  grid
    | . . . |
    | . . . |
    | c . . |
  end
  group one at 60
    option
      | . B . |
    end
    option tunnel 1
      | . r . |
    end
  done
  group target at 100
    option weight 3
      | . j . |
    end
    option
      | . . j |
    end
  done
  group all at 140
    option shift left right
      | . F . |
    end
    option mirror
      | b . . |
      | . . . |
    end
  done
  group hold at 180
    option
      | . c . |
    end
    option
      | c . . |
    end
  done
)";

// For texts that must parse without errors. The message calls errors.front() on what is normally
// an empty vector, which is fine because gtest evaluates the streamed part only when the check
// fails. The failure does not stop the caller, so callers check the number of definitions
// themselves before indexing.
std::vector<PieceDef> ParseOk(const char* text) {
    std::vector<std::string> errors;
    auto defs = PieceBuilder::Parse(text, "Pieces/V", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return defs;
}

TEST(PieceVariantsParse, GroupsAndOptionsKeepTheirAttributes) {
    const auto defs = ParseOk(kVariants);
    ASSERT_EQ(defs.size(), 1u);
    const PieceDef& d = defs[0];
    ASSERT_EQ(d.groups.size(), 4u);
    EXPECT_EQ(d.groups[0].kind, PieceGroupKind::One);
    EXPECT_FLOAT_EQ(d.groups[0].z, 60);
    ASSERT_EQ(d.groups[0].options.size(), 2u);
    // Rows are kept without the blanks of the text: `| . B . |` is stored as ".B.", one character
    // per lane.
    EXPECT_EQ(d.groups[0].options[0].grid.rows, std::vector<std::string>{".B."});
    EXPECT_EQ(d.groups[0].options[1].tunnel, 1);
    EXPECT_EQ(d.groups[1].kind, PieceGroupKind::Target);
    EXPECT_EQ(d.groups[1].options[0].weight, 3);
    const game::PieceOption& shifted = d.groups[2].options[0];
    EXPECT_TRUE(shifted.shift);
    EXPECT_TRUE(shifted.lanes.left && !shifted.lanes.mid && shifted.lanes.right);
    EXPECT_TRUE(d.groups[2].options[1].mirror);
    EXPECT_EQ(d.groups[3].kind, PieceGroupKind::Hold);
    // F stands only inside an option of the third group, so this also proves that HasCell looks
    // through the groups and not just the base grid.
    EXPECT_TRUE(d.HasCell('F'));
    EXPECT_FALSE(d.HasCell('M'));
    // The first obstacle may be in any option: the barrier of group one at 60.
    EXPECT_FLOAT_EQ(PieceBuilder::FirstObstacleZ(d), 60);
}

TEST(PieceVariantsParse, BadGroupsAreNamedWithTheirLine) {
    struct Case {
        const char* text;
        // Searched for in the first error only, so a text has to raise its intended error before
        // any other. Fragments that begin with Pieces/V and a number pin the reported line as well
        // as the wording.
        const char* fragment;
    };
    for (const Case& c : {
             Case{"piece A\n length 100\n group some\n", "Pieces/V:3: bad value \"some\" for group"},
             Case{"piece A\n length 100\n group one at 10\n option\n . B .\n end\n done\n",
                  "Pieces/V:3: group at 10 does not start on a row"},
             Case{"piece A\n length 100\n group one\n done\n", "Pieces/V:3: group without options"},
             Case{"piece A\n length 100\n group one\n option\n . B .\n end\n", "group without \"done\""},
             Case{"piece A\n length 100\n group one\n option spin\n . B .\n end\n done\n",
                  "Pieces/V:4: bad option attribute \"spin\""},
             Case{"piece A\n length 100\n group one\n option weight 2\n . B .\n end\n done\n",
                  "Pieces/V:4: weight is for options of a target group"},
             Case{"piece A\n length 100\n group all\n option shift left mid\n B . .\n end\n done\n",
                  "Pieces/V:5: a shifted option's cells go in the middle lane"},
             Case{"piece A\n length 100\n group one\n option tunnel 2\n . B .\n end\n done\n",
                  "Pieces/V:4: a tunnel option sets the piece's first checkpoint, but the piece has none"},
             Case{"piece A\n length 100\n checkpoint 1 0\n group one\n option tunnel 2 mirror\n . B .\n "
                  "end\n done\n",
                  "a tunnel option cannot be shifted or mirrored"},
             Case{"piece A\n length 40\n group one at 20\n option\n . B .\n . B .\n end\n done\n",
                  "Pieces/V:4: the option's grid reaches past the end of the piece"},
             Case{"piece A\n length 100\n group hold\n option\n . B .\n end\n option\n . B .\n end\n "
                  "option\n . B .\n "
                  "end\n option\n . B .\n end\n option\n . B .\n end\n option\n . B .\n end\n option\n . B "
                  ".\n end\n done\n",
                  "a hold group chooses by band among at most 6 options"},
             Case{"piece A\n length 100\n mirror yes\n checkpoint 0 10\n",
                  "is mirrored: its checkpoints must be in the middle lane"},
             // What is laid together must not meet: the base grid, other groups, a shift's every lane.
             Case{"piece A\n length 100\n grid\n . B .\n end\n group one\n option\n . j .\n end\n done\n",
                  "Pieces/V:8: cell 'j' can be laid on the 'B' of line 4"},
             Case{"piece A\n length 100\n grid\n B . .\n end\n group all\n option shift left mid right\n . j "
                  ".\n end\n done\n",
                  "cell 'j' can be laid on the 'B' of line 4"},
             Case{"piece A\n length 100\n grid\n B . .\n end\n group all\n option mirror\n . . j\n end\n "
                  "done\n",
                  "cell 'j' can be laid on the 'B' of line 4"},
             Case{"piece A\n length 200\n grid\n . . .\n . . .\n . . .\n . . .\n . c .\n . . .\n . . .\n "
                  "end\n group one\n option\n . T .\n . / .\n end\n done\n",
                  "ramp in lane 1 starts before the option"},
             // A rolling train needs its run-in free and inside its grid.
             Case{"piece A\n length 100\n grid\n . . .\n . . .\n . M .\n end\n",
                  "Pieces/V:6: rolling train in lane 1 needs 4 free rows"},
             Case{"piece A\n length 200\n grid\n . . .\n . . .\n . . .\n . B .\n . . .\n . M .\n end\n",
                  "Pieces/V:7: cell 'B' in lane 1 lies where the rolling train of line 9 starts"},
         }) {
        std::vector<std::string> errors;
        // A sound piece follows each bad one, to show that the parser picks up again at the next
        // `piece` line. This holds even where the bad text leaves its group open without `done`.
        const auto defs = PieceBuilder::Parse(std::string(c.text) + "piece Good\n", "Pieces/V", errors);
        // Has to be an ASSERT: the next line reads errors.front(), which is undefined on an empty
        // vector. The same goes for defs.back() below.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors.front().find(c.fragment), std::string::npos) << errors.front();
        ASSERT_FALSE(defs.empty()) << c.text;
        EXPECT_EQ(defs.back().name, "Good"); // the rest still loads
    }
}

class PieceVariantsScene : public testing_support::SceneFixture {
protected:
    // Builds the single piece of a text and then a Track to lay it. The piece is instantiated
    // before the Track component is added, and nothing here hands one to the other, so keep that
    // order. The checks are EXPECTs because gtest's ASSERT macros return without a value and
    // cannot be used in a function that returns one; an empty result therefore comes back as null,
    // and the tests assert on it first.
    engine::GameObject* Build(const char* text) {
        const auto defs = ParseOk(text);
        EXPECT_EQ(defs.size(), 1u);
        const auto built = PieceBuilder::Instantiate(defs);
        EXPECT_EQ(built.size(), 1u);
        scene().BeginConstruction();
        engine::GameObject* go = Create("Track");
        track = go->AddComponent<game::Track>();
        scene().FinishConstruction(go);
        return built.empty() ? nullptr : built[0];
    }
    // Looks up a slash-separated path below root and names the path when it is missing.
    // Switched-off objects are found too, which the tests rely on to inspect options that are not
    // laid.
    engine::GameObject* At(engine::GameObject* root, const char* path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t ? t->gameObject() : nullptr;
    }
    game::Track* track = nullptr;
};

// The number in a group's name is its place in the text, so the hold group is Group3 although the
// `all` group before it, number 2, puts its options directly under the piece.
TEST_F(PieceVariantsScene, GroupsBecomeTheRandomizersAndActivatorsOfThePiece) {
    engine::GameObject* piece = Build(kVariants);
    ASSERT_NE(piece, nullptr);
    EXPECT_FALSE(log.Contains("Pieces/V")) << "no loader warnings";
    auto* one = At(piece, "Group0")->GetComponent<game::RandomizerOne>();
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one->transform().localPosition().z, 60);
    EXPECT_FALSE(At(piece, "Group0/Option0")->activeSelf()) << "options start switched off";
    EXPECT_EQ(At(piece, "Group0/Option1")->GetComponent<game::TunnelActivator>()->id, 1);
    // Positions inside an option are relative to its group. Group0 already carries z 60, so a
    // middle-lane cell in the option's first row sits at the origin; adding the 60 here again
    // would put the barrier at 120.
    EXPECT_EQ(At(piece, "Group0/Option0/Barrier")->transform().localPosition(), engine::Vector3(0, 0, 0));

    auto* target = At(piece, "Group1")->GetComponent<game::RandomizerTarget>();
    ASSERT_NE(target, nullptr);
    engine::GameObject* heavy = At(piece, "Group1/Option0");
    // The second option has no weight and counts once: 3 + 1 = 4 entries, three of them the same
    // object. An even pick from the list would thus choose the heavy option three times in four.
    ASSERT_EQ(target->Targets.size(), 4u) << "weight 3 is three entries";
    EXPECT_EQ(std::count(target->Targets.begin(), target->Targets.end(), heavy), 3);

    // An `all` group lays each option straight under the piece, at the group's z.
    engine::GameObject* shifted = At(piece, "Option0");
    ASSERT_NE(shifted->GetComponent<game::SelectorOffset>(), nullptr);
    const game::RandomOffsets lanes = shifted->GetComponent<game::SelectorOffset>()->randomOffsets;
    EXPECT_TRUE(lanes.left && !lanes.mid && lanes.right);
    EXPECT_FLOAT_EQ(shifted->transform().localPosition().z, 140);
    EXPECT_NE(At(piece, "Option1")->GetComponent<game::Mirror>(), nullptr);
    engine::GameObject* bush = At(piece, "Option1/Bush/bush");
    EXPECT_TRUE(bush->GetComponent<engine::Collider>()->isTrigger()) << "a bush trips, it never crashes";
    EXPECT_EQ(bush->layer(), 8);

    auto* hold = At(piece, "Group3")->GetComponent<game::RandomizerHold>();
    ASSERT_NE(hold, nullptr);
    ASSERT_EQ(hold->children.size(), 2u);
    // The order of children has to match the text, because the band number selects the option by
    // index.
    EXPECT_EQ(hold->children[1], At(piece, "Group3/Option1"));
}

TEST_F(PieceVariantsScene, LayingKeepsOneOptionAndHoldFollowsTheBand) {
    engine::GameObject* piece = Build(R"(piece P
  length 100
  native no
  group one
    option
      | . B . |
    end
    option
      | . r . |
    end
  done
  group hold at 40
    option
      | . c . |
    end
    option
      | c . . |
    end
  done
)");
    ASSERT_NE(piece, nullptr);
    // A fixed seed gives the same draws on every run, so the closing check that both options came
    // up cannot pass one time and fail the next.
    engine::Random::InitState(5);
    std::set<int> seen;
    for (int laying = 0; laying < 20; ++laying) {
        // There is one piece and it is laid twenty times, so each pass starts the track afresh.
        // Even passes lay from z 0 and odd ones from 3000, which makes the hold group switch back
        // and forth rather than change once.
        track->Restart();
        // Course z 0 lies in band 0 (option 0); a piece laid from z 3000 is in band 1 (option 1).
        const bool secondBand = laying % 2 == 1;
        track->trackPieceZ = secondBand ? 3000.0f : 0.0f;
        track->LayTrackPiecesAtOnce(track->trackPieceZ);
        Step();
        const bool barrier = At(piece, "Group0/Option0")->activeSelf();
        const bool roll = At(piece, "Group0/Option1")->activeSelf();
        EXPECT_NE(barrier, roll) << "exactly one option of a `one` group is laid";
        seen.insert(barrier ? 0 : 1);
        EXPECT_EQ(At(piece, "Group1/Option1")->activeSelf(), secondBand);
        EXPECT_EQ(At(piece, "Group1/Option0")->activeSelf(), !secondBand);
    }
    EXPECT_EQ(seen.size(), 2u) << "both options come up in twenty layings";
}

// Fixed speeds in place of a running game. They differ on purpose for the arithmetic below: with
// equal values, a trigger distance that mixed up the two speeds would still come out right. Their
// ratio, 300 / 150, is also what doubles the clip's pace.
struct PieceVariantsPace : game::TrackSpeedLink {
    float MinSpeed() const override { return 150; }
    float CurrentSpeed() const override { return 300; }
};

TEST_F(PieceVariantsScene, AFallingBarrierHangsUntilTheRunnerComesThenLandsInItsLane) {
    engine::GameObject* piece = Build(R"(piece Fall
  length 200
  native no
  setPieceDelay 0.5
  grid
    | . . F |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
  end
)");
    ASSERT_NE(piece, nullptr);
    PieceVariantsPace pace;
    // Set before the piece is laid, since the trigger distance checked below depends on both
    // speeds.
    track->speed = &pace;
    track->Restart();
    track->LayTrackPiecesAtOnce(0.0f);
    Step();
    engine::GameObject* setPiece = At(piece, "SetPiece");
    ASSERT_NE(setPiece->GetComponent<game::EvnetOrAnimationTrigger>(), nullptr);
    engine::Transform& board = At(piece, "SetPiece/FallingBarrier/Barrier")->transform();
    EXPECT_FLOAT_EQ(board.localPosition().y, game::ObstacleSizes::kFallHeight) << "frame 0: hanging";
    ASSERT_NE(board.gameObject()->GetComponent<engine::Collider>(), nullptr) << "the hit box falls with it";
    EXPECT_EQ(board.gameObject()->tag, "HitBarrier");
    // 0.8 s of clip at the minimum speed plus 0.5 s at the current speed: 120 + 150 ahead,
    // across the track from the right lane.
    const engine::Vector3 volume = At(piece, "SetPiece/Volume")->transform().localPosition();
    // Relative to the set piece, which stands in the sixth row at z 100 and in the right lane at x
    // 20. In the world the volume is therefore at z 100 - 270 = -170 and x 20 - 20 = 0, the middle
    // of the track.
    EXPECT_FLOAT_EQ(volume.z, -270.0f);
    EXPECT_FLOAT_EQ(volume.x, -20.0f);

    engine::GameObject* runner = Create("Runner");
    runner->tag = "Player";
    scene().BeginConstruction();
    // The body is kinematic so that the test alone moves the runner, by setting its transform.
    // This flag and the capsule's trigger flag are both set before FinishConstruction.
    runner->AddComponent<engine::Rigidbody>()->isKinematic = true;
    auto* capsule = runner->AddComponent<engine::CapsuleCollider>();
    capsule->SetIsTrigger(true);
    scene().FinishConstruction(runner);
    // 30 short of the volume's centre at z -170, and in the middle lane although the barrier falls
    // in the right one.
    runner->transform().SetPosition({0, 2, -200});
    Step(2);
    EXPECT_FLOAT_EQ(board.localPosition().y, game::ObstacleSizes::kFallHeight) << "nothing before the volume";
    runner->transform().SetPosition({0, 2, -170}); // the volume: 100 - 270
    // At 60 frames a second, 0.4 s is 24 frames, so the clip has ended well before the height is
    // read.
    Step(60);                                      // the clip plays at twice its pace: done in 0.4 s
    EXPECT_NEAR(board.localPosition().y, 0.0f, 0.01f);
    // World x, unlike the local height above: the board comes down in its own lane even though the
    // runner set it off from x 0.
    EXPECT_NEAR(board.position().x, 20.0f, 0.01f);
}

} // namespace
