#pragma once
// The mission events: anything in the game reports one with a magnitude, and every current
// mission listening to that kind counts it. Values are fixed; tables spell them by name.

#include "engine/core/Enum.h"

namespace game {

RW_ENUM(TaskTarget, none, EarnCoin, SpendCoin, Score, JumpStone, JumpTrain, Jump, Roll, RollLeft, RollCenter,
        RollRight, RollUnderBarriers, JumpBarriers, DieToTrain, Jetpack, Shield, Letters, Magnets, Chestes,
        DailyQuests, Symbols, DodgeBarriers, CrashBarriers, CrashTrains, Powerups, Headstart, CoinsWithMagnet,
        BuyMysterybox, TimeDeath, BumpTrain, BumpBush, BumpLightSignal, BumpBarrier, Helmet, HelmetExpire,
        NoCoinsWithoutScore, DoubleMultiplier, ReachTaskSet, HaveUpgrades, HaveHeadStartLarge, TaskSet,
        ActivePowerups, LandOnTrainInRow, StayInOneLane, DailyQuestInRow, NoJumpsWithoutScore,
        NoRollsWithoutScore, NoPowerUpsWithoutScore, OneOfEachPowerup, ScoreBooster, BeatOwnHighscore,
        PickupKeys, SpendKeys, CoinsWithJetpack, ScoreWithScorebooster, EarnCoinWithoutTouchingGround,
        CollectCoinsLeftLane, CollectCoinsCenterLane, CollectCoinsRightLane, GetExactlyAmountOfCoins)

static_assert(static_cast<int>(TaskTarget::GetExactlyAmountOfCoins) == 59);
static_assert(static_cast<int>(TaskTarget::DailyQuests) == 19);
static_assert(static_cast<int>(TaskTarget::DailyQuestInRow) == 44);

} // namespace game
