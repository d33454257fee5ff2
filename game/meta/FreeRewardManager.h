#pragma once
// The small free rewards handed out around the ads: the popup "GetFreeRewardPopup" that shows one
// (coins, keys, a head start or a score booster, or the doubled coins of a run) and pays it when
// the player takes it. FreeRewardManager holds what the popup is to show; a watched free-coins or
// free-keys video reaches it through IFreeRewardManager.

#include "engine/core/Component.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/common/IFreeRewardManager.h"
#include "game/meta/UIBaseScreen.h"

#include <functional>
#include <string>

namespace game {

struct FreeRewardPopupData {
    std::string popupDescription;
    FreeRewardType rewardType = FreeRewardType::notset;
    int num = 0;
    bool startGame = false;
    bool showAdDelay = false;
    bool useCloseBtn = false;
    std::function<void()> getCallback;
};

class UIScreenController;

class FreeRewardManager : public engine::Behaviour, public IFreeRewardManager {
public:
    static constexpr const char* kPopup = "GetFreeRewardPopup";
    static constexpr int kFreeCoins = 200;

    /// The scene object "FreeRewardManager", created on first use.
    static FreeRewardManager& Instance();
    /// The network check every ad button makes first: true when the ads can be reached, otherwise
    /// "NoNetworkPopup" is pushed on `c` (when it has one) and false returned.
    static bool AdsOnlineOrNotice(UIScreenController* c);

    /// Fills the popup's data for `type` and pushes the popup (when the screen controller exists).
    void SetFreeRewardType(FreeRewardType type, std::function<void()> callback);
    const FreeRewardPopupData& GetRewardPopupData() const { return _popupData; }
    /// A free-coins (viewcoins) or free-keys (viewkeys) video was watched: offer its reward.
    void RewardedVideoWatched(FreeRewardType type) override { SetFreeRewardType(type, nullptr); }

    /// The run's coins, for the doubled-coins reward (the composition root sets it; none: 0).
    std::function<int()> runCoins;

    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "FreeRewardManager"; }

private:
    FreeRewardPopupData _popupData;
};

class GetFreeRewardPopup : public UIBaseScreen {
public:
    engine::UILabel* FreeMessageLabel = nullptr; ///< "Panel/FreeMessageLabel"
    engine::UISprite* ShowRewardIcon = nullptr;  ///< "Panel/RewardIcon"
    engine::UIButton* getBtn = nullptr;
    engine::UIButton* closeBtn = nullptr;
    float delayGiftClick = 0.0f;
    bool isRewardShowing = false;
    FreeRewardPopupData popupData;

    /// Pays the reward, runs the callback and closes (only once the popup has been shown).
    void GetOnClick();
    /// Closes; a start-game reward starts the run without its bonus.
    void CloseOnClick();

    /// The back key: as the close button (a start-game reward still starts the run).
    bool HandleBackKey() override;

    void Init() override;
    void Show() override;
    void Hide() override;
    /// Space or Enter takes the reward, from the frame after the one that opened the popup.
    void Update() override;
    const char* TypeName() const override { return "GetFreeRewardPopup"; }

private:
    int64_t shownFrame_ = -1;
};

} // namespace game
