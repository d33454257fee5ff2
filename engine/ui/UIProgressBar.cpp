/*
 * Draws a rounded track and, over it, a second rounded rectangle whose width is the clamped
 * value's share of the whole. FillRect repeats that calculation on the widget's own screen
 * rectangle, so callers can ask for the filled area without drawing.
 */
#include "engine/ui/UIProgressBar.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/UIPanel.h"

#include <algorithm>

namespace engine {

Rect UIProgressBar::FillRect() const {
    Rect r = screenRect();
    r.width *= std::clamp(value, 0.0f, 1.0f);
    return r;
}

void UIProgressBar::Draw(const UIDrawContext& ctx) {
    const float rad = radius * ctx.pixelsPerPoint;
    Color bg = backgroundColor;
    bg.w *= ctx.alpha;
    DrawRoundedRect(*ctx.canvas, ctx.rect, rad, bg);
    Rect fill = ctx.rect;
    // At 0 the fill has no width and DrawRoundedRect returns without drawing; at 0.25 a 200 pixel
    // bar fills 50.
    fill.width *= std::clamp(value, 0.0f, 1.0f);
    Color c = color;
    c.w *= ctx.alpha;
    DrawRoundedRect(*ctx.canvas, fill, std::min(rad, fill.width * 0.5f), c);
}

namespace {
const bool kUIProgressBarRegistered = [] {
    auto d = ComponentRegistry::Declare<UIProgressBar>("UIProgressBar");
    DeclareWidgetFields<UIProgressBar>(d)
        .Field("value", &UIProgressBar::value)
        .Field("radius", &UIProgressBar::radius);
    d.Setter<std::string>("backgroundColor", [](UIProgressBar& b, const std::string& c) {
        ReadUIColor(c, b.backgroundColor, "UIProgressBar");
    });
    return true;
}();
} // namespace

} // namespace engine
