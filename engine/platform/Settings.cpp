/*
 * Looks up settings by key, first in the environment and then in a JSON document loaded on first
 * need and cached for the process. The typed getters share one pattern: a value of the wrong type
 * logs a warning that names the key but not the value, and the caller's fallback is returned. A
 * malformed environment value does not fall through to the document.
 */
#include "engine/platform/Settings.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace engine {
namespace {
struct SettingsCache {
    nlohmann::json doc = nlohmann::json::object();
    bool loaded = false;
};
SettingsCache& C() {
    static SettingsCache c;
    return c;
}
const nlohmann::json& Doc() {
    SettingsCache& c = C();
    if (!c.loaded) {
        // Set before loading, so a missing or malformed file is tried once and warned about once,
        // not on each lookup.
        c.loaded = true;
        c.doc = nlohmann::json::object();
        if (auto text = Resources::LoadText("Settings/Game")) {
            // With exceptions turned off, a syntax error yields a discarded value, which fails the
            // object test below like an array or a number would.
            auto doc = nlohmann::json::parse(*text, nullptr, false);
            if (doc.is_object())
                c.doc = std::move(doc);
            else
                Log::Warning("Settings/Game is not a JSON object; using built-in defaults");
        }
    }
    return c.doc;
}
const char* Env(std::string_view key) {
    const std::string name = Settings::EnvironmentName(key);
    const char* v = std::getenv(name.c_str());
    // An empty variable counts as unset, so it cannot blank out a value from the file.
    return v && *v ? v : nullptr;
}
} // namespace

std::string Settings::EnvironmentName(std::string_view key) {
    std::string out = "RAILWILD_";
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(key[i]);
        // An underscore goes only before a capital that does not follow another capital, so
        // "serviceURLBase" ends in SERVICE_URLBASE.
        if (std::isupper(ch) && i > 0 && !std::isupper(static_cast<unsigned char>(key[i - 1]))) out += '_';
        out += std::isalnum(ch) ? static_cast<char>(std::toupper(ch)) : '_';
    }
    return out;
}

bool Settings::Has(std::string_view key) {
    // Tests presence only: a key with a value of the wrong type still counts, though its getter
    // would return the fallback.
    return Env(key) || Doc().contains(std::string(key));
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
    if (const char* v = Env(key)) return v;
    auto it = Doc().find(std::string(key));
    if (it == Doc().end()) return std::string(fallback);
    if (!it->is_string()) {
        Log::Warning("Setting \"", key, "\" should be a string; using its default");
        return std::string(fallback);
    }
    return it->get<std::string>();
}

double Settings::GetNumber(std::string_view key, double fallback) {
    if (const char* v = Env(key)) {
        char* end = nullptr;
        const double d = std::strtod(v, &end);
        // The whole text must be consumed: "1e3" gives 1000, while "12ms" stops at the m and is
        // refused.
        if (end && *end == '\0') return d;
        Log::Warning("Environment setting for \"", key, "\" is not a number; using its default");
        return fallback;
    }
    auto it = Doc().find(std::string(key));
    if (it == Doc().end()) return fallback;
    if (!it->is_number()) {
        Log::Warning("Setting \"", key, "\" should be a number; using its default");
        return fallback;
    }
    return it->get<double>();
}

bool Settings::GetBool(std::string_view key, bool fallback) {
    if (const char* v = Env(key)) {
        const std::string s(v);
        // The match is exact and case-sensitive, so "TRUE" and "yes" get the fallback. In the file
        // only a JSON boolean is accepted, not 0 or 1.
        if (s == "1" || s == "true") return true;
        if (s == "0" || s == "false") return false;
        Log::Warning("Environment setting for \"", key, "\" is not true or false; using its default");
        return fallback;
    }
    auto it = Doc().find(std::string(key));
    if (it == Doc().end()) return fallback;
    if (!it->is_boolean()) {
        Log::Warning("Setting \"", key, "\" should be true or false; using its default");
        return fallback;
    }
    return it->get<bool>();
}

void Settings::Reload() {
    // The old document stays in place until the next lookup that needs it loads the file again.
    C().loaded = false;
}

} // namespace engine
