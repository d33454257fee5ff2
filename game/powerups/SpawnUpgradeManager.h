#pragma once
// Which power-up, if any, a spawn point on a newly laid piece shows: pickups keep a minimum spacing
// along the course, and a kind just chosen sits out for its own minimum distance. The weights
// and distances are the upgrade table's; the daily letter and the flypack are adjusted per spot.

#include "engine/core/Random.h"
#include "engine/core/Singletons.h"
#include "game/common/ISpawnUpgradeManager.h"
#include "game/common/PropType.h"

#include <array>
#include <map>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Upgrade;

/// What the spawning reads of the daily word.
class SpawnLetterSource {
public:
    virtual ~SpawnLetterSource() = default;
    /// The next letter the player needs; 0 when none.
    virtual char16_t GetNewDailyLetter() const = 0;
    /// Seconds until the daily word expires.
    virtual double DailyWordSecondsLeft() const = 0;
};

class SpawnUpgradeManager final : public ISpawnUpgradeManager {
public:
    /// The kinds in draw order, with the upgrade-table row each is built from.
    enum Kind {
        dailyLetter,
        doubleScoreMultiplier,
        flypackPickup,
        Shield,
        magnetBooster,
        gem,
        mysteryBox,
        kKinds
    };
    static_assert(kKinds == kSpawnKinds);
    static constexpr std::array<PropType, kKinds> kRows = {PropType::letters,    PropType::doubleMultiplier,
                                                           PropType::flypack,    PropType::shield,
                                                           PropType::coinmagnet, PropType::gem,
                                                           PropType::chest};
    static constexpr int kLetterWeight = 1'500'000'000;

    struct PickupType {
        int spawnProbability = 0;
        float spawnDistanceMin = 0.0f;
        float spawnZ = 0.0f;
    };

    static SpawnUpgradeManager& Instance() { return engine::Singleton<SpawnUpgradeManager>::Instance(); }

    /// Reads the weights and minimum distances from the upgrade table (Upgrades::upgrades()).
    SpawnUpgradeManager();
    explicit SpawnUpgradeManager(const std::map<PropType, Upgrade>& table, uint32_t seed = 1);

    void SetLetterSource(const SpawnLetterSource* source) { letters_ = source; }

    void Restart() override;
    /// Chooses for a spot at world z: the chosen kind's object (from `spotObjects`, indexed by
    /// Kind; a missing object is skipped) is appended to `objectsToVisit`, the others are switched
    /// off. Returns the chosen kind, or kKinds when the spot shows nothing.
    int PerformSelection(float z, bool outTunnel, const SpawnSpotObjects& spotObjects,
                         std::vector<engine::GameObject*>& objectsToVisit) override;

    float distancePerMeter = 8.0f;
    float spawnSpacing = 0.0f;
    float spawnZ = 0.0f;
    std::array<PickupType, kKinds> pickups{};
    /// Kinds chosen since the process started, by table row name (the report's count).
    std::map<std::string, int> spawned;

private:
    void AdjustLetterWeight();
    void ReadTable(const std::map<PropType, Upgrade>& table);

    const SpawnLetterSource* letters_ = nullptr;
    int flypackTableWeight_ = 0;
    bool readFromGlobalTable_ = false;
    engine::RandomStream randomGen_;
};

} // namespace game
