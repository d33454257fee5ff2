#pragma once
// What the profile needs to know from the static tables: character and outfit prices (ownership
// and the "something affordable" badge) and the upgrade rows (power-up durations and speeds).
// The tables implement this once they are loaded and register it with PlayerInfo::SetTables;
// without one, no character is owned beyond its symbols and every power-up lasts 0 s.

#include "game/common/CatalogueTypes.h"
#include "game/common/PropType.h"

#include <optional>

namespace game {

class ProfileTables {
public:
    /// Values as the character table spells them: free 0, symbols 1, coins 2, keys 3.
    enum class UnlockType { free = 0, symbols = 1, coins = 2, keys = 3 };
    struct PriceInfo {
        UnlockType unlockType = UnlockType::symbols;
        int price = 0;
    };

    virtual ~ProfileTables() = default;

    /// The character's catalogue entry, nullopt when the catalogue has none.
    virtual std::optional<PriceInfo> Character(CharacterType character) const = 0;
    /// Number of outfits listed for the character (the default outfit 0 is not counted).
    virtual int OutfitCount(CharacterType character) const = 0;
    /// Outfit `index` (1 = first listed outfit), nullopt when there is none.
    virtual std::optional<PriceInfo> Outfit(CharacterType character, int index) const = 0;

    /// durations[tier] of the kind's upgrade row; nullopt when there is no row (or no such tier).
    virtual std::optional<float> UpgradeDuration(PropType type, int tier) const = 0;
    virtual std::optional<float> UpgradeSpeed(PropType type) const = 0;
    virtual std::optional<float> UpgradeLandSpeed(PropType type) const = 0;
};

} // namespace game
