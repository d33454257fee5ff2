#pragma once
// The leaderboard's calendar: week texts built from the service's clock, the time left in the
// week, and the callbacks that wait for the server time. Static, like the clock it mirrors; the
// server time lives only for the process.

#include "game/meta/DateTime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace game {

class DateManager {
public:
    /// Real seconds at which the server time arrived; -1 before.
    static inline float time = -1.0f;
    /// Seconds from the server time's moment to the next midnight.
    static inline float deltaTime = 0.0f;
    static inline std::string RankWeekString;
    /// Seconds since 1970-01-01 UTC as the service gave them; -1 before.
    static inline int64_t serverTime = -1;
    /// Seconds left in the week, from CalcRemainTimeToWeekend().
    static inline double span = 0.0;

    /// The week of the year: f = day of the week of 1 January (Sunday 0), shifted to start on Monday
    /// unless `fremdness`; the week is (f + day of the year) / 7 rounded up.
    static int CalcWeekOfYear(DateTime date, bool fremdness);
    /// "20185" for week 5 of 2018; the next year's week 1 in the last days of December that already
    /// belong to it. Sets deltaTime.
    static std::string CalcWeekRankString(DateTime now);
    static DateTime TranslateServeTicksToDateTime(int64_t seconds);
    /// Seconds from `date` to the midnight that ends its week (Monday first unless `fremdness`).
    static double CalcRemainTimeToWeekend(DateTime date, bool fremdness);
    /// From the server time moved on by the real time since it arrived; stored in span.
    static double CalcRemainTimeToWeekend();
    /// "157:3:9LEFT" (hours including whole days, minutes, seconds); empty when any part is negative.
    static std::string TopRunRemainTimeToString();
    static std::string RemainTimeToString(double seconds);
    /// True once the day has changed since the server time arrived.
    static bool CheckForNewCalc();

    /// The service's answer: decimal seconds since 1970. Runs the named callbacks.
    static void GetServerTimeListener(const std::string* text);
    static void AddServerTimeCallBack(const std::string& name, std::function<void()> callback);
    static void RemoveServerTimeCallBack(const std::string& name);
    static bool HasServerTimeCallBack(const std::string& name);
    /// Asks the service for its clock when `forceGetServeTime`, when none arrived yet or when the
    /// day changed; otherwise runs the callbacks with the week already known. A `score` above 0 is
    /// first kept as the pending weekly candidate.
    static void SetRankWeekString(int score, bool forceGetServeTime);

    /// Who asks the service for its time (the leaderboard manager installs itself).
    static inline std::function<void()> requestServerTime;
    /// Who keeps a pending score (the leaderboard manager installs itself).
    static inline std::function<void(int)> keepPendingScore;
    /// Real seconds now; the engine's real clock unless a test replaces it.
    static inline std::function<float()> realtime;

    static void ResetForTests();

private:
    static float Now();
    static void RunCallbacks();
    static inline std::map<std::string, std::function<void()>> callbacks_;
};

} // namespace game
