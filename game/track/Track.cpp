/*
 * Lays course pieces end to end ahead of the character and retires those left behind. A laying
 * call draws pieces until trackPieceZ, the z where the next one starts, reaches its target; each
 * piece then gets its own sequence, which places it, settles its random contents and switches them
 * on over several frames. trackPieceZ and activeTrackPieces tie these together, and both are
 * updated before a sequence first pauses. Awake must come first, as it creates the controller that
 * supplies the pieces. Sequences can outlive what they work on, so they check handles after each
 * pause.
 */
#include "game/track/Track.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/common/Parking.h"
#include "game/track/Randomizer.h"
#include "game/track/TrackObject.h"
#include "game/track/TrackPiece.h"

#include <algorithm>

namespace game {

namespace {
constexpr int kFirstLayer = 16;     // objects the character reaches first in importance
constexpr int kObjectsPerFrame = 4; // contents turned on per frame
constexpr int kRedraws = 500;       // further draws when the pick is already laid
constexpr std::string_view kFadeSuffix = "_fadeout";
} // namespace

// Returns a laying's scratch lists to the pool however the sequence ends (finished or stopped).
class Track::ScratchLease {
public:
    ScratchLease(Track* track) : track_(track), scratch_(track->AcquireScratch()) {}
    ~ScratchLease() { track_->ReleaseScratch(scratch_); }
    // A copy would return the same lists to the pool twice, and two layings could then share them.
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    LayScratch& operator*() const { return *scratch_; }
    LayScratch* operator->() const { return scratch_; }

private:
    // Not owned. The track must outlive the lease, whose destructor calls back into it.
    Track* track_;
    LayScratch* scratch_;
};

// ---- Creation ----

Track::Track() {
    // Capacity only, not a limit on how many pieces may lie at once.
    activeTrackPieces.reserve(5);
    trackPiecesForDeactivation.reserve(5);
}

Track::~Track() = default;

Track* Track::Instance() {
    static engine::Handle<Track> cache;
    return engine::FindSceneInstance(cache);
}

void Track::Awake() {
    // The outer lanes span numberOfTracks - 1 gaps: 40 units between them with three tracks gives
    // 20 per lane. Requiring more than one track keeps the divisor above zero.
    if (trackLeft && trackRight && numberOfTracks > 1) {
        trackSpacing = glm::distance(trackRight->position(), trackLeft->position()) /
                       static_cast<float>(numberOfTracks - 1);
    } else {
        engine::Log::Warning("Track: trackLeft or trackRight is missing; lanes are ", trackSpacing,
                             " apart from the world origin");
    }
    trackPieces = std::make_unique<TrackPieceController>(this);
    // Enough scratch for the pieces laid in one go by a long flight; more are made if needed.
    for (int i = 0; i < 8; ++i) {
        auto s = std::make_unique<LayScratch>();
        s->objectsToVisit.reserve(128);
        s->wrappers.reserve(128);
        s->spawnPoints.reserve(16);
        // The free list holds plain pointers and scratchPool_ owns the objects. Each lives on the
        // heap by itself, so growing the pool does not move it.
        freeScratch_.push_back(s.get());
        scratchPool_.push_back(std::move(s));
    }
}

Track::LayScratch* Track::AcquireScratch() {
    if (freeScratch_.empty()) {
        scratchPool_.push_back(std::make_unique<LayScratch>());
        freeScratch_.push_back(scratchPool_.back().get());
    }
    LayScratch* s = freeScratch_.back();
    freeScratch_.pop_back();
    // Cleared on the way out, not on return, so a list in the pool may still hold old pointers.
    // Clearing keeps the reserved capacity.
    s->objectsToVisit.clear();
    s->wrappers.clear();
    s->spawnPoints.clear();
    return s;
}

void Track::ReleaseScratch(LayScratch* s) {
    freeScratch_.push_back(s);
}

// ---- Laying ----

void Track::LayTracksUpTo(float characterZ, float trackAheadDistance, bool isJetpack) {
    if (!trackPieces || !trackPieces->CanDeliver()) return;
    const float target = characterZ + trackAheadDistance;
    // Retiring comes before drawing, so pieces just dropped from the active list can be drawn
    // again in this same call. It is skipped when nothing needs laying.
    if (trackPieceZ < target) CleanupTrackPieces(characterZ);
    int jetpackIndex = 0;
    while (trackPieceZ < target) {
        trackPieces->MoveForward(trackPieceZ);
        TrackPiece* piece = nullptr;
        // Taken once per run. The flag drops even when no tutorial piece is returned, so the next
        // attempt draws normally.
        if (firstTrackPiece && tutorial) {
            piece = trackPieces->TutorialTrackPiece();
            firstTrackPiece = false;
            if (piece && !piece->CheckPoints.empty()) IsRunningOnTutorialTrack = true;
        } else if (isJetpack) {
            // The index counts the pieces of this call only and starts again at 0 for the next
            // flight.
            piece = trackPieces->GetJetPakPiece(jetpackIndex);
            ++jetpackIndex;
        } else {
            piece = trackPieces->GetRandomActive();
            for (int i = 0; i < kRedraws && piece && IsPieceInActivePieces(piece); ++i)
                piece = trackPieces->GetRandomActive();
            // Laying a piece that is already laid would pull it out from under the course behind.
            if (piece && IsPieceInActivePieces(piece)) piece = nullptr;
        }
        // No piece: nothing is laid now; the next frame tries again.
        if (!piece) return;
        // The loop ends because this call moves trackPieceZ on by the piece's zSize, which must
        // therefore be positive. With trackPieceZ 2200, a target of 2500 and pieces of 300, one
        // piece is laid and 2500 < 2500 stops it.
        LayPiece(piece);
    }
}

float Track::LayTrackPieces(float characterZ) {
    LayTracksUpTo(characterZ, aheadDistance, false);
    // The length of course now ahead of the character. It can fall short of aheadDistance when no
    // piece could be drawn.
    return trackPieceZ - characterZ;
}

float Track::LayTrackPiecesAtOnce(float characterZ) {
    // Each sequence copies this flag in its first step, which runs during the call below, so
    // resetting it afterwards does not affect pieces that are already laid.
    layAtOnce_ = true;
    const float ahead = LayTrackPieces(characterZ);
    layAtOnce_ = false;
    return ahead;
}

float Track::LayJetpackPieces(float characterZ, float flyLength) {
    LayTracksUpTo(characterZ, flyLength, true);
    // Taken before the landing piece is laid, so the result is the distance to that piece's start:
    // with the character at 1000 and the flight course ending at 5200, it is 4200.
    const float landingZ = trackPieceZ;
    TrackPiece* landing =
        trackPieces ? trackPieces->GetRandomTrackPieceByType(PieceType::JetpackLanding) : nullptr;
    if (!landing)
        engine::Log::Warning("There has not a JetpackLandingPiece!!!");
    else
        LayPiece(landing);
    return landingZ - characterZ;
}

void Track::LayPiece(TrackPiece* piece) {
    ++piecesLaid;
    // Listeners run before the piece is moved, so they still see its previous position.
    OnPieceLaid.Invoke(*piece);
    // The sequence's first step runs here, so trackPieceZ has advanced when this returns.
    StartCoroutine(LayTrackPieceAsync(piece));
}

// ---- The per-piece sequence ----

engine::Sequence Track::LayTrackPieceAsync(TrackPiece* piece) {
    // Read at the first step, which runs inside LayPiece.
    const bool atOnce = layAtOnce_;
    // The piece may be destroyed while the sequence waits, so the raw pointer is used again only
    // after this handle has been checked.
    const engine::Handle<TrackPiece> handle(piece);
    piece->transform().SetPosition(engine::Vector3(0.0f, 0.0f, trackPieceZ));
    // This and the next line must stay ahead of the first co_await: the laying loop reads both as
    // soon as LayPiece returns, to place the next piece and to avoid drawing this one again.
    trackPieceZ += piece->zSize;
    activeTrackPieces.push_back(piece);
    // Uses the position set above, so it cannot move before that.
    if (piece->pieceType == PieceType::JetpackLanding && flypack)
        flypack->PlacePickups(piece->transform().position().z);
    trackPieces->FinallyHandleTrakPiece(*piece);
    piece->RestoreHiddenObstacles();
    co_await PerformRecursiveRandomizer(piece->gameObject(), true, atOnce);
    if (!handle.IsValid()) co_return;

    auto& objects = piece->objects;
    std::sort(objects.begin(), objects.end(), [](const TrackObject* a, const TrackObject* b) {
        return a->transform().position().z < b->transform().position().z;
    });
    // One activation event per frame, nearest first; inactive objects cost no frame.
    for (size_t i = 0; i < objects.size(); ++i) {
        TrackObject* o = objects[i];
        // Objects under a rejected variant are inactive in the hierarchy and get no activation.
        if (!o->gameObject()->activeInHierarchy()) continue;
        o->Activate();
        if (atOnce) continue;
        co_await engine::NextFrame();
        if (!handle.IsValid()) co_return;
    }
    // The piece itself comes last, after its active objects have had their activation.
    piece->SetUpdateEnabled(true);
    piece->Activate();
    if (atOnce) piece->UpdateFade();
}

// Works in three steps: walk the hierarchy and collect what is kept, switch that on a few objects
// at a time, then resolve the spawn points. Winners of a randomizer join the list being walked, so
// randomizers nested inside them are settled too. With sortSpawnUpgrades false, a spawn point is
// handled during the walk like any other randomizer.
engine::Sequence Track::PerformRecursiveRandomizer(engine::GameObject* parent, bool sortSpawnUpgrades,
                                                   bool atOnce) {
    ScratchLease scratch(this);
    auto& toVisit = scratch->objectsToVisit;
    auto& wrappers = scratch->wrappers;
    auto& spawnPoints = scratch->spawnPoints;
    toVisit.push_back(parent);

    // First in, first out: walk with a read index instead of erasing the front.
    for (size_t next = 0; next < toVisit.size(); ++next) {
        engine::GameObject* o = toVisit[next];
        if (!o || o->destroyed()) continue;
        if (sortSpawnUpgrades) {
            if (SpawnUpgrade* point = o->GetComponent<SpawnUpgrade>()) {
                spawnPoints.push_back(
                    {engine::Handle<engine::GameObject>(o), o->transform().position().z, point});
                // The point is not walked further: neither it nor its children join `wrappers`,
                // and only the pickups its selection returns are switched on, at the end.
                continue;
            }
        }
        if (SelectorOffset* offset = o->GetComponent<SelectorOffset>()) offset->ChooseRandomOffset();
        // Switching on is spread over frames, so a handle is kept instead of a pointer, and z is
        // stored now for the sort.
        wrappers.push_back(
            {engine::Handle<engine::GameObject>(o), o->transform().position().z, o->layer() == kFirstLayer});
        if (Randomizer* r = o->GetComponent<Randomizer>()) {
            // Only winners are appended, so the walk does not enter rejected branches and they
            // stay off.
            r->PerformRandomizer(toVisit);
        } else {
            // Marks where this parent's children begin. Sorting from there orders the siblings by
            // z and leaves earlier entries, some visited and some still waiting, in place.
            const size_t from = toVisit.size();
            for (engine::Transform* child : o->transform().children())
                toVisit.push_back(child->gameObject());
            std::sort(toVisit.begin() + static_cast<std::ptrdiff_t>(from), toVisit.end(),
                      [](engine::GameObject* a, engine::GameObject* b) {
                          return a->transform().localPosition().z < b->transform().localPosition().z;
                      });
        }
    }

    // Layer comes before distance: an object on kFirstLayer at z 900 is switched on ahead of one
    // on another layer at z 100.
    std::sort(wrappers.begin(), wrappers.end(), [](const ObjectWrapper& a, const ObjectWrapper& b) {
        if (a.layer16 != b.layer16) return a.layer16;
        return a.z < b.z;
    });
    int turnedOn = 0;
    for (const ObjectWrapper& w : wrappers) {
        engine::GameObject* go = w.target.Get();
        if (!go || go->destroyed()) continue;
        go->SetActive(true);
        // With ten objects the pauses fall after the fourth and the eighth, so the work spans
        // three frames. Destroyed objects are skipped and not counted.
        if (++turnedOn % kObjectsPerFrame == 0 && !atOnce) co_await engine::NextFrame();
    }

    if (!spawnPoints.empty()) {
        std::sort(spawnPoints.begin(), spawnPoints.end(),
                  [](const SelectorWrapper& a, const SelectorWrapper& b) { return a.z < b.z; });
        // The walk is over, so its list is reused to receive the chosen pickups.
        toVisit.clear();
        // Selector is a plain pointer to a component, so the handle to its object is checked
        // before using it.
        for (const SelectorWrapper& s : spawnPoints)
            if (s.target.IsValid()) s.Selector->PerformRandomizer(toVisit);
        for (engine::GameObject* go : toVisit)
            if (go && !go->destroyed()) go->SetActive(true);
    }
}

// ---- Recycling and restart ----

void Track::CleanupTrackPieces(float characterZ) {
    const float limit = characterZ - cleanUpDistance;
    // A piece goes only once its far end has passed the limit: with the character at 5000 and a
    // distance of 200, a piece from 4500 to 4800 stays until the character moves on. Candidates
    // are gathered first because erasing inside this loop would invalidate its iterator.
    for (TrackPiece* p : activeTrackPieces)
        if (p->transform().position().z + p->zSize < limit) trackPiecesForDeactivation.push_back(p);
    for (TrackPiece* p : trackPiecesForDeactivation) {
        // A tutorial piece leaves the active list but is not deactivated.
        if (!p->isTutorial) p->Deactivate();
        std::erase(activeTrackPieces, p);
    }
    trackPiecesForDeactivation.clear();
}

void Track::Restart() {
    // Covers every piece the controller lists, laid or not. Only y changes; x and z are set again
    // when a piece is laid.
    for (auto& [type, list] : TrackPieceController::trackPieces()) {
        for (TrackPiece* p : list) {
            engine::Vector3 pos = p->transform().position();
            pos.y = kParkedY;
            p->transform().SetPosition(pos);
        }
    }
    trackPieceZ = 0.0f;
    if (trackPieces) trackPieces->Initialize();
    for (TrackPiece* p : activeTrackPieces)
        p->Deactivate();
    activeTrackPieces.clear();
    if (character) character->ClearOnTrackPiece();
    // The next laying opens with the tutorial piece again if `tutorial` is set.
    firstTrackPiece = true;
}

void Track::DeactivateTrackPieces() {
    // Sequences stop first, as one still running could switch contents back on after its piece was
    // deactivated.
    StopAllCoroutines();
    for (TrackPiece* p : activeTrackPieces)
        p->Deactivate();
}

// ---- Hiding obstacles and checkpoints ----

void Track::LayEmptyPieces(float characterZ, float removeDistance) {
    // Turns a distance ahead of the character into a world z: at 1000 with 500, 1500 is passed on.
    RemovePieceObstacles(characterZ + removeDistance);
}

void Track::RemovePieceObstacles(float removeDistance) {
    for (TrackPiece* p : activeTrackPieces)
        p->DeactivateObstacles(removeDistance);
}

float Track::GetLastCheckPoint(float characterZ) const {
    // The first tutorial piece in the list answers. Away from the tutorial the result is 0.
    for (const TrackPiece* p : activeTrackPieces)
        if (IsRunningOnTutorialTrack && p->pieceType == PieceType::Tutorial)
            return p->GetLastCheckPoint_Z(characterZ);
    return 0.0f;
}

// ---- Geometry and materials ----

engine::Vector3 Track::GetPosition(float x, float z) const {
    // x and z are offsets from the left lane: with trackLeft at (-20, 0, 0), x 20 and z 300 give
    // (0, 0, 300).
    const engine::Vector3 origin = trackLeft ? trackLeft->position() : engine::Vector3(0.0f);
    return origin + engine::Vector3(0, 0, 1) * z + engine::Vector3(1, 0, 0) * x;
}

bool Track::IsPieceInActivePieces(const TrackPiece* piece) const {
    return std::find(activeTrackPieces.begin(), activeTrackPieces.end(), piece) != activeTrackPieces.end();
}

namespace {
// `candidate` is `m` + "_fadeout" (or `m` is `candidate` + "_fadeout"), compared without building strings.
bool IsFadePair(std::string_view longer, std::string_view shorter) {
    // The exact length check stops prefix and suffix from overlapping: "rail_fadeout" has 12
    // characters, 4 for "rail" and 8 for the suffix.
    return longer.size() == shorter.size() + kFadeSuffix.size() && longer.starts_with(shorter) &&
           longer.ends_with(kFadeSuffix);
}

// Finds the counterpart in either direction, so one search serves fading in and out. The pointer
// leads into the caller's list and is good only while that list is unchanged.
const engine::MaterialPtr* GetMaterial(const std::vector<engine::MaterialPtr>& materials,
                                       const engine::Material& m) {
    for (const engine::MaterialPtr& c : materials) {
        if (!c) continue;
        if (IsFadePair(c->name, m.name) || IsFadePair(m.name, c->name)) return &c;
    }
    return nullptr;
}
} // namespace

void Track::SetMaterials(const std::vector<engine::MaterialPtr>& materials, engine::Renderer* renderer) {
    if (!renderer || renderer->sharedMaterials().empty()) return;
    // Same length, replaced position by position: done in place, so a swap allocates nothing.
    const auto& current = renderer->sharedMaterials();
    for (size_t i = 0; i < current.size(); ++i) {
        // Empty slots, and materials with no counterpart in the list, stay as they are.
        if (!current[i]) continue;
        if (const engine::MaterialPtr* r = GetMaterial(materials, *current[i]))
            renderer->SetSharedMaterial(i, *r);
    }
}

// Scene data can only name materials: a named one is a plain white material (the art's colours
// are in its vertex colours), on the fading shader for the "_fadeout" names. The piece art
// installs its own lists in code (PieceArt::InstallOn).
static std::vector<engine::MaterialPtr> MaterialsFromNames(const std::vector<std::string>& names) {
    std::vector<engine::MaterialPtr> out;
    out.reserve(names.size());
    for (const std::string& n : names) {
        const bool fade = std::string_view(n).ends_with(kFadeSuffix);
        out.push_back(engine::MakeMaterial(n, fade ? engine::Shaders::Fade : engine::Shaders::Lit));
    }
    return out;
}

// The two material lists go through setters because scene data holds names, which must first be
// turned into materials.
static const bool kTrackRegistered =
    engine::ComponentRegistry::Declare<Track>("Track")
        .Field("trackLeft", &Track::trackLeft)
        .Field("trackRight", &Track::trackRight)
        .Field("numberOfTracks", &Track::numberOfTracks)
        .Field("cleanUpDistance", &Track::cleanUpDistance)
        .Field("aheadDistance", &Track::aheadDistance)
        .Field("aheadAlpha", &Track::aheadAlpha)
        .Field("tutorial", &Track::tutorial)
        .Setter<std::vector<std::string>>("TrackMaterials",
                                          [](Track& t, const std::vector<std::string>& names) {
                                              t.TrackMaterials = MaterialsFromNames(names);
                                          })
        .Setter<std::vector<std::string>>("TrackFadeMaterials",
                                          [](Track& t, const std::vector<std::string>& names) {
                                              t.TrackFadeMaterials = MaterialsFromNames(names);
                                          });

} // namespace game
