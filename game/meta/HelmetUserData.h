#pragma once
// What the player did with each helmet's themes: owned, active (equipped on that helmet) and seen.
// Saved in the profile under "HelmetCustomizationData".

#include "game/common/CatalogueTypes.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class HelmetUserData {
public:
    struct ThemeFlags {
        ThemeIdentifier theme = ThemeIdentifier::none;
        bool owned = false;
        bool active = false;
        bool seen = false;
        bool operator==(const ThemeFlags&) const = default;
    };

    bool IsThemeOwned(HelmType helm, ThemeIdentifier theme) const;
    bool IsThemeActive(HelmType helm, ThemeIdentifier theme) const;
    bool IsThemeSeen(HelmType helm, ThemeIdentifier theme) const;
    void SetThemeOwned(HelmType helm, ThemeIdentifier theme, bool on = true);
    /// At most one theme of a helmet is active: activating one deactivates the others.
    void SetThemeActive(HelmType helm, ThemeIdentifier theme, bool on = true);
    void SetThemeSeen(HelmType helm, ThemeIdentifier theme, bool on = true);
    /// The helmet's active theme, `none` when it is worn plain.
    ThemeIdentifier ActiveTheme(HelmType helm) const;

    const std::map<HelmType, std::vector<ThemeFlags>>& entries() const { return _entries; }

    /// "normal=springoCoil#True:False:True,springoMeadow#False:False:True;springo=..."
    std::string ToString() const;
    /// Replaces the content; failing items are logged and skipped. Does not mark dirty.
    void Parse(std::string_view text);

    bool dirty = false;

private:
    ThemeFlags* Find(HelmType helm, ThemeIdentifier theme);
    const ThemeFlags* Find(HelmType helm, ThemeIdentifier theme) const;
    ThemeFlags& Ensure(HelmType helm, ThemeIdentifier theme);

    std::map<HelmType, std::vector<ThemeFlags>> _entries;
};

} // namespace game
