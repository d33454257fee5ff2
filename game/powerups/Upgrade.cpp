/*
 * Turns upgrade rows from their JSON text into Upgrade values and back, and works out the name,
 * price and duration others ask a row for. Parse fills a row field by field and ToJson writes the
 * same keys, so a new field must be added to both. The price lookups report a missing price as -1,
 * which callers must test before using the number. Durations are clamped into their list instead.
 */
#include "game/powerups/Upgrade.h"

#include "engine/assets/Strings.h"
#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"
#include "game/powerups/TasksData.h"
#include "game/powerups/Upgrades.h"

#include <algorithm>

namespace game {

// The row is reset first, so a key the text leaves out has its default and a reused `out` carries
// nothing over. On false, `out` is that default row.
bool Upgrade::Parse(const std::string& text, Upgrade& out, const std::string& file,
                    const std::string& entry) {
    out = Upgrade();
    const std::optional<Json> row = gamedata::Nested(Json(text), gamedata::JsonKind::Object);
    if (!row) {
        engine::Log::Warning(file, ": ", entry, ": the row is not a JSON object; skipped");
        return false;
    }
    gamedata::FieldReader f(*row, file, entry);
    f.Text("name", out.name);
    f.Text("nameTwoLines", out.nameTwoLines);
    f.Text("description", out.description);
    f.Text("mysteryBoxDescription", out.mysteryBoxDescription);
    f.Int("numberOfTiers", out.numberOfTiers);
    f.Int("spawnProbability", out.spawnProbability);
    f.Int("minimumMeters", out.minimumMeters);
    f.Int("coinmagnetRange", out.coinmagnetRange);
    f.Int("levelPriceMultiplyer", out.levelPriceMultiplyer);
    f.Int("weight", out.weight);
    f.Float("speed", out.speed);
    f.Float("landSpeed", out.landSpeed);
    f.FloatList("durations", out.durations);
    f.IntList("pricesRaw", out.pricesRaw);
    f.Text("iconName", out.iconName);
    // A negative count is reported and becomes 0, which turns the row into a single-use one for
    // callers testing `numberOfTiers > 0`; the row still counts as parsed.
    if (out.numberOfTiers < 0) {
        f.Bad("numberOfTiers", "must not be negative");
        out.numberOfTiers = 0;
    }
    return true;
}

// The result flag is dropped: a bad text gives a default row, whose empty price list makes
// getPrice return -1.
Upgrade Upgrade::Parse(const std::string& text) {
    Upgrade u;
    Parse(text, u);
    return u;
}

std::string Upgrade::ToJson(const Upgrade& u) {
    Json j = Json::object();
    j["name"] = u.name;
    j["nameTwoLines"] = u.nameTwoLines;
    j["description"] = u.description;
    j["mysteryBoxDescription"] = u.mysteryBoxDescription;
    j["numberOfTiers"] = u.numberOfTiers;
    // Lists are stored as one text: prices 0, 500 and 1000 become "0-500-1000".
    j["durations"] = gamedata::JoinDash(u.durations);
    j["speed"] = gamedata::FloatToString(u.speed);
    j["landSpeed"] = gamedata::FloatToString(u.landSpeed);
    j["spawnProbability"] = u.spawnProbability;
    j["minimumMeters"] = u.minimumMeters;
    j["coinmagnetRange"] = u.coinmagnetRange;
    j["pricesRaw"] = gamedata::JoinDash(u.pricesRaw);
    j["levelPriceMultiplyer"] = u.levelPriceMultiplyer;
    j["iconName"] = u.iconName;
    j["weight"] = u.weight;
    return j.dump();
}

// Gives back a language key, not the text; the caller looks it up.
std::string Upgrade::GetName() const {
    if (!nameTwoLines.empty() && engine::Strings::Has(nameTwoLines) &&
        !engine::Strings::Get(nameTwoLines).empty())
        return nameTwoLines;
    return name;
}

int Upgrade::getPrice(int tier) const {
    return getPrice(tier, Upgrades::CurrentTaskSet(), static_cast<int>(TasksData::singleuseTasks().size()));
}

int Upgrade::getPrice(int tier, int currentTaskSet, int storySetCount) const {
    if (pricesRaw.empty()) {
        engine::Log::Warning("Prices is not initialized");
        return -1;
    }
    if (tier < 0 || tier >= static_cast<int>(pricesRaw.size())) {
        engine::Log::Warning("No price for tier ", tier, " of ", name, " (", pricesRaw.size(), " prices)");
        return -1;
    }
    // Sets past the story sets add nothing more. With base 500, 100 per set and 10 story sets, set
    // 3 costs 800 and set 14 costs 1500. The inner max keeps the upper bound from falling below 0,
    // which std::clamp does not allow.
    const int sets = std::clamp(currentTaskSet, 0, std::max(storySetCount, 0));
    return pricesRaw[static_cast<size_t>(tier)] + levelPriceMultiplyer * sets;
}

float Upgrade::GetDuration(int tier) const {
    // An empty list must leave here, as the clamp below would get an upper bound of -1. With three
    // durations, tier 5 gives the third.
    if (durations.empty()) return 0.0f;
    return durations[static_cast<size_t>(std::clamp(tier, 0, static_cast<int>(durations.size()) - 1))];
}

} // namespace game
