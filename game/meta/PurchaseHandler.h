#pragma once
// Buying from the catalogue: characters and their outfits, helmets and their themes, paid with
// coins or keys as the tables say. A purchase that cannot be paid changes nothing; a paid one
// reports the spending to the missions and leaves the profile dirty for the caller to save.
//
// The consumable goods of the upgrade table (single-use helmets among them) are bought through
// IUpgradePurchase, which the upgrade owner implements.

#include "game/common/CatalogueTypes.h"
#include "game/common/ITasksManager.h"
#include "game/common/PropType.h"

namespace game {

class PlayerInfo;

enum class PurchaseResult {
    Success,
    NotEnoughCurrency, ///< the balance is below the price (the shop offers more coins or keys)
    NotForSale,        ///< already owned, unknown, or a kind of unlock no money buys
};

/// One upgrade-table purchase (a tier of a power-up or one single-use item).
class IUpgradePurchase {
public:
    virtual ~IUpgradePurchase() = default;
    /// The price of the next purchase of `kind` (the next tier, or one item); -1 when not priced.
    virtual int UpgradePrice(PropType kind) const = 0;
    virtual PurchaseResult PurchaseUpgrade(PropType kind) = 0;
};

/// No upgrade owner wired: nothing is priced and nothing can be bought.
class NullUpgradePurchase final : public IUpgradePurchase {
public:
    int UpgradePrice(PropType) const override { return -1; }
    PurchaseResult PurchaseUpgrade(PropType) override { return PurchaseResult::NotForSale; }
};

class PurchaseHandler {
public:
    /// Null profile: PlayerInfo::Instance(); null tasks: missions hear nothing.
    explicit PurchaseHandler(PlayerInfo* profile = nullptr, ITasksManager* tasks = nullptr)
        : profile_(profile), tasks_(tasks) {}

    /// Outfit `themeIndex` (1 = first listed) or, for 0, the character itself. A character is
    /// granted its price in symbols, so ownership stays "symbols >= price".
    PurchaseResult PurchaseCharacter(CharacterType character, int themeIndex);
    /// Theme `themeIndex` of the helmet (1 = first listed) or, for 0, the helmet itself.
    PurchaseResult PurchaseHelmetTheme(HelmType helmet, int themeIndex);

    /// What an outfit or character costs and in what; `known` false for nothing in the tables.
    struct Price {
        bool known = false;
        int amount = 0;
        bool keys = false;    ///< paid in keys (else coins)
        bool payable = false; ///< coins or keys buy it (symbols and free ones are not sold)
    };
    static Price CharacterPrice(CharacterType character, int themeIndex);
    static Price HelmetPrice(HelmType helmet, int themeIndex);

    bool IsCharacterOwned(CharacterType character, int themeIndex) const;
    bool IsHelmetOwned(HelmType helmet, int themeIndex) const;

private:
    PlayerInfo& profile() const;
    ITasksManager& tasks() const;
    /// Takes `price` from the coins or keys and reports it; false (nothing taken) when short.
    bool Pay(const Price& price);
    PlayerInfo* profile_ = nullptr;
    ITasksManager* tasks_ = nullptr;
};

} // namespace game
