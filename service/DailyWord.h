#pragma once
// The daily-word answer: one word a day for every player, signed so the game can tell our answer
// from a forged or garbled one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

class DailyWord {
public:
    /// `words`: the schedule, one word per day in turn; `secret`: the text shared with the game.
    DailyWord(std::vector<std::string> words, std::string secret);

    /// Reads a word list: one word a line, A-Z only, 1..32 letters (the game keeps the collected
    /// letters in a 32-bit mask); blank lines and lines starting with '#' are skipped.
    static std::optional<std::vector<std::string>> LoadWords(const std::string& path, std::string* error);
    /// The game's request key: four capital letters, 0..998 without leading zeros, two capitals.
    static bool IsValidKey(std::string_view key);
    /// The 42 ASCII letters and digits the game's check expects.
    static bool IsValidSecret(std::string_view secret);
    /// SHA-1 hex of fields 0, 1, 2, the key, the secret and fields 4..9, the order the game checks.
    static std::string Digest(const std::vector<std::string>& fields, std::string_view key,
                              std::string_view secret);

    /// The word of the UTC day holding `unixSeconds`.
    const std::string& WordOfDay(int64_t unixSeconds) const;
    /// The ";"-separated answer to `key` (already checked): "1", the word, the date, the digest,
    /// the word's length, the day of the year, the expiry in seconds since 1970, "0", "0", and the
    /// seconds left until the next UTC midnight.
    std::string Answer(std::string_view key, int64_t unixSeconds) const;

private:
    std::vector<std::string> words;
    std::string secret;
};

} // namespace service
