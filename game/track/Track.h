#pragma once
// The endless course: keeps pooled pieces laid end to end from z = 0 up to a distance ahead of
// the character, recycles those far behind, and turns a new piece's contents on over several
// frames so that laying never costs a long frame. Also the lane geometry everyone uses.
//
// Sections of Track.cpp: creation, laying, the per-piece sequence, recycling and restart,
// hiding obstacles and checkpoints, geometry and materials.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/sequence/Sequence.h"
#include "game/common/ISoundManager.h"
#include "game/common/ISpawnUpgradeManager.h"
#include "game/track/TrackLinks.h"
#include "game/track/TrackPieceController.h"

#include <memory>
#include <vector>

// Only declared here: the run and physics code include these headers and need nothing of the
// render data model.
namespace engine {
class Material;
class Renderer;
using MaterialPtr = std::shared_ptr<Material>;
} // namespace engine

namespace game {

class TrackPiece;
class SpawnUpgrade;
class TunnelRunner;

class Track : public engine::Behaviour {
public:
    Track();
    ~Track() override;
    const char* TypeName() const override { return "Track"; }
    void Awake() override;

    static Track* Instance();

    // ---- Settings (scene data) ----
    engine::Transform* trackLeft = nullptr;  ///< centre of the leftmost lane at z = 0
    engine::Transform* trackRight = nullptr; ///< centre of the rightmost lane
    int numberOfTracks = 3;
    float cleanUpDistance = 2000.0f;
    float aheadDistance = 700.0f;
    float aheadAlpha = 600.0f;
    /// The first piece of a run is the tutorial piece; the run controller sets it from the profile
    /// when it is created (a scene without a profile keeps the field).
    bool tutorial = false;
    float trackSpacing = 20.0f;
    std::vector<engine::MaterialPtr> TrackMaterials;
    std::vector<engine::MaterialPtr> TrackFadeMaterials;

    // ---- Links to the run (set by the run controller and the flypack) ----
    TrackCharacterLink* character = nullptr;
    TrackFlypackLink* flypack = nullptr;
    /// Decides what each spawn point of a laid piece shows (the run controller hands it over);
    /// without one every spot stays empty.
    ISpawnUpgradeManager* spawning = nullptr;
    TrackSpeedLink* speed = nullptr;
    /// The running state, told by the pieces' tunnel and stair sections when the runner passes.
    TunnelRunner* tunnels = nullptr;
    /// The run's sound manager: set pieces play their sounds through it (nothing without it).
    ISoundManager* sound = nullptr;

    // ---- State ----
    std::vector<TrackPiece*> activeTrackPieces; ///< laid pieces, in laying order
    int piecesLaid = 0;                         ///< pieces laid since the process started (reports)
    /// Raised for every piece as it is laid, before its contents are chosen.
    engine::Event<TrackPiece&> OnPieceLaid;
    std::vector<TrackPiece*> trackPiecesForDeactivation;
    float trackPieceZ = 0.0f; ///< where the next piece goes
    bool firstTrackPiece = true;
    std::unique_ptr<TrackPieceController> trackPieces;
    bool IsRunningOnTutorialTrack = false;

    /// Lays up to characterZ + aheadDistance; returns the length of course ahead of characterZ.
    float LayTrackPieces(float characterZ);
    /// LayTrackPieces with every laid piece's contents turned on before it returns, instead of over
    /// the following frames: the start of a run shows a whole course from its first frame.
    float LayTrackPiecesAtOnce(float characterZ);
    /// Lays jetpack pieces up to characterZ + flyLength, then a landing piece; returns the distance
    /// from characterZ to the landing piece's start.
    float LayJetpackPieces(float characterZ, float flyLength);
    /// Hides the obstacles of the laid pieces up to characterZ + removeDistance.
    void LayEmptyPieces(float characterZ, float removeDistance);
    void RemovePieceObstacles(float removeDistance);
    void Restart();
    /// Stops every pending laying and deactivates the laid pieces (the list stays until Restart).
    void DeactivateTrackPieces();

    float GetLastCheckPoint(float characterZ) const;
    float GetTrackX(int trackIndex) const { return trackSpacing * static_cast<float>(trackIndex); }
    engine::Vector3 GetPosition(float x, float z) const;
    bool IsPieceInActivePieces(const TrackPiece* piece) const;
    TrackPiece* LastTrackPiece() const {
        return activeTrackPieces.empty() ? nullptr : activeTrackPieces.back();
    }

    /// Swaps each material of the renderer for its "_fadeout" counterpart (or back) found in `materials`.
    static void SetMaterials(const std::vector<engine::MaterialPtr>& materials, engine::Renderer* renderer);
    static void SetMaterialsToRenders(const std::vector<engine::MaterialPtr>& materials,
                                      engine::Renderer* renderer) {
        SetMaterials(materials, renderer);
    }

    /// Laying sequences still running (one per piece whose contents are being turned on).
    size_t pendingLayings() const { return runningCoroutines(); }

private:
    struct ObjectWrapper {
        engine::Handle<engine::GameObject> target;
        float z = 0.0f;
        bool layer16 = false;
    };
    struct SelectorWrapper {
        engine::Handle<engine::GameObject> target;
        float z = 0.0f;
        SpawnUpgrade* Selector = nullptr;
    };
    /// Scratch lists of one laying, pooled so steady laying allocates nothing.
    struct LayScratch {
        std::vector<engine::GameObject*> objectsToVisit;
        std::vector<ObjectWrapper> wrappers;
        std::vector<SelectorWrapper> spawnPoints;
    };
    class ScratchLease;

    void LayTracksUpTo(float characterZ, float trackAheadDistance, bool isJetpack);
    void LayPiece(TrackPiece* piece);
    engine::Sequence LayTrackPieceAsync(TrackPiece* piece);
    engine::Sequence PerformRecursiveRandomizer(engine::GameObject* parent, bool sortSpawnUpgrades,
                                                bool atOnce);
    void CleanupTrackPieces(float characterZ);
    LayScratch* AcquireScratch();
    void ReleaseScratch(LayScratch* s);

    /// Set while LayTrackPiecesAtOnce runs: the layings it starts take no frame waits.
    bool layAtOnce_ = false;
    std::vector<std::unique_ptr<LayScratch>> scratchPool_;
    std::vector<LayScratch*> freeScratch_;
};

} // namespace game
