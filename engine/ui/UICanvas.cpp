/*
 * Converts between screen pixels and layout points. Both size and safeRect take the factor from
 * scale on each call, so a changed window size takes effect at once.
 */
#include "engine/ui/UICanvas.h"

#include "engine/core/Screen.h"

#include <algorithm>

namespace engine {

float UICanvas::scale() {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float refH = w > h ? kLandscapeReferenceHeight : kReferenceHeight;
    // The tighter axis decides: 1920 x 1080 gives min(3.56, 1.42) = 1.42. The floor keeps size()
    // from dividing by zero on an empty screen.
    return std::max(0.01f, std::min(w / kReferenceWidth, h / refH));
}

Vector2 UICanvas::size() {
    const float s = scale();
    return Vector2(static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s);
}

Rect UICanvas::screenRect() {
    return Rect{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect UICanvas::safeRect() {
    const Rect s = screenRect();
    // Insets are already pixels; only the reserved strip is in points and needs scaling.
    const float bottom = insets_.bottom + reservedBottom_ * scale();
    const float w = std::max(0.0f, s.width - insets_.left - insets_.right);
    const float h = std::max(0.0f, s.height - bottom - insets_.top);
    return Rect{insets_.left, bottom, w, h};
}

} // namespace engine
