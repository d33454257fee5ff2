#pragma once
// The interstitials of the shops: leaving the character screen for the first time shows one, and
// after that every fourth or fifth leaving of the character or upgrade shop (drawn anew each
// time) does, counted together.

#include "engine/core/Random.h"
#include "engine/core/Singletons.h"

namespace game {

class ShopInterstitials : public engine::Singleton<ShopInterstitials> {
public:
    /// A shop screen hid; `firstTimeAd`: the character screen's first hiding, which always shows one.
    void ScreenHidden(bool firstTimeAd);

    /// Hidings since the last shop interstitial.
    int CloseTimes = 0;
    /// The count that brings the next one (4 or 5).
    int threshold() const { return threshold_; }

private:
    // Its own stream: a shop visit never changes the course a seed lays.
    engine::RandomStream draws_{0x73686f70u};
    int threshold_ = 4 + draws_.Range(0, 2);
};

} // namespace game
