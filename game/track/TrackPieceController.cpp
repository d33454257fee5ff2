/*
 * Picks which piece of the course is laid next. Pieces sit in one static registry by type;
 * MoveForward filters them into candidates for a given z, Recalculate turns those into weighted
 * indices, and GetRandomActive draws one. FinallyHandleTrakPiece then books the chosen piece,
 * either adding to the distance run in the environment or switching environment, and the next
 * MoveForward reads that state. Initialize sets the starting environment, so it comes before all
 * of these.
 */
#include "game/track/TrackPieceController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/track/Track.h"
#include "game/track/TrackPiece.h"

#include <algorithm>

namespace game {

namespace {
// Above this height the character flies over the mine, which ends the tunnel stretch at once.
constexpr float kFlightOverTunnelHeight = 70.0f;
} // namespace

// A null owner is allowed: IsLaid and CharacterHeight then ask Track::Instance() instead.
TrackPieceController::TrackPieceController(Track* owner) : owner_(owner) {
    activeTrackPieces.reserve(64);
    randomSpace.reserve(256);
    fresh_.reserve(64);
    typeSpace_.reserve(64);
    typePieces_.reserve(16);
}

// ---- Registry ----

std::map<PieceType, std::vector<TrackPiece*>>& TrackPieceController::trackPieces() {
    // Built on first use and shared by every controller. The pointers don't own their pieces, so a
    // piece has to be removed before it is freed.
    static std::map<PieceType, std::vector<TrackPiece*>> registry;
    return registry;
}

void TrackPieceController::AddToChunks(TrackPiece* piece) {
    auto& list = trackPieces()[piece->pieceType];
    auto at = std::find_if(list.begin(), list.end(),
                           [&](const TrackPiece* p) { return p->zMinimum >= piece->zMinimum; });
    list.insert(at, piece);
}

// Every list, not just the one of the piece's type now: the type is a public field, and a piece
// whose type was set after it woke would otherwise stay in its first list after it is freed.
void TrackPieceController::RemoveFromChunks(TrackPiece* piece) {
    auto& registry = trackPieces();
    for (auto it = registry.begin(); it != registry.end();) {
        std::erase(it->second, piece);
        // erase returns the following iterator, which keeps the loop valid while emptied lists are
        // dropped.
        it = it->second.empty() ? registry.erase(it) : std::next(it);
    }
}

// ---- Environment state ----

void TrackPieceController::Initialize() {
    activeTrackPieces.clear();
    lastAddedEvnId = TrackDatas::firstEnvId;
    // -1 means the course is not in a tunnel stretch. Both ids must be set before GetLastEnvId is
    // used below.
    lastTunnelEnvId = -1;
    lastEvnIdSetDistance = 0.0f;
    const auto& registry = trackPieces();
    auto it = registry.find(PieceType::ZStaight);
    if (it != registry.end())
        for (TrackPiece* p : it->second)
            if (static_cast<int>(p->envType) == GetLastEnvId()) activeTrackPieces.push_back(p);
    Recalculate();
}

// Enters each candidate's index as many times as its probability: weights 1 and 3 give {0, 1, 1,
// 1}, so the second is drawn three times in four. A probability of 0 gives no entry. The entries
// are positions in activeTrackPieces, so they have to be rebuilt when that list changes.
void TrackPieceController::Recalculate() {
    randomSpace.clear();
    for (int i = 0; i < static_cast<int>(activeTrackPieces.size()); ++i)
        for (int k = 0; k < activeTrackPieces[static_cast<size_t>(i)]->probability; ++k)
            randomSpace.push_back(i);
}

bool TrackPieceController::IsLaid(const TrackPiece* piece) const {
    const Track* track = owner_ ? owner_ : Track::Instance();
    return track && track->IsPieceInActivePieces(piece);
}

// Returns 0 when there is no character yet, which stays under the flight threshold and so never
// ends a tunnel.
float TrackPieceController::CharacterHeight() const {
    const Track* track = owner_ ? owner_ : Track::Instance();
    if (!track || !track->character || !track->character->HasCharacterAndCamera()) return 0.0f;
    return track->character->CharacterY();
}

// Rebuilds the candidates for a normal piece at course distance z. It works in three passes: by
// type and environment, then without the pieces still laid, then by each piece's distance window.
void TrackPieceController::MoveForward(float z) {
    const EnvData* env = TrackDatas::FindEnvData(GetLastEnvId());
    if (!env) env = TrackDatas::FindEnvData(EnvType::Forest);

    bool switchMode = false;
    bool transitionsAllowed = false;
    // With minLength 300 and maxLength 600, a distance of 200 admits only ordinary pieces, 450
    // admits end pieces as well, and 700 admits end pieces alone. Both limits themselves count as
    // the middle case. The height test comes first because it overrides the lengths.
    if (lastTunnelEnvId != -1 && CharacterHeight() > kFlightOverTunnelHeight)
        switchMode = true;
    else if (lastEvnIdSetDistance < static_cast<float>(env->minLength))
        transitionsAllowed = false;
    else if (lastEvnIdSetDistance <= static_cast<float>(env->maxLength))
        transitionsAllowed = true;
    else
        switchMode = true;

    const EnvData* newEnv = nullptr;
    if (switchMode) {
        // During a tunnel stretch lastAddedEvnId still names the environment before the tunnel, so
        // the succession continues from there.
        const int next =
            lastTunnelEnvId != -1 ? TrackDatas::NextEnv(lastAddedEvnId) : TrackDatas::NextEnvTunnel();
        newEnv = TrackDatas::FindEnvData(next);
    }
    const EnvData* cameFrom = TrackDatas::FindEnvData(lastAddedEvnId);

    fresh_.clear();
    const auto& registry = trackPieces();
    for (int t = 0; t < kPieceTypeCount; ++t) {
        const PieceType type = static_cast<PieceType>(t);
        const PieceTypeDefine* def = TrackDatas::FindDefineByType(type);
        if (!def || !def->isNormal) continue;
        auto it = registry.find(type);
        if (it == registry.end() || it->second.empty()) continue;
        // A forced switch takes only end pieces whose two flags match the current and the chosen
        // environment. If no new environment was found, nothing qualifies.
        if (switchMode) {
            if (def->isEnd && newEnv && def->lastEnvFlag == env->flag && def->newEnvFlag == newEnv->flag)
                fresh_.insert(fresh_.end(), it->second.begin(), it->second.end());
            continue;
        }
        for (TrackPiece* p : it->second) {
            if (p->envType != env->envType) continue;
            if (!def->isEnd) {
                fresh_.push_back(p);
            } else if (transitionsAllowed && (!cameFrom || def->newEnvFlag != cameFrom->flag) &&
                       def->lastEnvFlag == env->flag) {
                // Never straight back into the outdoor environment the course came from.
                fresh_.push_back(p);
            }
        }
    }

    // Both early returns leave activeTrackPieces and randomSpace as the previous call filled them.
    if (fresh_.empty()) {
        engine::Log::Warning("Cannot Find a valid piece at distance ", z, " in world");
        return;
    }
    // Pieces are pooled, so one that is still part of the course can't be offered again.
    std::erase_if(fresh_, [this](const TrackPiece* p) { return IsLaid(p); });
    if (fresh_.empty()) {
        engine::Log::Warning("There has not valid piece To Attach...");
        return;
    }

    activeTrackPieces.clear();
    for (TrackPiece* p : fresh_) {
        // Native pieces count from the start of the environment, the others from the start of the
        // course; the first piece of a run is never a native one.
        const float ref = p->isNative ? lastEvnIdSetDistance : z;
        // Both ends of the window are inclusive. A native piece with window 100..400 fits when 250
        // units of its environment are laid, even if z is already 1250.
        if (p->zMinimum <= ref && ref <= p->zMaximum && !(z == 0.0f && p->isNative))
            activeTrackPieces.push_back(p);
    }
    if (!activeTrackPieces.empty()) Recalculate();
}

// ---- Picks ----

TrackPiece* TrackPieceController::GetRandomActive() {
    if (!randomSpace.empty()) {
        const int r = engine::Random::Range(0, static_cast<int>(randomSpace.size()));
        const int i = randomSpace[static_cast<size_t>(r)];
        // When no window fitted, randomSpace still holds indices from an earlier set; this check
        // rejects them against the emptied list.
        if (i >= 0 && i < static_cast<int>(activeTrackPieces.size()))
            return activeTrackPieces[static_cast<size_t>(i)];
    }
    engine::Log::Warning("None of TrackPiece can be Selected.");
    return nullptr;
}

// Weighted draw among the pieces of one type in the current environment, ignoring their distance
// windows. It uses its own scratch lists, so the candidates of MoveForward stay untouched. Null
// means that none is free or that all the free ones have probability 0.
TrackPiece* TrackPieceController::GetRandomTrackPieceByType(PieceType type) {
    const auto& registry = trackPieces();
    auto it = registry.find(type);
    if (it == registry.end()) return nullptr;
    typePieces_.clear();
    typeSpace_.clear();
    for (TrackPiece* p : it->second) {
        // A piece still laid would be pulled out from under the course (a landing piece from under
        // the runner when a second flight follows the first).
        if (static_cast<int>(p->envType) != GetLastEnvId() || IsLaid(p)) continue;
        const int index = static_cast<int>(typePieces_.size());
        typePieces_.push_back(p);
        for (int k = 0; k < p->probability; ++k)
            typeSpace_.push_back(index);
    }
    if (typeSpace_.empty()) return nullptr;
    return typePieces_[static_cast<size_t>(
        typeSpace_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(typeSpace_.size())))])];
}

// Walks the list from its end, so from the highest zMinimum down: with five pieces, index 0 looks
// at list[4] and index 4 at list[0]. Unsuitable pieces advance index here, but it stays on the
// piece returned. Once index reaches the size, the result is null.
TrackPiece* TrackPieceController::GetJetPakPiece(int& index) {
    const auto& registry = trackPieces();
    auto it = registry.find(PieceType::Jetpack);
    if (it == registry.end()) return nullptr;
    const auto& list = it->second;
    const int size = static_cast<int>(list.size());
    while (index < size) {
        TrackPiece* p = list[static_cast<size_t>(size - 1 - index)];
        if (static_cast<int>(p->envType) == GetLastEnvId() && !IsLaid(p)) return p;
        ++index;
    }
    engine::Log::Warning("missing TrackChunks used in headstart mode");
    return nullptr;
}

// Takes the tutorial piece with the lowest zMinimum, whatever its environment and whether or not
// it is laid.
TrackPiece* TrackPieceController::TutorialTrackPiece() {
    const auto& registry = trackPieces();
    auto it = registry.find(PieceType::Tutorial);
    if (it != registry.end() && !it->second.empty()) return it->second.front();
    engine::Log::Warning("There do not have a TutorialTrackPiece.");
    return nullptr;
}

// Books a piece into the environment state. It must run once per piece, since every call adds the
// piece's length or changes environment.
void TrackPieceController::FinallyHandleTrakPiece(const TrackPiece& piece) {
    const PieceTypeDefine* def = TrackDatas::FindDefineByType(piece.pieceType);
    if (!def || !def->isEnd) {
        lastEvnIdSetDistance += piece.zSize;
        return;
    }
    // The distance restarts even when the new flag turns out to be unknown and the environment
    // stays the same.
    lastEvnIdSetDistance = 0.0f;
    const int newId = TrackDatas::FindEnvDataId(def->newEnvFlag);
    if (newId == -1) {
        engine::Log::Warning("There has not a Env which's flag is ", def->newEnvFlag);
        return;
    }
    // The environment of the end piece tells leaving a tunnel from entering one. Going from
    // outdoor 0 through tunnel 5 to outdoor 1, the pair (lastAddedEvnId, lastTunnelEnvId) runs (0,
    // -1), (0, 5), (1, -1). Keeping 0 during the tunnel is what lets MoveForward refuse a way
    // straight back.
    const EnvData* left = TrackDatas::FindEnvData(piece.envType);
    if (left && left->isTunnel) {
        lastAddedEvnId = newId;
        lastTunnelEnvId = -1;
    } else {
        lastTunnelEnvId = newId;
    }
}

} // namespace game
