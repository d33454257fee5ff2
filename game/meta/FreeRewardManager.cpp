/*
 * Offers one free reward in a popup, pays it when taken and runs a follow-up callback.
 * SetFreeRewardType builds the popup's data, stores it in the manager and only then pushes the
 * popup, whose Show takes its own copy, so a later offer doesn't alter the copy already taken.
 * GetOnClick and CloseOnClick end a showing, and both act only while isRewardShowing is set and
 * clear it first. The startGame flag decides the rest: such a reward pays an upgrade and runs its
 * callback even when refused, while the others pay coins or keys.
 */
#include "game/meta/FreeRewardManager.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/UIScreenController.h"

namespace game {
namespace {
FreeRewardManager* g_manager = nullptr;

// Puts n in place of the first "{0}": " {0} Coins Reward" with 200 gives " 200 Coins Reward". A
// format without the mark comes back unchanged.
std::string CoinsText(const char* format, int n) {
    std::string s = format;
    const size_t at = s.find("{0}");
    if (at != std::string::npos) s.replace(at, 3, std::to_string(n));
    return s;
}
} // namespace

// ---- FreeRewardManager ----

bool FreeRewardManager::AdsOnlineOrNotice(UIScreenController* c) {
    if (KrellSdk::Instance().HasNetwork()) return true;
    // With a null controller, or one that doesn't know the popup, no notice appears, but the
    // caller still gets false.
    if (c && c->IsKnown("NoNetworkPopup")) c->PushPopup("NoNetworkPopup");
    return false;
}

// Nothing here assigns g_manager after AddComponent, so the last line relies on the new
// component's Awake having run by then.
FreeRewardManager& FreeRewardManager::Instance() {
    if (!g_manager) g_manager = engine::Scene::Current().FindObjectOfType<FreeRewardManager>(true);
    if (!g_manager)
        engine::Scene::Current().CreateGameObject("FreeRewardManager")->AddComponent<FreeRewardManager>();
    return *g_manager;
}

void FreeRewardManager::Awake() {
    // The first instance to wake stays registered; a later duplicate doesn't replace it.
    if (!g_manager) g_manager = this;
}

void FreeRewardManager::OnDestroy() {
    // Destroying a duplicate leaves the registered pointer alone. Once the registered one goes,
    // the next Instance() call searches the scene again instead of using a dangling pointer.
    if (g_manager == this) g_manager = nullptr;
}

// The data is replaced as a whole on each call, so nothing of an earlier offer, its callback
// included, carries over.
void FreeRewardManager::SetFreeRewardType(FreeRewardType type, std::function<void()> callback) {
    FreeRewardPopupData d;
    d.getCallback = std::move(callback);
    d.rewardType = type;
    auto fill = [&d](std::string text, int num, bool startGame, bool showAdDelay, bool useCloseBtn) {
        d.popupDescription = std::move(text);
        d.num = num;
        d.startGame = startGame;
        d.showAdDelay = showAdDelay;
        d.useCloseBtn = useCloseBtn;
    };
    switch (type) {
    case FreeRewardType::coins:
        fill(CoinsText(" {0} Coins Reward", kFreeCoins), kFreeCoins, false, true, true);
        break;
    case FreeRewardType::keys:
        fill("1 Gem Reward", 1, false, true, true);
        break;
    case FreeRewardType::viewcoins:
        fill(CoinsText(" {0} Coins Reward", kFreeCoins), kFreeCoins, false, false, false);
        break;
    case FreeRewardType::viewkeys:
        fill("2 Gems Reward", 2, false, false, false);
        break;
    case FreeRewardType::doublecoins: {
        // The amount is read when the offer is made; an unset runCoins gives "0 Coins Reward".
        const int n = runCoins ? runCoins() : 0;
        fill(CoinsText("{0} Coins Reward", n), n, false, false, false);
        break;
    }
    // This type and scorebooster are the two with startGame set, which sends GetOnClick to the
    // upgrade branch and lets CloseOnClick run the callback.
    case FreeRewardType::headstart2000:
        fill("1 headstart2000 Reward", 1, true, false, true);
        break;
    case FreeRewardType::scorebooster:
        fill("1 scorebooster Reward", 1, true, false, true);
        break;
    case FreeRewardType::notset:
        // Only the callback is kept.
        d.rewardType = FreeRewardType::notset;
        break;
    }
    // Must come before the push, because Show reads the data back from the manager. Without a
    // screen controller the data is still stored, but no popup opens.
    _popupData = std::move(d);
    if (UIScreenController* c = UIScreenController::Instance()) c->PushPopup(kPopup);
}

// ---- GetFreeRewardPopup ----

void GetFreeRewardPopup::Init() {
    // A child that isn't found leaves its pointer null, which is why Show tests the label, icon
    // and close button before using them.
    if (engine::Transform* t = transform().Find("Panel/FreeMessageLabel"))
        FreeMessageLabel = t->gameObject()->GetComponent<engine::UILabel>();
    if (engine::Transform* t = transform().Find("Panel/RewardIcon"))
        ShowRewardIcon = t->gameObject()->GetComponent<engine::UISprite>();
    getBtn = FindButton("Panel/GetBtn");
    closeBtn = FindButton("Panel/CloseBtn");
    if (getBtn) getBtn->onClick.Add([this] { GetOnClick(); });
    if (closeBtn) closeBtn->onClick.Add([this] { CloseOnClick(); });
}

void GetFreeRewardPopup::Show() {
    UIBaseScreen::Show();
    isRewardShowing = true;
    // Update compares against this frame number to ignore a confirm key pressed in the opening
    // frame.
    shownFrame_ = engine::Time::frameCount();
    popupData = FreeRewardManager::Instance().GetRewardPopupData();
    if (FreeMessageLabel) FreeMessageLabel->SetText(popupData.popupDescription);
    if (closeBtn) closeBtn->gameObject()->SetActive(popupData.useCloseBtn);
    if (ShowRewardIcon) {
        // Types not named in the chain, such as the plain, watched and doubled coins, fall through
        // to the coin icon.
        const FreeRewardType t = popupData.rewardType;
        ShowRewardIcon->sprite = t == FreeRewardType::headstart2000  ? "icon_headstart"
                                 : t == FreeRewardType::scorebooster ? "icon_scorebooster"
                                 : t == FreeRewardType::keys || t == FreeRewardType::viewkeys ? "icon_key"
                                                                                              : "icon_coin";
    }
}

void GetFreeRewardPopup::Hide() {
    isRewardShowing = false;
    UIBaseScreen::Hide();
}

void GetFreeRewardPopup::Update() {
    // The key that opened the offer from the menu must not also take it.
    if (!isRewardShowing || engine::Time::frameCount() == shownFrame_) return;
    // A confirm press counts only while this popup is the current one, so a popup on top of it
    // doesn't pay this reward by accident.
    if (!controller() || controller()->GetCurrentPopupName() != screenName()) return;
    if (controller()->Options().Bindings().ConfirmPressed()) GetOnClick();
}

bool GetFreeRewardPopup::HandleBackKey() {
    if (!isRewardShowing) return true;
    if (popupData.useCloseBtn) {
        CloseOnClick();
        return true;
    }
    // A reward without a way to refuse it (a watched video's) is taken, not lost.
    GetOnClick();
    return true;
}

void GetFreeRewardPopup::GetOnClick() {
    if (!isRewardShowing) return;
    isRewardShowing = false; // one payout per showing, however fast the taps come
    PlayerInfo& p = PlayerInfo::Instance();
    const FreeRewardPopupData d = popupData; // the callback may open this popup again
    // Start-game rewards raise an upgrade count; the others change the coin or key balance. The
    // callback at the end runs in both cases, with or without network.
    if (d.startGame) {
        UIScreenController::isGetBtnPressed = true;
        // Without network the run still starts, without its bonus.
        if (KrellSdk::Instance().HasNetwork())
            p.IncreaseUpgradeAmount(d.rewardType == FreeRewardType::headstart2000 ? PropType::headstart2000
                                                                                  : PropType::scorebooster,
                                    d.num);
    } else {
        switch (d.rewardType) {
        case FreeRewardType::coins:
        case FreeRewardType::viewcoins:
            engine::Log::Info("Coins granted: ", d.num, " free reward");
            p.SetAmountOfCoins(p.amountOfCoins() + d.num);
            break;
        case FreeRewardType::keys:
        case FreeRewardType::viewkeys:
            p.SetAmountOfKeys(p.amountOfKeys() + d.num);
            break;
        default:
            break; // the doubled coins are paid by the game-over screen, not here
        }
    }
    // Saved before the popup closes and the callback runs, so the payout doesn't depend on what
    // the callback does next.
    p.SaveIfDirty();
    // Only the two watched-video rewards are reported, with texts such as "200 coins" or "2 keys".
    if (d.rewardType == FreeRewardType::viewcoins)
        KrellSdk::Instance().RewardGranted(0, std::to_string(d.num) + " coins");
    else if (d.rewardType == FreeRewardType::viewkeys)
        KrellSdk::Instance().RewardGranted(1, std::to_string(d.num) + " keys");
    // Closing comes before the callback. If the callback pushed this popup again first, the close
    // would hit the new showing.
    if (controller()) controller()->ClosePopup(*this);
    if (d.getCallback) d.getCallback();
}

void GetFreeRewardPopup::CloseOnClick() {
    if (!isRewardShowing) return;
    isRewardShowing = false;
    const FreeRewardPopupData d = popupData;
    if (controller()) controller()->ClosePopup(*this);
    // Refusing a start-game reward still starts the run through its callback; for the other types
    // a refusal runs nothing.
    if (d.startGame && d.getCallback) d.getCallback();
}

namespace {
// The initializer runs during static initialization and registers both components under their
// names, with delayGiftClick as a named field of the popup.
const bool kFreeRewardManagerRegistered = [] {
    engine::ComponentRegistry::Declare<FreeRewardManager>("FreeRewardManager");
    engine::ComponentRegistry::Declare<GetFreeRewardPopup>("GetFreeRewardPopup")
        .Field("delayGiftClick", &GetFreeRewardPopup::delayGiftClick);
    return true;
}();
} // namespace

} // namespace game
