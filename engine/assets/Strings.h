#pragma once
// Localised texts by upper-case language key, from "Text/Strings/<language>" (default "english").

#include <string>
#include <string_view>

namespace engine {

class Strings {
public:
    /// The text of `key`; a missing key is warned about once and answered with the key itself,
    /// so a screen shows something readable instead of nothing.
    static const std::string& Get(std::string_view key);
    static bool Has(std::string_view key);
    /// Switches the string table (reloaded on next Get).
    static void SetLanguage(const std::string& language);
    static const std::string& language();
};

} // namespace engine
