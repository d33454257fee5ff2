#pragma once
// The reward queue: rewards won during a run (chests, unlocks, a new best) wait in the profile's
// pending list until the celebration popup presents them, so they survive a restart. A chest's
// prize is rolled when it is queued, by the chest tables' owner.

#include "game/common/ChestType.h"
#include "game/meta/CelebrationReward.h"

#include <vector>

namespace game {

class PlayerInfo;

/// Rolls one chest's prize (the chest tables fill it; the caller sets the origin).
class ChestRoller {
public:
    virtual ~ChestRoller() = default;
    virtual CelebrationReward Roll(ChestType kind) = 0;
};

class RewardManager {
public:
    static inline bool canShowMultipleQueuedCelebrations = false;

    /// The chest tables' roller (null: chests cannot be queued and say so).
    static void SetChestRoller(ChestRoller* roller);
    /// The profile to queue into (null: PlayerInfo::Instance()).
    static void SetProfile(PlayerInfo* profile);

    /// A prize still to be rolled: Chest, SuperChest or ChestMini; any other origin is refused.
    static void AddRewardToUnlock(CelebrationRewardOrigin origin);
    /// A filled reward; one without origin or type is refused.
    static void AddRewardToUnlock(CelebrationReward reward, bool shouldSaveToDisk);
    /// Gives the reward a fresh Uid when it has none or its Uid is taken, then queues it unless
    /// the Uid it came with was already queued.
    static void AddChestToUnlock(CelebrationReward reward, bool shouldSaveToDisk);
    static void RewardPayedOut(const CelebrationReward& reward);
    static std::vector<CelebrationReward> GetRewardsToUnlockForCelebration();
    static std::vector<CelebrationReward> GetWeeklyHuntRewardsToUnlock();
    /// Pays out every queued reward that is not a chest (coins, keys, power-ups; others pay nothing).
    static void PayoutNonChestRewards();
    /// Coins, keys or power-ups into the profile, then off the queue and saved.
    static void PayoutCelebrationReward(const CelebrationReward& reward);
    static bool IsRewardChest(const CelebrationReward& reward);
    static int rewardsToUnlockCount();

private:
    static PlayerInfo& profile();
};

} // namespace game
