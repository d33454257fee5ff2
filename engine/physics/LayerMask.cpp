/*
 * Resolves layer names through LayerNames, either to a single number or to bits gathered into one
 * mask.
 */
#include "engine/physics/LayerMask.h"

#include "engine/assets/LayerNames.h"
#include "engine/core/Log.h"

namespace engine {

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (std::string_view n : names) {
        const int layer = LayerNames::NameToLayer(n);
        if (layer < 0) {
            Log::Warning("LayerMask: unknown layer \"", n, "\"");
            continue;
        }
        // Or-ing makes a repeated name harmless: layers 0 and 3 give 1 | 8 = 9, however often each
        // is listed.
        m.value |= 1u << layer;
    }
    return m;
}

int LayerMask::NameToLayer(std::string_view name) {
    return LayerNames::NameToLayer(name);
}

} // namespace engine
