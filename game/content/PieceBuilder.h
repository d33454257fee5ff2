#pragma once
// The piece builder: track pieces written in a compact text form (selection fields plus a
// lanes x z grid of obstacles, coins and spawn points) become piece prefabs. The format is
// described in docs/pieces.md. The catalogue is the list of piece files in "Pieces/Catalogue".

#include "game/common/PropType.h"
#include "game/powerups/Upgrade.h"
#include "game/track/Randomizer.h"
#include "game/track/TrackDatas.h"
#include "game/track/TrackPiece.h"

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace game {

/// A straight coin line set by a `line` directive (raised lines: train roofs, high lines).
struct CoinLineDef {
    int lane = 1;
    float z = 0.0f; ///< from the start of the piece
    float length = 100.0f;
    float height = 0.0f; ///< above the track; above 70 the line shows only to a runner up there
    int line = 0;        ///< text line, for messages
};

/// A lanes x z grid of cells: one string of cell codes per row, the nearest row first.
struct PieceGrid {
    std::vector<std::string> rows;
    /// The text line of each row, for messages (empty for grids built in code).
    std::vector<int> rowLines;
};

/// One option of a group: its own grid (rows from the group's z) and how it is laid.
struct PieceOption {
    PieceGrid grid;
    int line = 0;
    /// Entries in the `target` group's list: an option written with weight 2 is drawn twice as often.
    int weight = 1;
    /// Moved to a drawn lane when laid (`SelectorOffset`); its cells are written in the middle lane.
    bool shift = false;
    RandomOffsets lanes;
    /// Half of the layings flip it across the middle lane (`Mirror`).
    bool mirror = false;
    /// A tunnel entrance (`TunnelActivator` id, 0..3): laying this option moves the piece's first
    /// checkpoint to the lane it leaves open. -1: none.
    int tunnel = -1;
};

/// How a group chooses among its options when the piece is laid: `all` lays every option (for
/// shifted or mirrored parts), `one` draws one uniformly (`RandomizerOne`), `target` draws by
/// weight (`RandomizerTarget`), `hold` takes the option of the course's 3000-unit band
/// (`RandomizerHold`: every piece in a band shows the same index).
enum class PieceGroupKind { All, One, Target, Hold };

struct PieceGroup {
    PieceGroupKind kind = PieceGroupKind::All;
    float z = 0.0f; ///< where its grids start, from the start of the piece (whole rows)
    int line = 0;
    std::vector<PieceOption> options;
};

/// A tutorial trigger point set by a `hint` directive: a volume across the lanes at `z`.
struct HintDef {
    float z = 0.0f; ///< from the start of the piece
    bool displayText = false;
    std::string text;
    bool displayMesh = false;
    float meshDir = 0.0f;
    float time = 1.0f;
    bool allowHelmet = false;
    bool endTutorial = false;
};

struct PieceDef {
    std::string name;
    std::string file;
    int line = 0; ///< where the piece starts, for messages
    PieceType pieceType = PieceType::ZStaight;
    EnvType envType = EnvType::Forest;
    float zSize = 40.0f;
    bool isNative = true;
    int probability = 1;
    float zMinimum = 0.0f;
    bool zMaximumActive = false;
    float zMaximum = 0.0f;
    bool isTutorial = false;
    std::vector<TrackCheckPoint> checkPoints;
    float rowLength = 20.0f;
    /// Grid rows from the start of the piece (z = 0) outwards; one string of cell codes per row.
    std::vector<std::string> rows;
    /// The text line of each row, for messages (empty for pieces built in code).
    std::vector<int> rowLines;
    std::vector<CoinLineDef> coinLines;
    /// The base grid and the coin lines flip across the middle lane on half of the layings.
    bool mirror = false;
    /// Seconds between a set piece (`F`, `M`) coming to rest and the runner reaching it.
    float setPieceDelay = 1.0f;
    std::vector<PieceGroup> groups;
    std::vector<HintDef> hints;
    /// A flight of stairs up, a landing and a flight down across all lanes (`stairs` directive);
    /// `run` 0 means none.
    struct Stairs {
        float z = 0.0f, run = 0.0f, rise = 0.0f, landing = 0.0f;
        int line = 0;
        float End() const { return z + 2.0f * run + landing; }
    } stairs;

    /// Whether any coin layout (cell or line, in the grid or an option) is on the piece.
    bool HasCoins() const;
    /// Whether any grid of the piece (the base grid or an option's) holds cell `c`.
    bool HasCell(char c) const;
};

/// Obstacle sizes, shared by the colliders and their models. They follow the runner's collision
/// rules: a standing runner's trigger capsule spans y 0..10 and a rolled one 2..6, a jump tops out at
/// 20, and a contact lower than a third of the body trips (a hop and a stumble) while a higher one
/// kills. Hit boxes are as wide as `Character::ColliderTrackWidth` (17), so a straight run into one
/// meets it in the middle rather than at an edge.
struct ObstacleSizes {
    static constexpr float kWidth = 17.0f;
    static constexpr float kBarrierDepth = 2.0f;
    static constexpr float kBarrierHeight = 8.0f;    ///< `B`: chest height, kills; jump it
    static constexpr float kLowBarrierHeight = 4.0f; ///< `j`: feet height, trips; jump it
    static constexpr float kHighBarrierBottom =
        7.0f; ///< `r`: above the rolled capsule (6), below the head (10)
    static constexpr float kHighBarrierTop = 13.0f;
    static constexpr float kPostOffset = 9.3f;   ///< the roll barrier's posts stand outside the hit box
    static constexpr float kTrainHeight = 24.0f; ///< higher than a jump reaches
    static constexpr float kRoofTop = 25.0f;     ///< the walkable roof sits on the car
    static constexpr float kRampRun = 100.0f;    ///< `/` rises kRoofTop over this length (14 degrees)
    /// Pass triggers (tags "JumpBarrier", "RollBarrier", "JumpTrain") reach this far before and
    /// after a barrier, so a fast capsule cannot step over them between two frames.
    static constexpr float kPassMargin = 4.0f;
    /// `M`: a rolling train starts this far beyond the cells it comes to rest on.
    static constexpr float kRollDistance = 80.0f;
    /// `F`: a falling barrier hangs this high until it drops (above a jump from a train roof).
    static constexpr float kFallHeight = 40.0f;
    /// `u`: the bridge deck's underside, above the head of a runner at the top of a normal jump
    /// (20 + 10), so only a higher jump (super shoes) can meet it.
    static constexpr float kUnderpassCeiling = 32.0f;
    /// The "Underpass" volume's top: a jump under it stops 3 below (22), where the head is still
    /// under the deck.
    static constexpr float kUnderpassVolumeTop = 25.0f;
    static constexpr float kUnderpassDeck = 4.0f;
    static constexpr float kBushHeight = 5.0f;     ///< `b`: soft; trips the runner
    static constexpr float kSignalHeight = 9.0f;   ///< `i`: a light signal on the track
    static constexpr float kPowerBoxHeight = 6.0f; ///< `o`: a power box on the track
};

/// The clips of the animated set pieces (data/Animations) and the objects they move.
struct SetPieceClips {
    static constexpr const char* kBarrierFall = "setPieceBarrierFall";
    static constexpr const char* kTrainRoll = "setPieceTrainRoll";
};

/// Where the coin layouts of a grid stand. Coin objects rest on the surface (y = 0 on the ground);
/// the coin's model and pickup sphere sit above that at the runner's chest.
struct CoinLayout {
    static constexpr float kSpacing = 15.0f; ///< between the coins of a line
    /// A line of n `c` cells starts this far into its first cell and ends as far before the end of
    /// its last: five cells give the classic line of 7 coins.
    static constexpr float kLineInset = 2.5f;
};

/// The flight rules the longest flight depends on besides the upgrade table: the flypack's rise
/// time and speed factor, and the fastest level speed a run reaches (the top of the high-speed
/// helmet's curve; a flypack may be taken during a helmet ride).
struct FlightTuning {
    float flyAheadDuration = 1.5f;
    float speedup = 2.0f;
    float topLevelSpeed = 300.0f;
};

struct CatalogueNeeds {
    /// Longest flight the upgrade table allows, in world units (flight pieces per environment must cover it).
    float longestFlight = 0.0f;
    /// Laid course that must exist at once in one environment: behind (recycling) plus ahead.
    float laidCourse = 2700.0f;
    /// Course that stays laid behind the runner until it is recycled: the flight pieces of one
    /// flight are still laid (and cannot be drawn) when a second flight starts after its landing.
    float stillLaidBehind = 2000.0f;
    /// Landing pieces per environment: the last flight's landing piece may still be laid.
    int landingPieces = 2;
    /// Obstacle-free units at the start of every piece a run can start on: two seconds at the
    /// starting speed (150) after the intro, and a little for the runner's reach.
    float openingClear = 320.0f;

    /// The planned length of the longest flight at the top tier of the upgrade table: a headstart
    /// flies duration x its speed; a flypack (its duration + the rise) x level speed x speedup.
    /// A kind missing from the table adds nothing.
    static float LongestFlight(const std::map<PropType, Upgrade>& upgrades, const FlightTuning& tuning = {});
    static CatalogueNeeds ForUpgrades(const std::map<PropType, Upgrade>& upgrades,
                                      const FlightTuning& tuning = {}) {
        CatalogueNeeds n;
        n.longestFlight = LongestFlight(upgrades, tuning);
        return n;
    }
};

class PieceBuilder {
public:
    /// Parses every piece of one text; problems are appended to `errors` as "file:line: message"
    /// and the offending piece or line is skipped.
    static std::vector<PieceDef> Parse(const std::string& text, const std::string& file,
                                       std::vector<std::string>& errors);
    /// Reads the catalogue's piece files (resource "Pieces/Catalogue" lists them, one a line).
    static std::vector<PieceDef> LoadCatalogue(std::vector<std::string>& errors);
    /// The prefab object tree of a piece, in the scene loader's format.
    static nlohmann::json ToPrefab(const PieceDef& def);
    /// Builds every piece into the scene, parked at y = -1000, under `parent` (or at the root).
    static std::vector<engine::GameObject*> Instantiate(const std::vector<PieceDef>& defs,
                                                        engine::Transform* parent = nullptr);
    /// Distance from the piece's start to its first obstacle (a ramp counts from its slope's
    /// foot); the piece's length when it has none.
    static float FirstObstacleZ(const PieceDef& def);
    /// What the catalogue lacks for the selection rules; empty when it is complete.
    static std::vector<std::string> Validate(const std::vector<PieceDef>& defs, const CatalogueNeeds& needs);
    /// Piece counts per environment and type: {EnvType name: {PieceType name: count}}.
    static nlohmann::json CatalogueCounts(const std::vector<PieceDef>& defs);

    static constexpr float kLaneX[3] = {-20.0f, 0.0f, 20.0f};
    /// The pickups under a `P` spot, in the spawning's draw order: object name, pickup component.
    static constexpr std::pair<const char*, const char*> kSpawnPickups[7] = {
        {"dailyLetter", "DailyLetterPickup"},  {"doubleScoreMultiplier", "DoubleScoreMultiplierPickup"},
        {"flypackPickup", "FlypackPickup"},    {"shield", "ShieldPickup"},
        {"magnetBooster", "CoinMagnetPickup"}, {"gem", "GemPickup"},
        {"mysteryBox", "ChestPickup"}};
};

} // namespace game
