/*
 * Queues rewards in the profile and later pays them out. A prize given only by its origin is
 * rolled first, a filled one is checked, and both then pass through AddChestToUnlock, which sees
 * to the Uid and the duplicates. Payout adds the amount to the profile and takes the reward off
 * the queue. The class keeps no queue of its own; its shared state is the roller and profile
 * pointers and one display flag.
 */
#include "game/meta/RewardManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/meta/DateTime.h"
#include "game/meta/PlayerInfo.h"

#include <algorithm>

namespace game {
namespace {
ChestRoller* g_roller = nullptr;
PlayerInfo* g_profile = nullptr;

// The random offset on top of the UTC ticks keeps two rewards made within the same tick from
// readily sharing a Uid.
int64_t FreshUid() {
    // Identity only: its own stream, so queuing a reward mid-run never moves the course's randomness.
    static engine::RandomStream stream(static_cast<uint32_t>(DateTime::UtcNow().ticks));
    return DateTime::UtcNow().ticks + stream.Range(0, 2147483647);
}
} // namespace

void RewardManager::SetChestRoller(ChestRoller* roller) {
    g_roller = roller;
}

void RewardManager::SetProfile(PlayerInfo* profile) {
    g_profile = profile;
}

// Looked up on each call, so a profile set later takes effect at once.
PlayerInfo& RewardManager::profile() {
    return g_profile ? *g_profile : PlayerInfo::Instance();
}

void RewardManager::AddRewardToUnlock(CelebrationRewardOrigin origin) {
    ChestType kind{};
    switch (origin) {
    case CelebrationRewardOrigin::Chest:
        kind = ChestType::Normal;
        break;
    case CelebrationRewardOrigin::SuperChest:
        kind = ChestType::Super;
        break;
    case CelebrationRewardOrigin::ChestMini:
        kind = ChestType::Mini;
        break;
    default:
        engine::Log::Warning(
            "RewardManger Use this method for unknown prize only: MB, SMB,WCMB,WCSMB and MMB.");
        return;
    }
    if (!g_roller) {
        engine::Log::Error("RewardManager: no chest tables to roll a ", engine::EnumName(origin), " from");
        return;
    }
    CelebrationReward reward = g_roller->Roll(kind);
    // Must be set before queuing, because IsRewardChest later tells chests apart by origin and not
    // by prize.
    reward.origin = origin;
    AddChestToUnlock(reward, true);
}

void RewardManager::AddRewardToUnlock(CelebrationReward reward, bool) {
    // Either one missing is enough to refuse: the origin decides how the reward is handled, the
    // type what it pays.
    if (reward.origin == CelebrationRewardOrigin::Notset ||
        reward.rewardType == CelebrationRewardType::_notset) {
        engine::Log::Warning("RewardManager You can't add a not set reward to unlock");
        return;
    }
    AddChestToUnlock(reward, true);
}

void RewardManager::AddChestToUnlock(CelebrationReward reward, bool shouldSaveToDisk) {
    PlayerInfo& p = profile();
    auto queued = [&](int64_t uid) {
        const auto& list = p.pendingRewards();
        return std::any_of(list.begin(), list.end(),
                           [uid](const CelebrationReward& r) { return r.Uid == uid; });
    };
    const bool alreadyQueued = queued(reward.Uid);
    // A Uid below 1 counts as none.
    if (reward.Uid < 1 || alreadyQueued) reward.Uid = FreshUid();
    if (alreadyQueued) return;
    p.AddPendingReward(reward);
    if (shouldSaveToDisk) p.SaveIfDirty();
}

void RewardManager::RewardPayedOut(const CelebrationReward& reward) {
    profile().RemovePendingReward(reward);
}

std::vector<CelebrationReward> RewardManager::GetRewardsToUnlockForCelebration() {
    const PlayerInfo& p = profile();
    // Normally just the newest reward is presented; the whole queue is returned when the flag is
    // set or when no last added reward is known. The result is a copy, so paying out while walking
    // through it does not disturb it.
    if (!p.lastAddedReward() || canShowMultipleQueuedCelebrations) return p.pendingRewards();
    return {*p.lastAddedReward()};
}

std::vector<CelebrationReward> RewardManager::GetWeeklyHuntRewardsToUnlock() {
    return profile().pendingRewards();
}

void RewardManager::PayoutNonChestRewards() {
    // A copy is needed here, since each payout removes its reward from the profile's list and
    // would upset a loop running over that list itself.
    const std::vector<CelebrationReward> all = profile().pendingRewards();
    for (const CelebrationReward& r : all)
        if (!IsRewardChest(r)) PayoutCelebrationReward(r);
}

void RewardManager::PayoutCelebrationReward(const CelebrationReward& reward) {
    PlayerInfo& p = profile();
    switch (reward.rewardType) {
    case CelebrationRewardType::coins:
        engine::Log::Info("Coins granted: ", reward.amount, " reward ", reward.Uid);
        p.SetAmountOfCoins(p.amountOfCoins() + reward.amount);
        break;
    case CelebrationRewardType::keys:
        p.SetAmountOfKeys(p.amountOfKeys() + reward.amount);
        break;
    case CelebrationRewardType::powerup:
        p.IncreaseUpgradeAmount(reward.powerupType, reward.amount);
        break;
    default:
        break;
    }
    // Also reached for types that pay nothing, so they leave the queue as well. The save comes
    // last, after both the grant and the removal.
    RewardPayedOut(reward);
    p.SaveIfDirty();
}

// ChestMini is not counted as a chest here, so PayoutNonChestRewards pays such a prize out
// directly.
bool RewardManager::IsRewardChest(const CelebrationReward& reward) {
    return reward.origin == CelebrationRewardOrigin::Chest ||
           reward.origin == CelebrationRewardOrigin::SuperChest;
}

int RewardManager::rewardsToUnlockCount() {
    return static_cast<int>(profile().pendingRewards().size());
}

} // namespace game
