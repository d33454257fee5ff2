#pragma once
// The revive offer ("SaveMePopup"): a ten-second clock, a button that pays the current key price,
// a button for a rewarded video (shown only when one is available) and a cancel button that is
// deaf (and greyed) during the offer's first second, so a tap meant for the run does not throw the
// offer away.
// The back key and the clock running out decline it too.

#include "engine/sequence/Sequence.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "game/common/IRewardedAds.h"
#include "game/common/ISaveMeButton.h"
#include "game/meta/UIBaseScreen.h"

namespace game {

class Revive;
class PlayerInfo;

class SaveMePopup : public UIBaseScreen, public ISaveMeButton {
public:
    static constexpr float ANIMATION_DURATION = 10.0f;
    /// The rewarded-video placement of the revive.
    static constexpr int kVideoPlacement = 2;
    /// The ads layer (set by the composition root; null: no video is ever available).
    static IRewardedAds*& ads();

    float timeLeft = 0.0f;
    /// Revives granted since the process started, by how they were paid (the run report).
    int keyRevives = 0, videoRevives = 0;
    float getAnimationDuration() const { return ANIMATION_DURATION; }
    float getAnimationTimeLeft() const { return timeLeft; }

    // Widgets, found by name when the popup is created.
    engine::UIProgressBar* clockSprite = nullptr; ///< the clock's fill ("Panel/Clock")
    engine::UILabel* timeLabel = nullptr;         ///< "Panel/Clock/Time"
    engine::UILabel* saveMeButtonLabel = nullptr; ///< "Panel/UseKeysBtn/Label"
    engine::UILabel* saveMePrice = nullptr;       ///< "Panel/UseKeysBtn/Price"
    engine::UIButton* UseKeysBtn = nullptr;
    engine::UIButton* WatchVideoBtn = nullptr;
    engine::UIButton* CancelBtn = nullptr;

    /// The key button: pays the price and revives, or does nothing without enough keys.
    void OnUseKeys();
    void OnWatchVideo();
    /// The cancel button (ignored while more than 9 s are left, when the button shows disabled).
    void CloseSaveMe();
    bool CancelAllowed() const { return timeLeft < ANIMATION_DURATION - 1.0f; }
    /// The back key and the clock: decline without the guard.
    void Decline();
    bool HandleBackKey() override;

    // ---- ISaveMeButton (the ad answers come here too) ----
    void ReviveGameSuc() override;
    void Gameover() override;

    void Init() override;
    void Show() override;
    const char* TypeName() const override { return "SaveMePopup"; }

private:
    engine::Sequence Clock();
    void GrantRevive();
    void SetIngamePauseButton(bool visible);
    bool open_ = false;
};

} // namespace game
