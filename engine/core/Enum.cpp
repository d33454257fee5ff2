/*
 * Turns the text of an enum's member list into parallel arrays of names and values, then looks up
 * either one by linear search. Index i in one array belongs to index i in the other.
 */
#include "engine/core/Enum.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    // The cast matters: isspace is undefined for negative char values.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}
} // namespace

const std::string* EnumTable::NameOf(int value) const {
    // When two members share a value, the first one declared gives the name.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return &names[i];
    return nullptr;
}

std::optional<int> EnumTable::ValueOf(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return values[i];
    return std::nullopt;
}

EnumTable ParseEnumTable(const char* typeName, const char* members) {
    EnumTable t;
    t.typeName = typeName;
    std::string_view all(members);
    int next = 0;
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t comma = all.find(',', pos);
        if (comma == std::string_view::npos) comma = all.size();
        std::string item = Trim(all.substr(pos, comma - pos));
        pos = comma + 1;
        // Skips the empty item left by a trailing comma or an empty list.
        if (item.empty()) continue;
        const size_t eq = item.find('=');
        int value = next;
        if (eq != std::string::npos) {
            // Base 0 also reads hexadecimal: "X = 0x10, Y" gives 16 and 17. Values must be plain
            // integer literals, as strtol does not evaluate expressions.
            value = static_cast<int>(std::strtol(Trim(item.substr(eq + 1)).c_str(), nullptr, 0));
            item = Trim(item.substr(0, eq));
        }
        t.names.push_back(item);
        t.values.push_back(value);
        next = value + 1;
    }
    return t;
}

} // namespace engine
