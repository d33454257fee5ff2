/*
 * Holds the fixed tables of environments and piece types and answers lookups and random draws on
 * them. Both tables are function-local statics, so they are built on the first call and the
 * pointers handed out stay valid. The finders return null, or -1 for an id, when nothing matches,
 * and the draws collect the candidate ids first and then pick one uniformly.
 */
#include "game/track/TrackDatas.h"

#include "engine/core/Random.h"

namespace game {

const std::vector<EnvData>& TrackDatas::envsList() {
    static const std::vector<EnvData> envs = {
        {EnvType::Mine, "Mine", true, 8000, 12000},
        {EnvType::Rock, "Rock", false, 12000, 15000},
        {EnvType::Forest, "Forest", false, 8000, 12000},
    };
    return envs;
}

const std::map<PieceType, PieceTypeDefine>& TrackDatas::pieceDefinesMap() {
    static const std::map<PieceType, PieceTypeDefine> defines = [] {
        std::map<PieceType, PieceTypeDefine> m;
        auto add = [&m](PieceType t, bool isEnd, const char* last, const char* next, bool normal) {
            m[t] = PieceTypeDefine{t, isEnd, last, next, normal};
        };
        // Every transition has Mine on one side. No piece joins Forest and Rock directly, so a
        // course built from these definitions has to pass through Mine to get from one to the
        // other.
        add(PieceType::ZForestToMineEnd, true, "Forest", "Mine", true);
        add(PieceType::ZStaight, false, "", "", true);
        add(PieceType::ZMineToRockEnd, true, "Mine", "Rock", true);
        add(PieceType::ZMineToForestEnd, true, "Mine", "Forest", true);
        add(PieceType::ZRockToMineEnd, true, "Rock", "Mine", true);
        add(PieceType::Tutorial, false, "", "", false);
        add(PieceType::Jetpack, false, "", "", false);
        add(PieceType::JetpackLanding, false, "", "", false);
        add(PieceType::TurboHeadstart, false, "", "", false);
        add(PieceType::TurboHeadstartLanding, false, "", "", false);
        return m;
    }();
    return defines;
}

const EnvData* TrackDatas::FindEnvData(EnvType type) {
    for (const EnvData& e : envsList())
        if (e.envType == type) return &e;
    return nullptr;
}

const EnvData* TrackDatas::FindEnvData(int id) {
    return FindEnvData(static_cast<EnvType>(id));
}

const EnvData* TrackDatas::FindEnvData(const std::string& flag) {
    for (const EnvData& e : envsList())
        if (e.flag == flag) return &e;
    return nullptr;
}

int TrackDatas::FindEnvDataId(const std::string& flag) {
    const EnvData* e = FindEnvData(flag);
    return e ? static_cast<int>(e->envType) : -1;
}

int TrackDatas::NextEnv(int id) {
    int choices[8];
    int n = 0;
    // Leaving Forest (2) only Rock qualifies, so the result is 1; with Mine (0) as `id` both Rock
    // and Forest are candidates. The n < 8 test keeps a longer table from writing past the array.
    for (const EnvData& e : envsList())
        if (!e.isTunnel && static_cast<int>(e.envType) != id && n < 8)
            choices[n++] = static_cast<int>(e.envType);
    // With no other outdoor environment the current one is kept, which also avoids drawing from an
    // empty range.
    if (n == 0) return id;
    return choices[engine::Random::Range(0, n)];
}

int TrackDatas::NextEnvTunnel() {
    int choices[8];
    int n = 0;
    // Mine is the one tunnel in the table, so for now the draw has a single outcome.
    for (const EnvData& e : envsList())
        if (e.isTunnel && n < 8) choices[n++] = static_cast<int>(e.envType);
    if (n == 0) return static_cast<int>(EnvType::Mine);
    return choices[engine::Random::Range(0, n)];
}

const PieceTypeDefine* TrackDatas::FindDefineByType(PieceType type) {
    const auto& m = pieceDefinesMap();
    auto it = m.find(type);
    return it == m.end() ? nullptr : &it->second;
}

} // namespace game
