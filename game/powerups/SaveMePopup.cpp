/*
 * Runs the revive offer from Show until one outcome closes it. Show starts the Clock coroutine and
 * lays out the buttons. Keys or a rewarded video then lead to GrantRevive, while the cancel
 * button, the back key, Gameover or the clock lead to Decline. Both ends clear open_ before doing
 * anything else, so the first outcome wins and later ones return without effect. A revive raises
 * the next price; a decline puts it back to 1.
 */
#include "game/powerups/SaveMePopup.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/meta/IngameScreen.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/Revive.h"
#include "game/powerups/SaveMeManager.h"

#include <algorithm>
#include <cstdio>

namespace game {

IRewardedAds*& SaveMePopup::ads() {
    static IRewardedAds* a = nullptr;
    return a;
}

// Widgets missing from the scene stay null, and each later use tests for that, so a popup with
// fewer widgets still runs its clock and can be declined.
void SaveMePopup::Init() {
    auto label = [this](const char* path) -> engine::UILabel* {
        engine::Transform* t = transform().Find(path);
        return t ? t->gameObject()->GetComponent<engine::UILabel>() : nullptr;
    };
    if (engine::Transform* t = transform().Find("Panel/Clock"))
        clockSprite = t->gameObject()->GetComponent<engine::UIProgressBar>();
    timeLabel = label("Panel/Clock/Time");
    saveMeButtonLabel = label("Panel/UseKeysBtn/Label");
    saveMePrice = label("Panel/UseKeysBtn/Price");
    if (saveMeButtonLabel) saveMeButtonLabel->SetText(engine::Strings::Get("SAVE_ME_POPUP_BUTTON_LABEL"));
    UseKeysBtn = FindButton("Panel/UseKeysBtn");
    WatchVideoBtn = FindButton("Panel/WatchVideoBtn");
    CancelBtn = FindButton("Panel/Cancel");
    if (UseKeysBtn) UseKeysBtn->onClick.Add([this] { OnUseKeys(); });
    if (WatchVideoBtn) WatchVideoBtn->onClick.Add([this] { OnWatchVideo(); });
    if (CancelBtn) CancelBtn->onClick.Add([this] { CloseSaveMe(); });
}

void SaveMePopup::Show() {
    UIBaseScreen::Show();
    open_ = true;
    // Disabled at once; Clock enables it again when less than 9 of the 10 seconds are left.
    if (CancelBtn) CancelBtn->interactable = false;
    StartCoroutine(Clock());
    SetIngamePauseButton(false);
    const bool video = ads() && ads()->IsRewardedVideoAvailable(kVideoPlacement);
    // Without a video the key button takes the middle on its own.
    if (WatchVideoBtn) {
        WatchVideoBtn->gameObject()->SetActive(video);
        WatchVideoBtn->position = {-60.0f, -100.0f};
    }
    if (UseKeysBtn) {
        UseKeysBtn->gameObject()->SetActive(true);
        UseKeysBtn->position = {video ? 90.0f : 0.0f, -100.0f};
    }
    if (saveMePrice) saveMePrice->SetText(std::to_string(SaveMeManager::GetNumberOfKeysToSaveMe()));
}

void SaveMePopup::SetIngamePauseButton(bool visible) {
    UIScreenController* c = controller();
    // The HUD is reached only while it is the top screen, and the cast gives null if the cached
    // screen is of another type. Either case is logged and leaves the pause button as it was.
    auto* hud = c && c->GetTopScreenName() == "IngameUI"
                    ? dynamic_cast<IngameScreen*>(c->GetScreenFromCache("IngameUI"))
                    : nullptr;
    if (!hud) {
        engine::Log::Info("IngameScreen == NULL");
        return;
    }
    hud->SetPauseButtonVisibility(visible);
}

engine::Sequence SaveMePopup::Clock() {
    timeLeft = ANIMATION_DURATION;
    while (true) {
        // The count runs a little past zero while the shown fill is clamped at 0, so the clock
        // rests on 00:00:00 for about 0.2 s before the offer is declined.
        if (timeLeft <= -0.2f) {
            Decline();
            co_return;
        }
        const float fill = std::clamp(timeLeft / ANIMATION_DURATION, 0.0f, 1.0f);
        if (!clockSprite) {
            engine::Log::Warning("ClockSprite == NULL");
        } else {
            clockSprite->value = fill;
            char text[16];
            // The cast drops the fraction: 10.0 s left shows 10, 9.99 shows 09 and 0.5 shows 00.
            // The clamp on fill keeps the number within 0 to 10, so the text fits the buffer.
            std::snprintf(text, sizeof text, "00:00:%02d", static_cast<int>(fill * 10.0f));
            if (timeLabel) timeLabel->SetText(text);
        }
        timeLeft -= engine::Time::deltaTime();
        // Greyed while it is deaf, so a tap that does nothing is seen to do nothing.
        if (CancelBtn) CancelBtn->interactable = CancelAllowed();
        co_await engine::NextFrame();
    }
}

// The price is read once, so the keys taken and the amount reported to the tasks agree. With 5
// keys and a price of 2, 3 keys remain and GrantRevive raises the next price to 4.
void SaveMePopup::OnUseKeys() {
    if (!open_) return;
    const int price = SaveMeManager::GetNumberOfKeysToSaveMe();
    PlayerInfo& p = PlayerInfo::Instance();
    if (price > p.amountOfKeys()) return; // the clock goes on
    p.SetAmountOfKeys(p.amountOfKeys() - price);
    if (UIScreenController* c = controller()) c->Tasks().PlayerDidThis(TaskTarget::SpendKeys, price, -1);
    ++keyRevives;
    GrantRevive();
}

void SaveMePopup::OnWatchVideo() {
    // Availability is asked again because Show read it just once and it may have changed since.
    // Nothing is granted here: the revive waits for ReviveGameSuc.
    if (!open_ || !ads() || !ads()->IsRewardedVideoAvailable(kVideoPlacement)) return;
    ads()->ShowRewardedVideo(kVideoPlacement);
}

void SaveMePopup::ReviveGameSuc() {
    // The rewarded video's answer (the key button pays first and grants directly).
    if (!open_) return;
    ++videoRevives;
    KrellSdk::Instance().RewardGranted(kVideoPlacement, "revive");
    GrantRevive();
}

// The common end of both paid paths. The price goes up after the revive is sent, so the sum
// already paid is not affected and the next offer in the run costs double.
void SaveMePopup::GrantRevive() {
    if (!open_) return;
    open_ = false;
    SetIngamePauseButton(true);
    if (Revive* r = Revive::Instance())
        r->SendRevive();
    else
        engine::Log::Error("SaveMePopup: no Revive in the scene");
    SaveMeManager::IncrementNumberOfUsedKeys();
    if (controller()) controller()->ClosePopup(*this);
}

void SaveMePopup::CloseSaveMe() {
    // Not during the offer's first second: that tap was meant for the run.
    if (!CancelAllowed()) {
        engine::Log::Info("SaveMePopup: cancel ignored during the offer's first second");
        return;
    }
    Decline();
}

bool SaveMePopup::HandleBackKey() {
    Decline();
    return true;
}

// Sends the skip to Revive after closing the popup, then resets the price: after two revives it
// stood at 4 and returns to 1.
void SaveMePopup::Decline() {
    if (!open_) return;
    open_ = false;
    if (controller()) controller()->ClosePopup(*this);
    if (Revive* r = Revive::Instance()) r->SendSkipRevive();
    SaveMeManager::ResetSaveMeForNewRun();
}

// The open_ test comes before the time scale is touched, so an answer arriving after the offer has
// ended cannot change the speed of a run in progress.
void SaveMePopup::Gameover() {
    if (!open_) return;
    engine::Time::SetTimeScale(1.0f);
    Decline();
}

namespace {
const bool kSaveMePopupRegistered = [] {
    engine::ComponentRegistry::Declare<SaveMePopup>("SaveMePopup");
    return true;
}();
} // namespace

} // namespace game
