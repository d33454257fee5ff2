#pragma once
// A rounded rectangle with an optional drop shadow, and the container screens are built from:
// it can cut its children to its rectangle, and its depth orders it among its siblings (a popup's
// panels sit above the screen under it).

#include "engine/ui/UIWidget.h"

namespace engine {

/// Draws a rounded rectangle as a nine-slice of the style's rounded texture (radius in pixels).
void DrawRoundedRect(Canvas2D& canvas, const Rect& r, float radiusPixels, const Color& color);

class UIPanel : public UIWidget {
public:
    float radius = 16.0f; ///< corner radius, points (0: square)
    bool shadow = false;  ///< a soft shadow under the panel
    bool clip = false;    ///< cut children to the panel
    bool drawBackground = true;

    void Draw(const UIDrawContext& ctx) override;
    bool ClipsChildren() const override { return clip; }
    const char* TypeName() const override { return "UIPanel"; }
};

} // namespace engine
