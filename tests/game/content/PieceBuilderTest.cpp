// The piece text format, the prefabs built from it, the catalogue validator and a long run over
// the shipped catalogue.

#include "game/content/PieceBuilder.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/common/IPickup.h"
#include "game/content/SceneParts.h"
#include "game/powerups/Upgrades.h"
#include "game/track/CoinJumpCurve.h"
#include "game/track/CoinLine.h"
#include "game/track/Randomizer.h"
#include "game/track/Track.h"
#include "game/track/TrackObject.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

using game::PieceBuilder;
using game::PieceDef;
using game::PieceType;

namespace {

const char* kSample = R"(# two pieces
piece Sample
  type ZStaight
  env Rock
  length 160
  native no
  probability 3
  zMinimum 50
  zMaximum 9000
  checkpoint 2 40
  checkpoint 0 10
  grid
    | T . c |
    | T . c |
    | / . . |
    | . B P |
    | . j r |
    | . . . |
    | . . . |
    | . . . |
  end

piece Second
  type Jetpack
  length 60
)";

TEST(PieceBuilderParse, ReadsFieldsAndGridNearestRowFirst) {
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::Parse(kSample, "Pieces/Sample", errors);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list here.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // An ASSERT leaves the test at once, which keeps the indexing of defs below in range.
    ASSERT_EQ(defs.size(), 2u);
    const PieceDef& d = defs[0];
    EXPECT_EQ(d.name, "Sample");
    EXPECT_EQ(d.envType, game::EnvType::Rock);
    EXPECT_FLOAT_EQ(d.zSize, 160);
    EXPECT_FALSE(d.isNative);
    EXPECT_EQ(d.probability, 3);
    // The sample writes just the number for zMaximum; the flag that puts the limit in force has to
    // follow from it.
    EXPECT_TRUE(d.zMaximumActive);
    EXPECT_FLOAT_EQ(d.zMaximum, 9000);
    ASSERT_EQ(d.rows.size(), 8u);
    // Rows are stored nearest first with bars and spaces stripped. Of the eight written rows the
    // last becomes rows[0], the fifth, "| . j r |", becomes rows[3], and the first becomes
    // rows[7].
    EXPECT_EQ(d.rows[0], "...");
    EXPECT_EQ(d.rows[3], ".jr");
    EXPECT_EQ(d.rows[7], "T.c");
    EXPECT_EQ(d.rowLines[7], 13); // the far end is written first
    EXPECT_EQ(defs[1].pieceType, PieceType::Jetpack);
    // "Second" has no native field, so this pins the default; "Sample" above covers the explicit
    // "no".
    EXPECT_TRUE(defs[1].isNative);
}

// A stop in every laying of a piece would meet the runner every few hundred metres; none in an
// environment would leave whole stretches without the tramcar.
TEST(PieceCatalogueStops, EveryEnvironmentHasStraightsThatLayATramcarStopInSomeLayingsOnly) {
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::LoadCatalogue(errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    // A stop is the cell letter 'S', so searching the raw rows is enough and no prefab has to be
    // built.
    auto holds = [](const game::PieceGrid& g) {
        for (const std::string& row : g.rows)
            if (row.find('S') != std::string::npos) return true;
        return false;
    };
    std::map<game::EnvType, int> withStops;
    for (const PieceDef& d : defs) {
        SCOPED_TRACE(d.name);
        // The base grid is wrapped in a PieceGrid with its other member left empty, so that the
        // same search serves it and the options of the groups.
        EXPECT_FALSE(holds(game::PieceGrid{d.rows, {}})) << "a stop in the base grid is laid every time";
        for (const game::PieceGroup& g : d.groups) {
            // Each option sets one of the two flags. Both end up true just when the group mixes
            // options with a stop and options without one.
            bool some = false, none = false;
            for (const game::PieceOption& o : g.options)
                (holds(o.grid) ? some : none) = true;
            if (!some) continue;
            // A group with a stop needs at least one option without it. Kind All is refused even
            // with such an option, because the test counts its stop as laid every time.
            EXPECT_TRUE(none && g.kind != game::PieceGroupKind::All)
                << "every laying of the group has a stop";
            // This counts groups, not pieces, so a straight with two stop groups adds two. That
            // does no harm, as the check below asks for at least one per environment.
            if (d.pieceType == PieceType::ZStaight) ++withStops[d.envType];
        }
    }
    // Indexing the map creates a zero for an environment that had no stop, so the check fails with
    // a count of 0 and the environment's name.
    for (game::EnvType env : {game::EnvType::Forest, game::EnvType::Rock, game::EnvType::Mine})
        EXPECT_GE(withStops[env], 1) << engine::EnumName(env);
}

TEST(PieceBuilderParse, HintsBecomeTutorialPointsAcrossTheLanes) {
    std::vector<std::string> errors;
    // The three hints cover the forms of the field: arrow with angle, time and text; a bare
    // helmet; and an end with text. Each begins with its distance into the piece.
    const auto defs = PieceBuilder::Parse("piece T\n type Tutorial\n length 200\n"
                                          " hint 40 arrow -90 time 0.5 \"Swipe right\"\n"
                                          " hint 120 helmet\n hint 190 end \"Well done\"\n",
                                          "Pieces/X", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(defs.size(), 1u);
    const auto& h = defs[0].hints;
    ASSERT_EQ(h.size(), 3u);
    // The arrow and the quoted text switch on separate display flags. The helmet hint below has
    // neither, so both of its flags must stay off.
    EXPECT_TRUE(h[0].displayMesh && h[0].displayText && !h[0].allowHelmet && !h[0].endTutorial);
    EXPECT_FLOAT_EQ(h[0].meshDir, -90.0f);
    EXPECT_FLOAT_EQ(h[0].time, 0.5f);
    EXPECT_EQ(h[0].text, "Swipe right");
    EXPECT_TRUE(!h[1].displayText && !h[1].displayMesh && h[1].allowHelmet);
    EXPECT_TRUE(h[2].endTutorial && h[2].text == "Well done");

    const auto prefab = PieceBuilder::ToPrefab(defs[0]);
    int points = 0;
    for (const auto& child : prefab["children"]) {
        // Other children are skipped before their components are touched, since they need not have
        // the two entries read below.
        if (child["name"] != "Tutorial") continue;
        ++points;
        // The order of components is part of what is checked: the trigger box comes first and the
        // Tutorial behaviour second.
        EXPECT_EQ(child["components"][0]["isTrigger"], true);
        // Lane centres lie at x -20, 0 and 20, so a box 70 wide reaches past the outer ones and a
        // runner in whichever lane sets the hint off.
        EXPECT_EQ(child["components"][0]["size"][0], 70.0f); // wider than the three lanes
        EXPECT_EQ(child["components"][1]["type"], "Tutorial");
    }
    // One point per hint; without this count a prefab with no Tutorial child would pass the loop
    // unchecked.
    EXPECT_EQ(points, 3);
}

TEST(PieceBuilderParse, OnlyTheWaysIntoTheMineHaveATunnelMouth) {
    for (PieceType t : {PieceType::ZForestToMineEnd, PieceType::ZRockToMineEnd, PieceType::ZMineToRockEnd,
                        PieceType::ZStaight}) {
        // The definition is filled in by hand rather than parsed, so ToPrefab has to cope with a
        // piece that has no rows, hints or checkpoints.
        PieceDef def;
        def.pieceType = t;
        def.zSize = 200.0f;
        const auto prefab = PieceBuilder::ToPrefab(def);
        const bool mouth =
            std::any_of(prefab["children"].begin(), prefab["children"].end(), [](const auto& c) {
                // The name is compared first because && stops there for other children; indexing a
                // const json array past its end is undefined. The size check ties the mouth's
                // depth to the full zSize of 200.
                return c["name"] == "TunnelMouth" && c["components"][1]["type"] == "Tunnel" &&
                       c["components"][0]["size"][2] == 200.0f;
            });
        // Comparing two booleans tests both directions: the two ways into the mine must have a
        // mouth, and the way out and the plain straight must not.
        EXPECT_EQ(mouth, t == PieceType::ZForestToMineEnd || t == PieceType::ZRockToMineEnd)
            << engine::EnumName(t);
    }
}

TEST(PieceBuilderParse, BadPiecesAreNamedAndSkipped) {
    // The fragment is looked for inside the first reported error, so it may leave out the place or
    // the rest of the wording.
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Worked numbers: "stairs 40 100 20 60" climbs for 100, stays level for 60 and descends for
    // 100, so it ends at 40 + 100 + 60 + 100 = 300, past 280. A rise of 20 needs a run of 80, four
    // units per unit of height, so 79 just fails. Two rows of 20 do not fit a length of 20.
    for (const Case& c : {
             Case{"piece A\n type Curvy\n", "Pieces/X:2: bad value \"Curvy\" for type"},
             Case{"piece A\n length 20\n grid\n . . .\n . . .\n end\n", "grid is longer than the piece"},
             Case{"piece A\n grid\n . x .\n end\n", "Pieces/X:3: unknown cell 'x'"},
             Case{"piece A\n grid\n . .\n end\n", "needs 3 cells"},
             Case{"piece A\n grid\n . . .\n", "grid without \"end\""},
             Case{"piece A\n colour red\n", "unknown field \"colour\""},
             Case{"length 5\n", "\"length\" outside a piece"},
             Case{"piece A\n checkpoint 5 10\n", "bad value \"5 10\" for checkpoint"},
             // Sizes and weights out of range would hang the builder or eat memory.
             Case{"piece A\n length 1e7\n", "bad value \"1e7\" for length"},
             Case{"piece A\n length inf\n", "bad value \"inf\" for length"},
             Case{"piece A\n rowLength 0.001\n", "bad value \"0.001\" for rowLength"},
             Case{"piece A\n probability 1000000000\n", "bad value \"1000000000\" for probability"},
             Case{"piece A\n zMinimum nan\n", "bad value \"nan\" for zMinimum"},
             Case{"piece A\n checkpoint 1 1e9\n", "bad value \"1 1e9\" for checkpoint"},
             Case{"piece A\n line 1 0 1e30\n", "bad value \"1 0 1e30\" for line"},
             Case{"piece A\n hint 40 arrow\n", "bad value \"40 arrow\" for hint"},
             Case{"piece A\n hint 40 \"open\n", "bad value \"40 \"open\" for hint"},
             Case{"piece A\n hint 40 wave\n", "bad value \"40 wave\" for hint"},
             // Stairs: inside the piece, no steeper than a ramp, under the roof, one set, nothing on them.
             Case{"piece A\n length 200\n stairs 40 100 20\n", "bad value \"40 100 20\" for stairs"},
             Case{"piece A\n length 200\n stairs 40 100 40 0\n", "bad value \"40 100 40 0\" for stairs"},
             Case{"piece A\n length 400\n stairs 0 79 20 0\n",
                  "Pieces/X:3: stairs rising 20 need a run of at least 80"},
             Case{"piece A\n length 280\n stairs 40 100 20 60\n",
                  "Pieces/X:3: stairs from z 40 end at 300, past the end of the piece"},
             Case{"piece A\n length 400\n stairs 0 100 20 0\n stairs 200 100 20 0\n",
                  "bad value \"200 100 20 0\" for stairs"},
             Case{"piece A\n length 400\n stairs 40 100 20 0\n grid\n . b .\n . . .\n . . .\n end\n",
                  "Pieces/X:5: cell 'b' lies on the stairs of line 3"},
             Case{"piece A\n length 400\n stairs 40 100 20 0\n line 0 200 40\n",
                  "Pieces/X:4: coin line lies on the stairs of line 3"},
             // A ramp leads onto a train, and its slope runs back 100 units over empty cells.
             Case{"piece A\n length 200\n grid\n . . .\n . / .\n . . .\n . . .\n . . .\n . . .\n end\n",
                  "Pieces/X:5: ramp in lane 1 does not lead onto a train"},
             Case{"piece A\n length 200\n grid\n . T .\n . / .\n . . .\n . . .\n . c .\n . . .\n end\n",
                  "Pieces/X:8: cell 'c' in lane 1 lies under the slope of the ramp on line 5"},
             Case{"piece A\n length 200\n grid\n . . T\n . . /\n . . .\n . . .\n end\n",
                  "Pieces/X:5: ramp in lane 2 starts before the piece: its slope needs 5 rows"},
         }) {
        // The list is fresh for each case, otherwise front() would keep showing the error of the
        // first one.
        std::vector<std::string> errors;
        // The good piece follows directly on the bad text. In the case of the grid without "end"
        // the parser therefore has to give up the open grid at the next "piece" and carry on from
        // there.
        const auto defs = PieceBuilder::Parse(std::string(c.text) + "piece Good\n", "Pieces/X", errors);
        // This must stop the test, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_NE(errors.front().find(c.fragment), std::string::npos) << errors.front();
        EXPECT_EQ(defs.back().name, "Good"); // the rest still loads
    }
}

// A rejected number must not stay in the piece: the checks that still run on it to report every
// problem at once divide by the row length ("rowLength 0g" once made that infinite).
TEST(PieceBuilderParse, ARejectedNumberLeavesTheFieldAsItWas) {
    // The grid is the same in every run, so whatever the later checks report about it can be
    // compared with and without the rejected number.
    const std::string grid = " grid\n . . .\n . M .\n . . .\n . . .\n . . .\n end\n";
    std::vector<std::string> expected;
    // The baseline run has a valid length and no bad field; its findings are what the other runs
    // must repeat.
    PieceBuilder::Parse("piece A\n length 200\n" + grid, "Pieces/X", expected);
    // Each bad field is inserted as the third line, after "length 200". For " length 0" this means
    // the earlier 200 must survive the rejected second value.
    for (const char* line :
         {" rowLength 0g\n", " rowLength 0\n", " rowLength -inf\n", " length 0\n", " setPieceDelay 1e9\n"}) {
        std::vector<std::string> errors;
        const auto defs =
            PieceBuilder::Parse("piece A\n length 200\n" + std::string(line) + grid, "Pieces/X", errors);
        EXPECT_TRUE(defs.empty()) << line;
        // One extra error, the rejected number itself, is allowed. The exact count also keeps the
        // indexing of errors below in range.
        ASSERT_EQ(errors.size(), expected.size() + 1) << line;
        EXPECT_NE(errors[0].find("Pieces/X:3: bad value"), std::string::npos) << errors[0];
        // Messages are compared from their first ": " on, which cuts off the "Pieces/X:N" prefix;
        // the colon before N is not followed by a blank and so does not match.
        for (size_t i = 0; i < expected.size(); ++i) // the same findings, one line further down
            EXPECT_EQ(errors[i + 1].substr(errors[i + 1].find(": ")),
                      expected[i].substr(expected[i].find(": ")));
    }
}

// Tests that need a scene get a suite of their own, because GoogleTest does not allow TEST and
// TEST_F to share one suite name.
class PieceBuilderScene : public testing_support::SceneFixture {};

TEST_F(PieceBuilderScene, AMenuStageLengthOutOfRangeIsWarnedAboutAndReplaced) {
    // 1e7 units of dressed track hung the start-up; a negative run-up is no length either.
    scene().BeginConstruction();
    // The fields are set between BeginConstruction and FinishConstruction, so the stage meets the
    // bad values when its construction finishes. By then it must have replaced both and warned
    // about each.
    engine::GameObject* go = Create("MenuStage");
    auto* stage = go->AddComponent<game::MenuStage>();
    stage->length = 1e7f;
    stage->behind = -5.0f;
    scene().FinishConstruction(go);
    EXPECT_FLOAT_EQ(stage->length, 400.0f);
    EXPECT_FLOAT_EQ(stage->behind, 200.0f);
    EXPECT_TRUE(log.Has("MenuStage: \"length\" 1e+07 is outside 0..4000; using 400"));
    EXPECT_TRUE(log.Has("MenuStage: \"behind\" -5 is outside 0..4000; using 200"));
}

TEST_F(PieceBuilderScene, PrefabCarriesSelectionFieldsAndObstacleUnits) {
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::Parse(kSample, "Pieces/Sample", errors);
    // Just the first definition is built, which is why one piece is expected here and in the
    // registry below.
    const auto built = PieceBuilder::Instantiate({defs[0]});
    ASSERT_EQ(built.size(), 1u);
    EXPECT_FALSE(log.Contains("Pieces/Sample")); // no loader warnings
    auto* piece = built[0]->GetComponent<game::TrackPiece>();
    ASSERT_NE(piece, nullptr);
    // A newly built piece is parked far below the course at y -1000.
    EXPECT_FLOAT_EQ(piece->transform().position().y, -1000.0f);
    EXPECT_EQ(piece->envType, game::EnvType::Rock);
    EXPECT_EQ(piece->probability, 3);
    EXPECT_FLOAT_EQ(piece->zMinimum, 50);
    // The sample lists the checkpoint at 40 before the one at 10, so finding 10 in front shows
    // that they were reordered.
    ASSERT_EQ(piece->CheckPoints.size(), 2u);
    EXPECT_FLOAT_EQ(piece->CheckPoints[0].Z, 10); // sorted on creation
    // Instantiate enters the piece in the controller's static registry under its type. A size of
    // exactly one also relies on no piece being left there by an earlier test.
    EXPECT_EQ(game::TrackPieceController::trackPieces()[PieceType::ZStaight].size(), 1u);

    engine::Transform& t = piece->transform();
    engine::GameObject* train = t.Find("Train")->gameObject();
    // Lane 0 is x -20. The two T cells are rows 6 and 7 counted from the near end, so the train
    // starts at 6 x 20 = 120.
    EXPECT_EQ(train->transform().localPosition(), engine::Vector3(-20, 0, 120));
    ASSERT_NE(train->GetComponent<engine::Collider>(), nullptr);
    // Neighbouring T cells in a lane merge into one object of 2 x 20 = 40 units, not two trains of
    // 20.
    EXPECT_FLOAT_EQ(train->GetComponent<engine::Collider>()->bounds().size().z, 40.0f); // two cells, one car
    EXPECT_NE(train->GetComponent<game::FlagObject>(), nullptr);
    EXPECT_EQ(t.Find("Ramp")->gameObject()->layer(), 16);
    // The ramp's unit starts at the slope's foot, 100 before the train.
    EXPECT_EQ(t.Find("Ramp")->localPosition(), engine::Vector3(-20, 0, 20));
    // The B cell is in the middle lane, x 0, in row 4 from the near end: 4 x 20 = 80. Obstacles
    // are placed at the near edge of their cell.
    EXPECT_EQ(t.Find("Barrier")->localPosition(), engine::Vector3(0, 0, 80));
    EXPECT_NE(t.Find("PowerUpSpot")->gameObject()->GetComponent<game::SpawnUpgrade>(), nullptr);
    EXPECT_EQ(t.Find("HighBarrier")->localPosition().x, 20.0f);
    // Every renderer starts on its fade-out material.
    EXPECT_FALSE(piece->renderers().empty());
}

TEST_F(PieceBuilderScene, AStopCellLaysADressedTramcarStopAtTheCellsMiddle) {
    // One row of 20 units in a piece of 100 shows that a grid may be shorter than its piece; the
    // rest stays empty.
    const char* text = R"(piece Stop
  length 100
  grid
    | . . S |
  end
)";
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::Parse(text, "Pieces/Stop", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    const auto built = PieceBuilder::Instantiate({defs[0]});
    ASSERT_EQ(built.size(), 1u);
    engine::Transform* stop = built[0]->transform().Find("TramcarStop");
    ASSERT_NE(stop, nullptr);
    // The stop stands at half its cell's depth, z 10, unlike the obstacles in the sample, which
    // start at the near edge. Lane 2 is x 20.
    EXPECT_EQ(stop->localPosition(), engine::Vector3(20, 0, 10)); // rows are 20 long
    EXPECT_NE(stop->gameObject()->GetComponent<game::ITramcarPickup>(), nullptr);
    auto* trigger = stop->gameObject()->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    ASSERT_NE(stop->Find("Model"), nullptr);
    EXPECT_NE(stop->Find("Model")->gameObject()->GetComponent<engine::Renderer>(), nullptr);
}

TEST_F(PieceBuilderScene, CoinCellsBecomeLinesArcsSpotsAndMovingCoins) {
    // The first piece holds every kind of coin, and the two short ones each fail for one reason:
    // an arc with nothing to jump over, and a line from 20 running 60 units, to 80, in a piece of
    // 40.
    const char* text = R"(piece Coins
  length 200
  line 2 100 60 80
  grid
    | . . . |
    | . m . |
    | c . . |
    | c . . |
    | c . j |
    | c . a |
    | c . . |
    | . c . |
  end
piece BadArc
  length 40
  grid
    | . . . |
    | a . . |
  end
piece BadLine
  length 40
  line 0 20 60
)";
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::Parse(text, "Pieces/Coins", errors);
    // Both bad pieces are dropped, which leaves "Coins" as the sole definition to build.
    ASSERT_EQ(defs.size(), 1u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Pieces/Coins:18: coin arc in lane 0 has no obstacle"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("does not fit in the piece"), std::string::npos) << errors[1];
    EXPECT_TRUE(defs[0].HasCoins());

    const auto built = PieceBuilder::Instantiate(defs);
    ASSERT_EQ(built.size(), 1u);
    std::vector<game::CoinLine*> lines;
    built[0]->GetComponentsInChildren(lines, true);
    // One line comes from the column of c cells in lane 0, the other from the "line" field. The
    // lone c in the nearest row must not add a third.
    ASSERT_EQ(lines.size(), 2u);
    // Five cells from z 20: the classic line of seven coins, 2.5 into the first cell.
    EXPECT_EQ(lines[0]->transform().localPosition(), engine::Vector3(-20, 0, 22.5f));
    // Five cells cover 100 units; 2.5 is left free at each end, so the line is 95 long and runs
    // from 22.5 to 117.5.
    EXPECT_FLOAT_EQ(lines[0]->length, 95.0f);
    EXPECT_EQ(lines[1]->transform().localPosition(), engine::Vector3(20, 80, 100)); // the raised line
    engine::Transform& t = built[0]->transform();
    EXPECT_EQ(t.Find("CoinSpot")->localPosition(), engine::Vector3(0, 0, 10)); // the lone cell
    auto* arc = t.Find("CoinJumpCurve")->gameObject()->GetComponent<game::CoinJumpCurve>();
    ASSERT_NE(arc, nullptr);
    // An offset of 0.5 puts the highest point halfway along the arc, so the object's z is that of
    // the peak.
    EXPECT_FLOAT_EQ(arc->curveOffset, 0.5f);
    EXPECT_FLOAT_EQ(arc->transform().localPosition().z, 61.0f); // the top over the barrier's middle
    // The coin of an m cell hangs under a MovingCoin parent, so it is reached by path and not as a
    // direct child.
    EXPECT_NE(t.Find("MovingCoin/CoinSpot"), nullptr);
}

TEST(PieceBuilderValidate, NamesWhatTheCatalogueLacks) {
    std::vector<std::string> errors;
    auto defs = PieceBuilder::LoadCatalogue(errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    game::CatalogueNeeds needs;
    // This is the exact limit: 17800 + 2000 behind + 2000 for the longest flight piece = 21800,
    // which is all the Mine Jetpack pieces cover. One unit more must be reported.
    needs.longestFlight = 17800;
    const auto complete = PieceBuilder::Validate(defs, needs);
    EXPECT_TRUE(complete.empty()) << complete.front();

    needs.longestFlight = 17801;
    auto problems = PieceBuilder::Validate(defs, needs);
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "Mine Jetpack pieces cover 21800 units; two flights in a row need 21801 (the "
                        "longest flight 17801, 2000 still laid behind, the longest flight piece 2000)"),
              problems.end());

    // Each removal provokes findings listed below. Taking out the openings and three straights,
    // for example, leaves no piece to start a run on and cuts the Forest straights to 2000 units.
    std::erase_if(defs, [](const PieceDef& d) {
        return d.pieceType == PieceType::ZMineToRockEnd || d.pieceType == PieceType::Tutorial ||
               (d.pieceType == PieceType::JetpackLanding && d.envType == game::EnvType::Rock) ||
               d.name == "MineLanding2" || d.name.starts_with("ForestOpening") ||
               d.name == "ForestStraight1" || d.name == "ForestStraight2" || d.name == "ForestStraight3";
    });
    // Left at 17801, the flight would keep the Jetpack coverage problem in the list as well.
    needs.longestFlight = 0;
    problems = PieceBuilder::Validate(defs, needs);
    // A set makes the lookup independent of order, and findings beyond the expected ones do not
    // fail the test.
    const std::set<std::string> got(problems.begin(), problems.end());
    for (const char* expected : {
             "no non-native Forest ZStaight piece with zMinimum <= 0 to start a run",
             "no ZMineToRockEnd piece (env Mine) for the way from Mine to Rock",
             "no JetpackLanding piece for Rock",
             "Mine has 1 JetpackLanding piece; two flights in a row need 2",
             "no Tutorial piece with checkpoints",
             "Forest ZStaight pieces cover 2000 units from the start of a stretch; laying needs at least "
             "3100",
         })
        EXPECT_TRUE(got.count(expected)) << expected;
}

// "LaterOnly" has its train in the nearest row, at z 0. It would be the worst opening of the
// three, so its absence from the problems shows that native pieces are exempt.
TEST(PieceBuilderValidate, PiecesARunCanStartOnKeepTheirOpeningClear) {
    // Rows are listed far end first: the train of "Early" is in the fourth row, 60 units in; the
    // ramp of "Ramped" meets its train at 300, so its slope starts at 200.
    const std::string text = R"(
piece Early
  type ZStaight
  env Forest
  length 200
  native no
  grid
    | . T . |
    | . . . |
    | . . . |
    | . . . |
  end
piece Ramped
  type ZStaight
  env Forest
  length 400
  native no
  grid
    | . . . |
    | . . . |
    | . T . |
    | . / . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
    | . . . |
  end
piece LaterOnly
  type ZStaight
  env Forest
  length 200
  native yes
  grid
    | . . . |
    | . T . |
  end
)";
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::Parse(text, "Pieces/Test.txt", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_FLOAT_EQ(PieceBuilder::FirstObstacleZ(defs[0]), 60.0f);
    // The slope counts as part of the obstacle: the ramp meets its train at 300 and runs back 100,
    // so the first contact is at 200.
    EXPECT_FLOAT_EQ(PieceBuilder::FirstObstacleZ(defs[1]), 200.0f);
    // Three Forest pieces leave a catalogue with many other gaps, so the expected messages are
    // looked up among the problems and the total is not checked.
    const auto problems = PieceBuilder::Validate(defs, game::CatalogueNeeds{});
    const std::set<std::string> got(problems.begin(), problems.end());
    EXPECT_TRUE(
        got.count("Early can start a run but has an obstacle 60 units in; the first 320 must be clear"));
    EXPECT_TRUE(
        got.count("Ramped can start a run but has an obstacle 200 units in; the first 320 must be clear"));
    // A native piece never opens a run.
    for (const std::string& p : problems)
        EXPECT_EQ(p.find("LaterOnly"), std::string::npos) << p;
}

// Builds one row of the upgrade table with the tier count matching the durations. A speed of 0
// stands for a power-up without a speed of its own; its flight is then worked out from the
// tuning's top level speed.
game::Upgrade Row(std::vector<float> durations, float speed = 0) {
    game::Upgrade u;
    u.durations = std::move(durations);
    u.numberOfTiers = static_cast<int>(u.durations.size());
    u.speed = speed;
    return u;
}

TEST(PieceBuilderValidate, LongestFlightComesFromTheTopTierOfTheUpgradeTable) {
    using game::PropType;
    struct Case {
        std::map<PropType, game::Upgrade> table;
        float flight;
    };
    // The headstart flies at its row's speed, 17.5 x 1000 = 17500, without the extra 1.5 s of the
    // flypack. In the unordered table the flypack's first tier wins, 31.5 x 600 = 18900 against 5
    // x 1000. A shield does not fly, so its 99 s count as 0.
    const Case cases[] = {
        // Headstart 17.5 s at 1000 units/s beats a 20 s flypack: (20 + 1.5) x 300 x 2 = 12900.
        {{{PropType::headstart2000, Row({17.5f}, 1000)}, {PropType::flypack, Row({10, 12, 14, 16, 18, 20})}},
         17500},
        {{{PropType::flypack, Row({10, 12, 14, 16, 18, 20})}}, 12900},
        // The longest duration counts even when the tiers are not in order.
        {{{PropType::flypack, Row({30, 10})}, {PropType::headstart2000, Row({5}, 1000)}}, 31.5f * 600},
        {{{PropType::shield, Row({99})}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(game::CatalogueNeeds::LongestFlight(c.table), c.flight);
    game::FlightTuning slow;
    slow.topLevelSpeed = 240;
    // The flypack follows the tuning: (20 + 1.5) x 240 x 2 = 10320 instead of 12900.
    EXPECT_FLOAT_EQ(game::CatalogueNeeds::LongestFlight(cases[1].table, slow), 21.5f * 480);
}

// The shipped tables: the catalogue covers the longest flight the shipped upgrade table allows.
TEST(PieceBuilderValidate, ShippedCatalogueCoversTheShippedUpgradeTable) {
    const auto& table = game::Upgrades::Load();
    ASSERT_FALSE(table.empty());
    const game::CatalogueNeeds needs = game::CatalogueNeeds::ForUpgrades(table);
    // The shipped headstart sets this value; it lies 300 below the 17800 that the catalogue can
    // just cover.
    EXPECT_FLOAT_EQ(needs.longestFlight, 17500);
    std::vector<std::string> errors;
    const auto problems = PieceBuilder::Validate(PieceBuilder::LoadCatalogue(errors), needs);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The loaded table is static state, so it is emptied once the last check has used it and does
    // not carry over into other tests.
    game::Upgrades::Clear();
}

// The shipped catalogue in a scene: a long run visits every environment, in the fixed order,
// without a selection failure.
TEST_F(PieceBuilderScene, CatalogueRunsThroughEveryEnvironment) {
    std::vector<std::string> errors;
    const auto defs = PieceBuilder::LoadCatalogue(errors);
    ASSERT_TRUE(errors.empty());
    // The returned objects can be ignored because the pieces register themselves with the
    // controller. They have to exist before the track restarts and begins to choose among them.
    PieceBuilder::Instantiate(defs);
    scene().BeginConstruction();
    engine::GameObject* go = Create("Track");
    auto* track = go->AddComponent<game::Track>();
    scene().FinishConstruction(go);

    // The seed is fixed before Restart, so the choice of pieces and with it the whole run is
    // repeatable.
    engine::Random::InitState(3);
    track->Restart();
    std::vector<int> envs = {track->trackPieces->GetLastEnvId()};
    // The runner's position advances 25 units at a time, 3600 calls in all. These values are exact
    // in a float, so the cast to int below loses nothing.
    for (float z = 0; z < 90000; z += 25) {
        track->LayTrackPieces(z);
        const int env = track->trackPieces->GetLastEnvId();
        // An id is added just when it differs from the last one, so envs lists the stretches in
        // order and not the single pieces.
        if (env != envs.back()) envs.push_back(env);
        // A frame is stepped at every sixteenth position, 400 / 25, which lets the scene do its
        // own work without paying for a frame at each call.
        if (static_cast<int>(z) % 400 == 0) Step();
    }
    // Five stretches must have been reached before the first five entries are read.
    ASSERT_GE(envs.size(), 5u);
    EXPECT_EQ(envs[0], 2);
    EXPECT_EQ(envs[1], 0);
    EXPECT_EQ(envs[2], 1);
    EXPECT_EQ(envs[3], 0);
    EXPECT_EQ(envs[4], 2);
    EXPECT_FALSE(log.Contains("None of TrackPiece"));
    EXPECT_FALSE(log.Contains("There has not valid piece"));
    EXPECT_FALSE(log.Contains("Cannot Find"));
    // The course is unbroken.
    const auto& laid = track->activeTrackPieces;
    // Starts at the second piece and compares with the one before: each must begin where its
    // predecessor's z plus zSize ends, with neither gap nor overlap.
    for (size_t i = 1; i < laid.size(); ++i)
        EXPECT_FLOAT_EQ(laid[i]->transform().position().z,
                        laid[i - 1]->transform().position().z + laid[i - 1]->zSize);
}

} // namespace
