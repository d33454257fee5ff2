/*
 * Reads the table of themes for each helmet type from JSON and answers lookups by helmet,
 * position, power and identifier. Load fills themes_ through Parse and then has VerifyData report
 * repeated display orders; until it has succeeded the lookups find nothing. Theme positions are
 * counted from 1 for callers, and FindIdentifier returns the same numbering that GetTheme accepts.
 * ToJson writes a table in the layout Parse reads.
 */
#include "game/meta/HelmetThemes.h"

#include "engine/assets/Strings.h"
#include "engine/core/Log.h"

namespace game {
namespace {
// The key must exist, since a const Json can't add a missing one; ReadEnum checks that first. A
// value that isn't a string is given in its JSON form, so 3 becomes "3".
std::string RawText(const Json& obj, const char* key) {
    const Json& v = obj[key];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Reads an enumeration field; a name that is not a member logs `name + notMember` and fails.
template <class E> bool ReadEnum(const Json& obj, const char* key, E& out, const char* notMember) {
    // A missing field is no error: out keeps the value it had.
    if (!obj.contains(key)) return true;
    const std::string raw = RawText(obj, key);
    if (auto v = engine::EnumParse<E>(raw)) {
        out = *v;
        return true;
    }
    engine::Log::Warning(raw, notMember);
    return false;
}
} // namespace

// Returns false, with out empty, only when the text as a whole isn't a JSON object. Bad helmets
// and themes are logged and left out while the rest is kept, so true doesn't mean that every entry
// was accepted.
bool HelmetThemes::Parse(const std::string& text, std::map<HelmType, std::vector<HelmetTheme>>& out) {
    out.clear();
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (const auto& [key, value] : doc.items()) {
        const std::optional<HelmType> helm = engine::EnumParse<HelmType>(key);
        // The notset key is refused like an unknown name, which keeps that value free for
        // FindIdentifier to report "not found".
        if (!helm || *helm == HelmType::notset) {
            engine::Log::Warning(key, " is not a elemet of Helmets.HelmType!");
            continue;
        }
        const std::optional<Json> list = gamedata::Nested(value, gamedata::JsonKind::Array);
        if (!list) {
            engine::Log::Warning(kResource, ": ", key, ": the themes must be a JSON list; skipped");
            continue;
        }
        std::vector<HelmetTheme> themes;
        for (size_t i = 0; i < list->size(); ++i) {
            // Log labels count positions in the file from 1, including skipped entries.
            const std::string entry = key + " theme " + std::to_string(i + 1);
            const std::optional<Json> obj = gamedata::Nested((*list)[i], gamedata::JsonKind::Object);
            if (!obj) {
                engine::Log::Warning(kResource, ": ", entry, ": the theme must be a JSON object; skipped");
                continue;
            }
            HelmetTheme t;
            gamedata::FieldReader f(*obj, kResource, entry);
            f.Int("price", t.price);
            f.Color("buttonBgColor", t.buttonBgColor);
            f.Color("buttonIconColor", t.buttonIconColor);
            f.Text("powerName", t.powerName);
            f.Text("iconName", t.iconName);
            bool ok = ReadEnum(*obj, "unlockType", t.unlockType, " is not a elemet of Helmets.UnlockType");
            // ReadEnum stands before "&& ok" so that it runs even after an earlier failure, and
            // one pass logs each bad enumeration field of the theme.
            ok = ReadEnum(*obj, "uiOrder", t.uiOrder, " is not a elemet of UIOrder") && ok;
            ok = ReadEnum(*obj, "power", t.power, " is not a elemet of Helmet.HelmAbility") && ok;
            f.Enum("identifier", t.identifier, ThemeIdentifier::none);
            if (t.identifier == ThemeIdentifier::none) {
                // Ownership is stored by identifier, so a theme without one could never be kept.
                f.Bad("identifier", "is missing or none");
                ok = false;
            }
            if (!ok) {
                engine::Log::Warning(kResource, ": ", entry, ": skipped");
                continue;
            }
            // Skipped themes leave no gap. If the second of three is rejected, the third is stored
            // second and GetTheme finds it at index 2.
            themes.push_back(std::move(t));
        }
        // A list whose themes were all rejected still gets an entry with an empty vector, so
        // having a key in the map doesn't prove that a helmet has themes.
        out[*helm] = std::move(themes);
    }
    return true;
}

bool HelmetThemes::Load() {
    // Cleared first, so a failed load leaves an empty table and not the previous one.
    themes_.clear();
    gamedata::LoadedResource r = gamedata::LoadResource(kResource, gamedata::JsonKind::Object);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kResource, ": the helmet theme table is missing or empty");
        return false;
    }
    // The loaded document is turned back into text so that it goes through the same Parse as any
    // other text.
    Parse(r.doc.dump(), themes_);
    // The result isn't used: a repeated order is logged, but the themes stay loaded and Load still
    // returns true.
    VerifyData();
    return true;
}

std::string HelmetThemes::ToJson(const std::map<HelmType, std::vector<HelmetTheme>>& table) {
    Json doc = Json::object();
    for (const auto& [helm, themes] : table) {
        Json list = Json::array();
        for (const HelmetTheme& t : themes) {
            Json j = {{"price", t.price},
                      {"unlockType", engine::EnumName(t.unlockType)},
                      {"buttonBgColor", gamedata::ColorToString(t.buttonBgColor)},
                      {"buttonIconColor", gamedata::ColorToString(t.buttonIconColor)},
                      {"powerName", t.powerName},
                      {"uiOrder", engine::EnumName(t.uiOrder)},
                      {"power", engine::EnumName(t.power)},
                      {"identifier", engine::EnumName(t.identifier)},
                      {"iconName", t.iconName}};
            // Each theme, and then each list, is stored as a string holding JSON, not as a nested
            // value. Only the outer object is indented by the final dump(2).
            list.push_back(j.dump());
        }
        doc[engine::EnumName(helm)] = list.dump();
    }
    return doc.dump(2);
}

bool HelmetThemes::VerifyData() {
    bool ok = true;
    for (const auto& [helm, themes] : themes_) {
        for (size_t i = 0; i < themes.size(); ++i) {
            bool repeated = false;
            // Compares each theme with those after it, so the orders A, B, A are caught at the
            // first theme when j reaches 2.
            for (size_t j = i + 1; j < themes.size() && !repeated; ++j)
                repeated = themes[i].uiOrder == themes[j].uiOrder;
            if (repeated) {
                engine::Log::Error(
                    "UIOrder is repeated in themes for helm: ", engine::EnumName(helm),
                    ". Please make sure no UIOrder enum member is repeated within the same theme set "
                    "for a specific helm.");
                ok = false;
                // One error per helmet is enough; the check goes on with the next helmet.
                break;
            }
        }
    }
    return ok;
}

bool HelmetThemes::DoesHelmHaveThemes(HelmType helmet) {
    const auto it = themes_.find(helmet);
    return it != themes_.end() && !it->second.empty();
}

// The index counts from 1. With two themes, 1 and 2 give the first and second, while 0, 3 and
// negative values give null. The pointer leads into themes_, so it must not be kept across a Load.
const HelmetThemes::HelmetTheme* HelmetThemes::GetTheme(HelmType helmet, int themeIndex) {
    const auto it = themes_.find(helmet);
    if (it == themes_.end() || themeIndex < 1 || themeIndex > static_cast<int>(it->second.size()))
        return nullptr;
    return &it->second[static_cast<size_t>(themeIndex - 1)];
}

ThemeIdentifier HelmetThemes::GetThemeIdentifier(HelmType helmet, int themeIndex) {
    // Only a negative index is logged. Zero, an index past the end and a helmet without themes
    // quietly give none.
    if (themeIndex < 0) {
        engine::Log::Warning("Theme index is smaller than 0");
        return ThemeIdentifier::none;
    }
    const HelmetTheme* t = GetTheme(helmet, themeIndex);
    return t ? t->identifier : ThemeIdentifier::none;
}

std::string HelmetThemes::GetHelmPowerName(HelmType helmet, HelmAbility ability) {
    if (!DoesHelmHaveThemes(helmet)) {
        engine::Log::Error("No helm themes exist for helm type: ", engine::EnumName(helmet),
                           ". Returning empty string.");
        return "";
    }
    // The subscript can't add an empty entry here, because the check above has already found the
    // helmet. The first theme with the ability wins, and its powerName is the key for the text
    // lookup.
    for (const HelmetTheme& t : themes_[helmet])
        if (t.power == ability) return engine::Strings::Get(t.powerName);
    engine::Log::Error("No helm theme of type ", engine::EnumName(ability),
                       " not found. Returning empty string.");
    return "";
}

// The reverse of GetThemeIdentifier: an identifier held by a helmet's second theme gives that
// helmet and 2. If several themes share it, the first in map order is returned. Parse rejects
// themes with identifier none, so searching a loaded table for none gives notset and 0.
std::pair<HelmType, int> HelmetThemes::FindIdentifier(ThemeIdentifier identifier) {
    for (const auto& [helm, themes] : themes_)
        for (size_t i = 0; i < themes.size(); ++i)
            if (themes[i].identifier == identifier) return {helm, static_cast<int>(i) + 1};
    return {HelmType::notset, 0};
}

} // namespace game
