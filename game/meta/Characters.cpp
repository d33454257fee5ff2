/*
 * Reads the character table into a map of models and a separate display order, and answers lookups
 * from them. LoadFile clears both and hands the resource to Parse, which first collects the models
 * and then gives each one a slot. The two containers must stay in step: every entry in the order
 * has a model, and the model's own order equals its slot.
 */
#include "game/meta/Characters.h"

#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"

namespace game {

bool Characters::Parse(const std::string& text, std::map<CharacterType, Model>& data,
                       std::vector<CharacterType>& order) {
    // Both outputs are emptied first, so a return of false leaves no part of an older table.
    data.clear();
    order.clear();
    const bool parsed = gamedata::ForEachCharacterEntry(
        text, kResource, gamedata::JsonKind::Object, "the model must be a JSON object",
        [&](CharacterType ch, const Json& obj) {
            const std::string key = engine::EnumName(ch);
            Model m;
            gamedata::FieldReader f(obj, kResource, key);
            f.Text("name", m.name);
            f.Text("modelName", m.modelName);
            f.Int("Price", m.Price);
            f.Enum("unlockType", m.unlockType, UnlockType::free);
            f.Text("symbolName", m.symbolName);
            f.Text("symbolSprite2dName", m.symbolSprite2dName);
            f.Enum("taskTargetKey", m.taskTargetKey, TaskTarget::none);
            f.Int("order", m.order);
            // A negative price is reported and stored as 0; the character itself stays in the
            // table.
            if (m.Price < 0) {
                f.Bad("Price", "must not be negative");
                m.Price = 0;
            }
            data[ch] = std::move(m);
        });
    if (!parsed) return false;

    // One slot per character, each at its order; a character whose slot is out of range or taken
    // goes to the first free slot so that no character drops out of the shop.
    const int n = static_cast<int>(data.size());
    // The value none marks a slot as still free, both in the test below and in the search for
    // displaced characters.
    order.assign(static_cast<size_t>(n), CharacterType::none);
    std::vector<CharacterType> displaced;
    // The map runs in CharacterType order, so the lower value wins a contested slot. With three
    // characters of orders 0, 0 and 5, the first keeps slot 0 and the others go to slots 1 and 2.
    for (const auto& [ch, m] : data) {
        if (m.order >= 0 && m.order < n && order[static_cast<size_t>(m.order)] == CharacterType::none) {
            order[static_cast<size_t>(m.order)] = ch;
        } else {
            engine::Log::Warning(kResource, ": ", engine::EnumName(ch), ": order ", m.order,
                                 " is out of range or taken; placed in the first free slot");
            displaced.push_back(ch);
        }
    }
    // Each of the n characters either filled one of the n slots or was put aside, so there is a
    // free slot for each displaced one and the scan stays in range. It never needs to go back,
    // since the slots behind it are taken.
    size_t next = 0;
    for (CharacterType ch : displaced) {
        while (order[next] != CharacterType::none)
            ++next;
        order[next] = ch;
        // The model gets its real slot, so ToJson writes the order actually in use.
        data[ch].order = static_cast<int>(next);
    }
    return true;
}

bool Characters::LoadFile() {
    Clear();
    gamedata::LoadedResource r = gamedata::LoadResource(kResource, gamedata::JsonKind::Object);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kResource, ": the character table is missing or empty");
        return false;
    }
    return Parse(r.doc.dump(), characterData_, characterOrder_);
}

std::string Characters::ToJson(const std::map<CharacterType, Model>& data) {
    Json doc = Json::object();
    for (const auto& [ch, m] : data) {
        Json j = {{"name", m.name},
                  {"modelName", m.modelName},
                  {"Price", m.Price},
                  {"unlockType", engine::EnumName(m.unlockType)},
                  {"symbolName", m.symbolName},
                  {"symbolSprite2dName", m.symbolSprite2dName},
                  {"taskTargetKey", engine::EnumName(m.taskTargetKey)},
                  {"order", m.order}};
        // The model is stored as a string holding JSON, not as a nested object.
        doc[engine::EnumName(ch)] = j.dump();
    }
    return doc.dump(2);
}

void Characters::Clear() {
    characterData_.clear();
    characterOrder_.clear();
}

// The pointer leads into the static map, so it ends with the next LoadFile or Clear.
const Characters::Model* Characters::Find(CharacterType character) {
    const auto it = characterData_.find(character);
    return it == characterData_.end() ? nullptr : &it->second;
}

// A character not listed here counts as false, so a new girl in the cast needs a case of her own.
bool Characters::IsGirl(CharacterType character) {
    switch (character) {
    case CharacterType::mirra:
    case CharacterType::pelli:
    case CharacterType::sorel:
    case CharacterType::wynn:
    case CharacterType::alvera:
        return true;
    default:
        return false;
    }
}

int Characters::GetPrice(CharacterType character) {
    const Model* m = Find(character);
    // An unknown character and one priced at 0 look the same here; Find tells them apart.
    return m ? m->Price : 0;
}

std::vector<CharacterType> Characters::WithUnlockType(UnlockType type) {
    std::vector<CharacterType> out;
    for (const auto& [ch, m] : characterData_)
        if (m.unlockType == type) out.push_back(ch);
    return out;
}

} // namespace game
