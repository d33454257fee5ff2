/*
 * Fills and queries the process-wide map of upgrade rows. Load turns the resource into text and
 * hands it to ParseTable, which empties its target and stores the rows that parse. The getters go
 * through Find and answer zero for a kind without a row, so an empty map reads as zeros rather
 * than as an error.
 */
#include "game/powerups/Upgrades.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"

namespace game {

bool Upgrades::ParseTable(const std::string& text, std::map<PropType, Upgrade>& out) {
    out.clear();
    // With exceptions turned off, malformed text comes back as a discarded value. The caller then
    // gets false and a map that is already empty.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (const auto& [key, value] : doc.items()) {
        const std::optional<PropType> kind = engine::EnumParse<PropType>(key);
        if (!kind || *kind == PropType::_notset) {
            engine::Log::Warning(kResource, ": \"", key, "\" is not a power-up kind; row skipped");
            continue;
        }
        if (!value.is_string() && !value.is_object()) {
            engine::Log::Warning(kResource, ": ", key, ": the row must be a JSON string; skipped");
            continue;
        }
        Upgrade u;
        // A row may be a string holding JSON or a nested object; the object is dumped back to text
        // so that one parser serves both. A row that fails to parse gets no entry.
        if (Upgrade::Parse(value.is_string() ? value.get<std::string>() : value.dump(), u, kResource, key))
            out[*kind] = std::move(u);
    }
    return true;
}

const std::map<PropType, Upgrade>& Upgrades::Load() {
    upgrades_.clear();
    gamedata::LoadedResource r = gamedata::LoadResource(kResource, gamedata::JsonKind::Object);
    if (!r) {
        if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty)
            engine::Log::Error(kResource, ": the upgrade table is missing or empty");
        return upgrades_;
    }
    ParseTable(r.doc.dump(), upgrades_);
    return upgrades_;
}

std::string Upgrades::ToJson(const std::map<PropType, Upgrade>& table) {
    Json j = Json::object();
    for (const auto& [kind, row] : table)
        j[engine::EnumName(kind)] = Upgrade::ToJson(row);
    return j.dump(2);
}

// The pointer leads into the shared map, so it dangles after Load or Clear.
const Upgrade* Upgrades::Find(PropType kind) {
    const auto it = upgrades_.find(kind);
    return it == upgrades_.end() ? nullptr : &it->second;
}

float Upgrades::GetDuration(PropType kind, int tier) {
    const Upgrade* u = Find(kind);
    return u ? u->GetDuration(tier) : 0.0f;
}

float Upgrades::GetSpeed(PropType kind) {
    const Upgrade* u = Find(kind);
    return u ? u->speed : 0.0f;
}

float Upgrades::GetLandSpeed(PropType kind) {
    const Upgrade* u = Find(kind);
    return u ? u->landSpeed : 0.0f;
}

int Upgrades::GetNumberOfTiers(PropType kind) {
    const Upgrade* u = Find(kind);
    return u ? u->numberOfTiers : 0;
}

} // namespace game
