/*
 * Keeps the one bridge that start-up code uses to reach the publisher's SDK. Current() builds a
 * desktop bridge whenever the slot is empty. SetCurrent() and Reset() destroy the bridge held
 * before, so a reference from Current() must not be kept across either. The desktop class turns
 * each call into text, logged and kept in order.
 */
#include "game/startup/PublisherSdkBridge.h"

#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

#include <chrono>

namespace game {
namespace {
std::unique_ptr<PublisherSdkBridge>& Slot() {
    static std::unique_ptr<PublisherSdkBridge> slot;
    // The initializer runs on the first Slot() call only, so the reset hook is registered once.
    static const bool registered = [] {
        engine::RegisterSingletonReset([] { PublisherSdkBridge::Reset(); });
        return true;
    }();
    (void)registered;
    return slot;
}
} // namespace

PublisherSdkBridge& PublisherSdkBridge::Current() {
    auto& s = Slot();
    if (!s) s = std::make_unique<DesktopPublisherSdk>();
    return *s;
}

void PublisherSdkBridge::SetCurrent(std::unique_ptr<PublisherSdkBridge> bridge) {
    // A null bridge empties the slot, and the next Current() builds a desktop one.
    Slot() = std::move(bridge);
}

void PublisherSdkBridge::Reset() {
    Slot().reset();
    M_CUSTOM.clear();
}

double CurrentTimeInMills() {
    const auto local = engine::WallClock::LocalNow();
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(local.time_since_epoch()).count());
}

void DesktopPublisherSdk::Record(std::string call) {
    // Logged before the move, which leaves `call` unspecified.
    engine::Log::Info("Publisher SDK (desktop, no ads): ", call);
    calls_.push_back(std::move(call));
}

void DesktopPublisherSdk::Init() {
    Record("Init()");
}

void DesktopPublisherSdk::enableBackHomeAd(bool enabled, const std::string& adPos) {
    backHomeAdEnabled_ = enabled;
    Record(std::string("enableBackHomeAd(") + (enabled ? "true" : "false") + ", \"" + adPos + "\")");
}

void DesktopPublisherSdk::OnExit() {
    // No native exit prompt on desktop: the window's own close button quits.
    Record("OnExit()");
}

void DesktopPublisherSdk::HideSplash() {
    Record("HideSplash()");
}

void DesktopPublisherSdk::ShowAd(const std::string& tag) {
    // Stamped per request, although desktop shows nothing.
    BACK_HOME_AD_TIME = CurrentTimeInMills();
    Record("ShowAd(\"" + tag + "\")");
}

} // namespace game
