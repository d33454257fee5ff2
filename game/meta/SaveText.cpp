/*
 * Converts integers, booleans and comma-separated lists to text and back without using the locale.
 * The parsers share one strict integer reader and report bad text as an empty optional, or as
 * false when filling an array. List parsing rests on Split, whose pieces are then read one by one.
 */
#include "game/meta/SaveText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace game::savetext {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes the whole trimmed text or nothing: " +7 " gives 7, while "12x" fails because the reading
// stops before the end.
template <class T> std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars does not accept a plus sign, so it is removed above; without this check "+-5"
        // would then be read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    // from_chars takes "-" itself, and refuses an empty digit run or an overflow.
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// The pieces are views into text, so they must not outlive it. Empty pieces are kept: "a,,b" gives
// three, and an empty text gives one.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    return ParseInteger<int32_t>(text);
}
std::optional<int64_t> ParseInt64(std::string_view text) {
    return ParseInteger<int64_t>(text);
}

const char* FormatBool(bool value) {
    return value ? "True" : "False";
}

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Accepts any letter case and surrounding white space, but no numbers: "1" is refused.
std::optional<bool> ParseBool(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoreCase(text, "True")) return true;
    if (EqualsIgnoreCase(text, "False")) return false;
    return std::nullopt;
}

std::string FormatIntList(const std::vector<int32_t>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(list[i]);
    }
    return out;
}

std::optional<std::vector<int32_t>> ParseIntList(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::vector<int32_t> out;
    for (std::string_view piece : Split(text, ',')) {
        const auto v = ParseInt32(piece);
        // One bad piece rejects the whole list, so "1,,2" and "1,2," both fail.
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// The array keeps its size. For three elements, "5,6" gives 5, 6, 0, and "1,2,3,4" drops the 4 and
// still returns true. The zeros are written first, so a failed parse leaves no old values behind.
bool ParseIntListInto(std::string_view text, std::vector<int32_t>& array) {
    std::fill(array.begin(), array.end(), 0);
    const auto list = ParseIntList(text);
    if (!list) return false;
    const size_t n = std::min(list->size(), array.size());
    std::copy_n(list->begin(), n, array.begin());
    return true;
}

std::string FormatBoolList(const std::vector<bool>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        // Puts the comma before each element but the first, so there is none at the end and an
        // empty list gives an empty text.
        if (i) out += ',';
        out += FormatBool(list[i]);
    }
    return out;
}

} // namespace game::savetext
