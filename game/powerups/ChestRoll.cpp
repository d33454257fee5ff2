/*
 * Decides what one opened chest gives. Roll first asks RewardOfFirstOpen for a fixed prize, which
 * also updates the profile's counters and flags, and only without one draws from the chest kind's
 * table. Symbol prizes need a second weighted draw among the characters that can still use them.
 * When no usable prize comes out, the result is one key.
 */
#include "game/powerups/ChestRoll.h"

#include "engine/core/Random.h"
#include "game/meta/DateTime.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/Chest.h"

namespace game {
namespace {

CelebrationReward Prize(CelebrationRewardType type, int32_t amount, PropType prop = PropType::_notset) {
    CelebrationReward r;
    r.rewardType = type;
    r.amount = amount;
    r.powerupType = prop;
    return r;
}

/// [min, max), or min when the bound is not above it.
int32_t Amount(const Chest::PrizeEntry& e) {
    return e.max > e.min ? engine::Random::Range(e.min, e.max) : e.min;
}

} // namespace

PlayerInfo& ChestRoll::profile() const {
    return profile_ ? *profile_ : PlayerInfo::Instance();
}

std::optional<CelebrationReward> ChestRoll::RewardOfFirstOpen(ChestType kind) {
    PlayerInfo& p = profile();
    switch (kind) {
    case ChestType::Normal: {
        // The counter is stored before a prize is chosen, so each call uses up an opening and must
        // not serve as a preview. A new profile gets 1000 coins, then 1 key, then 2 score
        // boosters, and the fourth chest goes to the table. The key hangs on its own flag, so a
        // profile that already has it gets a table draw second.
        const int n = p.amountOfChestesOpened() + 1;
        p.SetAmountOfChestesOpened(n);
        if (n == 1) return Prize(CelebrationRewardType::coins, 1000);
        if (n == 3) return Prize(CelebrationRewardType::powerup, 2, PropType::scorebooster);
        if (!p.hasReceivedFirstMBKey()) {
            p.SetHasReceivedFirstMBKey(true);
            return Prize(CelebrationRewardType::keys, 1);
        }
        return std::nullopt;
    }
    case ChestType::Super:
        if (!p.hasReceivedFirstSMBKey()) {
            p.SetHasReceivedFirstSMBKey(true);
            return Prize(CelebrationRewardType::keys, 2);
        }
        p.SetAmountOfSuperChestesOpened(p.amountOfSuperChestesOpened() + 1);
        return std::nullopt;
    case ChestType::Mini: {
        // Mini chests have their own counter: a booster first, a key second, and the table from
        // the third on.
        const int n = p.amountOfMiniChestesOpened() + 1;
        p.SetAmountOfMiniChestesOpened(n);
        if (n == 1) return Prize(CelebrationRewardType::powerup, 1, PropType::scorebooster);
        if (n == 2) return Prize(CelebrationRewardType::keys, 1);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::vector<CharacterType> ChestRoll::GetAccessibleCharacterSymbols() const {
    std::vector<CharacterType> valid;
    // Only characters with an entry in the weight table are considered, so the tables must be
    // loaded before a roll.
    for (const auto& [c, weight] : Chest::characterSymbolWeight())
        if (profile().IsSymbolUseful(c)) valid.push_back(c);
    return valid;
}

CelebrationReward ChestRoll::Roll(ChestType kind) {
    if (auto first = RewardOfFirstOpen(kind)) return *first;
    const std::vector<CharacterType> valid = GetAccessibleCharacterSymbols();
    // Symbols nobody needs are drawn again; a bounded number of times, since a table of nothing
    // else would loop for ever.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        const auto e = Chest::RollFromPrizeEntry(kind);
        // Without a drawable entry another try would end the same way, so the key below is given
        // at once.
        if (!e) break;
        switch (e->itemType) {
        case CelebrationRewardType::symbol: {
            // Here continue applies to the draw loop, not the switch: it uses up one of the
            // kMaxDraws tries and draws again.
            if (valid.empty()) continue;
            int total = 0;
            for (CharacterType c : valid)
                total += Chest::characterSymbolWeight()[c];
            CharacterType pick = CharacterType::mirra;
            if (total > 0) {
                // With weights 2 and 3 the total is 5 and n runs from 0 to 4: 0 and 1 pick the
                // first character, 2 to 4 the second. Comparing n + 1 keeps a character of weight
                // 0 from being picked.
                const int n = engine::Random::Range(0, total);
                int sum = 0;
                for (CharacterType c : valid) {
                    sum += Chest::characterSymbolWeight()[c];
                    if (n + 1 <= sum) {
                        pick = c;
                        break;
                    }
                }
            }
            CelebrationReward r = Prize(CelebrationRewardType::symbol, Amount(*e));
            r.characterType = pick;
            return r;
        }
        case CelebrationRewardType::coins:
        case CelebrationRewardType::keys:
            return Prize(e->itemType, Amount(*e));
        case CelebrationRewardType::powerup:
            return Prize(CelebrationRewardType::powerup, Amount(*e), e->propType);
        default:
            break;
        }
        // Reached only from the default case: a prize type not handled above ends the drawing
        // without another try.
        break;
    }
    return Prize(CelebrationRewardType::keys, 1);
}

} // namespace game
