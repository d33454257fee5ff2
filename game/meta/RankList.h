#pragma once
// Reading the service's ranking list into the profile. Kept apart from the screen so the reader
// can be tested and fuzzed without the UI.

#include <string>

namespace game {

class PlayerInfo;

enum class PullListResult { NetError = 0, NoData = 1, DataError = 2, ServerError = 3, Success = 4, None = 5 };

/// Reads a PullList answer (nothing: the request failed) into the profile: the result and the
/// message to show. Rows replace the profile's last list; the first row (the player's own) updates
/// the identity and the weekly best.
PullListResult ReadRankList(const std::string* data, PlayerInfo& profile, std::string& message);

} // namespace game
