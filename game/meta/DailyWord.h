#pragma once
// The daily word's reward ladder: item i is paid for the (i+1)-th day in a row the word is
// completed. Read once at start-up from "Text/dailyword". The word's fetch, letters and payout
// belong to the daily-word object of the main scene, which uses this table.

#include "engine/core/Enum.h"
#include "game/common/ChestType.h"

#include <string>
#include <vector>

namespace game {

RW_ENUM(DailyWordRewardType, Coins = 0, Chest = 1, Keys = 2)

class DailyWord {
public:
    struct DailyWordReward {
        DailyWordRewardType type = DailyWordRewardType::Coins;
        int Amount = 0;
        ChestType mysteryBoxType = ChestType::Normal;
    };

    static inline const char* kResource = "Text/dailyword";

    static std::vector<DailyWordReward>& REWARDS() { return rewards_; }

    /// Reads the ladder into REWARDS; false, with REWARDS untouched, when the resource is missing,
    /// empty or not a list.
    static bool LoadFile();
    /// Parses a ladder text; false when it is not a JSON list.
    static bool Parse(const std::string& text, std::vector<DailyWordReward>& out);
    static std::string ToJson(const std::vector<DailyWordReward>& ladder);

    /// REWARDS[day], or the last entry from the end of the ladder on; a zero coin reward when the
    /// ladder is empty.
    static DailyWordReward GetRewardForDay(int day);

private:
    static inline std::vector<DailyWordReward> rewards_;
};

} // namespace game
