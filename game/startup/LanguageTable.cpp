/*
 * Keeps the texts of one language in a process-wide map. SetLanguage reads the table at once;
 * otherwise the first lookup or count reads it for the current language.
 */
#include "game/startup/LanguageTable.h"

#include "engine/core/Log.h"
#include "game/startup/GameDataJson.h"

#include <map>

namespace game {
namespace {
struct State {
    std::string language = "english";
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> texts;
    bool loaded = false;
};
State& S() {
    static State s;
    return s;
}

bool Load() {
    State& s = S();
    // Set before the read, so a failed load is not retried on each lookup; SetLanguage or Clear
    // allows another attempt.
    s.loaded = true;
    s.texts.clear();
    const std::string path = "Text/Strings/" + s.language;
    gamedata::LoadedResource r = gamedata::LoadResource(path, gamedata::JsonKind::Object);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(path, ": no string table for language \"", s.language, "\"");
        return false;
    }
    for (const auto& [key, value] : r.doc.items()) {
        // One bad entry is skipped with a warning; the rest still load and the result stays true.
        if (!value.is_string()) {
            engine::Log::Warning(path, ": key \"", key, "\" needs a text");
            continue;
        }
        s.texts.emplace(key, value.get<std::string>());
    }
    return true;
}
} // namespace

bool LanguageTable::SetLanguage(const std::string& language) {
    S().language = language;
    return Load();
}

const std::string& LanguageTable::language() {
    return S().language;
}

bool LanguageTable::Has(std::string_view key) {
    if (!S().loaded) Load();
    return S().texts.find(key) != S().texts.end();
}

// Returns a copy, which stays valid after the table is cleared. Has tells a missing key from one
// whose text is empty.
std::string LanguageTable::Get(std::string_view key) {
    if (!S().loaded) Load();
    const auto it = S().texts.find(key);
    return it == S().texts.end() ? std::string() : it->second;
}

size_t LanguageTable::count() {
    if (!S().loaded) Load();
    return S().texts.size();
}

void LanguageTable::Clear() {
    S().texts.clear();
    S().loaded = false;
}

} // namespace game
