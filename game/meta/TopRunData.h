#pragma once
// The player's leaderboard identity and the last ranking list, kept in the profile.

#include "game/meta/TopRun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class TopRunData {
public:
    /// A new identity: a generated nick name, country "NOSET", week "201738", no medals.
    TopRunData();

    /// The user-info JSON the leaderboard service speaks: "c", "w", "g", "s", "b", "nick".
    std::string ToUserInfo() const;
    /// Takes whichever of the six keys are present. Returns false (nothing changed) for text that is
    /// not a JSON object. The caller marks the profile changed.
    bool PopulateFromJson(const std::string& json);

    /// "Player" followed by a number from 1000 to 9998 and one from 10 to 98, drawn from a generator
    /// seeded with the UTC clock's millisecond (not the game's stream, so runs stay reproducible).
    static std::string GeneratePlayerName();

    std::vector<TopRun> _pendingTopRun;
    std::string playerName;
    std::string country = "NOSET";
    std::string weekstring = "201738";
    int32_t hasGoldMedal = 0;
    int32_t hasSliverMedal = 0;
    int32_t hasBronzeMedal = 0;
};

} // namespace game
