/*
 * Shows the profile's coin and key balances and starts the free-coins video. Init connects the
 * button and the popup signal; Show and the closing of the reward popup both lead to Refresh,
 * which copies the balances into the labels. The screen keeps no balance of its own.
 */
#include "game/meta/CoinsShopScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UILabel.h"
#include "game/meta/FreeRewardManager.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/UIScreenController.h"

namespace game {

void CoinsShopScreen::Init() {
    if (engine::UIButton* b = FindButton("Panel/FreeCoinsBtn"))
        b->onClick.Add([this] { FreeCoinsOnClick(); });
    // The reward is paid in its popup, over this screen: show the new balance when it closes.
    if (controller())
        popupLink_ = controller()->OnPopupClosed.Connect([this](const std::string& name) {
            // While the screen is not active the update can wait, because Show refreshes anyway.
            if (name == FreeRewardManager::kPopup && isActive()) Refresh();
        });
}

void CoinsShopScreen::Show() {
    UIBaseScreen::Show();
    Refresh();
}

void CoinsShopScreen::Refresh() {
    const PlayerInfo& p = PlayerInfo::Instance();
    auto set = [this](const char* path, int v) {
        // A path or label missing from the layout is passed over, so the other balance is still
        // written.
        if (engine::Transform* t = transform().Find(path))
            if (auto* l = t->gameObject()->GetComponent<engine::UILabel>()) l->SetText(std::to_string(v));
    };
    set("Panel/CoinBox/Coins", p.amountOfCoins());
    set("Panel/KeyBox/Keys", p.amountOfKeys());
}

void CoinsShopScreen::FreeCoinsOnClick() {
    KrellSdk& sdk = KrellSdk::Instance();
    // On false the player has already been given the notice, so no video is requested.
    if (!FreeRewardManager::AdsOnlineOrNotice(controller())) return;
    sdk.ShowRewardAd(0);
}

namespace {
const bool kCoinsShopScreenRegistered = [] {
    engine::ComponentRegistry::Declare<CoinsShopScreen>("CoinsShopScreen");
    return true;
}();
} // namespace

} // namespace game
