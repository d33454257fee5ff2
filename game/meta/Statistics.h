#pragma once
// The profile's lifetime counters. Pickups and missions write into them; the profile saves
// them under its "Stats" key in the text form of ToString / Parse.

#include "engine/core/Enum.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace game {

RW_ENUM(Stat, NotSet = 0, Diamond, Goldbar, GoldChainClock, GoldChainDollar, GoldSkull, Headphones, LpBlack,
        TapeBlack, CoinsFriends, AllCoinsJetpack, OwnCharacters, TaskSetCompleted, TaskCompleted, TopRunRank1,
        TopRunRank2, TopRunRank3, TopRunRank4, TopRunRank5, TopRunRank6, TopRunRank7, TopRunRank8,
        TopRunRank9, TopRunRank10, TopRunRank5orBetter, PickupPowerup, PokeFriend, KeysCollected, TopRunRank0,
        ChestesOpened, TopRunFriendsBeaten, WordyWeekendChallengesCompleted)

class Statistics {
public:
    static constexpr int kCount = static_cast<int>(Stat::WordyWeekendChallengesCompleted) + 1;
    using ChangedHandler = std::function<void(Stat, int32_t)>;

    int32_t Get(Stat stat) const;
    /// Stores the value only if it differs; then marks dirty and calls the stat's handler.
    void Set(Stat stat, int32_t value);
    int32_t operator[](Stat stat) const { return Get(stat); }
    void Add(Stat stat, int32_t amount) { Set(stat, Get(stat) + amount); }

    /// One handler per stat; an empty function removes it.
    void SetChangedHandler(Stat stat, ChangedHandler handler);

    /// "Name=value" for every non-zero stat, joined by ";" in enum order; "" when all are zero.
    std::string ToString() const;
    /// Replaces every value from the text form (names matched ignoring case). Does not mark dirty:
    /// a freshly loaded profile has nothing new to write.
    void Parse(std::string_view text);

    bool dirty = false;

private:
    std::array<int32_t, kCount> _values{};
    std::array<ChangedHandler, kCount> _statChangedHandlers{};
};

} // namespace game
