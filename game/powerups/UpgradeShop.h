#pragma once
// The upgrade shop ("UpgradesUI_shop"): one row per power-up kind of the upgrade table. The
// permanent section (flypack, shield, coin magnet, 2x multiplier) shows the tier reached and the
// price of the next; the single-use section (mystery box, score booster, headstart) the price of
// one and the stock. Buying goes through the upgrade table's owner (IUpgradePurchase); a mystery
// box bought is queued as a chest and opened at once in the celebration popup.

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "game/common/PropType.h"
#include "game/meta/UIBaseScreen.h"

#include <vector>

namespace game {

class UpgradeShop : public UIBaseScreen {
public:
    static inline const std::vector<PropType> kPermanent{PropType::flypack, PropType::shield, PropType::coinmagnet,
                                                         PropType::doubleMultiplier};
    static inline const std::vector<PropType> kSingleUse{PropType::chest, PropType::scorebooster,
                                                         PropType::headstart2000};
    /// The price the row shows: the next tier's, or one item's; -1 when the row has no price.
    static int ShownPrice(PropType kind, int currentTier);
    /// A permanent row stops offering at the last tier.
    static bool IsMaxed(PropType kind, int currentTier);

    struct Row {
        PropType kind = PropType::_notset;
        engine::UILabel* name = nullptr;
        engine::UILabel* helper = nullptr;
        engine::UIButton* buy = nullptr;
        std::vector<engine::UIWidget*> tiers;
    };
    const std::vector<Row>& rows() const { return rows_; }

    void Init() override;
    void Show() override;
    void Buy(PropType kind);
    const char* TypeName() const override { return "UpgradeShop"; }

private:
    void Refresh();
    void AddHeader(engine::Transform& list, const char* title, const char* description);
    void AddRow(engine::Transform& list, PropType kind);
    std::vector<Row> rows_;
};

} // namespace game
