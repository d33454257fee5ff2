#pragma once
// Helmet themes: per helmet a list of themes that change its look and give it an ability. List
// index i is theme i + 1 as the screens count them; theme 0 is the plain helmet. Read once from
// "Text/HelmetThemes".

#include "engine/core/Enum.h"
#include "game/common/CatalogueTypes.h"
#include "game/common/GameDataJson.h"
#include "game/meta/Helmets.h"

#include <map>
#include <string>
#include <vector>

namespace game {

class HelmetThemes {
public:
    RW_ENUM_NESTED(UIOrder, First = 0, Second = 1)

    struct HelmetTheme {
        int price = 0;
        Helmets::UnlockType unlockType = Helmets::UnlockType::coins;
        Color32 buttonBgColor;
        Color32 buttonIconColor;
        std::string powerName; ///< language key of the ability's name
        UIOrder uiOrder = UIOrder::First;
        HelmAbility power = HelmAbility::None;
        ThemeIdentifier identifier = ThemeIdentifier::none;
        std::string iconName;
    };

    static inline const char* kResource = "Text/HelmetThemes";

    static std::map<HelmType, std::vector<HelmetTheme>>& helmetThemes() { return themes_; }

    /// False, with an empty table, when the resource is missing, empty or not a JSON object.
    /// Runs VerifyData after reading.
    static bool Load();
    static bool Parse(const std::string& text, std::map<HelmType, std::vector<HelmetTheme>>& out);
    static std::string ToJson(const std::map<HelmType, std::vector<HelmetTheme>>& table);
    /// Logs every helmet whose themes repeat a uiOrder; false when one does.
    static bool VerifyData();
    static void Clear() { themes_.clear(); }

    static bool DoesHelmHaveThemes(HelmType helmet);
    /// Theme `themeIndex` (1 is the first listed), nullptr for 0 and for a missing one.
    static const HelmetTheme* GetTheme(HelmType helmet, int themeIndex);
    /// The identifier of a theme; none for the plain helmet (0) or a missing theme.
    static ThemeIdentifier GetThemeIdentifier(HelmType helmet, int themeIndex);
    /// The localised name of the helmet theme that gives `ability`, or "" with an error.
    static std::string GetHelmPowerName(HelmType helmet, HelmAbility ability);
    /// The helmet and theme index that carry an identifier (index 0 and notset when none does).
    static std::pair<HelmType, int> FindIdentifier(ThemeIdentifier identifier);

private:
    static inline std::map<HelmType, std::vector<HelmetTheme>> themes_;
};

} // namespace game
