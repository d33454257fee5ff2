#include "engine/assets/LayerNames.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine {
namespace {
struct Table {
    std::array<std::string, 32> names;
    bool loaded = false;
};
Table& T() {
    static Table t;
    return t;
}
void Load() {
    Table& t = T();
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
        t.names[static_cast<size_t>(value.get<int>())] = name;
    }
}
} // namespace

int LayerNames::NameToLayer(std::string_view name) {
    if (!T().loaded) Load();
    if (name.empty()) return -1;
    for (size_t i = 0; i < 32; ++i)
        if (T().names[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerNames::LayerToName(int layer) {
    if (!T().loaded) Load();
    if (layer < 0 || layer > 31) return "";
    return T().names[static_cast<size_t>(layer)];
}

void LayerNames::Reload() {
    Load();
}

} // namespace engine
