#pragma once
// The daily word's reward ladder: item i is paid for the (i+1)-th day in a row the word is
// completed. Read once at start-up from "Text/dailyword". The word's fetch, letters and payout
// belong to the daily-word object of the main scene, which uses this table.

#include "engine/core/Enum.h"
#include "engine/core/Random.h"
#include "game/common/ChestType.h"
#include "game/meta/DateTime.h"

#include <string>
#include <vector>

namespace game {

class PlayerInfo;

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

    // ---- The word's fetch ----

    /// Fetches are held back for this long after the last one.
    static constexpr double kThrottleSeconds = 120.0;
    /// Four capital letters, 0..998 in decimal, two capital letters.
    static std::string GenerateKey(engine::RandomStream& rng);
    /// At least 10 fields, and field 3 is the SHA-1 (any letter case) of fields 0, 1, 2, the key,
    /// the secret and fields 4..9.
    static bool SHA1HashCheck(const std::vector<std::string>& fields, const std::string& key,
                              const std::string& secret);
    /// Applies a checked answer to the profile; false (nothing changed) when the check fails.
    static bool ApplyAnswer(const std::string& answer, const std::string& key, const std::string& secret,
                            PlayerInfo& profile);
    /// Fetches now unless the last fetch was less than 120 s ago (UTC wall clock). Returns whether
    /// a request went out. The answer goes to PlayerInfo::Instance() (or `profile` when given).
    static bool DownloadDaily(const std::string& url, PlayerInfo* profile = nullptr);
    /// Fetches when the stored word's time is up.
    static bool DownloadDailyIfExpired(const std::string& url);
    /// The screen controller's screen-change handler: the main menu and the game-over screen.
    static void AutoDownLoad(const std::string& screenName, const std::string& url);
    static inline DateTime _lastRequestTime = DateTime::MinValue();

    // ---- Offline ----

    static inline const char* kLocalWords = "Text/dailywordlist";
    /// Without an answer from the service the day's word comes from the shipped list: the same
    /// word for everyone on one UTC day, until the next UTC midnight. Sets it when the stored word
    /// is missing or has run out; returns whether it did.
    static bool UseLocalWordIfExpired(PlayerInfo& profile, DateTime now = DateTime::UtcNow());
    /// The list's word for the UTC day of `now` ("" when the list is missing or empty).
    static std::string LocalWordFor(DateTime now);

private:
    static inline std::vector<DailyWordReward> rewards_;
};

} // namespace game
