#pragma once
// Connects the loaded static tables to the profile: character and outfit prices and the upgrade
// rows through ProfileTables, and the profile's mission set to the upgrade prices. Installed by the
// start-up sequence once the tables are in.

#include "game/meta/ProfileTables.h"

namespace game {

class GameTables : public ProfileTables {
public:
    std::optional<PriceInfo> Character(CharacterType character) const override;
    int OutfitCount(CharacterType character) const override;
    std::optional<PriceInfo> Outfit(CharacterType character, int index) const override;
    std::optional<float> UpgradeDuration(PropType type, int tier) const override;
    std::optional<float> UpgradeSpeed(PropType type) const override;
    std::optional<float> UpgradeLandSpeed(PropType type) const override;

    /// Registers the tables with the profile and the profile with the upgrade prices.
    static void Install();
};

} // namespace game
