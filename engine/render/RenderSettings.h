#pragma once
// Scene-wide lighting: ambient colour and linear distance fog. Lit shaders read these each frame.

#include "engine/render/Color.h"

namespace engine {

struct RenderSettings {
    static inline Color ambientLight{0.45f, 0.47f, 0.52f, 1.0f};
    static inline bool fog = true;
    static inline Color fogColor{0.70f, 0.82f, 0.93f, 1.0f};
    static inline float fogStartDistance = 300.0f;
    static inline float fogEndDistance = 900.0f;
    /// Back to the defaults above (tests).
    static void Reset();
};

} // namespace engine
