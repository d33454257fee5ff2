#pragma once
// One authored segment of the course, pooled for the life of the scene: its selection fields,
// checkpoints, the fade-in of its renderers as the camera nears, and the hiding of its obstacles.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/track/TrackDatas.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// Only declared here: the run and physics code include these headers and need nothing of the
// render data model.
namespace engine {
class Material;
class Renderer;
class Collider;
using MaterialPtr = std::shared_ptr<Material>;
} // namespace engine

namespace game {

class TrackObject;

struct TrackCheckPoint {
    int TrackNumber = 0; ///< lane index, 0 = left
    float Z = 0.0f;      ///< relative to the start of the piece
};

/// One renderer of a piece that takes part in the fade.
class TrackRenderer {
public:
    engine::Handle<engine::Renderer> render;
    float zSize = 0.0f;      ///< z extent of the world bounds when the piece was created
    bool UsingOpaque = true; ///< the normal materials are on

    void UpdateMaterials(bool isOpaque);
};

class TrackPiece : public engine::Behaviour {
public:
    const char* TypeName() const override { return "TrackPiece"; }
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override { UpdateFade(); }
    /// Switches the renderers the camera has come near to their normal materials (every frame
    /// while laid; at once for a piece laid in one go, which is drawn this very frame).
    void UpdateFade();

    // ---- Selection data (scene data) ----
    float zSize = 40.0f;
    bool isNative = true;
    int probability = 1;
    float zMinimum = 0.0f;
    bool zMaximumActive = false;
    float zMaximum = 0.0f;
    std::vector<TrackCheckPoint> CheckPoints;
    bool isTutorial = false;
    PieceType pieceType = PieceType::ZStaight;
    EnvType envType = EnvType::Forest;

    /// Every track object below the piece, active or not (filled when created).
    std::vector<TrackObject*> objects;

    void Activate();
    void Deactivate();
    /// Enables or disables the per-frame fade-in.
    void SetUpdateEnabled(bool on) { SetEnabled(on); }

    /// Parks every obstacle unit whose z is below `maxZ` 1000 units down until the piece is laid again.
    void DeactivateObstacles(float maxZ);
    /// Hides the obstacle unit `target` belongs to (the shield pushed it away).
    void DeactiveObstacles(engine::GameObject& target, float maxZ);
    void RestoreHiddenObstacles();

    // Callers ask only pieces that have checkpoints.
    float GetLastCheckPoint_Z(float z) const;
    float GetNextCheckPoint_Z(float z) const;
    int GetNextCheckPoint_Number(float z) const;
    int GetLastCheckPoint_Number(float z) const;
    /// The piece's z < z < its z + zSize.
    bool CheckIfOnTrackPiece(float z) const;

    const std::vector<TrackRenderer>& renderers() const { return opaqueRendersDic; }
    size_t pendingFadeRenderers() const { return handelRenders.size(); }
    size_t hiddenObstacleCount() const { return hiddenObstacles.size(); }

private:
    struct ObstacleUnit;
    void UpdateRenders();
    void CollectObstacleUnits(engine::GameObject& go);
    /// Parks `unit`, remembering where it stood unless this laying of the piece already hid it.
    /// `own` is the unit's entry in obstacleUnits_ when the caller knows it.
    void Hide(engine::GameObject& unit, ObstacleUnit* own);
    void PreloadContents();
    static float ObstacleZ(const engine::GameObject& go);

    struct HiddenObstacle {
        engine::Handle<engine::GameObject> object;
        engine::Vector3 localPosition{0.0f};
    };

    std::vector<TrackRenderer> opaqueRendersDic;
    std::vector<int> handelRenders; ///< indices into opaqueRendersDic still on fade-out materials
    std::vector<int> TmpRenders;
    std::vector<HiddenObstacle> hiddenObstacles;
    /// The outermost FlagObject holders below the piece, in tree order. A piece's tree is fixed
    /// once built (randomizers only switch parts on and off), and clearing runs every frame of a
    /// ride, so the units are found once, when the piece is built, rather than by a walk over every
    /// node each frame.
    struct ObstacleUnit {
        engine::Handle<engine::GameObject> object;
        engine::Handle<engine::Collider> collider; ///< where its z is read; none: its position
        /// The laying (hideGeneration_) in which the unit went into hiddenObstacles: a ride hides
        /// the same units frame after frame, and this answers "already hidden?" without a search.
        uint32_t hiddenIn = 0;
    };
    std::vector<ObstacleUnit> obstacleUnits_;
    /// Counts the layings of the piece; RestoreHiddenObstacles starts a new one.
    uint32_t hideGeneration_ = 1;
    bool registered_ = false;
};

} // namespace game
