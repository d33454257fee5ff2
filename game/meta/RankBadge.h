#pragma once
// The main menu's badge on the ranking button: the last run beat this week's best, and the ranking
// has not been opened since. It lives in the preference store beside the rest of the leaderboard's
// state, so it survives a restart; the ranking screen and the start of a new week clear it.

namespace game::RankBadge {

inline constexpr const char* kKey = "NewWeeklyBestBadge";

/// The game over tells whether the run beat the weekly best.
void Set(bool on);
bool IsOn();

} // namespace game::RankBadge
