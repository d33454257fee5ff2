/*
 * Keeps a list of theme flags for each helmet and turns the whole set into one line of save text
 * and back. Queries go through Find and treat a theme without a record as not owned, not active
 * and not seen; setters go through Ensure, which adds the record, and raise dirty when the flag
 * they set changes. ToString and Parse share one layout with the separators ; = , # and :, so a
 * change to it has to be made in both.
 */
#include "game/meta/HelmetUserData.h"

#include "engine/core/Log.h"
#include "game/meta/SaveText.h"

namespace game {

HelmetUserData::ThemeFlags* HelmetUserData::Find(HelmType helm, ThemeIdentifier theme) {
    auto it = _entries.find(helm);
    if (it == _entries.end()) return nullptr;
    for (auto& t : it->second)
        if (t.theme == theme) return &t;
    return nullptr;
}
const HelmetUserData::ThemeFlags* HelmetUserData::Find(HelmType helm, ThemeIdentifier theme) const {
    return const_cast<HelmetUserData*>(this)->Find(helm, theme);
}
// The reference points into the helmet's vector, so adding another theme to the same helmet can
// invalidate it; use it at once and don't keep it.
HelmetUserData::ThemeFlags& HelmetUserData::Ensure(HelmType helm, ThemeIdentifier theme) {
    if (ThemeFlags* t = Find(helm, theme)) return *t;
    auto& list = _entries[helm];
    list.push_back(ThemeFlags{theme});
    return list.back();
}

bool HelmetUserData::IsThemeOwned(HelmType helm, ThemeIdentifier theme) const {
    const ThemeFlags* t = Find(helm, theme);
    return t && t->owned;
}
bool HelmetUserData::IsThemeActive(HelmType helm, ThemeIdentifier theme) const {
    const ThemeFlags* t = Find(helm, theme);
    return t && t->active;
}
bool HelmetUserData::IsThemeSeen(HelmType helm, ThemeIdentifier theme) const {
    const ThemeFlags* t = Find(helm, theme);
    return t && t->seen;
}

void HelmetUserData::SetThemeOwned(HelmType helm, ThemeIdentifier theme, bool on) {
    ThemeFlags& t = Ensure(helm, theme);
    if (t.owned != on) dirty = true;
    t.owned = on;
}
void HelmetUserData::SetThemeActive(HelmType helm, ThemeIdentifier theme, bool on) {
    // Other themes are switched off before this one is switched on, so two are never active
    // together here. With springoCoil active, activating springoMeadow clears springoCoil first.
    // Passing false leaves the others alone, and the helmet may end up with no active theme.
    if (on)
        for (auto& other : _entries[helm])
            if (other.theme != theme && other.active) {
                other.active = false;
                dirty = true;
            }
    ThemeFlags& t = Ensure(helm, theme);
    if (t.active != on) dirty = true;
    t.active = on;
}
void HelmetUserData::SetThemeSeen(HelmType helm, ThemeIdentifier theme, bool on) {
    ThemeFlags& t = Ensure(helm, theme);
    if (t.seen != on) dirty = true;
    t.seen = on;
}

ThemeIdentifier HelmetUserData::ActiveTheme(HelmType helm) const {
    auto it = _entries.find(helm);
    if (it == _entries.end()) return ThemeIdentifier::none;
    for (const auto& t : it->second)
        if (t.active) return t.theme;
    return ThemeIdentifier::none;
}

std::string HelmetUserData::ToString() const {
    using savetext::FormatBool;
    std::string out;
    for (const auto& [helm, themes] : _entries) {
        // An empty string marks the first helmet. This works because each helmet writes at least
        // its name and '=', even when its theme list is empty.
        if (!out.empty()) out += ';';
        out += engine::EnumName(helm);
        out += '=';
        for (size_t i = 0; i < themes.size(); ++i) {
            if (i) out += ',';
            const auto& t = themes[i];
            out += engine::EnumName(t.theme);
            out += '#';
            out += FormatBool(t.owned);
            out += ':';
            out += FormatBool(t.active);
            out += ':';
            out += FormatBool(t.seen);
        }
    }
    return out;
}

void HelmetUserData::Parse(std::string_view text) {
    _entries.clear();
    for (std::string_view item : savetext::Split(text, ';')) {
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        // An item without '=' ends up like one with an unknown helmet name, so past the check
        // below eq is a real position and the text after it can be cut out.
        const auto helm = eq == std::string_view::npos
                              ? std::nullopt
                              : savetext::ParseEnumIgnoreCase<HelmType>(item.substr(0, eq));
        if (!helm) {
            engine::Log::Error("HelmetCustomizationData parse failed for item ERROR = ", item);
            continue;
        }
        // Themes are collected here first, so an item that fails halfway leaves _entries as it
        // was.
        std::vector<ThemeFlags> themes;
        bool failed = false;
        for (std::string_view entry : savetext::Split(item.substr(eq + 1), ',')) {
            if (entry.empty()) continue;
            const auto parts = savetext::Split(entry, '#');
            const auto theme =
                parts.size() == 2 ? savetext::ParseEnumIgnoreCase<ThemeIdentifier>(parts[0]) : std::nullopt;
            if (!theme) {
                failed = true;
                break;
            }
            const auto flags = savetext::Split(parts[1], ':');
            // A wrong number of flags costs only this theme, while an unknown theme name or an
            // unreadable flag discards the helmet's whole item.
            if (flags.size() != 3) {
                engine::Log::Error("Incorrect number of values for a specific theme.");
                continue;
            }
            const auto owned = savetext::ParseBool(flags[0]);
            const auto active = savetext::ParseBool(flags[1]);
            const auto seen = savetext::ParseBool(flags[2]);
            if (!owned || !active || !seen) {
                failed = true;
                break;
            }
            themes.push_back(ThemeFlags{*theme, *owned, *active, *seen});
        }
        if (failed) {
            engine::Log::Error("HelmetCustomizationData parse failed for item ERROR = ", item);
            continue;
        }
        auto& list = _entries[*helm];
        // The last record of a theme wins, within an item or across two items for one helmet.
        // After springoCoil#True:False:True and then springoCoil#False:False:True, one record is
        // left, not owned but seen.
        for (auto& t : themes) {
            bool replaced = false;
            for (auto& existing : list)
                if (existing.theme == t.theme) {
                    existing = t;
                    replaced = true;
                }
            if (!replaced) list.push_back(t);
        }
    }
}

} // namespace game
