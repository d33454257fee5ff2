/*
 * Computes a widget's pixel rectangle from its parent's, ties its registration with the UI system
 * to being enabled, and reads colour fields from data.
 */
#include "engine/ui/UIWidget.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIStyle.h"
#include "engine/ui/UISystem.h"

namespace engine {

// Scale shrinks or grows the box about the pivot. In a parent 400 wide at x 0, a centred widget of
// size 100 at 2 pixels per point spans 100 to 300; at scale 0.5 it spans 150 to 250.
Rect UIWidget::Layout(const Rect& p, float ppp) const {
    const float ax0 = p.x + anchorMin.x * p.width, ax1 = p.x + anchorMax.x * p.width;
    const float ay0 = p.y + anchorMin.y * p.height, ay1 = p.y + anchorMax.y * p.height;
    // Size may be negative, as Stretch() makes it for a margin, so a small parent yields zero
    // instead of an inverted box.
    const float w = std::max(0.0f, (ax1 - ax0) + size.x * ppp);
    const float h = std::max(0.0f, (ay1 - ay0) + size.y * ppp);
    const float px = ax0 + pivot.x * (ax1 - ax0) + position.x * ppp;
    const float py = ay0 + pivot.y * (ay1 - ay0) + position.y * ppp;
    const float sw = w * scale, sh = h * scale;
    return Rect{px - pivot.x * sw, py - pivot.y * sh, sw, sh};
}

void UIWidget::OnEnable() {
    UISystem::Get().Register(this);
}

void UIWidget::OnDisable() {
    UISystem::Get().Unregister(this);
}

bool ReadUIColor(const std::string& text, Color& out, const char* widgetType) {
    if (auto c = UIStyle::ParseColor(text)) {
        out = *c;
        return true;
    }
    Log::Warning(widgetType, ": colour \"", text, "\" is neither a palette name nor #rrggbb");
    return false;
}

namespace {
const bool kUIWidgetRegistered = [] {
    auto d = ComponentRegistry::Declare<UIWidget>("UIWidget");
    DeclareWidgetFields<UIWidget>(d);
    return true;
}();
} // namespace

} // namespace engine
