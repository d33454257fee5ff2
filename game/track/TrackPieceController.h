#pragma once
// Which piece comes next: the registry of every piece by type, the environment the course is in,
// and the weighted candidate set for the next normal placement.

#include "game/track/TrackDatas.h"

#include <map>
#include <vector>

namespace game {

class Track;
class TrackPiece;

class TrackPieceController {
public:
    /// `owner` is the Track that lays what this controller picks (laid pieces, character height).
    explicit TrackPieceController(Track* owner = nullptr);

    /// All pieces of the scene by type; each list sorted by zMinimum, ascending, a piece going
    /// before the first one whose zMinimum is not smaller. A type has a list only once it has a piece.
    static std::map<PieceType, std::vector<TrackPiece*>>& trackPieces();
    static void AddToChunks(TrackPiece* piece);
    /// Pieces leave the registry only when they are destroyed with their scene.
    static void RemoveFromChunks(TrackPiece* piece);

    void Initialize();
    bool CanDeliver() const { return !randomSpace.empty(); }
    void MoveForward(float z);
    TrackPiece* GetRandomActive();
    TrackPiece* GetRandomTrackPieceByType(PieceType type);
    /// Each call walks on from `index`; a flight starts at 0 and the caller adds 1 after each call.
    TrackPiece* GetJetPakPiece(int& index);
    TrackPiece* TutorialTrackPiece();
    void FinallyHandleTrakPiece(const TrackPiece& piece);
    int GetLastEnvId() const { return lastTunnelEnvId != -1 ? lastTunnelEnvId : lastAddedEvnId; }
    void Recalculate();

    const std::vector<TrackPiece*>& candidates() const { return activeTrackPieces; }

    std::vector<TrackPiece*> activeTrackPieces; ///< candidates for the next normal piece
    std::vector<int> randomSpace;
    int lastAddedEvnId = -1;
    int lastTunnelEnvId = -1;
    float lastEvnIdSetDistance = 0.0f;

private:
    bool IsLaid(const TrackPiece* piece) const;
    float CharacterHeight() const;

    Track* owner_;
    std::vector<TrackPiece*> fresh_; // scratch of MoveForward
    std::vector<int> typeSpace_;     // scratch of GetRandomTrackPieceByType
    std::vector<TrackPiece*> typePieces_;
};

} // namespace game
