#pragma once
// The engine's 32 object layers and their names, read from "Settings/Layers" under the data
// directory ({"layers": {"Default": 0, "Hit": 8, ...}}). Scene data may name a layer or give its number.

#include <string>
#include <string_view>

namespace engine {

class LayerNames {
public:
    /// The layer number of a name, or -1 when the engine does not know it.
    static int NameToLayer(std::string_view name);
    /// The name of a layer, or "" when it has none.
    static std::string LayerToName(int layer);
    /// Reads the table again (after the data directory changed).
    static void Reload();
};

} // namespace engine
