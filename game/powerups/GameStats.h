#pragma once
// The run's scoreboard: score and coins (masked), every counter missions and the game-over flow
// read, the score multiplier and the running power-up timers. A plain singleton for the life of
// the process; every counter write that is mission progress goes through a setter here.
//
// Sections: collaborators; the IGameStats contract; scoring; power-ups; pickups and coins;
// character counters.

#include "engine/core/Event.h"
#include "engine/core/Singletons.h"
#include "game/common/IGameStats.h"
#include "game/common/ITasksManager.h"
#include "game/common/PropType.h"
#include "game/powerups/ActiveProp.h"
#include "game/powerups/MaskedInt.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace game {

class ICharacterAttachmentCollection;

/// What the scoreboard reads and writes of the persistent profile.
class GameStatsProfile {
public:
    virtual ~GameStatsProfile() = default;
    /// The current mission set + 1, clamped to 1..30.
    virtual int RawMultiplier() const = 0;
    /// Set while the double-score power-up runs.
    virtual bool DoubleScore() const = 0;
    virtual void SetDoubleScore(bool on) = 0;
    virtual bool HasDoubleCoins() const = 0;
    /// The upgrade table's duration at the player's tier; 0 for a kind without a row.
    virtual float PowerupDuration(PropType type) const = 0;
    /// The multiplier's inputs changed (listeners refresh).
    virtual void MultiplierChanged() = 0;
    /// Lifetime statistics: a power-up effect started / a key was collected.
    virtual void CountPowerupPickup() = 0;
    virtual void CountKeyCollected() = 0;
};

/// What the scoreboard reads of the run (flight, the runner's height and lane).
class GameStatsRun {
public:
    virtual ~GameStatsRun() = default;
    virtual bool IsInFlypackMode() const = 0;
    virtual bool IsCharacterAboveGround() const = 0;
    /// 0, 1 or 2.
    virtual int CharacterLane() const = 0;
};

class GameStats final : public IGameStats {
public:
    static GameStats& Instance() { return engine::Singleton<GameStats>::Instance(); }

    GameStats();

    // ---- Collaborators (the composition root sets them; nullptr puts the do-nothing one back) ----
    void SetTasks(ITasksManager* tasks);
    void SetProfile(GameStatsProfile* profile);
    void SetRun(const GameStatsRun* run);
    void SetAttachments(const ICharacterAttachmentCollection* attachments);

    // ---- IGameStats ----
    void Reset() override;
    void ClearPowerups() override;
    void UpdatePowerupTimes(float dt) override;
    void RemoveHoverHelmPowerup() override;
    void RemoveShieldPowerup() override;
    void SetMeters(float meters) override { meters_ = meters; }
    void SetDuration(float seconds) override { duration = seconds; }
    void SetPausePowerups(bool paused) override { pausePowerups = paused; }
    void SetCharacterDayEventActivated(bool active) override;
    void AddGrindedTrains(int n) override { grindedTrains += n; }
    void AddFlypackPickups(int n) override;
    void AddMetersRunOnLane(int lane, float units) override;
    void AddMetersRunOn(RunSurface surface, float units) override;
    void CalculateScore() override;
    void PickedUpCoin() override;
    int GetScore() const override { return score_.Get(); }
    int GetCoins() const override { return coins_.Get(); }
    int GetScoreMultiplier() const override { return scoreMultiplier(); }
    float GetMeters() const override { return meters_; }

    // ---- Scoring ----
    /// (raw + 5 with the character day + 5 with the score booster) x 2 while double score runs.
    int scoreMultiplier() const;
    /// The run-start bonuses alone (the profile's multiplier adds them).
    int MultiplierBonus() const;
    void AddScoreForPickup(PropType type);
    /// Coins as points at the game over: coins x raw multiplier x 2.
    int CoinToScoreConversion(int coins) const;
    void SetScoreBoosterActivated(bool active);
    bool scoreBoosterActivated() const { return scoreBoosterActivated_; }
    bool characterDayEventActivated() const { return characterDayEventActivated_; }
    void SetCoins(int value);
    /// The double-score power-up's flag in the profile (doubles the multiplier while set).
    void SetDoubleScore(bool on) { profile_->SetDoubleScore(on); }
    void SetScore(int value) { score_.Set(value); }
    /// Tests overwrite the masked words as a memory editor would.
    MaskedInt& maskedScoreForTest() { return score_; }
    MaskedInt& maskedCoinsForTest() { return coins_; }

    // ---- Power-ups ----
    /// Starts (or restarts: never stacks) a power-up timer and gives its pickup bonus.
    std::shared_ptr<ActiveProp> RegisterPowerup(PropType type);
    const std::vector<std::shared_ptr<ActiveProp>>& GetActivePowerups() const { return active_; }
    bool IsPowerupActive(PropType type) const;
    const std::map<PropType, bool>& TaskEachPowerupPickupStatus() const { return oneOfEach_; }
    /// The helmet's part of its cool-down before the fixed 5 s (scene value of the helmet).
    float helmetWaitForParticlesDelay = 0.0f;
    static constexpr float kHelmCoolDown = 5.0f;
    /// Raised when an expired helmet entry has served its cool-down and leaves the list: the
    /// helmet is usable again.
    engine::Event<> OnHelmetCooldownOver;

    // ---- Pickup counters (setters with mission reports) ----
    void SetFlypackPickups(int v);
    void SetSuperShoesPickups(int v);
    void SetShieldPickups(int v);
    void SetCoinMagnetsPickups(int v);
    void SetDoubleMultiplierPickups(int v);
    void SetLetterPickups(int v);
    void SetChestPickups(int v);
    void SetSaveMeSymbolPickup(int v);
    void SetPickedUpPowerups(int v);
    void SetCoinsCoinMagnet(int v);
    void CountKeyCollected();

    // ---- Character counters ----
    void CountTrackChange() override { ++trackChanges; }
    void CountJump() override;
    void CountRoll(int lane) override;
    void CountJumpOverTrain() override;
    void CountJumpOverStone() override;
    void CountDodgeBarrier() override;
    void CountJumpBarrier() override;
    void CountCrash(StatsCrash kind) override;
    /// A stumble reports by the name of the collider that was hit.
    void CountStumble(std::string_view colliderName) override;
    /// The mission a stumble into `colliderName` counts for (TaskTarget::none: nothing).
    static TaskTarget StumbleTarget(std::string_view colliderName);

    engine::Event<> OnCoinsChanged, OnCoinsIncreased, OnScoreChanged, OnJumpsChanged, OnRollsChanged;

    // ---- Plain fields (missions and the game-over flow read them) ----
    float duration = 0.0f;
    float metersRunLeftTrack = 0, metersRunCenterTrack = 0, metersRunRightTrack = 0;
    float metersRunGround = 0, metersRunStation = 0, metersRunStone = 0, metersFly = 0;
    int trackChanges = 0, coinsCoinMagnet = 0, coinsWithFlypack = 0, coinsInAir = 0;
    int coinsCollectedOnLeftTrack = 0, coinsCollectedOnCenterTrack = 0, coinsCollectedOnRightTrack = 0;
    int jumps = 0, rolls = 0, rollsLeftTrack = 0, rollsCenterTrack = 0, rollsRightTrack = 0;
    int jumpsOverStone = 0, jumpsOverTrain = 0, dodgeBarrier = 0, jumpBarrier = 0;
    int trainHit = 0, stoneHit = 0, barrierHit = 0, movingTrainHit = 0, fallIntoCliff = 0;
    int flypackPickups = 0, superShoesPickups = 0, shieldPickups = 0, coinMagnetsPickups = 0;
    int doubleMultiplierPickups = 0, letterPickups = 0, chestPickups = 0, superChestPickups = 0;
    int saveMeSymbolPickup = 0, pickedUpPowerups = 0;
    int grindedTrains = 0, guardHitScreen = 0, coinsNotTouchingGround = 0;
    bool pausePowerups = false;
    /// Over the process: the score of every run (ended ones and the current) and the highest
    /// multiplier a scoring step used.
    int64_t ProcessScore() const { return scoreOfEndedRuns_ + score_.Get(); }
    int highestMultiplier = 0;
    int allCoinsInFlypack() const { return coinsWithFlypack; }

private:
    void Report(TaskTarget target, int magnitude) { tasks_->PlayerDidThis(target, magnitude, -1); }
    void AddScore(int gain);
    void ReportScoreGain(int gain, bool countsWithoutPowerups);
    void ReportActivePowerups();
    void OneOfEach(PropType type, int value);
    int SetPickupCounter(int& field, int v, TaskTarget target, PropType oneOfEachKind);

    ITasksManager* tasks_;
    GameStatsProfile* profile_;
    const GameStatsRun* run_;
    const ICharacterAttachmentCollection* attachments_ = nullptr;

    MaskedInt score_{"score"};
    MaskedInt coins_{"coins"};
    int64_t scoreOfEndedRuns_ = 0;
    float meters_ = 0.0f;
    float lastScoredMeters_ = 0.0f;
    float lastScoreGain_ = 0.0f;
    bool scoreBoosterActivated_ = false;
    bool characterDayEventActivated_ = false;
    std::vector<std::shared_ptr<ActiveProp>> active_;
    std::map<PropType, bool> oneOfEach_;
};

} // namespace game
