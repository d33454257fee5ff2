/*
 * Prepares a track piece when it is created, switches it on and off as it is laid and recycled,
 * hides its obstacles and answers checkpoint queries. Awake does the slow searching once: it
 * gathers the track objects and obstacle units, sorts the checkpoints and registers the piece with
 * the controller. Hiding parks a unit at another height and remembers where it stood, and
 * RestoreHiddenObstacles puts everything back. The checkpoint lookups rely on the sorted order
 * from Awake.
 */
#include "game/track/TrackPiece.h"

#include "engine/anim/Animation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/common/Parking.h"
#include "game/track/CoinJumpCurve.h"
#include "game/track/CoinLine.h"
#include "game/track/EvnetOrAnimationTrigger.h"
#include "game/track/Randomizer.h"
#include "game/track/Track.h"
#include "game/track/TrackObject.h"
#include "game/track/TrackPieceController.h"

#include <algorithm>

namespace engine {
// Reads one checkpoint from scene data. It has to be declared ahead of the registration at the
// end, whose CheckPoints field needs it. A missing key keeps the value the checkpoint already had,
// and only a non-object makes the read fail.
template <> struct FieldCodec<game::TrackCheckPoint> {
    static bool Read(const nlohmann::json& j, game::TrackCheckPoint& v, FieldContext& ctx) {
        if (!j.is_object()) {
            ctx.Warn(std::string("expected {\"TrackNumber\": lane, \"Z\": z}, got ") + detail::JsonKind(j));
            return false;
        }
        if (j.contains("TrackNumber")) FieldCodec<int>::Read(j["TrackNumber"], v.TrackNumber, ctx);
        if (j.contains("Z")) FieldCodec<float>::Read(j["Z"], v.Z, ctx);
        return true;
    }
};
} // namespace engine

namespace game {

namespace {
// Units on this layer stay in place whichever of the two hiding methods is called.
constexpr int kUnhideableLayer = 16;
} // namespace

// ---- Creation ----

void TrackPiece::Awake() {
    // Includes inactive objects, since parts not shown yet must also hear the piece's events. A
    // TrackObject added later enters itself in this list from its own Awake.
    objects.clear();
    gameObject()->GetComponentsInChildren<TrackObject>(objects, true);
    // Without an active limit the scene's zMaximum is overwritten, so a comparison against it does
    // not exclude the piece at any distance.
    if (!zMaximumActive) zMaximum = std::numeric_limits<float>::max();
    TrackPieceController::AddToChunks(this);
    registered_ = true;
    for (Randomizer* r : gameObject()->GetComponentsInChildren<Randomizer>(true))
        r->InitializeRandomizer();
    // Ascending Z is what lets the lookups below stop at the first match. Anything that adds
    // checkpoints or changes their Z later must sort again.
    std::sort(CheckPoints.begin(), CheckPoints.end(),
              [](const TrackCheckPoint& a, const TrackCheckPoint& b) { return a.Z < b.Z; });
    UpdateRenders();
    for (TrackRenderer& r : opaqueRendersDic)
        r.UpdateMaterials(false);
    SetUpdateEnabled(false);
    // Starts at the children, so a flag on the piece's own object would not turn the whole piece
    // into one unit.
    for (engine::Transform* child : transform().children())
        CollectObstacleUnits(*child->gameObject());
    // Room for each unit to be hidden once, so DeactivateObstacles does not have to grow the list
    // in mid-run.
    hiddenObstacles.reserve(obstacleUnits_.size());
    PreloadContents();
}

// The parts of a piece wake on the first laying that shows them, and a rarely drawn part may
// first show long into a run; what their waking would take from the heap is taken now, while the
// catalogue is built.
void TrackPiece::PreloadContents() {
    for (engine::Animation* a : gameObject()->GetComponentsInChildren<engine::Animation>(true))
        a->Preload();
    for (EvnetOrAnimationTrigger* t : gameObject()->GetComponentsInChildren<EvnetOrAnimationTrigger>(true))
        t->Preload();
    for (CoinLine* l : gameObject()->GetComponentsInChildren<CoinLine>(true))
        l->Preload();
    for (CoinJumpCurve* c : gameObject()->GetComponentsInChildren<CoinJumpCurve>(true))
        c->Preload();
}

void TrackPiece::OnDestroy() {
    if (registered_) TrackPieceController::RemoveFromChunks(this);
    registered_ = false;
}

// ---- Laying and recycling ----

void TrackPiece::Activate() {
    // Queues the index of every opaque renderer. The indices are appended, so a second call
    // without Deactivate in between would queue each one twice.
    for (int i = 0; i < static_cast<int>(opaqueRendersDic.size()); ++i)
        handelRenders.push_back(i);
}

void TrackPiece::Deactivate() {
    for (TrackObject* o : objects)
        o->Deactivate();
    for (TrackRenderer& r : opaqueRendersDic)
        r.UpdateMaterials(false);
    handelRenders.clear();
    SetUpdateEnabled(false);
}

// ---- Hiding obstacles ----

float TrackPiece::ObstacleZ(const engine::GameObject& go) {
    if (const engine::Collider* c = go.GetComponent<engine::Collider>()) return c->bounds().min.z;
    return go.transform().position().z;
}

// Parks a unit and records its position the first time it is hidden in a laying. `own` is the
// unit's entry when the caller has it, which makes the check a single comparison; with null the
// lists are searched instead.
void TrackPiece::Hide(engine::GameObject& unit, ObstacleUnit* own) {
    engine::Transform& t = unit.transform();
    bool known = false;
    if (own) {
        // A stamp equal to the current generation means already recorded. If both are 5 the unit
        // is known; once a restore raises the generation to 6, every old stamp is out of date
        // without being touched.
        known = own->hiddenIn == hideGeneration_;
    } else {
        // A shield push: the unit may be another piece's or an inner flag holder, so only the list
        // knows. Once per push, not per frame.
        const engine::Handle<engine::GameObject> handle(&unit);
        known = std::any_of(hiddenObstacles.begin(), hiddenObstacles.end(),
                            [&](const HiddenObstacle& h) { return h.object == handle; });
        if (!known) {
            auto it = std::find_if(obstacleUnits_.begin(), obstacleUnits_.end(),
                                   [&](const ObstacleUnit& u) { return u.object == handle; });
            if (it != obstacleUnits_.end()) own = &*it;
        }
    }
    if (!known) {
        // Only the first hide of a laying records the position: later ones would record the park.
        hiddenObstacles.push_back({engine::Handle<engine::GameObject>(&unit), t.localPosition()});
        // Keeps the stamp in step with the list, so that a later DeactivateObstacles does not
        // record the parked position of a unit that a push has hidden.
        if (own) own->hiddenIn = hideGeneration_;
    }
    engine::Vector3 p = t.localPosition();
    p.y = kParkedY;
    t.SetLocalPosition(p);
}

void TrackPiece::CollectObstacleUnits(engine::GameObject& go) {
    // A unit moves as a whole: its children go with it and are not looked at.
    if (go.GetComponent<FlagObject>()) {
        obstacleUnits_.push_back({&go, go.GetComponent<engine::Collider>()});
        return;
    }
    for (engine::Transform* child : go.transform().children())
        CollectObstacleUnits(*child->gameObject());
}

void TrackPiece::DeactivateObstacles(float maxZ) {
    for (ObstacleUnit& u : obstacleUnits_) {
        engine::GameObject* unit = u.object.Get();
        if (!unit) continue;
        const engine::Collider* c = u.collider.Get();
        // Measures from the collider's near edge when there is one: a unit centred at 320 that
        // reaches back to 290 is hidden for maxZ = 300, though its centre lies beyond.
        const float z = c ? c->bounds().min.z : unit->transform().position().z;
        if (z < maxZ && unit->layer() != kUnhideableLayer) Hide(*unit, &u);
    }
}

void TrackPiece::DeactiveObstacles(engine::GameObject& target, float maxZ) {
    engine::GameObject* unit = &target;
    // Climbs to the nearest flagged ancestor, the target included, so that hitting one part moves
    // the whole obstacle. Without a flag only the target moves. The distance is still taken from
    // the target, the layer from the unit.
    for (engine::Transform* t = &target.transform(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<FlagObject>()) {
            unit = t->gameObject();
            break;
        }
    }
    if (ObstacleZ(target) < maxZ && unit->layer() != kUnhideableLayer) Hide(*unit, nullptr);
}

void TrackPiece::RestoreHiddenObstacles() {
    for (const HiddenObstacle& h : hiddenObstacles)
        if (engine::GameObject* go = h.object.Get()) go->transform().SetLocalPosition(h.localPosition);
    // The clear and the new generation belong together. Clearing alone would leave the stamps
    // current, and the next hide would park units without recording where to return them.
    hiddenObstacles.clear();
    ++hideGeneration_;
}

// ---- Checkpoints ----

// A piece without checkpoints has no answer; it says 0 (lane 0) rather than reading past its list.

float TrackPiece::GetNextCheckPoint_Z(float z) const {
    // The result is relative to the piece. With checkpoints at 50 and 150 on a piece at z = 1000,
    // a query at 1080 is 80 into the piece and gives 150. Beyond the last checkpoint the first one
    // is returned.
    if (CheckPoints.empty()) return 0.0f;
    const float rel = z - transform().position().z;
    for (const TrackCheckPoint& c : CheckPoints)
        if (rel <= c.Z) return c.Z;
    return CheckPoints.front().Z;
}

int TrackPiece::GetNextCheckPoint_Number(float z) const {
    if (CheckPoints.empty()) return 0;
    const float rel = z - transform().position().z;
    for (const TrackCheckPoint& c : CheckPoints)
        if (rel <= c.Z) return c.TrackNumber;
    return CheckPoints.front().TrackNumber;
}

int TrackPiece::GetLastCheckPoint_Number(float z) const {
    if (CheckPoints.empty()) return 0;
    const float rel = z - transform().position().z;
    // Walks back from the end and stops before index 0, which is the fallback even when z lies
    // ahead of it. The empty test above also protects size() - 1, which would wrap around for an
    // empty list.
    for (size_t i = CheckPoints.size() - 1; i >= 1; --i)
        if (CheckPoints[i].Z <= rel) return CheckPoints[i].TrackNumber;
    return CheckPoints.front().TrackNumber;
}

float TrackPiece::GetLastCheckPoint_Z(float z) const {
    if (CheckPoints.empty()) return 0.0f;
    // Compares with the world z: only the tutorial piece asks, and it always lies at z = 0.
    for (size_t i = CheckPoints.size() - 1; i >= 1; --i)
        if (CheckPoints[i].Z <= z) return CheckPoints[i].Z;
    return CheckPoints.front().Z;
}

bool TrackPiece::CheckIfOnTrackPiece(float z) const {
    const float start = transform().position().z;
    // Both ends are excluded: a piece at 1000 with zSize 300 does not contain 1000 or 1300 itself.
    return start < z && z < start + zSize;
}

static const bool kTrackPieceRegistered = engine::ComponentRegistry::Declare<TrackPiece>("TrackPiece")
                                              .Field("zSize", &TrackPiece::zSize)
                                              .Field("isNative", &TrackPiece::isNative)
                                              .Field("probability", &TrackPiece::probability)
                                              .Field("zMinimum", &TrackPiece::zMinimum)
                                              .Field("zMaximumActive", &TrackPiece::zMaximumActive)
                                              .Field("zMaximum", &TrackPiece::zMaximum)
                                              .Field("CheckPoints", &TrackPiece::CheckPoints)
                                              .Field("isTutorial", &TrackPiece::isTutorial)
                                              .Field("pieceType", &TrackPiece::pieceType)
                                              .Field("envType", &TrackPiece::envType);

} // namespace game
