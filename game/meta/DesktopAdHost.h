#pragma once
// The desktop's stand-in for the publisher's native SDK: it takes the host-activity method names
// the game sends and answers with the SDK's messages, drawing placeholder ads with the UI toolkit
// above every screen. It runs in the frame loop (headless too) on the unscaled clock, so a paused
// game does not stop an ad and a fixed frame time gives the same answers every time.
//
// - an interstitial: a full-screen placeholder that closes itself after a few seconds or with its
//   close button, then "AdClosed";
// - a rewarded video: "RewardAdOpen", a countdown; at its end "RewardAdShowFinished", closed
//   before it "RewardAdClosed" (no reward);
// - a banner strip along the bottom edge, which the screens lay out above (UICanvas reserve);
// - the exit prompt, only while no screens are loaded: once they are, the game's own exit popup
//   answers the back key and a second prompt over it would ask twice.
// The mode simulates a full inventory, no fill, or no network.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "game/meta/KrellSdk.h"

namespace game {

RW_ENUM(AdsMode, none, fill, nofill, offline)

class DesktopAdHost : public engine::Behaviour, public IHostActivity {
public:
    /// Makes the host for `mode` (none: no host, the SDK logs each call) and installs it as the
    /// SDK's activity. The host lives in the current scene, which every later scene joins.
    static DesktopAdHost* Install(AdsMode mode);

    static constexpr float kBannerHeight = 50.0f; ///< points

    AdsMode mode = AdsMode::fill;
    float interstitialSeconds = 3.0f;
    float rewardedSeconds = 5.0f;

    bool CallMethod(const std::string& name) override;
    /// Logs the address and opens nothing: a desktop build has no store to send the player to.
    bool OpenUrl(const std::string& address) override;

    bool isShowingInterstitial() const { return showing_ == Showing::interstitial; }
    bool isShowingRewarded() const { return showing_ == Showing::rewarded; }
    bool isShowingBanner() const { return banner_ && banner_->activeSelf(); }
    bool isShowingExitPrompt() const { return showing_ == Showing::exitPrompt; }
    /// Seconds left on the ad on show (0 when none).
    float secondsLeft() const { return left_; }
    /// The close button of the ad on show (the player's way out; tests press it).
    void Close();
    /// Every method name received, oldest first.
    const std::vector<std::string>& calls() const { return calls_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "DesktopAdHost"; }

private:
    enum class Showing { nothing, interstitial, rewarded, exitPrompt };
    bool HasInventory() const { return mode == AdsMode::fill; }
    void Send(const char* message);
    void Open(Showing what, float seconds);
    void Finish(const char* message);
    void SetBanner(bool on);
    engine::GameObject* Build();

    Showing showing_ = Showing::nothing;
    float left_ = 0.0f;
    bool loadPending_ = false;
    bool preloaded_ = false;
    std::vector<std::string> calls_;
    engine::GameObject* overlay_ = nullptr;
    engine::GameObject* banner_ = nullptr;
    engine::UILabel* title_ = nullptr;
    engine::UILabel* countdown_ = nullptr;
    engine::UIButton* closeBtn_ = nullptr;
    engine::UIButton* exitBtn_ = nullptr;
};

} // namespace game
