/*
 * Picks at most one pickup for each spawn spot by a weighted draw. ReadTable fills the weights and
 * distances, Restart sets the distance gates for a new run, and PerformSelection adjusts two
 * weights, draws and moves the gates on. There are two kinds of gate: the manager's own spawnZ
 * spaces all pickups, and each entry's spawnZ holds back that kind alone. A spot must lie strictly
 * beyond both.
 */
#include "game/powerups/SpawnUpgradeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/powerups/Upgrades.h"

#include <limits>

namespace game {

// The flag is set after the delegated constructor has already called Restart, so a late table is
// picked up by the next Restart.
SpawnUpgradeManager::SpawnUpgradeManager() : SpawnUpgradeManager(Upgrades::upgrades()) {
    // The composition root may make the manager before the start-up has read the tables: the
    // first run's Restart reads them then.
    readFromGlobalTable_ = Upgrades::upgrades().empty();
}

SpawnUpgradeManager::SpawnUpgradeManager(const std::map<PropType, Upgrade>& table, uint32_t seed)
    : randomGen_(seed) {
    ReadTable(table);
    Restart();
}

// A kind without a row keeps the values it had, which are zero at first. Distances turn from
// metres into world units: 100 m at 8 units per metre is 800.
void SpawnUpgradeManager::ReadTable(const std::map<PropType, Upgrade>& table) {
    for (int k = 0; k < kKinds; ++k) {
        auto it = table.find(kRows[static_cast<size_t>(k)]);
        if (it == table.end()) continue;
        pickups[static_cast<size_t>(k)].spawnProbability = it->second.spawnProbability;
        // The letter must be free to show up at every eligible spot until it is taken.
        pickups[static_cast<size_t>(k)].spawnDistanceMin =
            k == dailyLetter ? 0.0f : static_cast<float>(it->second.minimumMeters) * distancePerMeter;
    }
    // Kept apart because PerformSelection overwrites the flypack's working weight at every spot.
    flypackTableWeight_ = pickups[flypackPickup].spawnProbability;
}

void SpawnUpgradeManager::Restart() {
    if (readFromGlobalTable_ && !Upgrades::upgrades().empty()) {
        readFromGlobalTable_ = false;
        ReadTable(Upgrades::upgrades());
    }
    // At 8 units per metre the spacing is 2400 and the first gate 2000, so a spot at exactly z =
    // 2000 still shows nothing.
    spawnSpacing = 300.0f * distancePerMeter;
    spawnZ = 250.0f * distancePerMeter;
    for (PickupType& p : pickups)
        p.spawnZ = std::numeric_limits<float>::lowest();
}

// Runs before each draw, so the letter's weight from the table never reaches one. Without a source
// c is 0, which keeps the later branches from using a null letters_.
void SpawnUpgradeManager::AdjustLetterWeight() {
    int& weight = pickups[dailyLetter].spawnProbability;
    const char16_t c = letters_ ? letters_->GetNewDailyLetter() : 0;
    if (c == 0) {
        weight = 0;
    } else if (letters_->DailyWordSecondsLeft() > 0.0) {
        weight = kLetterWeight;
    } else {
        if (weight != 0) engine::Log::Info("time ran out sorry, no more letters for you");
        weight = 0;
    }
}

int SpawnUpgradeManager::PerformSelection(float z, bool outTunnel, const SpawnSpotObjects& spotObjects,
                                          std::vector<engine::GameObject*>& objectsToVisit) {
    AdjustLetterWeight();
    pickups[flypackPickup].spawnProbability = outTunnel ? flypackTableWeight_ : 0;

    int chosen = kKinds;
    if (spawnZ < z) {
        // The letter's weight is near INT_MAX: sum in 64 bits.
        int64_t total = 0;
        std::array<int64_t, kKinds> sums{};
        bool any = false;
        for (int k = 0; k < kKinds; ++k) {
            if (!(pickups[static_cast<size_t>(k)].spawnZ < z)) {
                // Draws start at 1, so -1 can never match a kind that is sitting out.
                sums[static_cast<size_t>(k)] = -1;
                continue;
            }
            any = true;
            total += pickups[static_cast<size_t>(k)].spawnProbability;
            sums[static_cast<size_t>(k)] = total;
        }
        if (any) {
            if (total > 0) {
                const int64_t r =
                    1 + static_cast<int64_t>(randomGen_.NextU32() % static_cast<uint64_t>(total));
                // The first running sum that reaches r wins. With weights 0, 10, 0 and 20 the sums
                // are 0, 10, 10 and 30: r = 10 picks the second kind, r = 11 the fourth, and a
                // zero weight is never picked.
                for (int k = 0; k < kKinds; ++k) {
                    if (sums[static_cast<size_t>(k)] >= r) {
                        chosen = k;
                        break;
                    }
                }
            }
            if (chosen != kKinds) {
                PickupType& p = pickups[static_cast<size_t>(chosen)];
                p.spawnZ = z + p.spawnDistanceMin;
                ++spawned[engine::EnumName(kRows[static_cast<size_t>(chosen)])];
            }
            // Moves on even when all eligible weights were zero; if every kind was sitting out,
            // the gate stays and the next spot tries again.
            spawnZ = z + spawnSpacing;
        }
    }
    // With chosen left at kKinds no index matches, so every object at the spot is switched off.
    for (int k = 0; k < kKinds; ++k) {
        engine::GameObject* o = spotObjects[static_cast<size_t>(k)];
        if (!o) continue;
        if (k == chosen)
            objectsToVisit.push_back(o);
        else
            o->SetActive(false);
    }
    return chosen;
}

} // namespace game
