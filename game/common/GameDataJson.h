#pragma once
// What every static table loader shares: reading a resource as JSON of an expected kind, opening
// the strings that hold nested JSON, and reading fields that keep their default when absent and
// are reported (file, entry, field) when present but unusable.

#include "engine/core/Enum.h"
#include "engine/core/Log.h"
#include "game/common/CatalogueTypes.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

using Json = nlohmann::json;

/// A colour written "r,g,b,a" with byte values.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

namespace gamedata {

enum class JsonKind { Object, Array };

enum class LoadFailure { None, Missing, Empty, Unparsable, WrongKind };

struct LoadedResource {
    Json doc;
    LoadFailure failure = LoadFailure::None;
    explicit operator bool() const { return failure == LoadFailure::None; }
};

/// Reads and parses `path`; a missing, empty or unparsable resource or one whose top level is not
/// `kind` comes back with its failure set (parse errors and wrong kinds are logged, a missing or
/// empty resource is left to the caller, whose log text differs per table).
LoadedResource LoadResource(const std::string& path, JsonKind kind);

/// The JSON a table value holds: a string is parsed as nested JSON text; an object or array is
/// taken as it is. Nothing for any other value or text that does not parse.
std::optional<Json> Nested(const Json& value);
/// As Nested, but only a value of `kind`.
std::optional<Json> Nested(const Json& value, JsonKind kind);

/// Walks a table keyed by character name: each key must name a character (not `none`) and each
/// value must hold (or be a string holding) JSON of `kind`; bad entries are warned about with the
/// resource and skipped, `fn(character, value)` gets the rest. False when the text is no JSON object.
template <class Fn>
bool ForEachCharacterEntry(const std::string& text, const char* resource, JsonKind kind, const char* what,
                           Fn&& fn);

/// Numbers joined by "-" ("10-12-14"); an empty text is an empty list. Nothing on a bad item.
std::optional<std::vector<float>> ParseDashFloats(std::string_view text);
std::optional<std::vector<int>> ParseDashInts(std::string_view text);
std::string JoinDash(const std::vector<float>& values);
std::string JoinDash(const std::vector<int>& values);
/// "r,g,b,a" with each part 0..255.
std::optional<Color32> ParseColor(std::string_view text);
std::string ColorToString(const Color32& c);
/// A float written the short way ("1.5", "10"), as the tables write decimals.
std::string FloatToString(float v);

/// Reads the members of one table entry. Absent members keep the caller's default silently;
/// present ones of the wrong kind are reported as "<file>: <entry>: field \"<key>\" ..." and keep
/// the default too.
class FieldReader {
public:
    FieldReader(const Json& object, std::string file, std::string entry)
        : obj_(object), file_(std::move(file)), entry_(std::move(entry)) {}

    bool Has(const char* key) const { return obj_.is_object() && obj_.contains(key); }
    void Int(const char* key, int& out);
    /// A number, or a number written as a string.
    void Float(const char* key, float& out);
    /// A boolean, or "true"/"false" written as a string.
    void Bool(const char* key, bool& out);
    void Text(const char* key, std::string& out);
    void FloatList(const char* key, std::vector<float>& out);
    void IntList(const char* key, std::vector<int>& out);
    void Color(const char* key, Color32& out);
    /// A member name of E (or a defined value written as a number); a name that is not a member
    /// is reported and gives `otherwise`.
    template <class E> void Enum(const char* key, E& out, E otherwise) {
        std::string raw;
        if (!RawEnum(key, raw, out)) return;
        if (auto v = engine::EnumParse<E>(raw)) {
            out = *v;
            return;
        }
        Bad(key, "\"" + raw + "\" is not a member of " + engine::EnumTableOf<E>().typeName);
        out = otherwise;
    }

    /// Reports a problem with this entry (used for the checks a loader makes itself).
    void Bad(const char* key, const std::string& what);
    int problems() const { return problems_; }

private:
    template <class E> bool RawEnum(const char* key, std::string& raw, E& out) {
        if (!Has(key)) return false;
        const Json& v = obj_[key];
        if (v.is_number_integer()) {
            const int n = v.get<int>();
            if (engine::EnumIsDefined<E>(n))
                out = static_cast<E>(n);
            else
                Bad(key, "value " + std::to_string(n) + " is not a member of " +
                             engine::EnumTableOf<E>().typeName);
            return false;
        }
        if (!v.is_string()) {
            Bad(key, "needs a member name");
            return false;
        }
        raw = v.get<std::string>();
        return true;
    }

    const Json& obj_;
    std::string file_;
    std::string entry_;
    int problems_ = 0;
};

template <class Fn>
bool ForEachCharacterEntry(const std::string& text, const char* resource, JsonKind kind, const char* what,
                           Fn&& fn) {
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (const auto& [key, value] : doc.items()) {
        const std::optional<game::CharacterType> ch = engine::EnumParse<game::CharacterType>(key);
        if (!ch || *ch == game::CharacterType::none) {
            engine::Log::Warning(resource, ": \"", key, "\" is not a character; skipped");
            continue;
        }
        const std::optional<Json> nested = Nested(value, kind);
        if (!nested) {
            engine::Log::Warning(resource, ": ", key, ": ", what, "; skipped");
            continue;
        }
        fn(*ch, *nested);
    }
    return true;
}

} // namespace gamedata
} // namespace game
