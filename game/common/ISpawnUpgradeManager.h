#pragma once
// Power-up spawning as the run core drives it. SpawnUpgradeManager fills it.

namespace game {

class ISpawnUpgradeManager {
public:
    virtual ~ISpawnUpgradeManager() = default;
    /// Forgets the spacing of the last run's spawns (each run's intro).
    virtual void Restart() = 0;
};

class NullSpawnUpgradeManager final : public ISpawnUpgradeManager {
public:
    void Restart() override {}
};

} // namespace game
