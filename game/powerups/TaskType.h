#pragma once
// The mission templates: each type names one template row (its texts, the event it listens to and
// how it completes). Values are fixed; tables spell them by name.

#include "engine/core/Enum.h"

namespace game {

RW_ENUM(TaskType, none, EarnCoin, EarnCoinSingleRun, SpendCoin, Score, JumpStone, JumpStoneSingleRun, Jump,
        JumpSingleRun, Roll, RollSingleRun, RollLeft, RollCenter, RollRight, RollUnderBarriers, JumpBarriers,
        DieToTrain, Jetpack, JetpackSingleRun, Shield, ShieldSingleRun, Letters, Magnets, MagnetsSingleRun,
        Chestes, DailyQuests, Symbols, DodgeBarriers, CrashBarriers, CrashBarriersSingleRun, CrashTrains,
        BumpTrainSingleRun, Powerups, Headstart, CoinsWithMagnet, BuyMysterybox, TimeDeath, BumpTrain,
        BumpBush, BumpLightSignal, BumpBarrier, ScoreSingleRun, Helmet, HelmetExpire, NoCoinsWithoutScore,
        DoubleMultiplierSingleRun, ReachTaskSet, HaveUpgrades, HaveHeadStartLarge, DodgeBarriersSingleRun,
        HelmetExpireSingleRun, BumpBarrierSingleRun, BumpLightSignalSingleRun, ActivePowerups,
        LandOnTrainInRow, StayInOneLane, DailyQuestInRow, NoJumpsWithoutScore, NoRollsWithoutScore,
        NoPowerUpsWithoutScore, OneOfEachPowerup, ScoreBooster, BeatOwnHighscore, GetExactlyAmountOfCoins,
        CoinsWithJetpack, ScoreWithScorebooster, EarnCoinWithoutTouchingGround, PickupKeysSingleRun,
        PickupKeys, SpendKeys, CollectCoinsLeftLane, CollectCoinsCenterLane, CollectCoinsRightLane)

static_assert(static_cast<int>(TaskType::CollectCoinsRightLane) == 72);

} // namespace game
