#pragma once
// The free rewards as the run core reports a watched rewarded video to them. FreeRewardManager
// fills it.

#include "engine/core/Enum.h"

namespace game {

RW_ENUM(FreeRewardType, notset = 0, coins = 1, keys = 2, viewcoins = 3, viewkeys = 4, doublecoins = 5,
        headstart2000 = 6, scorebooster = 7)

class IFreeRewardManager {
public:
    virtual ~IFreeRewardManager() = default;
    /// A rewarded video for a free reward played to the end: grant that reward.
    virtual void RewardedVideoWatched(FreeRewardType type) = 0;
};

class NullFreeRewardManager final : public IFreeRewardManager {
public:
    void RewardedVideoWatched(FreeRewardType) override {}
};

} // namespace game
