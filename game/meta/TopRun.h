#pragma once
// One row of the weekly ranking list as the profile keeps it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct TopRun {
    std::string playerName;
    int32_t rank = 0;
    int32_t highestScore = 0;
    std::string coutryCode;

    /// "name,rank,score,country". Names come from the leaderboard service: a "," or ";" in a
    /// name or country would split the row when read back, so each is written as a space.
    std::string ToString() const;
    /// Exactly four ","-parts with integer rank and score, else nullopt.
    static std::optional<TopRun> Parse(std::string_view text);

    /// Every row followed by ";".
    static std::string ListToString(const std::vector<TopRun>& list);
    /// Splits at ";", skips empty items; a malformed row is logged and skipped.
    static std::vector<TopRun> ParseList(std::string_view text);

    bool operator==(const TopRun&) const = default;
};

} // namespace game
