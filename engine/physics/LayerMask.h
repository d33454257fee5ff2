#pragma once
// A set of the engine's 32 object layers, as used by ray casts and the collision matrix.
// Layer names come from LayerNames ("Settings/Layers"); layer 16 has no fixed name, only its number.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    /// The mask of one layer number; numbers outside 0..31 give an empty mask.
    static constexpr LayerMask Layer(int layer) {
        return layer >= 0 && layer < 32 ? LayerMask(1u << layer) : LayerMask(0u);
    }
    /// The mask of the named layers; an unknown name is warned about and left out.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    /// Layer number of a name, or -1 (forwards to LayerNames).
    static int NameToLayer(std::string_view name);

    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && ((value >> layer) & 1u) != 0;
    }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;
};

} // namespace engine
