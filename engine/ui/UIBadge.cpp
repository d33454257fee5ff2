/*
 * Draws a count inside a coloured pill with the text routine that labels use, and registers the
 * component and its fields during static initialisation.
 */
#include "engine/ui/UIBadge.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"

#include <algorithm>
#include <string>

namespace engine {

void UIBadge::Draw(const UIDrawContext& ctx) {
    if (count <= 0) return;
    Color c = color;
    c.w *= ctx.alpha;
    // Half the shorter side as radius gives a circle when the rectangle is square and a pill
    // otherwise.
    DrawRoundedRect(*ctx.canvas, ctx.rect, std::min(ctx.rect.width, ctx.rect.height) * 0.5f, c);
    if (dotOnly) return;
    UITextParams p;
    // At the default height of 26 this asks for 18.2 points; shrinkToFit stays on, so a wide
    // number gets smaller.
    p.size = size.y * 0.7f;
    p.shadow = false;
    DrawUIText(*ctx.canvas, count > 99 ? "99+" : std::to_string(count), ctx.rect, p, ctx.alpha,
               ctx.pixelsPerPoint);
}

namespace {
const bool kUIBadgeRegistered = [] {
    auto d = ComponentRegistry::Declare<UIBadge>("UIBadge");
    DeclareWidgetFields<UIBadge>(d).Field("count", &UIBadge::count).Field("dotOnly", &UIBadge::dotOnly);
    return true;
}();
} // namespace

} // namespace engine
