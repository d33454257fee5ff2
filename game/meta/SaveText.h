#pragma once
// Text encodings of the profile's saved values. Every number is in the invariant form: ASCII
// digits with an optional leading sign, no grouping. Parsers return nullopt for text that does
// not parse, and the caller substitutes the key's default.

#include "engine/core/Enum.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::savetext {

/// Every piece between separators, empty pieces included ("a,,b" -> a, "", b; "" -> one empty piece).
std::vector<std::string_view> Split(std::string_view text, char separator);

/// Plain integers: surrounding white space and one leading '+' or '-' allowed, nothing else.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);

/// "True" / "False"; reading ignores case.
const char* FormatBool(bool value);
std::optional<bool> ParseBool(std::string_view text);

/// Integers joined by ",". Reading: an empty text, or any piece that is not an integer, fails.
std::string FormatIntList(const std::vector<int32_t>& list);
std::optional<std::vector<int32_t>> ParseIntList(std::string_view text);
/// Zeroes `array`, then copies the first min(stored, array) entries. Returns false (array all
/// zeros) when the text is not an int list.
bool ParseIntListInto(std::string_view text, std::vector<int32_t>& array);

std::string FormatBoolList(const std::vector<bool>& list);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

template <class E> std::optional<E> ParseEnumExact(std::string_view name) {
    return engine::EnumParse<E>(name);
}

template <class E> std::optional<E> ParseEnumIgnoreCase(std::string_view name) {
    const auto& t = engine::EnumTableOf<E>();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (EqualsIgnoreCase(t.names[i], name)) return static_cast<E>(t.values[i]);
    return std::nullopt;
}

// ---- Maps keyed by an enumeration's member name ----

/// normal,True,springo,False
template <class E> std::string FormatEnumBoolMap(const std::map<E, bool>& map) {
    std::string out;
    for (const auto& [k, v] : map) {
        if (!out.empty()) out += ',';
        out += engine::EnumName(k);
        out += ',';
        out += FormatBool(v);
    }
    return out;
}
/// Items two at a time; a pair with an unknown name or a bad flag is dropped, an odd last item ignored.
template <class E> std::map<E, bool> ParseEnumBoolMap(std::string_view text) {
    std::map<E, bool> out;
    if (text.empty()) return out;
    const auto items = Split(text, ',');
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const auto key = ParseEnumExact<E>(items[i]);
        const auto value = ParseBool(items[i + 1]);
        if (key && value) out[*key] = *value;
    }
    return out;
}

/// zeno,2,mirra,1
template <class E> std::string FormatEnumIntMap(const std::map<E, int32_t>& map) {
    std::string out;
    for (const auto& [k, v] : map) {
        if (!out.empty()) out += ',';
        out += engine::EnumName(k);
        out += ',';
        out += std::to_string(v);
    }
    return out;
}
template <class E> std::map<E, int32_t> ParseEnumIntMap(std::string_view text) {
    std::map<E, int32_t> out;
    if (text.empty()) return out;
    const auto items = Split(text, ',');
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const auto key = ParseEnumExact<E>(items[i]);
        const auto value = ParseInt32(items[i + 1]);
        if (key && value) out[*key] = *value;
    }
    return out;
}

/// zeno-1,2;mirra-3
template <class E> std::string FormatEnumIntListMap(const std::map<E, std::vector<int32_t>>& map) {
    std::string out;
    for (const auto& [k, v] : map) {
        if (!out.empty()) out += ';';
        out += engine::EnumName(k);
        out += '-';
        out += FormatIntList(v);
    }
    return out;
}
template <class E> std::map<E, std::vector<int32_t>> ParseEnumIntListMap(std::string_view text) {
    std::map<E, std::vector<int32_t>> out;
    for (std::string_view entry : Split(text, ';')) {
        if (entry.empty()) continue;
        const auto parts = Split(entry, '-');
        if (parts.size() != 2) continue;
        const auto key = ParseEnumExact<E>(parts[0]);
        if (!key) continue;
        auto list = ParseIntList(parts[1]);
        if (!list) continue;
        out[*key] = std::move(*list);
    }
    return out;
}

} // namespace game::savetext
