/*
 * Converts between a tick count and calendar fields, and reads and writes dates as text. Both
 * directions go through a whole number of days since 0001-01-01: DaysFromCivil builds it and
 * CivilFromDays takes it apart. Parsed fields pass the range check in MakeDateTime before they
 * reach FromCivil, which checks nothing itself. Ticks are expected to be zero or more, as the
 * divisions that split off the day rely on it.
 */
#include "game/meta/DateTime.h"

#include "engine/core/Time.h"

#include <cstdio>
#include <limits>

namespace game {
namespace {

constexpr int64_t kTicksPerDay = 86'400LL * DateTime::kTicksPerSecond;

// Days from 0001-01-01 to the given proleptic Gregorian date (Howard Hinnant's algorithm, shifted).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0. 1 January has month index 10: (153 * 10 + 2) / 5 + 1 -
    // 1 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. For 1970-01-01 the era is 4 and doe 135080, so 584388 +
    // 135080 - 719468 = 0.
    const int64_t fromUnixEpoch = era * 146097 + static_cast<int64_t>(doe) - 719468;
    return fromUnixEpoch + 719162; // 719162 days from 0001-01-01 to 1970-01-01
}

struct Civil {
    int64_t y;
    unsigned m, d;
};
// The inverse of DaysFromCivil: it finds the era, the year in it, then the month and day of the
// March-based year.
Civil CivilFromDays(int64_t days) {
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The terms take out the leap days before dividing by 365. The last one matters for the final
    // day of an era: doe 146096 gives 145999 / 365 = 399, where it would otherwise give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp runs from 0 for March to 11 for February. With doy 306 it is 10, which leads to d = 1 and
    // m = 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    // January and February get back the year that the March-based count took from them.
    return {y + (m <= 2), m, d};
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
unsigned DaysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads exactly `minDigits`..`maxDigits` ASCII digits.
bool ReadNumber(std::string_view& s, int minDigits, int maxDigits, int& out) {
    int n = 0;
    out = 0;
    while (n < maxDigits && n < static_cast<int>(s.size()) && s[n] >= '0' && s[n] <= '9') {
        out = out * 10 + (s[n] - '0');
        ++n;
    }
    // On failure the text is left unconsumed, though out has already been overwritten. A digit
    // beyond maxDigits stays in the text, so "123/" fails at the separator that the caller expects
    // next.
    if (n < minDigits) return false;
    s.remove_prefix(n);
    return true;
}
bool ReadChar(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}
void TrimSpaces(std::string_view& s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
}

std::optional<DateTime> MakeDateTime(int y, int mo, int d, int h, int mi, int se) {
    // The month is tested before DaysInMonth, which uses it as an array index. Hours, minutes and
    // seconds need no lower bound because ReadNumber reads no sign.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(DaysInMonth(y, mo)) ||
        h > 23 || mi > 59 || se > 59)
        return std::nullopt;
    return DateTime::FromCivil(y, mo, d, h, mi, se);
}

std::optional<DateTime> ParseInvariant(std::string_view s) {
    int mo, d, y, h, mi, se;
    // Month comes before day, each with one or two digits, and the time is required: "3/14/2019
    // 9:05:07" is accepted.
    if (!ReadNumber(s, 1, 2, mo) || !ReadChar(s, '/') || !ReadNumber(s, 1, 2, d) || !ReadChar(s, '/') ||
        !ReadNumber(s, 4, 4, y) || !ReadChar(s, ' ') || !ReadNumber(s, 1, 2, h) || !ReadChar(s, ':') ||
        !ReadNumber(s, 1, 2, mi) || !ReadChar(s, ':') || !ReadNumber(s, 1, 2, se) || !s.empty())
        return std::nullopt;
    return MakeDateTime(y, mo, d, h, mi, se);
}

std::optional<DateTime> ParsePlatform(std::string_view s) {
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (!ReadNumber(s, 4, 4, y) || !ReadChar(s, '-') || !ReadNumber(s, 2, 2, mo) || !ReadChar(s, '-') ||
        !ReadNumber(s, 2, 2, d))
        return std::nullopt;
    // A date alone is accepted and means midnight.
    if (!s.empty()) {
        if (!ReadChar(s, ' ') && !ReadChar(s, 'T')) return std::nullopt;
        if (!ReadNumber(s, 2, 2, h) || !ReadChar(s, ':') || !ReadNumber(s, 2, 2, mi) || !ReadChar(s, ':') ||
            !ReadNumber(s, 2, 2, se))
            return std::nullopt;
        // One to seven fraction digits are checked and then dropped, so the result is in whole
        // seconds.
        if (ReadChar(s, '.')) {
            int frac;
            if (!ReadNumber(s, 1, 7, frac)) return std::nullopt;
        }
        // A closing "Z" is accepted without shifting the time, since the type carries no zone.
        if (!s.empty() && !(s == "Z")) return std::nullopt;
    }
    return MakeDateTime(y, mo, d, h, mi, se);
}

} // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime{days * kTicksPerDay + (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond};
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point tp) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(tp.time_since_epoch()).count();
    return DateTime{kUnixEpochTicks + ns / 100};
}

DateTime DateTime::UtcNow() {
    return FromTimePoint(engine::WallClock::UtcNow());
}

std::chrono::system_clock::time_point DateTime::ToTimePoint() const {
    // The clock's nanosecond count spans about 1678..2262; dates outside clamp to its ends.
    constexpr int64_t kSpan = std::numeric_limits<int64_t>::max() / 100;
    int64_t rel = ticks - kUnixEpochTicks;
    // The limit is applied while the value is still in ticks, so that rel * 100 fits in 64 bits.
    if (rel > kSpan) rel = kSpan;
    if (rel < -kSpan) rel = -kSpan;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(rel * 100)));
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
    int64_t t = ticks + seconds * kTicksPerSecond;
    // Results outside years 1 to 9999 stick to the nearest end instead of leaving the range that
    // the calendar code handles.
    if (t < 0) t = 0;
    if (t > kMaxTicks) t = kMaxTicks;
    return DateTime{t};
}

int DateTime::Year() const {
    return static_cast<int>(CivilFromDays(ticks / kTicksPerDay).y);
}
int DateTime::Month() const {
    return static_cast<int>(CivilFromDays(ticks / kTicksPerDay).m);
}
int DateTime::Day() const {
    return static_cast<int>(CivilFromDays(ticks / kTicksPerDay).d);
}
int DateTime::DayOfYear() const {
    const int64_t days = ticks / kTicksPerDay;
    const auto c = CivilFromDays(days);
    // Counted from 1: 1 February is 31 days after 1 January and gives 32.
    return static_cast<int>(days - DaysFromCivil(c.y, 1, 1)) + 1;
}
int DateTime::DayOfWeek() const {
    // Day 0 gives 1, a Monday. For 1970-01-01, 719163 % 7 = 4, a Thursday.
    return static_cast<int>((ticks / kTicksPerDay + 1) % 7);
} // 0001-01-01 was a Monday

std::string DateTime::ToInvariantString() const {
    const int64_t days = ticks / kTicksPerDay;
    const auto c = CivilFromDays(days);
    const int64_t secs = (ticks % kTicksPerDay) / kTicksPerSecond;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04lld %02lld:%02lld:%02lld", c.m, c.d,
                  static_cast<long long>(c.y), static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    return buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    TrimSpaces(text);
    // No text fits both forms: one needs a slash after at most two digits, the other starts with
    // four digits.
    if (auto d = ParseInvariant(text)) return d;
    return ParsePlatform(text);
}

} // namespace game
