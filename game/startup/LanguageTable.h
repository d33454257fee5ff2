#pragma once
// The texts behind the upper-case language keys, read from "Text/Strings/<language>" (a JSON
// object of key to text). The start-up sequence picks the language; the tables check their keys
// against it, and the tools report keys that have no text.

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

class LanguageTable {
public:
    /// Selects a language and reads its table ("english" reads "Text/Strings/english").
    /// False, and an empty table, when the resource is missing or not an object of texts.
    static bool SetLanguage(const std::string& language);
    static const std::string& language();

    /// True when the key has a text (the table is read on first use if no language was set).
    static bool Has(std::string_view key);
    /// The key's text, or an empty text for a key the table does not have.
    static std::string Get(std::string_view key);
    static size_t count();
    /// Forgets the table; the next lookup reads the current language again.
    static void Clear();
};

} // namespace game
