#pragma once
// The coin box ("CoinsUI_shop"), opened from the main menu's coin counter: the player's coins and
// keys and the free-coins video. There is no store behind it on the desktop, so it sells nothing.

#include "engine/core/Event.h"
#include "game/meta/UIBaseScreen.h"

namespace game {

class CoinsShopScreen : public UIBaseScreen {
public:
    /// Rewarded video 0 with network, else "NoNetworkPopup"; the popup of its reward follows.
    void FreeCoinsOnClick();
    /// The balances shown, from the profile.
    void Refresh();

    void Init() override;
    void Show() override;
    const char* TypeName() const override { return "CoinsShopScreen"; }

private:
    engine::ScopedConnection popupLink_;
};

} // namespace game
