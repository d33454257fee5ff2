#pragma once
// Rewarded videos as the screens ask for them (the ads layer fills it). Until it exists no video
// is ever available, and the offers that would show one show only their other choices.

namespace game {

class IRewardedAds {
public:
    virtual ~IRewardedAds() = default;
    /// A rewarded video for this placement can be shown now.
    virtual bool IsRewardedVideoAvailable(int placement) const = 0;
    /// Shows it; the run controller hears how it ended (finished or closed).
    virtual void ShowRewardedVideo(int placement) = 0;
};

class NullRewardedAds final : public IRewardedAds {
public:
    bool IsRewardedVideoAvailable(int) const override { return false; }
    void ShowRewardedVideo(int) override {}
};

} // namespace game
