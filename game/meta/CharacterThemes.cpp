/*
 * Holds the outfit table and converts it from and to JSON text. LoadFile fetches the resource and
 * passes it to Parse, which fills the map one character at a time; the lookups then read that
 * shared map. They return pointers into it, so a result must not be kept across a reload or Clear.
 */
#include "game/meta/CharacterThemes.h"

#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"

namespace game {

bool CharacterThemes::Parse(const std::string& text,
                            std::map<CharacterType, std::vector<CharacterTheme>>& out) {
    // Emptied before reading, so text that cannot be parsed does not leave older outfits behind.
    out.clear();
    return gamedata::ForEachCharacterEntry(
        text, kResource, gamedata::JsonKind::Array, "the outfits must be a JSON list",
        [&](CharacterType ch, const Json& outfits) {
            const std::string key = engine::EnumName(ch);
            const Json* list = &outfits;
            std::vector<CharacterTheme> themes;
            for (size_t i = 0; i < list->size(); ++i) {
                // Outfit numbers as the screens count them: list index 0 is outfit 1.
                const std::string entry = key + " outfit " + std::to_string(i + 1);
                // ToJson writes each outfit as a string that itself holds JSON, so the entry has
                // to be unwrapped into an object first.
                const std::optional<Json> obj = gamedata::Nested((*list)[i], gamedata::JsonKind::Object);
                if (!obj) {
                    engine::Log::Warning(kResource, ": ", entry,
                                         ": the outfit must be a JSON object; skipped");
                    continue;
                }
                CharacterTheme t;
                gamedata::FieldReader f(*obj, kResource, entry);
                f.Int("price", t.price);
                f.Enum("unlockType", t.unlockType, Characters::UnlockType::coins);
                f.Color("buttonBgColor", t.buttonBgColor);
                f.Color("buttonIconColor", t.buttonIconColor);
                f.Bool("isNewInThisUpdate", t.isNewInThisUpdate);
                f.Text("unlockDescription", t.unlockDescription);
                f.Text("title", t.title);
                f.Text("description", t.description);
                f.Int("uiPriority", t.uiPriority);
                themes.push_back(std::move(t));
            }
            // Stored even when no outfit was usable; TryGetCustomThemesForChar treats an empty
            // list like a missing character.
            out[ch] = std::move(themes);
        });
}

bool CharacterThemes::LoadFile() {
    themes_.clear();
    gamedata::LoadedResource r = gamedata::LoadResource(kResource, gamedata::JsonKind::Object);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kResource, ": the outfit table is missing or empty");
        return false;
    }
    // Parse works on text, so the loaded document is written out and parsed again; this keeps one
    // reading path for both entry points.
    return Parse(r.doc.dump(), themes_);
}

std::string CharacterThemes::ToJson(const std::map<CharacterType, std::vector<CharacterTheme>>& table) {
    Json doc = Json::object();
    for (const auto& [ch, themes] : table) {
        Json list = Json::array();
        for (const CharacterTheme& t : themes) {
            Json j = {{"price", t.price},
                      {"unlockType", engine::EnumName(t.unlockType)},
                      {"buttonBgColor", gamedata::ColorToString(t.buttonBgColor)},
                      {"buttonIconColor", gamedata::ColorToString(t.buttonIconColor)},
                      {"isNewInThisUpdate", t.isNewInThisUpdate},
                      {"unlockDescription", t.unlockDescription},
                      {"title", t.title},
                      {"description", t.description},
                      {"uiPriority", t.uiPriority}};
            // Each outfit becomes a string inside the list, and the list becomes a string inside
            // the document. Parse expects this nesting.
            list.push_back(j.dump());
        }
        doc[engine::EnumName(ch)] = list.dump();
    }
    return doc.dump(2);
}

const std::vector<CharacterTheme>* CharacterThemes::TryGetCustomThemesForChar(CharacterType character) {
    const auto it = themes_.find(character);
    return it == themes_.end() || it->second.empty() ? nullptr : &it->second;
}

const CharacterTheme* CharacterThemes::GetThemeForCharacter(CharacterType character, int index) {
    const std::vector<CharacterTheme>* list = TryGetCustomThemesForChar(character);
    // With two outfits listed, indexes 1 and 2 give entries 0 and 1, while 0, 3 and negative
    // numbers give nullptr. The lower bound also keeps the unsigned cast below from wrapping.
    if (!list || index < 1 || index > static_cast<int>(list->size())) return nullptr;
    return &(*list)[static_cast<size_t>(index - 1)];
}

int CharacterThemes::GetThemeCount(CharacterType character) {
    const std::vector<CharacterTheme>* list = TryGetCustomThemesForChar(character);
    // Two listed outfits give 3, so the usable outfit numbers run from 0 to 2.
    return 1 + (list ? static_cast<int>(list->size()) : 0);
}

} // namespace game
