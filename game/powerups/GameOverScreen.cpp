#include "game/powerups/GameOverScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/meta/FreeRewardManager.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/GameStats.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {
constexpr const char* kGameOverCelebration = "CelebrationPopup";
}

float GameOverScreen::CountUpSeconds(int coins) {
    return 0.3f + (3.0f - 0.3f) * std::min(1.0f, static_cast<float>(std::max(coins, 0)) / 200.0f);
}

int GameOverScreen::CountAt(int from, int to, float f) {
    const double t = std::clamp(static_cast<double>(f), 0.0, 1.0);
    const double s = -2.0 * t * t * t + 3.0 * t * t;
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(to * s + from * (1.0 - s)));
}

ITasksManager& GameOverScreen::Tasks() const {
    static NullTasksManager none;
    return controller() ? controller()->Tasks() : none;
}

void GameOverScreen::Init() {
    auto label = [this](const char* path) -> engine::UILabel* {
        engine::Transform* t = transform().Find(path);
        return t ? t->gameObject()->GetComponent<engine::UILabel>() : nullptr;
    };
    scoreLabel = label("Panel/Score");
    collectedCoinsLabel = label("Panel/Coins");
    bestLabel = label("Panel/Best");
    if (engine::Transform* t = transform().Find("Panel/NewBest")) newBestBadge = t->gameObject();
    if (engine::Transform* t = transform().Find("Foot")) {
        foot = t->gameObject()->GetComponent<engine::UIWidget>();
        if (foot) footHome_ = foot->position;
    }
    playButton = FindButton("Foot/Play");
    menuButton = FindButton("Foot/Menu");
    tapCatcher = FindButton("TapCatcher");
    doubleCoinsButton = FindButton("DoubleBtn");
    if (doubleCoinsButton) doubleCoinsButton->onClick.Add([this] { DoubleOnClick(); });
    watchButton = FindButton("WatchBtn");
    if (watchButton)
        watchButton->onClick.Add([this] {
            StopCoinsCountUp();
            if (IBestRunReplay* b = bestRun(); b && b->HasBestRun()) b->WatchBestRun();
        });
    if (playButton) playButton->onClick.Add([this] { PlayAgain(); });
    if (menuButton)
        menuButton->onClick.Add([this] {
            StopCoinsCountUp();
            if (controller()) controller()->PushScreen("FrontUI");
        });
    if (tapCatcher) tapCatcher->onClick.Add([this] { StopCoinsCountUp(); });
    if (controller())
        popupLink_ = controller()->OnPopupClosed.Connect([this](const std::string& name) {
            if (name == kGameOverCelebration && controller()->GetTopScreenName() == screenName())
                SetupAfterChest();
        });
}

void GameOverScreen::PlayAgain() {
    UIScreenController* c = controller();
    if (!c || !c->run || !c->run->HasRunController() || c->run->IsInGame()) return;
    StopCoinsCountUp();
    c->run->StartNewRun();
    c->PushScreen("IngameUI");
}

void GameOverScreen::Update() {
    // Only while this is the screen in front: a popup over it takes the keys.
    if (!controller() || controller()->GetTopScreenName() != screenName() ||
        !controller()->IsPopupQueueEmpty())
        return;
    if (!controller()->Options().Bindings().ConfirmPressed()) return;
    // The first press skips the count-up, as a tap does; the next one plays.
    if (countingUpCoins)
        StopCoinsCountUp();
    else
        PlayAgain();
}

void GameOverScreen::Show() {
    KrellSdk::Instance().ShowAd("");
    UIBaseScreen::Show();
    adLink_ = KrellSdkListener::OnAdEvent().Connect(
        [this](AdEventType type, int id, const std::string&) { OnAdEvent(type, id); });
    doubleAsked_ = doubled_ = false;
    EnableDouble(false);
    PlaceFoot(-kFootDrop);
    if (tapCatcher) tapCatcher->gameObject()->SetActive(false);
    GameStats& stats = GameStats::Instance();
    PlayerInfo& p = PlayerInfo::Instance();
    const int finalScore = stats.GetScore() + stats.CoinToScoreConversion(stats.GetCoins());
    giftEnable = false;
    // The main menu's ranking button shows whether this run beat the week's best.
    RankBadge::Set(p.weeklyHighestScore() < finalScore);
    newBest = finalScore > p.highestScore();
    if (newBest) {
        p.SetHighestScore(finalScore);
        PushNewHighScoreCelebrationScreen(finalScore);
        Tasks().PlayerDidThis(TaskTarget::BeatOwnHighscore, 1, -1);
    }
    if (newBestBadge) newBestBadge->SetActive(newBest);
    if (bestLabel) bestLabel->SetText(std::to_string(p.highestScore()));
    if (watchButton) watchButton->gameObject()->SetActive(bestRun() && bestRun()->HasBestRun());

    SetupBeforeChest();
    // The run's coins are banked now, with the best, not after the celebration: a kill while the
    // rewards are shown would otherwise lose them. The count-up only shows what is already in.
    engine::Log::Info("Coins granted: ", runCoins_, " run");
    p.SetAmountOfCoins(p.amountOfCoins() + runCoins_);
    // The run is over and counted: on disk now, so a kill during what follows loses nothing of it.
    p.SaveIfDirty();
    UIScreenController* c = controller();
    if (RewardManager::rewardsToUnlockCount() > 0 && c && c->IsKnown(kGameOverCelebration)) {
        // Everything the run won is shown, one after another, not just the last reward queued.
        RewardManager::canShowMultipleQueuedCelebrations = true;
        c->QueueChest(); // the count-up follows when it closes
    } else {
        SetupAfterChest();
    }
}

void GameOverScreen::Hide() {
    adLink_.Disconnect();
    KrellSdk::Instance().CloseBanner();
    UIBaseScreen::Hide();
}

void GameOverScreen::EnableDouble(bool on) {
    if (doubleCoinsButton) doubleCoinsButton->interactable = on;
}

void GameOverScreen::DoubleOnClick() {
    if (doubleAsked_ || doubled_) return;
    KrellSdk& sdk = KrellSdk::Instance();
    // Offline the button stays: the player may try again once online.
    if (!FreeRewardManager::AdsOnlineOrNotice(controller())) return;
    doubleAsked_ = true;
    EnableDouble(false);
    sdk.ShowRewardAd(kDoubleCoinsPlacement);
}

void GameOverScreen::OnAdEvent(AdEventType type, int id) {
    if (type != AdEventType::RewardAdShowFinished || id != kDoubleCoinsPlacement) return;
    // Only the video this game over asked for pays, and only once.
    if (!doubleAsked_ || doubled_) return;
    doubled_ = true;
    PlayerInfo& p = PlayerInfo::Instance();
    engine::Log::Info("Coins granted: ", runCoins_, " doubled");
    p.SetAmountOfCoins(p.amountOfCoins() + runCoins_);
    p.SaveIfDirty();
    collectedCoinsTo = 2 * runCoins_;
    if (collectedCoinsLabel) {
        collectedCoinsLabel->SetText(std::to_string(collectedCoinsTo));
        collectedCoinsLabel->color = yellow;
    }
    KrellSdk::Instance().RewardGranted(kDoubleCoinsPlacement, std::to_string(runCoins_) + " coins");
}

void GameOverScreen::SetupBeforeChest() {
    hasBeenSetupAfterAGame = true;
    scoreFrom = GameStats::Instance().GetScore();
    runCoins_ = GameStats::Instance().GetCoins();
    ShowCounts(scoreFrom, 0);
}

void GameOverScreen::PushNewHighScoreCelebrationScreen(int newHighScore) {
    const PlayerInfo& p = PlayerInfo::Instance();
    CelebrationReward r;
    r.origin = CelebrationRewardOrigin::NewHighScore;
    r.rewardType = CelebrationRewardType::highscore;
    r.characterType = static_cast<CharacterType>(p.currentCharacter());
    r.characterThemeIndex = p.currentThemeIndex();
    r.score = newHighScore;
    RewardManager::AddRewardToUnlock(r, true);
}

void GameOverScreen::SetupAfterChest() {
    if (!hasBeenSetupAfterAGame) return;
    hasBeenSetupAfterAGame = false;
    collectedCoinsFrom = 0;
    collectedCoinsTo = runCoins_;
    scoreTo = scoreFrom + GameStats::Instance().CoinToScoreConversion(runCoins_);
    // Not after the second run: the player is still finding their feet.
    if (PlayerInfo::Instance().numberOfRuns() != 2) KrellSdk::Instance().ShowBanner();
    Tasks().PlayerDidThis(TaskTarget::GetExactlyAmountOfCoins, runCoins_, -1);
    countUp_ = StartCoroutine(CountUp());
}

void GameOverScreen::ShowCounts(int score, int coins) {
    if (scoreLabel) scoreLabel->SetText(std::to_string(score));
    if (collectedCoinsLabel) collectedCoinsLabel->SetText(std::to_string(coins));
}

void GameOverScreen::PlaceFoot(float dy) {
    if (foot) foot->position = {footHome_.x, footHome_.y + dy};
}

engine::Sequence GameOverScreen::CountUp() {
    if (tapCatcher) tapCatcher->gameObject()->SetActive(true);
    float f = 0.0f;
    const float T = CountUpSeconds(collectedCoinsTo);
    countingUpCoins = true;
    if (collectedCoinsLabel)
        collectedCoinsLabel->color = PlayerInfo::Instance().hasDoubleCoins() ? yellow : engine::Colors::white;
    ShowCounts(scoreFrom, collectedCoinsFrom);
    co_await engine::WaitSeconds(1.2f);
    int shownCoins = collectedCoinsFrom;
    float lastTick = -1.0f;
    while (f < 1.0f) {
        f += engine::Time::deltaTime() / T;
        const int coins = CountAt(collectedCoinsFrom, collectedCoinsTo, f);
        ShowCounts(CountAt(scoreFrom, scoreTo, f), coins);
        // A tick for coins counted, rising in pitch as the count nears its end; no faster than a
        // tick per kTickSeconds, or 200 coins in 3 s would be a buzz.
        if (coins != shownCoins && engine::Time::time() - lastTick >= kTickSeconds) {
            PlayCoinTick(std::min(f, 1.0f));
            lastTick = engine::Time::time();
        }
        shownCoins = coins;
        co_await engine::NextFrame();
    }
    f = 0.0f;
    while (f < 1.0f) {
        f += engine::Time::deltaTime() / 0.6f;
        PlaceFoot(static_cast<float>(CountAt(-100, 0, f)));
        co_await engine::NextFrame();
    }
    PlaceFoot(0.0f);
    ShowCounts(scoreTo, collectedCoinsTo);
    countingUpCoins = false;
    EnableDouble(!doubleAsked_);
    co_await engine::WaitSeconds(0.5f);
    giftEnable = true;
    if (tapCatcher) tapCatcher->gameObject()->SetActive(false);
    countUp_ = 0;
}

void GameOverScreen::PlayCoinTick(float f) {
    if (!controller() || !controller()->sound) return;
    if (!coinTick_.Clip) coinTick_.Clip = engine::AudioClip::Named("coin");
    if (!coinTick_.Clip) return;
    coinTick_.minPitch = coinTick_.maxPitch = 0.9f + 0.5f * f;
    coinTick_.minVolume = coinTick_.maxVolume = 0.35f;
    controller()->sound->PlayAudioClip(coinTick_);
    ++coinTicks;
}

void GameOverScreen::StopCoinsCountUp() {
    if (!countingUpCoins) return;
    if (countUp_) StopCoroutine(countUp_);
    countUp_ = 0;
    ShowCounts(scoreTo, collectedCoinsTo);
    countingUpCoins = false;
    // Stopped early the footer would stay out of sight under a tap catcher: the buttons come now.
    PlaceFoot(0.0f);
    if (tapCatcher) tapCatcher->gameObject()->SetActive(false);
    giftEnable = true;
    // A tap that skips the count-up must not cost the player the chance to double.
    EnableDouble(!doubleAsked_);
}

namespace {
const bool kGameOverScreenRegistered = [] {
    engine::ComponentRegistry::Declare<GameOverScreen>("GameOverScreen");
    return true;
}();
} // namespace

} // namespace game
