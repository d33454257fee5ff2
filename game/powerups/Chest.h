#pragma once
// Chest prize tables (one weighted table per chest kind) and the weights with which characters
// still collecting symbols are picked. Read once at start-up from "Text/Chest" and
// "Text/CharacterSymbolWeight"; the prize rules that use them live with the reward queue.

#include "engine/core/Enum.h"
#include "game/common/CatalogueTypes.h"
#include "game/common/CelebrationRewardTypes.h"
#include "game/common/ChestType.h"
#include "game/common/PropType.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace game {

class Chest {
public:
    using Type = ChestType;

    struct PrizeEntry {
        CelebrationRewardType itemType = CelebrationRewardType::_notset;
        float weight = 0.0f; ///< relative chance within its table
        int32_t min = 0;     ///< smallest amount
        int32_t max = 0;     ///< amount bound, exclusive (an amount equal to min when max == min)
        PropType propType = PropType::_notset; ///< "powerupType" in the file; used for powerup prizes
    };

    static inline const char* kPrizeResource = "Text/Chest";
    static inline const char* kSymbolWeightResource = "Text/CharacterSymbolWeight";
    static constexpr int kTypeCount = 3;
    /// Coin prizes from which a normal / super chest's prize is presented as a jackpot.
    static constexpr int32_t chestGreatAmount = 100000;
    static constexpr int32_t superchestGreatAmount = 300000;

    /// Authoring: when set, a symbol-weight table that had to be built or reconciled is written back
    /// to the data directory in the resource's own shape. Off in the game.
    static inline bool writeBackReconciled = false;

    /// LoadPrizeTables, then LoadCharacterSymbolWeight.
    static void LoadFile();
    /// False, with the tables left unset, when the resource is missing, empty, not a list or an
    /// empty list.
    static bool LoadPrizeTables();
    /// Reads the weights (or builds them when the resource is missing or empty), then reconciles
    /// them with the character catalogue. False when the table had a name that is not a character.
    static bool LoadCharacterSymbolWeight();
    /// Weight 1 for every catalogue character unlocked by symbols.
    static void InitCharacterSymbolWeight();
    /// Gives every symbol-unlocked character a weight (1) and drops characters unlocked any other
    /// way. True when the table changed.
    static bool ReconcileCharacterSymbolWeight();

    static bool ParsePrizeTables(const std::string& text,
                                 std::array<std::vector<PrizeEntry>, kTypeCount>& out);
    static std::string PrizeTablesToJson(const std::array<std::vector<PrizeEntry>, kTypeCount>& tables);
    static std::string CharacterSymbolWeightToJson(const std::map<CharacterType, int32_t>& weights);

    static std::array<std::vector<PrizeEntry>, kTypeCount>& prizeTables() { return _prizeTables; }
    static const std::vector<PrizeEntry>& GetPrizeTable(Type kind);
    static bool prizeTablesLoaded() { return _prizeTablesLoaded; }
    static std::map<CharacterType, int32_t>& characterSymbolWeight() { return _characterSymbolWeight; }

    /// One weighted draw from the kind's table (entries in table order); nothing when the table
    /// is empty or its weights sum to 0. `r01` is a uniform number in [0, 1].
    static std::optional<PrizeEntry> RollFromPrizeEntry(Type kind);
    static std::optional<PrizeEntry> RollFromPrizeEntry(Type kind, float r01);

    static void Clear();

private:
    static inline std::array<std::vector<PrizeEntry>, kTypeCount> _prizeTables;
    static inline bool _prizeTablesLoaded = false;
    static inline std::map<CharacterType, int32_t> _characterSymbolWeight;
};

} // namespace game
