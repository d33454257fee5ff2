/*
 * Turns the service's seconds since 1970 into a week key, the time left in the week and a
 * day-change check, all held in static state. GetServerTimeListener takes an answer, records it
 * beside the local real time, derives the rest and then runs the waiting callbacks.
 * SetRankWeekString is the other way in: it either asks for a new answer or runs the callbacks at
 * once with the known week.
 */
#include "game/meta/DateManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <charconv>
#include <cmath>

namespace game {
namespace {
constexpr int64_t kSecondsPerDay = 86'400;

DateTime Midnight(DateTime d) {
    return DateTime::FromCivil(d.Year(), d.Month(), d.Day());
}
} // namespace

int DateManager::CalcWeekOfYear(DateTime date, bool fremdness) {
    int f = DateTime::FromCivil(date.Year(), 1, 1).DayOfWeek();
    // Sunday 0 becomes 6 and Monday 1 becomes 0. 1 January 2018 was a Monday, so f is 0 and 29
    // January gives (29 + 6) / 7 = 5.
    if (!fremdness) f = (f + 6) % 7;
    const int n = f + date.DayOfYear();
    return (n + 6) / 7;
}

std::string DateManager::CalcWeekRankString(DateTime now) {
    const DateTime nextMidnight = Midnight(now).AddSeconds(kSecondsPerDay);
    deltaTime = static_cast<float>(nextMidnight.SecondsSince(now));
    const DateTime last = DateTime::FromCivil(now.Year(), 12, 31);
    const int w = last.DayOfWeek();
    const int64_t daysToLast =
        static_cast<int64_t>(std::llround(last.SecondsSince(Midnight(now)) / kSecondsPerDay));
    // w counts the days from the last Monday to 31 December, that day included. In 2019 the 31st
    // is a Tuesday, w is 2, and the 30th and 31st give "20201". When the 31st is a Sunday, w is 0
    // and no day moves to the next year.
    if (daysToLast < w) return std::to_string(now.Year() + 1) + "1";
    return std::to_string(now.Year()) + std::to_string(CalcWeekOfYear(now, false));
}

DateTime DateManager::TranslateServeTicksToDateTime(int64_t seconds) {
    return DateTime{DateTime::kUnixEpochTicks}.AddSeconds(seconds);
}

double DateManager::CalcRemainTimeToWeekend(DateTime date, bool fremdness) {
    int d = date.DayOfWeek();
    if (!fremdness) d = (d + 6) % 7;
    // Wednesday noon has d = 2, so the end lies 5 days after that day's midnight and 388800
    // seconds remain.
    const DateTime end = Midnight(date).AddSeconds(static_cast<int64_t>(7 - d) * kSecondsPerDay);
    return end.SecondsSince(date);
}

double DateManager::CalcRemainTimeToWeekend() {
    // A negative time means that no answer has arrived, so no elapsed time is added.
    const float since = time >= 0.0f ? Now() - time : 0.0f;
    const DateTime now =
        TranslateServeTicksToDateTime(serverTime).AddSeconds(static_cast<int64_t>(std::floor(since)));
    span = CalcRemainTimeToWeekend(now, false);
    return span;
}

std::string DateManager::RemainTimeToString(double seconds) {
    if (seconds < 0.0) return "";
    const int64_t s = static_cast<int64_t>(std::floor(seconds));
    // Hours are not reduced to days and nothing is padded: 565389 seconds gives 157, 3 and 9.
    const int64_t hours = s / 3600, minutes = (s / 60) % 60, secs = s % 60;
    return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(secs) + "LEFT";
}

std::string DateManager::TopRunRemainTimeToString() {
    return RemainTimeToString(span);
}

bool DateManager::CheckForNewCalc() {
    return time + deltaTime < Now();
}

void DateManager::GetServerTimeListener(const std::string* text) {
    if (!text) return;
    int64_t value = 0;
    const char* b = text->data();
    const char* e = b + text->size();
    while (e > b && (e[-1] == '\n' || e[-1] == '\r' || e[-1] == ' '))
        --e;
    // from_chars skips no leading blanks, and p must reach e, so "12x" and an empty text are both
    // refused and the earlier state stays.
    auto [p, ec] = std::from_chars(b, e, value);
    // Seconds before 1970 or past year 9999 are no clock we can use.
    if (ec != std::errc() || p != e || value < 0 || value > 253'402'300'799LL) {
        engine::Log::Warning("DateManager: the server time answer is not a number of seconds");
        return;
    }
    // serverTime and time must be set before the calculations below, which read them; the
    // callbacks come last so that they see the finished results.
    serverTime = value;
    time = Now();
    RankWeekString = CalcWeekRankString(TranslateServeTicksToDateTime(serverTime));
    CalcRemainTimeToWeekend();
    RunCallbacks();
}

void DateManager::RunCallbacks() {
    // A copy: a callback may add or remove callbacks.
    const auto callbacks = callbacks_;
    if (auto it = callbacks.find("PushScore"); it != callbacks.end()) it->second();
    if (auto it = callbacks.find("UpdateMedals"); it != callbacks.end()) it->second();
    if (auto it = callbacks.find("PullList"); it != callbacks.end()) it->second();
}

void DateManager::AddServerTimeCallBack(const std::string& name, std::function<void()> callback) {
    callbacks_[name] = std::move(callback);
}

void DateManager::RemoveServerTimeCallBack(const std::string& name) {
    callbacks_.erase(name);
}

bool DateManager::HasServerTimeCallBack(const std::string& name) {
    return callbacks_.count(name) != 0;
}

void DateManager::SetRankWeekString(int score, bool forceGetServeTime) {
    if (score > 0 && keepPendingScore) keepPendingScore(score);
    // The callbacks are not run on this path; they wait until GetServerTimeListener accepts an
    // answer.
    if (forceGetServeTime || serverTime < 0 || CheckForNewCalc()) {
        if (requestServerTime) requestServerTime();
        return;
    }
    RunCallbacks();
}

float DateManager::Now() {
    return realtime ? realtime() : engine::Time::realtimeSinceStartup();
}

void DateManager::ResetForTests() {
    time = -1.0f;
    deltaTime = 0.0f;
    RankWeekString.clear();
    serverTime = -1;
    span = 0.0;
    callbacks_.clear();
    requestServerTime = nullptr;
    keepPendingScore = nullptr;
    realtime = nullptr;
}

} // namespace game
