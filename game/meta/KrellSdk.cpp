/*
 * Carries the game's requests to the host activity by method name and turns its text answers back
 * into typed events. A request made through RequestAd is written to a log before the host is
 * called. An answer enters through AdCallBack, which settles the matching log entry with Answered
 * and then raises OnAdEvent for subscribers. RewardGranted comes last, since it looks for an entry
 * already marked as watched. The listener pointer is shared by the functions here, and Awake and
 * OnDestroy keep it in step with the scene object.
 */
#include "game/meta/KrellSdk.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Settings.h"

#include <chrono>
#include <utility>

namespace game {
namespace {
KrellSdkListener* g_listener = nullptr;
}

// ---- KrellSdk ----

double KrellSdk::GetCurrentTimeInMills() {
    const auto local = engine::WallClock::LocalNow();
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(local.time_since_epoch()).count());
}

// False means either that there is no host or that the host answered false; callers cannot tell
// the two apart.
bool KrellSdk::Invoke(const char* method) {
    if (!JO) {
        engine::Log::Error("jo is  null!");
        return false;
    }
    return JO->CallMethod(method);
}

void KrellSdk::Init() {
    KrellSdkListener::Instance();
}

void KrellSdk::enableBackHomeAd(bool enabled, const std::string&) {
    BACK_HOME_AD_ENABLE = enabled;
}

void KrellSdk::RequestAd(AdRecord r, const char* method) {
    if (!JO) r.outcome = AdOutcome::noFill;
    ads_.push_back(r);
    // An index, not a reference: an answer inside the host call may request another ad, and the
    // vector growing would leave a reference dangling.
    const size_t index = ads_.size() - 1;
    if (!JO) {
        engine::Log::Error("jo is  null!");
        return;
    }
    // Set before the host is called, because AdCallBack passes this placement on with the rewarded
    // events.
    if (r.kind == AdKind::rewarded) RewardCurID = r.placement;
    BACK_HOME_AD_TIME = GetCurrentTimeInMills();
    // The host may answer within the call (a desktop host with nothing to show does): the record is
    // in place first, so the answer finds it.
    if (!JO->CallMethod(method) && ads_[index].outcome == AdOutcome::requested)
        ads_[index].outcome = AdOutcome::noFill;
}

void KrellSdk::ShowAd(const std::string& tag) {
    AdRecord r;
    r.kind = AdKind::interstitial;
    r.tag = tag;
    RequestAd(std::move(r), "ShowInterAD");
}

void KrellSdk::ShowRewardAd(int id) {
    AdRecord r;
    r.kind = AdKind::rewarded;
    r.placement = id;
    RequestAd(std::move(r), "ShowRewardAD");
}

std::string KrellSdk::Rate() {
    const std::string id = engine::Settings::GetString("appId");
    if (id.empty()) {
        engine::Log::Warning("no application id (setting appId): no store page to open");
        return "";
    }
    AdRecord r;
    r.kind = AdKind::storePage;
    r.tag = engine::Settings::GetString("storeUrl", kDefaultStoreUrl) + id;
    r.outcome = AdOutcome::shown;
    if (!JO) {
        engine::Log::Error("jo is  null!");
        r.outcome = AdOutcome::noFill;
    } else if (!JO->OpenUrl(r.tag)) {
        r.outcome = AdOutcome::noFill;
    }
    // Stored with its outcome already decided, so Answered, which looks for open requests, does
    // not touch it.
    ads_.push_back(r);
    return r.tag;
}

bool KrellSdk::HasRewardAd() {
    // The flag is read again after the call, so a host that reports the load within it gives true
    // at once.
    if (!RewardVideoIsLoaded) Invoke("LoadRewardAd");
    return RewardVideoIsLoaded;
}

void KrellSdk::ShowBanner() {
    // Marked as showing only when the host agrees; CloseBanner clears the mark whatever the host
    // answers.
    if (Invoke("ShowBanner")) bannerShowing = true;
}

void KrellSdk::CloseBanner() {
    Invoke("HideBanner");
    bannerShowing = false;
}

void KrellSdk::HideSplash() {
    Invoke("stopSplash");
}

void KrellSdk::OnExit() {
    Invoke("OnExit");
}

bool KrellSdk::CallBack(const std::string& name) {
    return Invoke(name.c_str());
}

void KrellSdk::RewardGranted(int placement, const std::string& reward) {
    // Newest first. With two watched videos of placement 0, the later one takes the first reward
    // and the earlier one the next. Without a match nothing is written.
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
        if (it->kind == AdKind::rewarded && it->placement == placement && it->outcome == AdOutcome::watched &&
            it->reward.empty()) {
            it->reward = reward;
            return;
        }
}

// Settles one open request per message. If a video finishes and then closes, the first message
// makes it watched; the second no longer finds it open and cannot turn it into closedEarly.
void KrellSdk::Answered(AdEventType type) {
    AdKind kind = AdKind::interstitial;
    AdOutcome outcome = AdOutcome::shown;
    switch (type) {
    case AdEventType::AdClosed:
        break;
    case AdEventType::RewardAdShowFinished:
        kind = AdKind::rewarded;
        outcome = AdOutcome::watched;
        break;
    case AdEventType::RewardAdClosed:
        kind = AdKind::rewarded;
        outcome = AdOutcome::closedEarly;
        break;
    default:
        return;
    }
    // The latest request of that kind still waiting: one ad is on screen at a time.
    for (auto it = ads_.rbegin(); it != ads_.rend(); ++it)
        if (it->kind == kind && it->outcome == AdOutcome::requested) {
            it->outcome = outcome;
            return;
        }
}

// ---- KrellSdkListener ----

KrellSdkListener& KrellSdkListener::Instance() {
    if (!g_listener) g_listener = engine::Scene::Current().FindObjectOfType<KrellSdkListener>(true);
    // Awake of the new component fills g_listener, so it must run inside AddComponent, before the
    // dereference below.
    if (!g_listener)
        engine::Scene::Current().CreateGameObject("KrellSdkListener")->AddComponent<KrellSdkListener>();
    return *g_listener;
}

AdEvent& KrellSdkListener::OnAdEvent() {
    static AdEvent e;
    return e;
}

void KrellSdkListener::Awake() {
    if (!g_listener) g_listener = this;
}

void KrellSdkListener::OnDestroy() {
    // Destroying a second listener must not drop the one in use.
    if (g_listener == this) g_listener = nullptr;
}

void KrellSdkListener::AdCallBack(const std::string& data) {
    KrellSdk& sdk = KrellSdk::Instance();
    const auto type = engine::EnumParse<AdEventType>(data);
    if (!type) return; // not a message of ours
    switch (*type) {
    case AdEventType::RewardAdLoaded:
        sdk.RewardVideoIsLoaded = true;
        OnAdEvent().Invoke(*type, sdk.RewardCurID, "");
        return;
    case AdEventType::AdLoaded:
        OnAdEvent().Invoke(*type, 0, "");
        return;
    case AdEventType::AdClosed:
        sdk.Answered(*type);
        OnAdEvent().Invoke(*type, 0, "");
        return;
    case AdEventType::RewardAdShowFinished:
    case AdEventType::RewardAdClosed:
    case AdEventType::RewardAdOpen:
        // The record is settled before anyone acts on the answer, so a reward granted by a
        // subscriber lands on the video that earned it.
        sdk.Answered(*type);
        OnAdEvent().Invoke(*type, sdk.RewardCurID, "");
        return;
    }
}

namespace {
const bool kKrellSdkRegistered = [] {
    engine::ComponentRegistry::Declare<KrellSdkListener>("KrellSdkListener");
    // The event is a function-local static and outlives any scene, so its subscribers have to be
    // cleared on a reset.
    engine::RegisterSingletonReset([] { KrellSdkListener::OnAdEvent().Clear(); });
    return true;
}();
} // namespace

} // namespace game
