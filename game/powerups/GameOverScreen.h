#pragma once
// The game-over screen ("GameoverUI"): the run's final score and a new best recorded (and queued
// for celebration), the run's coins banked into the profile, which is saved before the coins
// count up; then the score and coins count up, the footer with "play again" and "menu" slides in.
// A tap during the count-up jumps to the end. Rewards waiting in the queue are celebrated first.
// Once the coins are counted a rewarded video can double them.

#include "engine/core/Event.h"
#include "engine/sequence/Sequence.h"
#include "engine/sequence/SequenceRunner.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "game/common/AudioClipInfo.h"
#include "game/common/IAdEvents.h"
#include "game/common/IBestRunReplay.h"
#include "game/meta/UIBaseScreen.h"

namespace game {

class ITasksManager;

class GameOverScreen : public UIBaseScreen {
public:
    static inline const engine::Color darkBlue{0.04313726f, 0.1647059f, 0.3254902f, 1.0f};
    static inline const engine::Color yellow{1.0f, 0.8745098f, 0.04705882f, 1.0f};
    static constexpr float kFootDrop = 100.0f;
    /// The shortest time between two coin ticks of the count-up, seconds.
    static constexpr float kTickSeconds = 0.06f;
    /// The rewarded-video placement of the double coins.
    static constexpr int kDoubleCoinsPlacement = 3;

    /// Count-up seconds for a run's coins: 0.3 s for none, 3 s from 200 on.
    static float CountUpSeconds(int coins);
    /// Unity's SmoothStep between two counts, rounded to the nearest integer (halves to even).
    static int CountAt(int from, int to, float f);

    int scoreFrom = 0, scoreTo = 0, collectedCoinsFrom = 0, collectedCoinsTo = 0;
    bool countingUpCoins = false;
    bool hasBeenSetupAfterAGame = false;
    bool giftEnable = false;
    /// The final score beat the best of the profile (the badge shows).
    bool newBest = false;
    /// Coin ticks played since the screen loaded (tests).
    int coinTicks = 0;

    engine::UILabel* scoreLabel = nullptr;
    engine::UILabel* collectedCoinsLabel = nullptr;
    engine::UILabel* bestLabel = nullptr;
    engine::GameObject* newBestBadge = nullptr;
    engine::UIWidget* foot = nullptr;
    engine::UIButton* playButton = nullptr;
    engine::UIButton* menuButton = nullptr;
    engine::UIButton* tapCatcher = nullptr;
    engine::UIButton* doubleCoinsButton = nullptr; ///< "DoubleBtn"
    engine::UIButton* watchButton = nullptr;       ///< "WatchBtn": shown while a best run is kept

    /// The best run's keeper (the composition root sets it; none: no button).
    static IBestRunReplay*& bestRun() {
        static IBestRunReplay* keeper = nullptr;
        return keeper;
    }

    void Init() override;
    /// Records the final score and the best, then sets up before and (unless rewards wait to be
    /// celebrated) after the chest.
    void Show() override;
    /// Lets go of the SDK's answers and its banner.
    void Hide() override;
    void SetupBeforeChest();
    /// Banks the coins, saves the profile and starts the count-up (once per game over).
    void SetupAfterChest();
    void StopCoinsCountUp();
    bool IsCountingUpCoins() const { return countingUpCoins; }
    void PushNewHighScoreCelebrationScreen(int newHighScore);
    /// The double-coins button: a rewarded video, or "NoNetworkPopup" without network.
    void DoubleOnClick();
    /// The coins were doubled for this game over.
    bool coinsDoubled() const { return doubled_; }
    /// Play again (the footer's button; Space and Enter too, once the count-up is over).
    void PlayAgain();
    void Update() override;
    const char* TypeName() const override { return "GameOverScreen"; }

private:
    ITasksManager& Tasks() const;
    engine::Sequence CountUp();
    void ShowCounts(int score, int coins);
    void PlaceFoot(float dy);
    void PlayCoinTick(float f);
    AudioClipInfo coinTick_;
    void OnAdEvent(AdEventType type, int id);
    void EnableDouble(bool on);
    engine::SequenceId countUp_ = 0;
    engine::Vector2 footHome_{0.0f};
    int runCoins_ = 0;
    engine::ScopedConnection popupLink_, adLink_;
    bool doubleAsked_ = false;
    bool doubled_ = false;
};

} // namespace game
