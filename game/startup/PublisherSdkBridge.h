#pragma once
// The start-up sequence's view of the publisher's native SDK (the run's exit prompt comes through
// IPublisherSdk): the few calls it makes and the time of the last ad, which the back-home
// interstitial rule reads and resets. On Android the ads layer provides a bridge that invokes the
// host activity; on desktop DesktopPublisherSdk logs and records the calls and shows nothing.

#include "game/common/IPublisherSdk.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class PublisherSdkBridge : public IPublisherSdk {
public:
    /// Makes sure the SDK's callback listener exists.
    virtual void Init() = 0;
    virtual void enableBackHomeAd(bool enabled, const std::string& adPos) = 0;
    /// The loading screen is done: the native splash may go.
    virtual void HideSplash() = 0;
    /// Requests an interstitial; stores the current time as the time of the last ad.
    virtual void ShowAd(const std::string& tag) = 0;

    /// Milliseconds since 1970-01-01 00:00 (local clock) of the last ad request; 0 when reset.
    double BACK_HOME_AD_TIME = 0.0;
    /// The placement tag some interstitials carry ("" by default).
    static inline std::string M_CUSTOM;

    /// The bridge in use (a DesktopPublisherSdk until another is installed).
    static PublisherSdkBridge& Current();
    static void SetCurrent(std::unique_ptr<PublisherSdkBridge> bridge);
    /// Back to a fresh desktop bridge (tests).
    static void Reset();
};

/// Local wall-clock milliseconds since 1970-01-01 00:00 (engine::WallClock, so tests can move it).
double CurrentTimeInMills();

class DesktopPublisherSdk : public PublisherSdkBridge {
public:
    void Init() override;
    void enableBackHomeAd(bool enabled, const std::string& adPos) override;
    void HideSplash() override;
    void ShowAd(const std::string& tag) override;
    void OnExit() override;

    /// Every call received, as "Name(args)", oldest first.
    const std::vector<std::string>& calls() const { return calls_; }
    bool backHomeAdEnabled() const { return backHomeAdEnabled_; }

private:
    void Record(std::string call);
    std::vector<std::string> calls_;
    bool backHomeAdEnabled_ = false;
};

} // namespace game
