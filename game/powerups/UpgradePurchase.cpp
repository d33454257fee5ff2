/*
 * Prices and carries out a purchase against the profile and tells the missions about it.
 * PurchaseUpgrade checks price and balance before it touches anything, then hands out the goods,
 * reports, takes the coins and raises the event.
 */
#include "game/powerups/UpgradePurchase.h"

#include "game/meta/PlayerInfo.h"
#include "game/powerups/Upgrades.h"

#include <algorithm>

namespace game {

PlayerInfo& UpgradePurchase::profile() const {
    return profile_ ? *profile_ : PlayerInfo::Instance();
}

void UpgradePurchase::Report(TaskTarget target, int amount) {
    if (tasks_) tasks_->PlayerDidThis(target, amount, -1);
}

int UpgradePurchase::UpgradePrice(PropType kind) const {
    const Upgrade* row = Upgrades::Find(kind);
    if (!row) return -1;
    // A player at tier 2 pays pricesRaw[3]; goods without tiers use index 1, so their list needs
    // at least two entries.
    const int tier = row->numberOfTiers > 0 ? profile().GetCurrentTier(kind) + 1 : 1;
    return row->getPrice(tier);
}

PurchaseResult UpgradePurchase::PurchaseUpgrade(PropType kind) {
    // Read before the tier goes up, since afterwards UpgradePrice would give the following tier's
    // price.
    const int price = UpgradePrice(kind);
    if (price < 0) return PurchaseResult::NotForSale;
    PlayerInfo& p = profile();
    if (p.amountOfCoins() < price) return PurchaseResult::NotEnoughCurrency;
    switch (kind) {
    case PropType::doubleMultiplier:
    case PropType::coinmagnet:
    case PropType::flypack:
    case PropType::shield:
        p.IncreasePowerupTier(kind);
        Report(TaskTarget::SpendCoin, price);
        Report(TaskTarget::HaveUpgrades, 1);
        break;
    case PropType::headstart2000:
    case PropType::helmet:
    case PropType::scorebooster:
        p.IncreaseUpgradeAmount(kind, 1);
        Report(TaskTarget::SpendCoin, price);
        if (kind == PropType::headstart2000) Report(TaskTarget::HaveHeadStartLarge, 1);
        break;
    case PropType::chest:
        Report(TaskTarget::SpendCoin, price);
        Report(TaskTarget::BuyMysterybox, 1);
        break;
    default:
        return PurchaseResult::NotForSale;
    }
    // The balance is read again, so a change made during the reports is kept. Listeners of the
    // event then see the reduced balance.
    p.SetAmountOfCoins(std::max(p.amountOfCoins() - price, 0));
    OnUpgradePurchased(kind);
    return PurchaseResult::Success;
}

} // namespace game
