/*
 * Turns two JSON texts, the helmet table and the display order, into static containers and writes
 * them back as JSON. Load fills the table first because ParseOrder accepts only helmets found in
 * it, then appends the helmets the order left out, so after a successful load each helmet of the
 * table stands in the order exactly once. Parse and ParseOrder log and skip a bad entry, and give
 * up only when the root has the wrong JSON type or can't be parsed.
 */
#include "game/meta/Helmets.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"

#include <algorithm>

namespace game {

bool Helmets::Parse(const std::string& text, std::map<HelmType, Helm>& out) {
    out.clear();
    // With exceptions switched off, broken text comes back as a discarded value, which the next
    // line tests along with the root type.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (const auto& [key, value] : doc.items()) {
        const std::optional<HelmType> type = engine::EnumParse<HelmType>(key);
        if (!type || *type == HelmType::notset) {
            engine::Log::Warning(key, " is not a membor of HelmType!");
            continue;
        }
        // The first accepted entry of a helmet wins. One that was skipped as bad never reached
        // out, so it doesn't block a later key for the same helmet.
        if (out.count(*type)) {
            engine::Log::Warning(key, " has exist!");
            continue;
        }
        const std::optional<Json> obj = gamedata::Nested(value, gamedata::JsonKind::Object);
        if (!obj) {
            engine::Log::Warning(kResource, ": ", key, ": the helmet must be a JSON object; skipped");
            continue;
        }
        Helm h;
        gamedata::FieldReader f(*obj, kResource, key);
        f.Text("name", h.name);
        f.Text("helmModelName", h.helmModelName);
        f.Int("price", h.price);
        f.Text("description", h.description);
        // A missing text only leaves a blank label; the helmet stays sellable.
        if (!engine::Strings::Has(h.name)) engine::Log::Warning(h.name, " is not one of StringID!");
        // An empty description passes silently, while an empty name still goes through the lookup
        // above.
        if (!h.description.empty() && !engine::Strings::Has(h.description))
            engine::Log::Warning(h.description, " is not one of StringID!");
        // Without this key the helmet keeps the default of Helm, coins. A value that isn't a
        // string is turned into its JSON text, so the number 2 is looked up as "2".
        if (obj->contains("unlockType")) {
            const Json& u = (*obj)["unlockType"];
            const std::string raw = u.is_string() ? u.get<std::string>() : u.dump();
            const std::optional<UnlockType> ut = engine::EnumParse<UnlockType>(raw);
            if (!ut) {
                // Without a way to unlock it the helmet cannot be offered at all.
                engine::Log::Warning(raw, " is not one of UnlockType!");
                continue;
            }
            h.unlockType = *ut;
        }
        // A price of -50 is reported and becomes 0; the helmet itself is kept.
        if (h.price < 0) {
            f.Bad("price", "must not be negative");
            h.price = 0;
        }
        out[*type] = std::move(h);
    }
    return true;
}

std::vector<HelmType> Helmets::ParseOrder(const std::string& text, const std::map<HelmType, Helm>& data) {
    std::vector<HelmType> order;
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        engine::Log::Warning(kResource, kOrderSuffix, ": the order must be a JSON list of helmet names");
        return order;
    }
    for (const Json& item : doc) {
        const std::string name = item.is_string() ? item.get<std::string>() : item.dump();
        const std::optional<HelmType> type = engine::EnumParse<HelmType>(name);
        // A valid helmet name is still refused when the table has no entry for it, so the order
        // can't lead to a helmet that Find doesn't know.
        if (!type || *type == HelmType::notset || !data.count(*type)) {
            engine::Log::Warning(name, " is not a membor of HelmType!");
            continue;
        }
        if (std::find(order.begin(), order.end(), *type) != order.end()) {
            engine::Log::Warning(name, " has exist!");
            continue;
        }
        order.push_back(*type);
    }
    return order;
}

bool Helmets::Load() {
    // Emptied before anything is read, so a failed load leaves no helmets of an earlier one
    // behind.
    Clear();
    gamedata::LoadedResource r = gamedata::LoadResource(kResource, gamedata::JsonKind::Object);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kResource, ": the helmet table is missing or empty");
        return false;
    }
    // The document is written back to text because Parse takes text.
    Parse(r.doc.dump(), helmData_);

    const std::string orderPath = std::string(kResource) + kOrderSuffix;
    if (const std::optional<std::string> text = engine::Resources::LoadText(orderPath))
        helmOrder_ = ParseOrder(*text, helmData_);
    else
        engine::Log::Warning(orderPath, ": missing; helmets are shown in table order");
    // Helmets missing from the order follow in the table's key order. With helmets 1, 2 and 3 in
    // the table and only 3 listed, the result is 3, 1, 2.
    for (const auto& [type, h] : helmData_) {
        if (std::find(helmOrder_.begin(), helmOrder_.end(), type) != helmOrder_.end()) continue;
        if (!helmOrder_.empty() || engine::Resources::Exists(orderPath))
            engine::Log::Warning(orderPath, ": ", engine::EnumName(type), " is not listed; shown last");
        helmOrder_.push_back(type);
    }
    return true;
}

std::string Helmets::ToJson(const std::map<HelmType, Helm>& data) {
    Json doc = Json::object();
    for (const auto& [type, h] : data) {
        Json j = {{"name", h.name},
                  {"helmModelName", h.helmModelName},
                  {"price", h.price},
                  {"unlockType", engine::EnumName(h.unlockType)},
                  {"description", h.description}};
        // Each helmet is stored as a string that holds JSON, not as a nested object, which is why
        // Parse sends each value through gamedata::Nested before reading its fields.
        doc[engine::EnumName(type)] = j.dump();
    }
    return doc.dump(2);
}

std::string Helmets::OrderToJson(const std::vector<HelmType>& order) {
    Json doc = Json::array();
    for (HelmType t : order)
        doc.push_back(engine::EnumName(t));
    return doc.dump(2);
}

// Both containers go together, so the order doesn't keep naming helmets the table has lost.
void Helmets::Clear() {
    helmData_.clear();
    helmOrder_.clear();
}

// Gives nullptr for a helmet not in the table. The pointer leads into the map and dies when the
// entry is removed, as Clear does and so does each Load.
const Helmets::Helm* Helmets::Find(HelmType helmet) {
    const auto it = helmData_.find(helmet);
    return it == helmData_.end() ? nullptr : &it->second;
}

} // namespace game
