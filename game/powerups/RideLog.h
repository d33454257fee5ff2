#pragma once
// The record of the session's rides for the run report: every helmet and tramcar ride with how it
// ended, the seconds each attachment was worn and the crashes and hits each absorbed.

#include "game/common/CatalogueTypes.h"

#include <map>
#include <string>
#include <vector>

namespace game {

class RideLog {
public:
    struct Ride {
        std::vector<HelmAbility> abilities;
        /// What was ridden when it is not a helmet ("tramcar"); empty for a helmet ride.
        std::string kind;
        float startTime = 0.0f;
        float endTime = -1.0f; ///< -1 while riding
        std::string endedBy;   ///< "time", "crash", "runEnd" or "abort"
    };

    /// A ride began at game time `now`; returns its index for End.
    size_t Begin(std::vector<HelmAbility> abilities, float now);
    /// A ride of something other than a helmet (`kind`, e.g. "tramcar") began.
    size_t BeginKind(const std::string& kind, float now);
    void End(size_t ride, float now, const std::string& endedBy);
    /// `kind` was worn for `seconds` more.
    void Wear(const std::string& kind, float seconds) { worn[kind] += seconds; }
    /// `kind` took a crash or hit that would have stumbled or killed the runner.
    void Absorb(const std::string& kind) { ++absorbed[kind]; }

    std::vector<Ride> rides;
    std::map<std::string, float> worn;
    std::map<std::string, int> absorbed;
};

} // namespace game
