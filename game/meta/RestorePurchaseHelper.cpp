/*
 * Puts a cool-down on a rewarded-video button. FreeCooldown keeps the next free date and loads it
 * from the preferences; the helper checks it on a click, asks for the video, restarts it, and
 * refreshes the remaining time in Update. As a date is stored and not a countdown, the wait also
 * runs while the game is closed.
 */
#include "game/meta/RestorePurchaseHelper.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "game/meta/FreeRewardManager.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/UIScreenController.h"

#include <cmath>
#include <cstdio>

namespace game {

// ---- FreeCooldown ----

FreeCooldown::FreeCooldown(std::string key) : key_(std::move(key)) {
    // The fallback when nothing readable is stored: the wait is over as soon as the clock moves
    // past this moment.
    NextFreeDTime = Now();
    if (!engine::Preferences::HasKey(key_)) return;
    if (const auto d = DateTime::Parse(engine::Preferences::GetString(key_))) NextFreeDTime = *d;
}

DateTime FreeCooldown::Now() {
    return DateTime::FromTimePoint(engine::WallClock::LocalNow());
}

int FreeCooldown::SecondsLeft() const {
    const double left = NextFreeDTime.SecondsSince(Now());
    // Rounds up, so 0.2 s left still counts as 1 and the text does not show zero early.
    return left > 0.0 ? static_cast<int>(std::ceil(left)) : 0;
}

void FreeCooldown::Start() {
    NextFreeDTime = Now().AddSeconds(kSeconds);
    engine::Preferences::SetString(key_, NextFreeDTime.ToInvariantString());
}

// ---- RestorePurchaseHelper ----

void RestorePurchaseHelper::Awake() {
    cooldown_ = FreeCooldown("NextFreeTimeStr2");
    if (engine::Transform* t = transform().Find("FreeDelayTime"))
        FreeDelayTime = t->gameObject()->GetComponent<engine::UILabel>();
    if (auto* b = GetComponent<engine::UIButton>()) b->onClick.Add([this] { OnClick(); });
}

std::string RestorePurchaseHelper::DelayText() const {
    if (!cooldown_.IsCooling()) return "";
    const int left = cooldown_.SecondsLeft();
    char text[24];
    // 180 s gives "CD 03:00" and 95 s gives "CD 01:35".
    std::snprintf(text, sizeof text, "CD %02d:%02d", left / 60, left % 60);
    return text;
}

void RestorePurchaseHelper::Update() {
    if (FreeDelayTime) FreeDelayTime->SetText(DelayText());
}

void RestorePurchaseHelper::OnClick() {
    if (cooldown_.IsCooling()) return;
    KrellSdk& sdk = KrellSdk::Instance();
    if (!FreeRewardManager::AdsOnlineOrNotice(UIScreenController::Instance())) return;
    sdk.ShowRewardAd(kVideoPlacement);
    // The wait counts from the request, not from the end of the video.
    cooldown_.Start();
}

namespace {
const bool kRestorePurchaseHelperRegistered = [] {
    engine::ComponentRegistry::Declare<RestorePurchaseHelper>("RestorePurchaseHelper");
    return true;
}();
} // namespace

} // namespace game
