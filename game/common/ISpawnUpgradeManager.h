#pragma once
// Power-up spawning as the run and the track drive it: the run forgets the last run's spacing at
// each intro, and a spawn point on a newly laid piece asks which of its pickups to show.
// SpawnUpgradeManager fills it.

#include "engine/core/GameObject.h"

#include <array>
#include <vector>

namespace game {

/// The pickups under one spawn point, in draw order: daily letter, double score, flypack, shield,
/// coin magnet, key, chest. A kind the point lacks is nullptr.
inline constexpr int kSpawnKinds = 7;
using SpawnSpotObjects = std::array<engine::GameObject*, kSpawnKinds>;

class ISpawnUpgradeManager {
public:
    virtual ~ISpawnUpgradeManager() = default;
    /// Forgets the spacing of the last run's spawns (each run's intro).
    virtual void Restart() = 0;
    /// Chooses for a spot at world z: the chosen pickup is appended to `objectsToVisit` (the
    /// traversal turns it on), the others are switched off. Returns the chosen kind's index, or
    /// kSpawnKinds when the spot shows nothing.
    virtual int PerformSelection(float z, bool outTunnel, const SpawnSpotObjects& spot,
                                 std::vector<engine::GameObject*>& objectsToVisit) = 0;
};

/// No spawning: every spot shows nothing.
class NullSpawnUpgradeManager final : public ISpawnUpgradeManager {
public:
    void Restart() override {}
    int PerformSelection(float, bool, const SpawnSpotObjects& spot,
                         std::vector<engine::GameObject*>&) override {
        for (engine::GameObject* o : spot)
            if (o) o->SetActive(false);
        return kSpawnKinds;
    }
};

} // namespace game
