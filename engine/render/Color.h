#pragma once
// Colours are linear RGBA in 0..1, held in a 4-vector so shader properties can take either.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

using Color = glm::vec4;

namespace Colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color gray{0.5f, 0.5f, 0.5f, 1};
} // namespace Colors

/// 0xRRGGBB or 0xRRGGBBAA written as a hex literal, e.g. Hex(0xff8800).
inline Color Hex(uint32_t rgb, float alpha = 1.0f) {
    return Color(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha);
}

} // namespace engine
