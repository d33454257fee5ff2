/*
 * Counts shop closings and shows an ad at a random threshold; the first-time ad neither resets the
 * count nor redraws the threshold.
 */
#include "game/meta/ShopInterstitials.h"

#include "game/meta/KrellSdk.h"

namespace game {

void ShopInterstitials::ScreenHidden(bool firstTimeAd) {
    ++CloseTimes;
    if (firstTimeAd) {
        KrellSdk::Instance().ShowAd("");
        return;
    }
    if (CloseTimes < threshold_) return;
    KrellSdk::Instance().ShowAd("");
    CloseTimes = 0;
    threshold_ = 4 + draws_.Range(0, 2);
}

} // namespace game
