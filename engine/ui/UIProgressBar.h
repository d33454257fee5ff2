#pragma once
// A rounded bar filled from the left to `value` (0..1, clamped when drawn).

#include "engine/ui/UIWidget.h"

namespace engine {

class UIProgressBar : public UIWidget {
public:
    UIProgressBar() { color = Color(0.2f, 0.8f, 0.3f, 1.0f); }
    float value = 0.0f;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 0.45f};
    float radius = 6.0f; ///< points
    /// The filled part in pixels at the last layout.
    Rect FillRect() const;
    void Draw(const UIDrawContext& ctx) override;
    const char* TypeName() const override { return "UIProgressBar"; }
};

} // namespace engine
