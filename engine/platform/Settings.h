#pragma once
// Settings the game leaves to the operator (service URLs, application id, secrets), read from
// "Settings/Game" under the data directory. Each key may be overridden by an environment variable
// named RAILWILD_ + the key in upper snake case ("saveSalt" -> RAILWILD_SAVE_SALT).
// Values of secret settings must never be logged: warnings name only the key.

#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static double GetNumber(std::string_view key, double fallback = 0.0);
    static bool GetBool(std::string_view key, bool fallback = false);
    static bool Has(std::string_view key);
    /// "saveSalt" -> "RAILWILD_SAVE_SALT".
    static std::string EnvironmentName(std::string_view key);
    /// Forgets the cached file (after the data directory changed, or in tests).
    static void Reload();
};

} // namespace engine
