/*
 * Turns the events of a run into score, coins, counters and mission progress. Distance comes in
 * through SetMeters, and CalculateScore then pays the metres gained since its last call times the
 * multiplier; pickups, jumps, rolls and crashes come in as calls that bump a counter and report to
 * the tasks manager. RegisterPowerup fills the list of running power-ups, UpdatePowerupTimes
 * drains it, and scoring reads it to tell whether a gain came without power-ups. Tasks, profile
 * and run fall back to do-nothing objects, so those pointers are not null-checked. Reset leaves
 * the power-up list alone; ClearPowerups empties it.
 */
#include "game/powerups/GameStats.h"

#include "engine/core/Time.h"
#include "game/common/ICharacterAttachmentCollection.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Used while no profile is set. It gives a raw multiplier of 1 and zero durations, but it does
// keep the double-score flag, so SetDoubleScore still turns the multiplier from 1 into 2.
class NoProfile final : public GameStatsProfile {
public:
    int RawMultiplier() const override { return 1; }
    bool DoubleScore() const override { return doubleScore; }
    void SetDoubleScore(bool on) override { doubleScore = on; }
    bool HasDoubleCoins() const override { return false; }
    float PowerupDuration(PropType) const override { return 0.0f; }
    void MultiplierChanged() override {}
    void CountPowerupPickup() override {}
    void CountKeyCollected() override {}
    bool doubleScore = false;
};

// Used while no run is set: a runner on the ground in the centre lane (1), so coins picked up then
// count for the centre track only.
class NoRun final : public GameStatsRun {
public:
    bool IsInFlypackMode() const override { return false; }
    bool IsCharacterAboveGround() const override { return false; }
    int CharacterLane() const override { return 1; }
};

NullTasksManager g_noTasks;
NoRun g_noRun;

/// The power-up kinds whose pickup bonus counts as a power-up (it keeps "no power-ups" missions
/// from counting it); letters and chests score as plain pickups.
enum class Bonus { none, powerup, plain };
// Kinds that fall to the default, such as helmet and supershoes, earn no pickup bonus.
Bonus BonusKind(PropType type) {
    switch (type) {
    case PropType::doubleMultiplier:
    case PropType::coinmagnet:
    case PropType::flypack:
    case PropType::shield:
        return Bonus::powerup;
    case PropType::letters:
    case PropType::chest:
        return Bonus::plain;
    default:
        return Bonus::none;
    }
}

} // namespace

// The fallbacks have static storage, so the pointers stay valid for the life of the process.
// attachments_ has no such fallback and is tested for null where it is read.
GameStats::GameStats() : tasks_(&g_noTasks), profile_(nullptr), run_(&g_noRun) {
    static NoProfile noProfile;
    profile_ = &noProfile;
    // Only kinds entered here take part in the "one of each" mission: OneOfEach looks them up with
    // find and ignores the rest.
    for (PropType t : {PropType::doubleMultiplier, PropType::coinmagnet, PropType::flypack, PropType::shield,
                       PropType::supershoes})
        oneOfEach_[t] = false;
}

void GameStats::SetTasks(ITasksManager* tasks) {
    tasks_ = tasks ? tasks : &g_noTasks;
}
void GameStats::SetProfile(GameStatsProfile* profile) {
    if (profile) {
        profile_ = profile;
    } else {
        static NoProfile noProfile;
        profile_ = &noProfile;
    }
}
void GameStats::SetRun(const GameStatsRun* run) {
    run_ = run ? run : &g_noRun;
}
void GameStats::SetAttachments(const ICharacterAttachmentCollection* attachments) {
    attachments_ = attachments;
}

// ---- Reset ----

void GameStats::Reset() {
    // The finished score has to be added before Rekey drops it. ProcessScore is the sum of both,
    // so it does not change across a reset: 1200 + 300 before, 1500 + 0 after.
    scoreOfEndedRuns_ += score_.Get();
    duration = 0.0f;
    lastScoredMeters_ = 0.0f;
    lastScoreGain_ = 0.0f;
    meters_ = 0.0f;
    // A fresh key per run: a value found by searching memory in one run is useless in the next.
    score_.Rekey(0);
    coins_.Rekey(0);
    // Goes through the setter after the rekey so that OnCoinsChanged is raised and listeners show
    // 0.
    SetCoins(0);
    coinsCoinMagnet = coinsWithFlypack = grindedTrains = jumps = 0;
    metersRunLeftTrack = metersRunCenterTrack = metersRunRightTrack = 0.0f;
    metersRunGround = metersRunStation = metersRunStone = metersFly = 0.0f;
    jumpsOverStone = rolls = rollsLeftTrack = rollsCenterTrack = rollsRightTrack = 0;
    trackChanges = dodgeBarrier = jumpBarrier = jumpsOverTrain = trainHit = guardHitScreen = barrierHit = 0;
    letterPickups = chestPickups = pickedUpPowerups = 0;
    // The counters whose totals nobody reads are cleared as well, so a report of one run never
    // carries the last run's numbers.
    coinsInAir = coinsCollectedOnLeftTrack = coinsCollectedOnCenterTrack = coinsCollectedOnRightTrack = 0;
    stoneHit = movingTrainHit = fallIntoCliff = superChestPickups = saveMeSymbolPickup = 0;
    coinsNotTouchingGround = 0;
    // The setter tells the profile if the booster was on. The character day flag is not touched
    // here and carries over into the next run.
    SetScoreBoosterActivated(false);
    // The jump and roll fields were zeroed directly, so their events are raised by hand.
    OnJumpsChanged();
    OnRollsChanged();
    // Writing 0 through these setters reports no progress, but it also clears the kind's "one of
    // each" mark, which a plain assignment would leave set.
    SetFlypackPickups(0);
    SetSuperShoesPickups(0);
    SetShieldPickups(0);
    SetCoinMagnetsPickups(0);
    SetDoubleMultiplierPickups(0);
}

// ---- Scoring ----

int GameStats::MultiplierBonus() const {
    return (characterDayEventActivated_ ? 5 : 0) + (scoreBoosterActivated_ ? 5 : 0);
}

int GameStats::scoreMultiplier() const {
    // The raw value is clamped before the bonuses are added, so the sum can exceed 30. Raw 7 with
    // both bonuses gives 7 + 10 = 17, and 34 with double score.
    const int sum = std::clamp(profile_->RawMultiplier(), 1, 30) + MultiplierBonus();
    return profile_->DoubleScore() ? sum * 2 : sum;
}

int GameStats::CoinToScoreConversion(int coinCount) const {
    // Leaves out the run-start bonuses and double score: 50 coins at raw 7 give 50 x 7 x 2 = 700
    // points, whatever else is active.
    return coinCount * std::clamp(profile_->RawMultiplier(), 1, 30) * 2;
}

void GameStats::SetScoreBoosterActivated(bool active) {
    // Writing the same value again returns early, so the profile hears only of real changes.
    if (scoreBoosterActivated_ == active) return;
    scoreBoosterActivated_ = active;
    profile_->MultiplierChanged();
}

void GameStats::SetCharacterDayEventActivated(bool active) {
    if (characterDayEventActivated_ == active) return;
    characterDayEventActivated_ = active;
    profile_->MultiplierChanged();
}

void GameStats::AddScore(int gain) {
    // Added in 64 bits, because a 32-bit sum could overflow before the clamp. A score 10 below
    // INT32_MAX that gains 30 stops at INT32_MAX.
    const int64_t sum = static_cast<int64_t>(score_.Get()) + gain;
    score_.Set(static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX)));
}

void GameStats::ReportScoreGain(int gain, bool countsWithoutPowerups) {
    Report(TaskTarget::Score, gain);
    Report(TaskTarget::NoCoinsWithoutScore, gain);
    Report(TaskTarget::NoRollsWithoutScore, gain);
    Report(TaskTarget::NoJumpsWithoutScore, gain);
    if (countsWithoutPowerups) Report(TaskTarget::NoPowerUpsWithoutScore, gain);
}

void GameStats::CalculateScore() {
    // Nothing is paid unless the distance has grown since the last step, so repeated calls in one
    // frame are harmless. A NaN distance also returns here, since the comparison is false.
    if (!(lastScoredMeters_ < meters_)) return;
    const float diff = meters_ - lastScoredMeters_;
    const int multiplier = scoreMultiplier();
    highestMultiplier = std::max(highestMultiplier, multiplier);
    // Truncates to whole points: 2.5 units at multiplier 3 make 7.5, which pays 7.
    const int gain = static_cast<int>(diff * static_cast<float>(multiplier));
    lastScoreGain_ = static_cast<float>(gain);
    lastScoredMeters_ = meters_;
    AddScore(gain);
    // A helmet alone still counts as running without power-ups, and that includes its cool-down,
    // while the entry stays in the list.
    const bool onlyHelmet = active_.size() == 1 && active_.front()->type == PropType::helmet;
    ReportScoreGain(gain, active_.empty() || onlyHelmet);
    if (scoreBoosterActivated_) Report(TaskTarget::ScoreWithScorebooster, gain);
    OnScoreChanged();
}

void GameStats::AddScoreForPickup(PropType type) {
    const Bonus kind = BonusKind(type);
    if (kind == Bonus::none) return;
    // The bonus scales with the multiplier at the moment of pickup: 30 points at 1, 510 at 17.
    const int bonus = 30 * scoreMultiplier();
    AddScore(bonus);
    ReportScoreGain(bonus, kind == Bonus::plain);
}

// ---- Power-ups ----

std::shared_ptr<ActiveProp> GameStats::RegisterPowerup(PropType type) {
    auto entry = std::make_shared<ActiveProp>();
    entry->type = type;
    entry->timeActivated = engine::Time::time();
    entry->timeLeft = type == PropType::headstart2000 ? 0.0f : profile_->PowerupDuration(type);
    // Drops the older entry of the same kind, so a kind is listed at most once and picking it up
    // again restarts its time. A caller still holding the old pointer has an entry that no longer
    // ticks.
    for (size_t i = active_.size(); i-- > 0;)
        if (active_[i]->type == type) active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
    AddScoreForPickup(type);
    active_.push_back(entry);
    ReportActivePowerups();
    return entry;
}

// Tests for presence in the list, not for time left: a helmet in its cool-down, or a flypack past
// its time in mid-flight, still counts as active.
bool GameStats::IsPowerupActive(PropType type) const {
    return std::any_of(active_.begin(), active_.end(), [type](const auto& p) { return p->type == type; });
}

void GameStats::ReportActivePowerups() {
    // Progress is removed first so that the mission sees how many power-ups run now, not a total
    // over successive reports.
    tasks_->RemoveProgressForThis(TaskTarget::ActivePowerups);
    Report(TaskTarget::ActivePowerups, static_cast<int>(active_.size()));
}

void GameStats::ClearPowerups() {
    active_.clear();
}

void GameStats::UpdatePowerupTimes(float dt) {
    if (pausePowerups) return;
    const bool flying = run_->IsInFlypackMode();
    const bool aloft = run_->IsInTheAirState();
    const bool helmetRiding = attachments_ && attachments_->IsActive(AttachmentKind::helmet);
    // Walks backwards so that erasing an entry does not make the loop skip its neighbour.
    for (size_t i = active_.size(); i-- > 0;) {
        ActiveProp& p = *active_[i];
        // Protection does not wear off in the air, and a shield waits while a helmet absorbs hits.
        if (aloft &&
            (p.type == PropType::helmet || p.type == PropType::shield || p.type == PropType::supershoes))
            continue;
        if (p.type == PropType::shield && helmetRiding) continue;
        p.timeLeft -= dt;
        if (p.timeLeft >= 0.0f) continue;
        // An expired flypack stays listed until the flight itself ends; its time keeps running
        // below zero meanwhile.
        if (p.type == PropType::flypack && flying) continue;
        if (p.type == PropType::helmet) {
            // The helmet's negative time serves as its cool-down clock. With a delay of 1 the
            // entry stays until timeLeft reaches -6, and only then is the helmet usable again.
            if (p.timeLeft > -(helmetWaitForParticlesDelay + kHelmCoolDown)) continue;
            OnHelmetCooldownOver();
        }
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
        ReportActivePowerups();
    }
}

// Ends the time but keeps the entry, so UpdatePowerupTimes still takes the helmet through its
// whole cool-down and raises OnHelmetCooldownOver. Erasing it here would skip both.
void GameStats::RemoveHoverHelmPowerup() {
    for (auto& p : active_)
        if (p->type == PropType::helmet) p->timeLeft = 0.0f;
}

// The entry goes at the next update that ticks it below zero, and that update also reports the new
// power-up count.
void GameStats::RemoveShieldPowerup() {
    for (auto& p : active_)
        if (p->type == PropType::shield) p->timeLeft = 0.0f;
}

// ---- Coins and pickups ----

void GameStats::SetCoins(int value) {
    coins_.Set(value);
    OnCoinsChanged();
    // A write of 0, as in Reset, raises only OnCoinsChanged.
    if (value != 0) OnCoinsIncreased();
}

void GameStats::PickedUpCoin() {
    // Double coins affect the balance and EarnCoin only; the air, flypack and lane counters below
    // count the coin once.
    const int n = profile_->HasDoubleCoins() ? 2 : 1;
    SetCoins(coins_.Get() + n);
    Report(TaskTarget::EarnCoin, n);
    tasks_->RemoveProgressForThis(TaskTarget::NoCoinsWithoutScore);
    if (run_->IsCharacterAboveGround()) {
        ++coinsInAir;
        Report(TaskTarget::EarnCoinWithoutTouchingGround, 1);
    }
    if (run_->IsInFlypackMode()) {
        ++coinsWithFlypack;
        Report(TaskTarget::CoinsWithJetpack, 1);
    }
    switch (run_->CharacterLane()) {
    case 0:
        ++coinsCollectedOnLeftTrack;
        Report(TaskTarget::CollectCoinsLeftLane, 1);
        break;
    case 2:
        ++coinsCollectedOnRightTrack;
        Report(TaskTarget::CollectCoinsRightLane, 1);
        break;
    default:
        ++coinsCollectedOnCenterTrack;
        Report(TaskTarget::CollectCoinsCenterLane, 1);
        break;
    }
}

void GameStats::OneOfEach(PropType type, int value) {
    auto it = oneOfEach_.find(type);
    if (it == oneOfEach_.end()) return;
    if (value == 0) {
        it->second = false;
        return;
    }
    // The mark is set only while the mission is active, so a kind picked up earlier can still
    // count once the mission starts. A marked kind does not report again until its counter is set
    // to 0.
    if (!tasks_->HasActiveTarget(TaskTarget::OneOfEachPowerup) || it->second) return;
    it->second = true;
    Report(TaskTarget::OneOfEachPowerup, 1);
}

// Shared body of the pickup setters. A non-zero write reports a single pickup, however far the
// counter moved; writing 0 is silent and clears the "one of each" mark if a kind is given.
int GameStats::SetPickupCounter(int& field, int v, TaskTarget target, PropType oneOfEachKind) {
    if (oneOfEachKind != PropType::_notset) OneOfEach(oneOfEachKind, v);
    field = v;
    if (v != 0 && target != TaskTarget::none) Report(target, 1);
    return v;
}

void GameStats::SetFlypackPickups(int v) {
    SetPickupCounter(flypackPickups, v, TaskTarget::Jetpack, PropType::flypack);
}
void GameStats::AddFlypackPickups(int n) {
    SetFlypackPickups(flypackPickups + n);
}
void GameStats::SetSuperShoesPickups(int v) {
    // Super shoes have no pickup mission of their own; they only feed "one of each".
    SetPickupCounter(superShoesPickups, v, TaskTarget::none, PropType::supershoes);
}
void GameStats::SetShieldPickups(int v) {
    SetPickupCounter(shieldPickups, v, TaskTarget::Shield, PropType::shield);
}
void GameStats::SetCoinMagnetsPickups(int v) {
    SetPickupCounter(coinMagnetsPickups, v, TaskTarget::Magnets, PropType::coinmagnet);
}
void GameStats::SetDoubleMultiplierPickups(int v) {
    SetPickupCounter(doubleMultiplierPickups, v, TaskTarget::DoubleMultiplier, PropType::doubleMultiplier);
}
void GameStats::SetLetterPickups(int v) {
    SetPickupCounter(letterPickups, v, TaskTarget::Letters, PropType::_notset);
}
void GameStats::SetChestPickups(int v) {
    SetPickupCounter(chestPickups, v, TaskTarget::Chestes, PropType::_notset);
}
void GameStats::SetSaveMeSymbolPickup(int v) {
    SetPickupCounter(saveMeSymbolPickup, v, TaskTarget::PickupKeys, PropType::_notset);
}
void GameStats::SetCoinsCoinMagnet(int v) {
    SetPickupCounter(coinsCoinMagnet, v, TaskTarget::CoinsWithMagnet, PropType::_notset);
}
void GameStats::SetPickedUpPowerups(int v) {
    pickedUpPowerups = v;
    if (v == 0) return;
    profile_->CountPowerupPickup();
    Report(TaskTarget::Powerups, 1);
    // A started power-up breaks the "score without power-ups" streak, so its progress begins
    // again.
    tasks_->RemoveProgressForThis(TaskTarget::NoPowerUpsWithoutScore);
}
void GameStats::CountKeyCollected() {
    profile_->CountKeyCollected();
}

// ---- Distances ----

void GameStats::AddMetersRunOnLane(int lane, float units) {
    if (lane == 0)
        metersRunLeftTrack += units;
    else if (lane == 2)
        metersRunRightTrack += units;
    else
        metersRunCenterTrack += units;
}

void GameStats::AddMetersRunOn(RunSurface surface, float units) {
    switch (surface) {
    case RunSurface::ground:
        metersRunGround += units;
        break;
    case RunSurface::station:
        metersRunStation += units;
        break;
    case RunSurface::stone:
        metersRunStone += units;
        break;
    case RunSurface::air:
        metersFly += units;
        break;
    }
}

// ---- Character counters ----

void GameStats::CountJump() {
    ++jumps;
    Report(TaskTarget::Jump, 1);
    // A jump breaks the "score without jumps" streak; CountRoll does the same for rolls.
    tasks_->RemoveProgressForThis(TaskTarget::NoJumpsWithoutScore);
}

void GameStats::CountRoll(int lane) {
    ++rolls;
    Report(TaskTarget::Roll, 1);
    tasks_->RemoveProgressForThis(TaskTarget::NoRollsWithoutScore);
    // Lanes are 0 left and 2 right; other values count as centre, as in AddMetersRunOnLane.
    if (lane == 0) {
        ++rollsLeftTrack;
        Report(TaskTarget::RollLeft, 1);
    } else if (lane == 2) {
        ++rollsRightTrack;
        Report(TaskTarget::RollRight, 1);
    } else {
        ++rollsCenterTrack;
        Report(TaskTarget::RollCenter, 1);
    }
}

void GameStats::CountJumpOverTrain() {
    ++jumpsOverTrain;
    Report(TaskTarget::JumpTrain, 1);
}
void GameStats::CountJumpOverStone() {
    ++jumpsOverStone;
    Report(TaskTarget::JumpStone, 1);
}
void GameStats::CountDodgeBarrier() {
    ++dodgeBarrier;
    Report(TaskTarget::RollUnderBarriers, 1);
    // Rolling under and jumping over a barrier each have their own mission, and both also feed
    // this common one.
    Report(TaskTarget::DodgeBarriers, 1);
}
void GameStats::CountJumpBarrier() {
    ++jumpBarrier;
    Report(TaskTarget::JumpBarriers, 1);
    Report(TaskTarget::DodgeBarriers, 1);
}

void GameStats::CountCrash(StatsCrash kind) {
    switch (kind) {
    case StatsCrash::None:
        break;
    case StatsCrash::Piece:
    case StatsCrash::Stone:
        ++stoneHit;
        Report(TaskTarget::CrashTrains, 1);
        break;
    case StatsCrash::Train:
        ++trainHit;
        Report(TaskTarget::CrashTrains, 1);
        break;
    case StatsCrash::Barrier:
        ++barrierHit;
        Report(TaskTarget::CrashBarriers, 1);
        break;
    case StatsCrash::MovingTrain:
        ++movingTrainHit;
        // A moving train feeds two missions with one crash: the one for dying to a train and the
        // general train crash.
        Report(TaskTarget::DieToTrain, 1);
        Report(TaskTarget::CrashTrains, 1);
        break;
    case StatsCrash::FallCliff:
        // A fall is counted but reports no mission progress.
        ++fallIntoCliff;
        break;
    }
}

// Matches exact, case-sensitive collider names. A name not listed here falls through to BumpTrain,
// so a new kind of obstacle needs its own line, or stumbling into it counts as bumping a train.
TaskTarget GameStats::StumbleTarget(std::string_view name) {
    if (name == "blocker_standard" || name == "blocker_jump" || name == "blocker_roll")
        return TaskTarget::BumpBarrier;
    if (name == "bush" || name == "powerbox") return TaskTarget::BumpBush;
    if (name == "lightSignal") return TaskTarget::BumpLightSignal;
    if (name == "side" || name == "collider") return TaskTarget::none;
    return TaskTarget::BumpTrain;
}

void GameStats::CountStumble(std::string_view colliderName) {
    const TaskTarget t = StumbleTarget(colliderName);
    if (t != TaskTarget::none) Report(t, 1);
}

} // namespace game
