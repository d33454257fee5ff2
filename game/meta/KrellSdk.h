#pragma once
// The publisher's native advertising SDK as the game reaches it. The SDK lives outside the game:
// it is asked for things by invoking a named method of the host activity (`JO`) and answers with
// text messages addressed to the scene object "KrellSdkListener", which turns them into the typed
// `OnAdEvent`. On Android the activity is the real one (docs/android.md); on the desktop it is
// DesktopAdHost, which draws placeholder ads with the UI toolkit.
//
// Every request is also written down (`ads()`), with how it ended and what the player got for it,
// for the harness report.

#include "engine/core/Component.h"
#include "engine/core/Singletons.h"
#include "game/common/IAdEvents.h"
#include "game/common/IRewardedAds.h"

#include <string>
#include <vector>

namespace game {

/// The platform's host activity: the SDK's methods are called on it by name.
class IHostActivity {
public:
    virtual ~IHostActivity() = default;
    /// Invokes the method `name` with no arguments and returns its boolean result (false for a
    /// method that returns nothing). The show methods answer false when there is no ad to show.
    virtual bool CallMethod(const std::string& name) = 0;
    /// Opens `address` outside the game (the store page). Returns false when nothing was opened.
    virtual bool OpenUrl(const std::string& address) = 0;
};

RW_ENUM(AdKind, interstitial, rewarded, storePage)
RW_ENUM(AdOutcome, requested, shown, watched, closedEarly, noFill)

/// One ad the game asked for.
struct AdRecord {
    AdKind kind = AdKind::interstitial;
    int placement = -1; ///< the rewarded placement (0..3); -1 for an interstitial
    std::string tag;    ///< an interstitial's placement tag; the address of a store page
    AdOutcome outcome = AdOutcome::requested;
    std::string reward; ///< what the player was given for a watched video ("" for nothing yet)
};

class KrellSdk : public engine::Singleton<KrellSdk> {
public:
    // ---- Operations (each calls the host method named in the .cpp) ----
    /// Makes sure the listener object exists.
    void Init();
    void OnStart() {}
    void enableBackHomeAd(bool enabled, const std::string& adPos);
    /// An interstitial; the tag is written down but not sent.
    void ShowAd(const std::string& tag);
    /// A rewarded video for `id` (the placement table of the free rewards, the revive, the double coins).
    void ShowRewardAd(int id);
    /// True once the SDK said a rewarded video is loaded; until then each call asks it to load one.
    bool HasRewardAd();
    void ShowBanner();
    void CloseBanner();
    void HideSplash();
    /// The SDK's exit prompt (Escape, the Android back button).
    void OnExit();
    bool CallBack(const std::string& name);
    /// Opens this application's page in the platform store: the setting "storeUrl" (a prefix)
    /// followed by the setting "appId". Returns the address asked for ("" when there is no id).
    std::string Rate();
    static constexpr const char* kDefaultStoreUrl = "market://details?id=";
    /// Local wall-clock milliseconds since 1970-01-01 00:00 (engine::WallClock, so tests can move it).
    static double GetCurrentTimeInMills();

    /// The network check of the ad-backed buttons (false: "NoNetworkPopup" instead).
    bool HasNetwork() const { return networkReachable; }

    /// Writes the reward onto the latest watched video of `placement` that has none yet.
    void RewardGranted(int placement, const std::string& reward);
    const std::vector<AdRecord>& ads() const { return ads_; }

    // ---- State ----
    IHostActivity* JO = nullptr; ///< the host activity; null: every operation logs and is skipped
    bool canShowBackHomeAd = false;
    int RewardCurID = 0;
    bool BACK_HOME_AD_ENABLE = false;
    /// Local milliseconds since 1970 at which the last ad was requested; 0 when reset by the
    /// back-home rule.
    double BACK_HOME_AD_TIME = 0.0;
    bool RewardVideoIsLoaded = false;
    /// The placement tag some interstitials carry.
    std::string M_CUSTOM;
    /// False: the ad-backed buttons find no network (the harness's `--ads offline`).
    bool networkReachable = true;
    /// The banner was asked for and not hidden since.
    bool bannerShowing = false;

private:
    /// Records the request, then asks the host for it by `method` (a missing host: no fill).
    void RequestAd(AdRecord r, const char* method);
    friend class KrellSdkListener;
    bool Invoke(const char* method);
    /// The message `data` arrived: updates the open record it answers.
    void Answered(AdEventType type);
    std::vector<AdRecord> ads_;
};

/// Receives the SDK's messages by name; found in the scene or created on first use.
class KrellSdkListener : public engine::Behaviour {
public:
    static KrellSdkListener& Instance();
    /// Raised for every message the game acts on: (type, the rewarded placement or 0, tag).
    static AdEvent& OnAdEvent();
    /// A message from the SDK: the name of an AdEventType member; anything else is ignored.
    void AdCallBack(const std::string& data);

    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "KrellSdkListener"; }
};

/// The typed event as the run controller takes it.
class KrellAdEvents final : public IAdEvents {
public:
    AdEvent& OnAdEvent() override { return KrellSdkListener::OnAdEvent(); }
};

/// Rewarded videos for the screens, from the SDK.
class KrellRewardedAds final : public IRewardedAds {
public:
    bool IsRewardedVideoAvailable(int) const override { return KrellSdk::Instance().HasRewardAd(); }
    void ShowRewardedVideo(int placement) override { KrellSdk::Instance().ShowRewardAd(placement); }
};

} // namespace game
