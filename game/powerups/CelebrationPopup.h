#pragma once
// The celebration popup ("CelebrationPopup"): presents the queued rewards one after another.
// A chest waits, bobbing, until the player opens it (press and release); what comes out grows,
// spins and glows, its caption fades in, coins count up, and at a fixed point of that
// choreography the reward is paid into the profile and taken off the queue in one save. A tap
// then moves on to the next reward or closes the popup. Unlocks and a new best skip the chest.
//
// The back key is the popup's own (the screen controller leaves it alone while this is on show):
// over a closed chest it opens it, during the animation it runs time four times faster, and while
// the popup waits for a tap it continues.
//
// Section index: Setup, Opening, Reward sequence, Captions and count-up, Payout, Finishing.

#include "engine/core/Event.h"
#include "engine/sequence/Sequence.h"
#include "engine/sequence/SequenceRunner.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISprite.h"
#include "game/common/ISoundManager.h"
#include "game/meta/CelebrationReward.h"
#include "game/meta/UIBaseScreen.h"

#include <string>
#include <vector>

namespace game {

class ITasksManager;
class PlayerInfo;

/// Title and score of a new best, inside the popup.
class NewHighScoreHandler : public engine::Behaviour {
public:
    engine::UILabel* title = nullptr;
    engine::UILabel* score = nullptr;
    /// Both labels transparent, then the title and the profile's best at full opacity; done after 1 s.
    engine::Sequence Run(int highestScore);
    const char* TypeName() const override { return "NewHighScoreHandler"; }
};

class CelebrationPopup : public UIBaseScreen {
public:
    // ---- Choreography (seconds and canvas points; the popup's data may override the sizes) ----
    static constexpr float kBobHeight = 10.0f;      ///< points, sin(2t)
    static constexpr float kBobReturnSpeed = 20.0f; ///< points per second back to rest
    float boxScale = 1.0f;
    float rewardStartScale = 0.4f;
    float rewardStartScaleJackpot = 0.6f;
    float rewardEndScale = 1.0f;
    float rewardEndScaleJackpot = 1.5f;
    engine::Vector2 jackpotPosition{0.0f, 60.0f};
    engine::Vector2 outOfScreenPosition{0.0f, -700.0f};

    /// A coins reward whose amount makes it a jackpot (chests only; other origins never are).
    static bool IsJackpot(const CelebrationReward& reward);
    /// More than the super chest's jackpot: the count-up shows its last value after one frame.
    static bool IsMegaJackpot(const CelebrationReward& reward);
    /// "{0:#,###0}": thousands separated by ",".
    static std::string FormatThousands(int value);
    /// The caption under a reward: big and sub label (coins are filled by the count-up).
    struct Caption {
        std::string big, sub;
    };
    static Caption CaptionFor(const CelebrationReward& reward, const PlayerInfo& profile);

    // ---- State (read by the harness and the tests) ----
    std::vector<CelebrationReward> rewardsToUnlock;
    int currentReward = 0;
    bool anotherReward = true;
    bool celebrationHasStarted = false;
    bool isFingerPressed = false;
    bool stopIdleAnim = false;
    bool maySetTimeScale = false;
    bool isWaitingForInput = false;
    bool skipWaitBackButtonPressed = false;
    /// Rewards paid since the popup loaded (the harness report).
    int rewardsPaidOut = 0;
    enum class Stage { Closed, Opening, Jackpot, Payout, Waiting, Done };
    Stage stage = Stage::Done;

    void Init() override;
    void Show() override;
    void Hide() override;
    void Update() override;
    void OnApplicationFocus(bool focused) override;
    /// The open button's press and release.
    void OnPressed();
    void OnReleased();
    /// While the reward animates: the game's clock runs four times faster.
    void SkipNow();
    void PayoutReward(const CelebrationReward& reward);
    const char* TypeName() const override { return "CelebrationPopup"; }

    engine::UIButton* openButton = nullptr;
    engine::UIButton* continueButton = nullptr;
    engine::UILabel* bigLabel = nullptr;
    engine::UILabel* subLabel = nullptr;
    engine::UILabel* jackpotBigLabel = nullptr;
    engine::UILabel* jackpotSubLabel = nullptr;
    engine::UILabel* tapLabel = nullptr;

private:
    ITasksManager& Tasks() const;
    ISoundManager& Sound() const;
    void SetupCelebrationScreen();
    void UpdateGui(const CelebrationReward& r);
    void EnableOpen(bool on);
    bool IsTwoStep(int index) const;
    void PlaceContainer(int index);
    void SetGlow(float brightness);
    engine::Sequence Bob();
    engine::Sequence ShowReward(int index);
    engine::Sequence CountUpCoins(CelebrationReward reward, bool megaJackpot);
    engine::Sequence TweenScale(engine::UIWidget& w, float from, float to, float seconds);
    engine::Sequence TweenMove(engine::UIWidget& w, engine::Vector2 from, engine::Vector2 to, float seconds);
    engine::Sequence TweenGlow(float from, float to, float seconds);
    engine::Sequence Fade(engine::UIWidget& w, float from, float to, float seconds);
    void FinishOpening();
    void ShowRewardObject(const CelebrationReward& r);
    void ClearRewardObjects();

    engine::UIWidget* slot_ = nullptr;
    engine::UISprite* container_ = nullptr;
    engine::UISprite* rewardIcon_ = nullptr;
    engine::UIWidget* glow_ = nullptr;
    engine::UISprite* glowRays_ = nullptr;
    engine::UIWidget* caption_ = nullptr;
    engine::UIWidget* jackpotCaption_ = nullptr;
    NewHighScoreHandler* newHighScore_ = nullptr;
    engine::SequenceId bob_ = 0, reward_ = 0;
    float timeScaleBeforeCelebrationPopup = 1.0f;
    float bobBase_ = 0.0f;
    float spin_ = 0.0f;
    int paidIndex_ = -1;
};

} // namespace game
