#pragma once
// The game's settings file, data/Settings/Game.json: one flat JSON object of named settings.
// Every setting can be overridden by an environment variable named RAILWILD_ followed by the
// setting's name in upper snake case ("saveSalt" -> RAILWILD_SAVE_SALT). Values may be secrets:
// nothing here logs a value, only names.

#include <optional>
#include <string>

namespace game {

class GameSettings {
public:
    /// The setting's text (a JSON string as is, any other JSON value in its JSON form), or nullopt.
    static std::optional<std::string> Get(const std::string& name);
    static std::string GetOr(const std::string& name, const std::string& fallback);

    /// "saveSalt" -> "RAILWILD_SAVE_SALT".
    static std::string EnvironmentName(const std::string& name);

    /// Forget the cached file (after the data directory changed, or in tests).
    static void Reload();
};

} // namespace game
