/*
 * Looks up display texts by key in a table read from one JSON object per language. The table loads
 * lazily: SetLanguage only marks it stale, and the next Get or Has reads the new file. References
 * returned by Get point into the table's containers and hold until that reload clears them.
 */
#include "engine/assets/Strings.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace engine {
namespace {
struct StringsTable {
    std::string language = "english";
    std::map<std::string, std::string, std::less<>> texts;
    std::set<std::string, std::less<>> missing;
    bool loaded = false;
};
StringsTable& StringTable() {
    static StringsTable t;
    return t;
}
void LoadStrings() {
    StringsTable& t = StringTable();
    // Set before reading, so a missing or malformed file is tried once and not on each lookup; Get
    // then answers with the keys themselves.
    t.loaded = true;
    t.texts.clear();
    t.missing.clear();
    const std::string path = "Text/Strings/" + t.language;
    const auto text = Resources::LoadText(path);
    if (!text) {
        Log::Warning("String table ", path, " not found");
        return;
    }
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Warning("String table ", path, " is not a JSON object of key to text");
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (value.is_string())
            t.texts[key] = value.get<std::string>();
        else
            Log::Warning("String table ", path, ": \"", key, "\" is not a text");
    }
}
} // namespace

const std::string& Strings::Get(std::string_view key) {
    StringsTable& t = StringTable();
    if (!t.loaded) LoadStrings();
    if (auto it = t.texts.find(key); it != t.texts.end()) return it->second;
    // The set remembers what was warned about and also owns the returned string, since key is only
    // a view. Its nodes stay put as others are added, so earlier references remain good.
    auto [it, inserted] = t.missing.emplace(key);
    if (inserted) Log::Warning("Missing text for language key ", key);
    return *it;
}

bool Strings::Has(std::string_view key) {
    if (!StringTable().loaded) LoadStrings();
    return StringTable().texts.find(key) != StringTable().texts.end();
}

void Strings::SetLanguage(const std::string& language) {
    StringTable().language = language;
    StringTable().loaded = false;
}

const std::string& Strings::language() {
    return StringTable().language;
}

} // namespace engine
