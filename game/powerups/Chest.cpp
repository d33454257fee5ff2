/*
 * Loads the weighted prize tables and the character symbol weights into static storage, and draws
 * prizes from those tables. LoadFile fills both; until then GetPrizeTable returns empty tables and
 * a roll gives nothing. Bad data is mostly logged and repaired or skipped entry by entry, so one
 * mistake does not cost the whole resource. The symbol weights get a further pass against the
 * character catalogue, which adds and drops entries until both agree.
 */
#include "game/powerups/Chest.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/common/GameDataJson.h"
#include "game/meta/Characters.h"

#include <filesystem>
#include <fstream>

namespace game {
namespace {
using gamedata::JsonKind;

// A value that is not a list gives an empty table, and a prize that is not an object is skipped. A
// prize with bad numbers is repaired and kept, so the table can be shorter than its list only
// through skipped prizes.
std::vector<Chest::PrizeEntry> ParseTable(const Json& value, const std::string& entryName) {
    std::vector<Chest::PrizeEntry> table;
    const std::optional<Json> list = gamedata::Nested(value, JsonKind::Array);
    if (!list) {
        engine::Log::Warning(Chest::kPrizeResource, ": ", entryName,
                             ": the table must be a JSON list; left empty");
        return table;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string entry = entryName + " prize " + std::to_string(i);
        const std::optional<Json> obj = gamedata::Nested((*list)[i], JsonKind::Object);
        if (!obj) {
            engine::Log::Warning(Chest::kPrizeResource, ": ", entry,
                                 ": the prize must be a JSON object; skipped");
            continue;
        }
        Chest::PrizeEntry e;
        gamedata::FieldReader f(*obj, Chest::kPrizeResource, entry);
        f.Enum("itemType", e.itemType, CelebrationRewardType::_notset);
        f.Float("weight", e.weight);
        f.Int("min", e.min);
        f.Int("max", e.max);
        f.Enum("powerupType", e.propType, PropType::_notset);
        // The draw walks a running sum that must not fall from one entry to the next, so a
        // negative weight becomes 0.
        if (e.weight < 0.0f) {
            f.Bad("weight", "must not be negative");
            e.weight = 0.0f;
        }
        // Min 5 with max 2 becomes 5 and 5, which gives a fixed amount of 5.
        if (e.max < e.min) {
            f.Bad("max", "is below min; using min");
            e.max = e.min;
        }
        // This is only reported: the prize stays in the table with its type unset and can still be
        // drawn.
        if (e.itemType == CelebrationRewardType::powerup && e.propType == PropType::_notset)
            f.Bad("powerupType", "is needed for a powerup prize");
        table.push_back(e);
    }
    return table;
}

void WriteBack(const char* resource, const std::string& text) {
    const std::string path = engine::Resources::DataDir() + "/" + resource + ".json";
    // Truncating replaces the whole old file, and binary mode keeps the line ends as written on
    // every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text << '\n'))
        engine::Log::Error("Could not write ", path);
    else
        engine::Log::Info("Wrote ", path);
}
} // namespace

bool Chest::ParsePrizeTables(const std::string& text, std::array<std::vector<PrizeEntry>, kTypeCount>& out) {
    // Clearing comes before parsing, so a false return leaves empty tables and not those of an
    // earlier call.
    for (auto& t : out)
        t.clear();
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check catches.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array() || doc.empty()) return false;
    if (doc.size() != kTypeCount)
        engine::Log::Warning(kPrizeResource, ": expected ", kTypeCount,
                             " prize tables (Normal, Super, Mini), found ", doc.size());
    // Position decides the kind, so the order in the file matters. With two tables the third kind
    // stays empty; with four the last is ignored.
    for (size_t k = 0; k < doc.size() && k < static_cast<size_t>(kTypeCount); ++k)
        out[k] = ParseTable(doc[k], engine::EnumName(static_cast<Type>(k)));
    return true;
}

bool Chest::LoadPrizeTables() {
    for (auto& t : _prizeTables)
        t.clear();
    _prizeTablesLoaded = false;
    gamedata::LoadedResource r = gamedata::LoadResource(kPrizeResource, JsonKind::Array);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kPrizeResource, ": the prize tables are missing or empty");
        return false;
    }
    // The loaded document is turned back into text so that loading shares ParsePrizeTables with
    // callers that hold only text. The result is true for a list with at least one element, even
    // if each table in it turned out empty.
    _prizeTablesLoaded = ParsePrizeTables(r.doc.dump(), _prizeTables);
    if (!_prizeTablesLoaded) engine::Log::Error(kPrizeResource, ": the list of prize tables is empty");
    return _prizeTablesLoaded;
}

void Chest::InitCharacterSymbolWeight() {
    _characterSymbolWeight.clear();
    for (CharacterType ch : Characters::WithUnlockType(Characters::UnlockType::symbols))
        _characterSymbolWeight[ch] = 1;
}

bool Chest::ReconcileCharacterSymbolWeight() {
    // The catalogue must be there first: against an empty one, every weight would look like that
    // of an unknown character and be dropped.
    if (!Characters::IsLoaded()) Characters::LoadFile();
    bool changed = false;
    for (auto it = _characterSymbolWeight.begin(); it != _characterSymbolWeight.end();) {
        const Characters::Model* m = Characters::Find(it->first);
        if (!m || m->unlockType != Characters::UnlockType::symbols) {
            engine::Log::Warning(kSymbolWeightResource, ": ", engine::EnumName(it->first),
                                 " is not unlocked by symbols; its weight is dropped");
            // Erasing invalidates the iterator, so the loop goes on from the one that erase
            // returns.
            it = _characterSymbolWeight.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (CharacterType ch : Characters::WithUnlockType(Characters::UnlockType::symbols)) {
        // A weight already present is kept as it is, including 0, which is a valid way to give a
        // character no share of the draw.
        if (_characterSymbolWeight.count(ch)) continue;
        engine::Log::Warning(kSymbolWeightResource, ": ", engine::EnumName(ch),
                             " is unlocked by symbols but has no weight; given 1");
        _characterSymbolWeight[ch] = 1;
        changed = true;
    }
    return changed;
}

bool Chest::LoadCharacterSymbolWeight() {
    _characterSymbolWeight.clear();
    bool ok = true;
    bool rebuilt = false;
    const std::optional<std::string> text = engine::Resources::LoadText(kSymbolWeightResource);
    // A file of nothing but white space counts as empty and is rebuilt; it is not reported as
    // broken JSON.
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) {
        if (!Characters::IsLoaded()) Characters::LoadFile();
        InitCharacterSymbolWeight();
        rebuilt = true;
    } else {
        // In file order: a bad name stops the reading where the author wrote it.
        const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            engine::Log::Error(kSymbolWeightResource,
                               ": the top level must be an object of character weights");
            ok = false;
        } else {
            for (const auto& [key, value] : doc.items()) {
                const std::optional<CharacterType> ch = engine::EnumParse<CharacterType>(key);
                if (!ch || *ch == CharacterType::none) {
                    // A data error: stop reading; the reconcile below still gives every symbol
                    // character a weight so chests keep handing out symbols.
                    engine::Log::Error(kSymbolWeightResource, ": \"", key,
                                       "\" is not a character; the rest of the table is not read");
                    ok = false;
                    // Weights read before the bad name are kept.
                    break;
                }
                // The type test must come first, because reading a non-number as an integer
                // throws. The range is checked in 64 bits so that a value such as 3000000000 is
                // refused before it is narrowed to 32.
                if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
                    value.get<int64_t>() > INT32_MAX) {
                    engine::Log::Warning(kSymbolWeightResource, ": ", key,
                                         ": the weight must be a whole number >= 0");
                    // A skipped character has no entry yet, so the reconcile step gives it weight
                    // 1 if it is unlocked by symbols.
                    continue;
                }
                _characterSymbolWeight[*ch] = value.get<int32_t>();
            }
        }
    }
    // This runs after a failed read too, so the weights match the catalogue even when the result
    // is false.
    const bool changed = ReconcileCharacterSymbolWeight();
    if ((rebuilt || changed) && writeBackReconciled)
        WriteBack(kSymbolWeightResource, CharacterSymbolWeightToJson(_characterSymbolWeight));
    return ok;
}

void Chest::LoadFile() {
    LoadPrizeTables();
    LoadCharacterSymbolWeight();
}

// The shape is nested text: each prize is an object dumped to a string, each table is a list of
// those strings dumped to a string again, and the document is a list of tables. Weights are
// written as strings as well, while min and max stay numbers.
std::string Chest::PrizeTablesToJson(const std::array<std::vector<PrizeEntry>, kTypeCount>& tables) {
    Json doc = Json::array();
    for (const auto& table : tables) {
        Json list = Json::array();
        for (const PrizeEntry& e : table) {
            Json j = {{"itemType", engine::EnumName(e.itemType)},
                      {"weight", gamedata::FloatToString(e.weight)},
                      {"min", e.min},
                      {"max", e.max},
                      {"powerupType", engine::EnumName(e.propType)}};
            list.push_back(j.dump());
        }
        doc.push_back(list.dump());
    }
    return doc.dump(2);
}

std::string Chest::CharacterSymbolWeightToJson(const std::map<CharacterType, int32_t>& weights) {
    Json doc = Json::object();
    for (const auto& [ch, w] : weights)
        doc[engine::EnumName(ch)] = w;
    return doc.dump(2);
}

const std::vector<Chest::PrizeEntry>& Chest::GetPrizeTable(Type kind) {
    static const std::vector<PrizeEntry> kEmpty;
    const int k = static_cast<int>(kind);
    // A kind outside the tables gets a shared empty table, so the returned reference is valid for
    // any value.
    return k >= 0 && k < kTypeCount ? _prizeTables[static_cast<size_t>(k)] : kEmpty;
}

std::optional<Chest::PrizeEntry> Chest::RollFromPrizeEntry(Type kind) {
    return RollFromPrizeEntry(kind, engine::Random::value());
}

// Scales r01 to the sum of the weights and takes the first entry whose running sum reaches it.
// With weights 1, 3 and 6 the total is 10; r01 = 0.35 gives 3.5, the running sums are 1 and then
// 4, so the second entry is drawn. Weights need not add up to 1 or 100.
std::optional<Chest::PrizeEntry> Chest::RollFromPrizeEntry(Type kind, float r01) {
    const std::vector<PrizeEntry>& table = GetPrizeTable(kind);
    float total = 0.0f;
    for (const PrizeEntry& e : table)
        total += e.weight;
    if (total <= 0.0f) return std::nullopt;
    const float r = total * r01;
    float running = 0.0f;
    for (const PrizeEntry& e : table) {
        running += e.weight;
        if (r <= running) return e;
    }
    // Both sums add the same weights in the same order, so an r01 within its range finds an entry
    // before this point.
    return std::nullopt;
}

void Chest::Clear() {
    for (auto& t : _prizeTables)
        t.clear();
    _prizeTablesLoaded = false;
    _characterSymbolWeight.clear();
}

} // namespace game
