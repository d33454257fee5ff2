#pragma once
// The pure pieces of the leaderboard protocol: form decoding, field checks, the user-info JSON and
// the answer texts. Kept apart from the HTTP server so each rule can be tested on its own.

#include "service/ScoreStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

/// The highest score a board accepts: a larger run never becomes a weekly candidate in the game.
inline constexpr int64_t kMaxScore = 10'000'000;
/// Medal counts above this are refused as nonsense.
inline constexpr int64_t kMaxMedals = 1'000'000;
/// Nick names are counted in code points, so non-Latin names get the same room.
inline constexpr size_t kMaxNickCodePoints = 32;
inline constexpr size_t kMaxNickBytes = 128;
/// The new-profile week of the game's save file; accepted although it is long past.
inline constexpr std::string_view kNewProfileWeek = "201738";

/// Decodes an application/x-www-form-urlencoded body. Nothing on a malformed body, a bad
/// percent escape or a field given twice (which would make the request ambiguous).
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body);

/// Device ids: 1..64 of [A-Za-z0-9_-] (Android ids, UUIDs, or the game's millisecond fallback).
bool IsValidUid(std::string_view uid);
/// Decimal digits only, at most `maxDigits` of them; nothing otherwise.
std::optional<int64_t> ParseDecimal(std::string_view text, size_t maxDigits);
/// A score the boards accept: 0 .. kMaxScore.
std::optional<int64_t> ParseScore(std::string_view text);
/// Valid UTF-8 without control characters, 1..kMaxNickCodePoints code points.
bool IsValidNick(std::string_view nick);

enum class PeriodKind { Month, Week, Day };

/// The board period of a push or pull: year (4 digits) followed by a month 1..12, a week 1..54 or a
/// day of the year 1..366, without leading zeros ("20211" is week 1 of 2021).
struct Period {
    PeriodKind kind = PeriodKind::Week;
    int year = 0;
    int number = 0;
    std::string text;
};
std::optional<Period> ParsePeriod(PeriodKind kind, std::string_view text);

/// The board key of a tag and period, e.g. "Highscores:w:20211".
std::string BoardName(std::string_view tag, const Period& period);

/// Checks a user-info JSON text and writes it again in the game's layout with every member that
/// is present merged over `base` (an earlier stored info, or empty). Nothing when the text is not
/// a JSON object, a member has the wrong type or range, or `requireNick` and no nick results.
/// Unknown members are dropped. `error` tells which rule failed.
std::optional<std::string> NormaliseInfo(std::string_view text, std::string_view base, bool requireNick,
                                         std::string* error = nullptr);
/// The stored info with its nick replaced (the nick must already be valid).
std::string InfoWithNick(std::string_view info, std::string_view nick);

/// {"status":s,"msg":"..."}
std::string StatusJson(int status, std::string_view msg);
/// `text` as a JSON string literal, quotes included.
std::string QuoteJson(std::string_view text);
/// The list answer: rows of {"r","s","i"} with "i" the info JSON as a string, own row first.
std::string ListJson(const std::vector<ListRow>& rows);
/// One row of the list answer, its info already quoted (QuoteJson), appended to `out` after a comma
/// unless it is the first row. The answer is "[" + rows + "]".
void AppendListRow(std::string& out, bool first, int64_t rank, int64_t score, std::string_view quotedInfo);
/// The user-name answer. The game cuts the info out of it by position: from three characters
/// after the first "=>" up to three characters before the end.
std::string UserNameAnswer(std::string_view info);

} // namespace service
