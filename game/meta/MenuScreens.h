#pragma once
// The menu screens and popups other than the HUD: the main menu ("FrontUI"), the pause screen
// ("PauseUI"), the settings popup ("SettingsPopup"), the player's statistics and medals
// ("AwardsScreen") and the exit confirmation ("EXITPopup"). Each is the root component of its
// data file; the buttons are found by their object names.

#include "engine/core/Random.h"
#include "engine/ui/UILabel.h"
#include "game/meta/RestorePurchaseHelper.h"
#include "game/meta/UIBaseScreen.h"

#include <string>

namespace game {

/// The main menu: a tap anywhere (or Space / Enter) starts a run; best score, coins and keys.
class FrontScreen : public UIBaseScreen {
public:
    static constexpr float kStartOfferChance = 0.3f;

    void Init() override;
    void Show() override;
    void Update() override;
    /// The start control: a returning player online is offered a free head start or score
    /// booster now and then (the run starts when the offer is taken or closed); else the run starts.
    void StartRun();
    /// Starts a run and shows the HUD (without a run controller: the game-over screen).
    void StartGame();
    /// The free gift: nothing while its cool-down runs; else an interstitial, then (with network)
    /// the popup with 200 coins or one key, whose Get starts the next 3-minute cool-down.
    void FreeRewardOnClick();
    /// Free coins: a rewarded video (placement 0) with network, else "NoNetworkPopup".
    void FreeCoinsOnClick();
    /// The gift's cool-down ("NextFreeTimeStr"), read when the screen is created.
    FreeCooldown& freeGift() { return freeGift_; }
    const char* TypeName() const override { return "FrontScreen"; }

private:
    void Refresh();
    FreeCooldown freeGift_{"NextFreeTimeStr"};
    bool interstitialShown_ = false;
    /// The menu's own draws: a stream apart from the game's, so an offer never changes the
    /// course a seed lays.
    engine::RandomStream offers_{0x6d656e75u};
};

/// The pause screen: pauses the run while shown; resume goes back to the HUD (which counts down).
class PauseScreen : public UIBaseScreen {
public:
    void Init() override;
    void Show() override;
    /// The pause binding resumes.
    void Update() override;
    const char* TypeName() const override { return "PauseScreen"; }

private:
    engine::UIButton* resume_ = nullptr;
    int64_t shownFrame_ = -1; // the press that paused must not also resume
};

/// Settings: the sound switch, music and effects volumes, reduced camera shake and field-of-view
/// pulses, a left-handed HUD, and the way to the controls ("ControlsPopup"). They are the controller's player
/// options (kept in the preference store), which put every change into effect at once.
class SettingsPopup : public UIBaseScreen {
public:
    /// One step of the volume buttons.
    static constexpr float kVolumeStep = 0.1f;

    void Init() override;
    void Show() override;
    const char* TypeName() const override { return "SettingsPopup"; }

private:
    void Refresh();
};

/// The player's lifetime statistics and medals, as the profile keeps them.
class AwardsScreen : public UIBaseScreen {
public:
    void Show() override;
    const char* TypeName() const override { return "AwardsScreen"; }
};

/// "Exit the game?": stops game time over the HUD; Exit quits, Close returns (to the pause screen
/// when a run is on).
class EXITPopup : public UIBaseScreen {
public:
    void Init() override;
    void Show() override;
    const char* TypeName() const override { return "EXITPopup"; }
};

} // namespace game
