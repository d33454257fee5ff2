/*
 * Serves a word that changes at UTC midnight, together with a digest over the answer. LoadWords
 * supplies the list for the constructor; Answer picks the word by day number, fills ten fields and
 * signs them with Digest. The key and secret checks are separate, and Answer does not call them
 * itself.
 */
#include "service/DailyWord.h"

#include "engine/core/Digest.h"

#include <cassert>
#include <ctime>
#include <fstream>

namespace service {

namespace {
constexpr int64_t kDay = 86400;

// Rounds down where C++ division rounds toward zero: second -1 belongs to day -1, while plain
// division would put it in day 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
} // namespace

// The assert reads the member, not the moved-from parameter. An empty list would make WordOfDay
// divide by zero.
DailyWord::DailyWord(std::vector<std::string> words_, std::string secret_)
    : words(std::move(words_)), secret(std::move(secret_)) {
    assert(!words.empty() && "a daily word needs a word list");
}

// One bad line rejects the whole list. Duplicates are kept and each takes its own day; error may
// be null.
std::optional<std::vector<std::string>> DailyWord::LoadWords(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read the word list " + path;
        return std::nullopt;
    }
    std::vector<std::string> words;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Lets files with CRLF endings load, and makes a line of blanks count as empty. Leading
        // blanks are not stripped and fail the letter check.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        bool ok = line.size() <= 32;
        for (char c : line)
            ok = ok && c >= 'A' && c <= 'Z';
        if (!ok) {
            if (error) *error = path + ":" + std::to_string(number) + ": a word is 1..32 letters A-Z";
            return std::nullopt;
        }
        words.push_back(line);
    }
    if (words.empty()) {
        if (error) *error = "the word list " + path + " holds no word";
        return std::nullopt;
    }
    return words;
}

bool DailyWord::IsValidKey(std::string_view key) {
    // Must come before the substr calls: a shorter key could make size - 6 wrap around. For
    // "ABCD120XY" the size is 9, so the number is the 3 characters from position 4.
    if (key.size() < 7 || key.size() > 9) return false;
    auto capitals = [](std::string_view s) {
        for (char c : s)
            if (c < 'A' || c > 'Z') return false;
        return true;
    };
    const std::string_view number = key.substr(4, key.size() - 6);
    if (!capitals(key.substr(0, 4)) || !capitals(key.substr(key.size() - 2))) return false;
    if (number.size() > 1 && number[0] == '0') return false;
    int value = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // At most three digits get here, so value can't overflow and 999 is the one number refused.
    return value <= 998;
}

bool DailyWord::IsValidSecret(std::string_view s) {
    if (s.size() != 42) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string DailyWord::Digest(const std::vector<std::string>& fields, std::string_view key,
                              std::string_view secret) {
    assert(fields.size() >= 10);
    std::string input = fields[0] + fields[1] + fields[2];
    input += key;
    input += secret;
    // Field 3 is left out because it receives this digest. The parts are joined without
    // separators.
    for (size_t i = 4; i <= 9; ++i)
        input += fields[i];
    return engine::Sha1Hex(input);
}

const std::string& DailyWord::WordOfDay(int64_t unixSeconds) const {
    const int64_t day = FloorDiv(unixSeconds, kDay);
    const int64_t n = static_cast<int64_t>(words.size());
    // With 3 words, day 20000 gives index 2. The second modulo keeps days before 1970 in range:
    // day -1 also gives 2. Changing the number of words shifts the schedule.
    return words[static_cast<size_t>(((day % n) + n) % n)];
}

std::string DailyWord::Answer(std::string_view key, int64_t unixSeconds) const {
    const std::string& word = WordOfDay(unixSeconds);
    // The next midnight: second 100000 lies in day 1, so expiry is 172800 with 72800 seconds left.
    // Exactly at midnight a full 86400 remain.
    const int64_t expiry = (FloorDiv(unixSeconds, kDay) + 1) * kDay;
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);

    std::vector<std::string> fields = {"1",
                                       word,
                                       date,
                                       "",
                                       std::to_string(word.size()),
                                       std::to_string(utc.tm_yday + 1),
                                       std::to_string(expiry),
                                       "0",
                                       "0",
                                       std::to_string(expiry - unixSeconds)};
    // Comes after the other fields are filled, since the digest covers them.
    fields[3] = Digest(fields, key, secret);
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ';';
        out += fields[i];
    }
    return out;
}

} // namespace service
