#pragma once
// One chest's prize: the fixed prizes of a player's first chests, then a weighted draw from the
// kind's table. Symbols only go to characters whose collection is still incomplete.

#include "game/meta/RewardManager.h"

#include <optional>
#include <vector>

namespace game {

class PlayerInfo;

class ChestRoll final : public ChestRoller {
public:
    /// The profile whose chest counters and symbols are read (null: PlayerInfo::Instance()).
    explicit ChestRoll(PlayerInfo* profile = nullptr) : profile_(profile) {}
    /// A filled reward; with no table to draw from (or only useless symbols), 1 key, so a queued
    /// chest never opens empty.
    CelebrationReward Roll(ChestType kind) override;
    /// The fixed prize of an early chest, counting the opening.
    std::optional<CelebrationReward> RewardOfFirstOpen(ChestType kind);
    std::vector<CharacterType> GetAccessibleCharacterSymbols() const;

    static constexpr int kMaxDraws = 32;

private:
    PlayerInfo& profile() const;
    PlayerInfo* profile_ = nullptr;
};

} // namespace game
