/*
 * Appends each ride to a list and closes it later by index, which holds as nothing here removes
 * rides.
 */
#include "game/powerups/RideLog.h"

namespace game {

size_t RideLog::Begin(std::vector<HelmAbility> abilities, float now) {
    rides.push_back({std::move(abilities), {}, now, -1.0f, {}});
    return rides.size() - 1;
}

size_t RideLog::BeginKind(const std::string& kind, float now) {
    rides.push_back({{}, kind, now, -1.0f, {}});
    return rides.size() - 1;
}

void RideLog::End(size_t ride, float now, const std::string& endedBy) {
    // An unknown index or a ride already ended is ignored, so the first ending stands.
    if (ride >= rides.size() || rides[ride].endTime >= 0.0f) return;
    rides[ride].endTime = now;
    rides[ride].endedBy = endedBy;
}

} // namespace game
