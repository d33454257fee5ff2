#pragma once
// The publisher SDK's answers as the run controller and the screens hear them: one event per
// message the SDK's listener turns into a typed event. KrellSdkListener fills it.

#include "engine/core/Enum.h"
#include "engine/core/Event.h"

#include <string>

namespace game {

RW_ENUM(AdEventType, AdLoaded = 0, AdClosed = 1, RewardAdLoaded = 2, RewardAdClosed = 3,
        RewardAdShowFinished = 4, RewardAdOpen = 5)

/// (type, rewarded placement or 0, tag)
using AdEvent = engine::Event<AdEventType, int, const std::string&>;

class IAdEvents {
public:
    virtual ~IAdEvents() = default;
    virtual AdEvent& OnAdEvent() = 0;
};

/// No SDK: an event that nothing ever raises.
class NullAdEvents final : public IAdEvents {
public:
    AdEvent& OnAdEvent() override { return never_; }

private:
    AdEvent never_;
};

} // namespace game
