/*
 * Looks up what a character, outfit, helmet or helmet theme costs, checks ownership against the
 * profile, takes the coins or keys and records the unlock. A purchase runs in a fixed order:
 * price, ownership, payment, grant. Payment is the last step that can refuse, so a refused
 * purchase has taken nothing and granted nothing. The tables are read through static lookups,
 * while balances and unlocks live in the profile.
 */
#include "game/meta/PurchaseHandler.h"

#include "engine/core/Log.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/meta/PlayerInfo.h"

namespace game {

PlayerInfo& PurchaseHandler::profile() const {
    // Resolved at each call, so constructing a handler does not touch the singleton.
    return profile_ ? *profile_ : PlayerInfo::Instance();
}

ITasksManager& PurchaseHandler::tasks() const {
    // One shared do-nothing instance; being static, it outlives the call and the returned
    // reference stays valid.
    static NullTasksManager none;
    return tasks_ ? *tasks_ : none;
}

// An index of 1 or more selects an outfit; 0 and below price the character itself. When the lookup
// fails, the default Price goes back with `known` and `payable` both false.
PurchaseHandler::Price PurchaseHandler::CharacterPrice(CharacterType character, int themeIndex) {
    Price p;
    Characters::UnlockType type = Characters::UnlockType::free;
    if (themeIndex >= 1) {
        const CharacterTheme* t = CharacterThemes::GetThemeForCharacter(character, themeIndex);
        if (!t) return p;
        p.amount = t->price;
        type = t->unlockType;
    } else {
        const Characters::Model* m = Characters::Find(character);
        if (!m) return p;
        p.amount = m->Price;
        type = m->unlockType;
    }
    p.known = true;
    p.keys = type == Characters::UnlockType::keys;
    // An entry priced 10 in keys gives keys and payable true; one unlocked by symbols keeps its
    // amount but stays not payable.
    p.payable = type == Characters::UnlockType::coins || p.keys;
    return p;
}

PurchaseHandler::Price PurchaseHandler::HelmetPrice(HelmType helmet, int themeIndex) {
    Price p;
    Helmets::UnlockType type = Helmets::UnlockType::free;
    if (themeIndex >= 1) {
        const HelmetThemes::HelmetTheme* t = HelmetThemes::GetTheme(helmet, themeIndex);
        if (!t) return p;
        p.amount = t->price;
        type = t->unlockType;
    } else {
        const Helmets::Helm* h = Helmets::Find(helmet);
        if (!h) return p;
        p.amount = h->price;
        type = h->unlockType;
    }
    p.known = true;
    p.keys = type == Helmets::UnlockType::keys;
    p.payable = type == Helmets::UnlockType::coins || p.keys;
    return p;
}

bool PurchaseHandler::IsCharacterOwned(CharacterType character, int themeIndex) const {
    // An outfit counts as owned only together with its character, so an unlocked outfit of an
    // incomplete character still reports false.
    if (!profile().IsCollectionComplete(character)) return false;
    return themeIndex <= 0 || profile().IsThemeUnlockedForCharacter(character, themeIndex);
}

bool PurchaseHandler::IsHelmetOwned(HelmType helmet, int themeIndex) const {
    const Helmets::Helm* h = Helmets::Find(helmet);
    const bool helmOwned =
        (h && h->unlockType == Helmets::UnlockType::alwaysUnlocked) || profile().IsHelmetUnlocked(helmet);
    if (themeIndex <= 0) return helmOwned;
    // Unlike outfits, a theme's answer ignores `helmOwned`, which is why PurchaseHelmetTheme
    // checks the helmet separately. Themes are recorded by identifier, not by index.
    return profile().helmetUserData().IsThemeOwned(helmet,
                                                   HelmetThemes::GetThemeIdentifier(helmet, themeIndex));
}

// Anything not priced in keys is charged as coins, so callers must have checked `payable` first. A
// balance equal to the price is enough: 100 coins pay for 100 and leave 0.
bool PurchaseHandler::Pay(const Price& price) {
    PlayerInfo& p = profile();
    if (price.keys) {
        if (p.amountOfKeys() < price.amount) return false;
        tasks().PlayerDidThis(TaskTarget::SpendKeys, price.amount, -1);
        p.SetAmountOfKeys(p.amountOfKeys() - price.amount);
    } else {
        if (p.amountOfCoins() < price.amount) return false;
        tasks().PlayerDidThis(TaskTarget::SpendCoin, price.amount, -1);
        // The balance is read again after the report, so coins added while the missions handle it
        // are not overwritten.
        p.SetAmountOfCoins(p.amountOfCoins() - price.amount);
    }
    return true;
}

PurchaseResult PurchaseHandler::PurchaseCharacter(CharacterType character, int themeIndex) {
    const Price price = CharacterPrice(character, themeIndex);
    if (!price.known) return PurchaseResult::NotForSale;
    if (!price.payable) {
        // The lookups can be dereferenced here because `known` means the same lookup has just
        // succeeded.
        const Characters::UnlockType type =
            themeIndex >= 1 ? CharacterThemes::GetThemeForCharacter(character, themeIndex)->unlockType
                            : Characters::Find(character)->unlockType;
        engine::Log::Warning("Cannot buy character with unlocktype: ", engine::EnumName(type));
        return PurchaseResult::NotForSale;
    }
    // The shop never offers what is owned; a second tap that got through must not charge twice.
    if (IsCharacterOwned(character, themeIndex)) return PurchaseResult::NotForSale;
    // An outfit is worn by its character: one not owned yet cannot be dressed.
    if (themeIndex >= 1 && !profile().IsCollectionComplete(character)) return PurchaseResult::NotForSale;
    if (!Pay(price)) return PurchaseResult::NotEnoughCurrency;
    // Only a character bought with coins reports its own task target; outfits and key purchases
    // skip it.
    if (!price.keys && themeIndex <= 0)
        if (const Characters::Model* m = Characters::Find(character);
            m && m->taskTargetKey != TaskTarget::none)
            tasks().PlayerDidThis(m->taskTargetKey, 1, -1);
    if (themeIndex >= 1)
        profile().UnlockTheme(character, themeIndex);
    else
        profile().CollectSymbol(character, price.amount);
    return PurchaseResult::Success;
}

PurchaseResult PurchaseHandler::PurchaseHelmetTheme(HelmType helmet, int themeIndex) {
    const Price price = HelmetPrice(helmet, themeIndex);
    if (!price.known) return PurchaseResult::NotForSale;
    if (!price.payable) {
        const Helmets::UnlockType type = themeIndex >= 1
                                             ? HelmetThemes::GetTheme(helmet, themeIndex)->unlockType
                                             : Helmets::Find(helmet)->unlockType;
        engine::Log::Warning("Cannot buy helmet with unlocktype: ", engine::EnumName(type));
        return PurchaseResult::NotForSale;
    }
    if (IsHelmetOwned(helmet, themeIndex)) return PurchaseResult::NotForSale;
    // Index 0 asks about the helmet itself. An alwaysUnlocked helmet passes without a profile
    // entry, so its themes can be bought straight away.
    if (themeIndex >= 1 && !IsHelmetOwned(helmet, 0)) return PurchaseResult::NotForSale;
    if (!Pay(price)) return PurchaseResult::NotEnoughCurrency;
    if (themeIndex >= 1)
        profile().UnlockTheme(helmet, HelmetThemes::GetThemeIdentifier(helmet, themeIndex));
    else
        profile().UnlockHelmet(helmet);
    return PurchaseResult::Success;
}

} // namespace game
