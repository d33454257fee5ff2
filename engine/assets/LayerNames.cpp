/*
 * Translates between layer names and numbers through one table of 32 slots, indexed by layer
 * number. The first lookup in either direction loads the table from the settings, and later
 * lookups reuse it until a reload. Slots without a name hold an empty string.
 */
#include "engine/assets/LayerNames.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {
namespace {
struct LayerNameTable {
    std::array<std::string, 32> names;
    bool loaded = false;
};
LayerNameTable& LayerTable() {
    static LayerNameTable t;
    return t;
}
void LoadLayerNames() {
    LayerNameTable& t = LayerTable();
    // Set before reading, so a missing or malformed file is reported once instead of on every
    // lookup.
    t.loaded = true;
    t.names = {};
    t.names[0] = "Default";
    const std::optional<std::string> text = Resources::LoadText("Settings/Layers");
    if (!text) {
        Log::Warning("Settings/Layers is missing; only the Default layer has a name");
        return;
    }
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("layers") || !doc["layers"].is_object()) {
        Log::Warning("Settings/Layers: expected an object \"layers\" of name to number");
        return;
    }
    for (const auto& [name, value] : doc["layers"].items()) {
        if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 31) {
            Log::Warning("Settings/Layers: layer \"", name, "\" needs a number from 0 to 31");
            continue;
        }
        // The last name visited for a number wins: with "A": 8 and "B": 8, slot 8 keeps "B" and
        // "A" is unknown.
        t.names[static_cast<size_t>(value.get<int>())] = name;
    }
}
} // namespace

int LayerNames::NameToLayer(std::string_view name) {
    if (!LayerTable().loaded) LoadLayerNames();
    // Unnamed slots are empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (size_t i = 0; i < 32; ++i)
        if (LayerTable().names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerNames::LayerToName(int layer) {
    if (!LayerTable().loaded) LoadLayerNames();
    if (layer < 0 || layer > 31) return "";
    return LayerTable().names[static_cast<size_t>(layer)];
}

void LayerNames::Reload() {
    LoadLayerNames();
}

} // namespace engine
