#pragma once
// The character catalogue: one model per character (texts, model, price and how it is unlocked)
// and the display order. Read once at start-up from "Characters/data".

#include "engine/core/Enum.h"
#include "game/common/CatalogueTypes.h"
#include "game/common/TaskTarget.h"

#include <map>
#include <string>
#include <vector>

namespace game {

class Characters {
public:
    RW_ENUM_NESTED(UnlockType, free = 0, symbols = 1, coins = 2, keys = 3)

    struct Model {
        std::string name;      ///< language key of the display name
        std::string modelName; ///< the character's 3D model resource
        int Price = 0;         ///< coins, keys or symbols needed, by unlockType
        UnlockType unlockType = UnlockType::free;
        std::string symbolName;                      ///< the collectable symbol's model
        std::string symbolSprite2dName;              ///< the symbol's icon
        TaskTarget taskTargetKey = TaskTarget::none; ///< reported once when bought with coins
        int order = 0;                               ///< position in characterOrder
    };

    static inline const char* kResource = "Characters/data";

    static std::map<CharacterType, Model>& characterData() { return characterData_; }
    /// Characters in display order, one slot per loaded character.
    static std::vector<CharacterType>& characterOrder() { return characterOrder_; }

    /// False, with empty tables, when the resource is missing, empty or not a JSON object.
    static bool LoadFile();
    /// Parses a table text; false when it is not a JSON object.
    static bool Parse(const std::string& text, std::map<CharacterType, Model>& data,
                      std::vector<CharacterType>& order);
    static std::string ToJson(const std::map<CharacterType, Model>& data);
    static void Clear();

    static bool IsLoaded() { return !characterData_.empty(); }
    /// The model of a character, or nullptr.
    static const Model* Find(CharacterType character);
    static int count() { return static_cast<int>(characterData_.size()); }
    /// The symbols (or coins, keys) a character costs; 0 for an unknown one.
    static int GetPrice(CharacterType character);
    /// Whether the character is a girl (her death cry and stumble sounds are the female ones). The
    /// table does not say; the catalogue's cast is fixed here.
    static bool IsGirl(CharacterType character);
    /// Every loaded character with this unlock type, in CharacterType value order.
    static std::vector<CharacterType> WithUnlockType(UnlockType type);

private:
    static inline std::map<CharacterType, Model> characterData_;
    static inline std::vector<CharacterType> characterOrder_;
};

} // namespace game
