/*
 * Looks a setting up by name, first in the environment and then in a JSON object that is read once
 * and cached. Get does the lookup, GetOr adds a fallback, and Reload empties the cache so that the
 * next lookup that reaches the file reads it again.
 */
#include "game/meta/GameSettings.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace game {
namespace {

struct Cache {
    bool loaded = false;
    nlohmann::json object = nlohmann::json::object();
};
Cache& TheCache() {
    static Cache c;
    return c;
}

const nlohmann::json& Settings() {
    Cache& c = TheCache();
    if (c.loaded) return c.object;
    // Set before the read, so a missing or malformed file is reported once and then stays an empty
    // object until Reload.
    c.loaded = true;
    c.object = nlohmann::json::object();
    const auto text = engine::Resources::LoadText("Settings/Game");
    if (!text) {
        engine::Log::Warning("Settings/Game.json is missing; built-in setting defaults are used");
        return c.object;
    }
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        engine::Log::Error("Settings/Game.json is not a JSON object; built-in setting defaults are used");
        return c.object;
    }
    c.object = std::move(parsed);
    return c.object;
}

} // namespace

std::string GameSettings::EnvironmentName(const std::string& name) {
    std::string out = "RAILWILD_";
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(name[i]);
        // An underscore goes only before a capital that follows a non-capital, so "adURLKey"
        // becomes RAILWILD_AD_URLKEY.
        if (std::isupper(ch) && i > 0 && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += '_';
        out += std::isalnum(ch) ? static_cast<char>(std::toupper(ch)) : '_';
    }
    return out;
}

std::optional<std::string> GameSettings::Get(const std::string& name) {
    // An environment variable that is set but empty doesn't count, and the file decides.
    if (const char* env = std::getenv(EnvironmentName(name).c_str()); env && *env) return std::string(env);
    const nlohmann::json& s = Settings();
    const auto it = s.find(name);
    // A JSON null counts as absent. An empty string in the file is a value, so GetOr returns it
    // and not the fallback.
    if (it == s.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string GameSettings::GetOr(const std::string& name, const std::string& fallback) {
    auto v = Get(name);
    return v ? *v : fallback;
}

void GameSettings::Reload() {
    TheCache() = Cache{};
}

} // namespace game
