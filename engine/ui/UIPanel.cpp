/*
 * Draws rounded rectangles by stretching the middle of one texture, and builds a panel's
 * background and drop shadow from them. UIPanel::Draw converts its radius from points to the
 * pixels that DrawRoundedRect expects.
 */
#include "engine/ui/UIPanel.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/UIStyle.h"

#include <algorithm>

namespace engine {

void DrawRoundedRect(Canvas2D& canvas, const Rect& r, float radius, const Color& color) {
    if (r.width <= 0.0f || r.height <= 0.0f || color.w <= 0.0f) return;
    const TexturePtr& tex = UIStyle::roundedTexture();
    // Corners cannot exceed half the shorter side: radius 16 on a height of 20 becomes 10, and the
    // middle row, now 0 high, is skipped in the loop.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    if (radius < 0.5f) {
        canvas.DrawQuad(r, nullptr, color);
        return;
    }
    // The corner's share of the texture is taken from its width, and the same cuts serve both
    // axes, which relies on a square texture.
    const float c = static_cast<float>(UIStyle::kCornerPixels) / static_cast<float>(tex->width());
    const float xs[4] = {r.x, r.x + radius, r.xMax() - radius, r.xMax()};
    const float ys[4] = {r.y, r.y + radius, r.yMax() - radius, r.yMax()};
    const float us[4] = {0.0f, c, 1.0f - c, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (q.width <= 0.0f || q.height <= 0.0f) continue;
            canvas.DrawQuad(q, tex, color, Rect{us[i], us[j], us[i + 1] - us[i], us[j + 1] - us[j]});
        }
}

void UIPanel::Draw(const UIDrawContext& ctx) {
    if (!drawBackground) return;
    const float rad = radius * ctx.pixelsPerPoint;
    if (shadow) {
        Rect s = ctx.rect;
        // y grows upward, so subtracting moves the shadow down; it is drawn before the body so
        // that it lies underneath.
        s.y -= 4.0f * ctx.pixelsPerPoint;
        DrawRoundedRect(*ctx.canvas, s, rad, Color(0, 0, 0, 0.35f * ctx.alpha * color.w));
    }
    Color c = color;
    c.w *= ctx.alpha;
    DrawRoundedRect(*ctx.canvas, ctx.rect, rad, c);
}

namespace {
const bool kUIPanelRegistered = [] {
    auto d = ComponentRegistry::Declare<UIPanel>("UIPanel");
    DeclareWidgetFields<UIPanel>(d)
        .Field("radius", &UIPanel::radius)
        .Field("shadow", &UIPanel::shadow)
        .Field("clip", &UIPanel::clip)
        .Field("drawBackground", &UIPanel::drawBackground);
    return true;
}();
} // namespace

} // namespace engine
