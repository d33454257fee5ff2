/*
 * Answers the profile's questions about prices, outfits and upgrades by looking up the static
 * tables at the time of the call, so nothing is cached here. A row that is not found comes back as
 * nullopt, or as 0 for the outfit count. Install makes the link in both directions.
 */
#include "game/startup/GameTables.h"

#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/Upgrades.h"

namespace game {
namespace {
// The cast goes by number, so an enumerator added to one enum needs the same value in the other.
ProfileTables::UnlockType ToProfile(Characters::UnlockType t) {
    // Both spell the table's numbers; the profile keeps its own enum to stay free of the catalogue.
    return static_cast<ProfileTables::UnlockType>(static_cast<int>(t));
}
} // namespace

std::optional<ProfileTables::PriceInfo> GameTables::Character(CharacterType character) const {
    const Characters::Model* m = Characters::Find(character);
    if (!m) return std::nullopt;
    return PriceInfo{ToProfile(m->unlockType), m->Price};
}

int GameTables::OutfitCount(CharacterType character) const {
    const auto* themes = CharacterThemes::TryGetCustomThemesForChar(character);
    // A character without a theme list and one with an empty list both give 0.
    return themes ? static_cast<int>(themes->size()) : 0;
}

std::optional<ProfileTables::PriceInfo> GameTables::Outfit(CharacterType character, int index) const {
    const CharacterTheme* t = CharacterThemes::GetThemeForCharacter(character, index);
    if (!t) return std::nullopt;
    return PriceInfo{ToProfile(t->unlockType), t->price};
}

std::optional<float> GameTables::UpgradeDuration(PropType type, int tier) const {
    const Upgrade* u = Upgrades::Find(type);
    // Tiers count from 0: with three durations, 0 to 2 are valid and 3 gives nullopt. Negative
    // tiers are refused before the cast to size_t, which would turn -1 into a huge index.
    if (!u || u->durations.empty() || tier < 0 || tier >= static_cast<int>(u->durations.size()))
        return std::nullopt;
    return u->durations[static_cast<size_t>(tier)];
}

std::optional<float> GameTables::UpgradeSpeed(PropType type) const {
    const Upgrade* u = Upgrades::Find(type);
    return u ? std::optional<float>(u->speed) : std::nullopt;
}

std::optional<float> GameTables::UpgradeLandSpeed(PropType type) const {
    const Upgrade* u = Upgrades::Find(type);
    return u ? std::optional<float>(u->landSpeed) : std::nullopt;
}

void GameTables::Install() {
    // Static because the profile is given a bare pointer, which must outlive this call.
    static const GameTables tables;
    PlayerInfo::SetTables(&tables);
    // The lambda asks the profile when it is called, so the source follows the current task set
    // instead of the one at installation.
    Upgrades::SetCurrentTaskSetSource([] { return PlayerInfo::Instance().currentTaskSet(); });
}

} // namespace game
