#pragma once
// Buying from the upgrade table: a tier of a power-up (it then lasts longer) or one single-use
// item (a helmet, a headstart, a score booster, a mystery box). The price comes from the table at
// the player's next tier; a purchase the coins do not cover changes nothing and reports nothing.

#include "engine/core/Event.h"
#include "game/common/ITasksManager.h"
#include "game/meta/PurchaseHandler.h"

namespace game {

class PlayerInfo;

class UpgradePurchase final : public IUpgradePurchase {
public:
    /// Null profile: PlayerInfo::Instance(); null tasks: missions hear nothing.
    explicit UpgradePurchase(PlayerInfo* profile = nullptr, ITasksManager* tasks = nullptr)
        : profile_(profile), tasks_(tasks) {}

    /// The next tier's price for a tiered kind, one item's for the others; -1 when the table has
    /// no price for it (no row, or past the last tier).
    int UpgradePrice(PropType kind) const override;
    /// The coins are taken (never below 0) and the profile is left dirty for the caller to save.
    /// A mystery box is only paid for here: the shop row queues its chest.
    PurchaseResult PurchaseUpgrade(PropType kind) override;

    /// A purchase went through (the shop rows refresh).
    engine::Event<PropType> OnUpgradePurchased;

private:
    PlayerInfo& profile() const;
    void Report(TaskTarget target, int amount);
    PlayerInfo* profile_ = nullptr;
    ITasksManager* tasks_ = nullptr;
};

} // namespace game
