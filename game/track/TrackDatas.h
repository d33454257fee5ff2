#pragma once
// The environments of the course and the piece type definitions: fixed tables the piece
// selection reads. Filled once, on first use; never changed afterwards.

#include "engine/core/Enum.h"

#include <map>
#include <string>
#include <vector>

namespace game {

RW_ENUM(EnvType, Mine = 0, Rock = 1, Forest = 2)

RW_ENUM(PieceType, ZForestToMineEnd = 0, ZStaight = 1, ZMineToRockEnd = 2, ZMineToForestEnd = 3,
        ZRockToMineEnd = 4, Tutorial = 5, Jetpack = 6, JetpackLanding = 7, TurboHeadstart = 8,
        TurboHeadstartLanding = 9)

inline constexpr int kPieceTypeCount = 10;

struct EnvData {
    EnvType envType = EnvType::Forest;
    std::string flag; ///< the environment's name, matched by the piece definitions
    bool isTunnel = false;
    int minLength = 0; ///< world units: the stretch may end once this long
    int maxLength = 0; ///< world units: the stretch is forced to end beyond this
};

struct PieceTypeDefine {
    PieceType pieceType = PieceType::ZStaight;
    bool isEnd = false;      ///< a transition piece
    std::string lastEnvFlag; ///< environment a transition leaves ("" for other types)
    std::string newEnvFlag;  ///< environment a transition enters
    bool isNormal = false;   ///< may be drawn by the normal random selection
};

class TrackDatas {
public:
    /// Position in the list equals the envType value, so ids index it directly.
    static const std::vector<EnvData>& envsList();
    static const std::map<PieceType, PieceTypeDefine>& pieceDefinesMap();
    static constexpr int firstEnvId = 2; // Forest

    static const EnvData* FindEnvData(EnvType type);
    static const EnvData* FindEnvData(int id);
    static const EnvData* FindEnvData(const std::string& flag);
    /// The envType of the environment with that flag, or -1.
    static int FindEnvDataId(const std::string& flag);
    /// A uniformly drawn outdoor environment other than `id`.
    static int NextEnv(int id);
    /// A uniformly drawn tunnel environment.
    static int NextEnvTunnel();
    static const PieceTypeDefine* FindDefineByType(PieceType type);
};

} // namespace game
