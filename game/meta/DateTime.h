#pragma once
// A calendar date and time without a zone, in ticks of 100 ns since 01/01/0001 00:00:00, so that
// the profile can hold "the minimum date" and the tick counts its save file carries. The
// system clock's own time points cannot reach year 1.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct DateTime {
    int64_t ticks = 0;

    static constexpr int64_t kTicksPerSecond = 10'000'000;
    /// Ticks at 01/01/1970 00:00:00.
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
    /// 12/31/9999 23:59:59.9999999.
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

    static DateTime MinValue() { return DateTime{0}; }
    static DateTime FromTimePoint(std::chrono::system_clock::time_point tp);
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    /// The wall clock's UTC now.
    static DateTime UtcNow();

    std::chrono::system_clock::time_point ToTimePoint() const;
    DateTime AddSeconds(int64_t seconds) const;
    /// Seconds from `other` to this date (may be negative).
    double SecondsSince(DateTime other) const {
        return static_cast<double>(ticks - other.ticks) / kTicksPerSecond;
    }

    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;
    /// Sunday 0 .. Saturday 6.
    int DayOfWeek() const;

    /// The invariant form "MM/dd/yyyy HH:mm:ss" (sub-second parts dropped).
    std::string ToInvariantString() const;
    /// The invariant form first, then this platform's own form ("yyyy-MM-dd HH:mm:ss", with "T"
    /// also accepted between date and time).
    static std::optional<DateTime> Parse(std::string_view text);

    auto operator<=>(const DateTime&) const = default;
};

} // namespace game
