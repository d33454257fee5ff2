#pragma once
// Character outfits: per character a list of outfits beyond the default one. List index 0 is
// outfit 1; outfit 0, the default, is not listed. Read once from "Text/CharacterThemes".

#include "game/common/CatalogueTypes.h"
#include "game/common/GameDataJson.h"
#include "game/meta/Characters.h"

#include <map>
#include <string>
#include <vector>

namespace game {

struct CharacterTheme {
    int price = 0;
    Characters::UnlockType unlockType = Characters::UnlockType::coins;
    Color32 buttonBgColor;
    Color32 buttonIconColor;
    bool isNewInThisUpdate = false;
    std::string unlockDescription; ///< language key
    std::string title;             ///< language key
    std::string description;
    int uiPriority = 0;
};

class CharacterThemes {
public:
    static inline const char* kResource = "Text/CharacterThemes";

    static std::map<CharacterType, std::vector<CharacterTheme>>& characterCustomThemes() { return themes_; }

    /// False, with an empty table, when the resource is missing, empty or not a JSON object.
    static bool LoadFile();
    static bool Parse(const std::string& text, std::map<CharacterType, std::vector<CharacterTheme>>& out);
    static std::string ToJson(const std::map<CharacterType, std::vector<CharacterTheme>>& table);
    static void Clear() { themes_.clear(); }

    /// The character's outfits, or nullptr when it has none.
    static const std::vector<CharacterTheme>* TryGetCustomThemesForChar(CharacterType character);
    /// Outfit `index` (1 is the first listed); nullptr for 0, the default, and for a missing one.
    static const CharacterTheme* GetThemeForCharacter(CharacterType character, int index);
    /// Number of outfits including the default one (1 for a character without any listed).
    static int GetThemeCount(CharacterType character);

private:
    static inline std::map<CharacterType, std::vector<CharacterTheme>> themes_;
};

} // namespace game
