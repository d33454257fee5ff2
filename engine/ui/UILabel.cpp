/*
 * Resolves a label's string, fits it to a box and draws it as textured glyph quads. UILabel::Draw
 * copies its settings into UITextParams and passes the resolved string to DrawUIText, which strips
 * the colour tags, shrinks the size, lays out the glyphs, maps tag colours onto them and paints
 * shadow, outline and text in that order. The resulting bounds and size are kept for the label's
 * accessors.
 */
#include "engine/ui/UILabel.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/render/Utf8.h"
#include "engine/ui/UIColorTags.h"
#include "engine/ui/UIStyle.h"

#include <algorithm>

namespace engine {

std::string UILabel::shownText() const {
    std::string s = !text_.empty() ? text_ : (key.empty() ? std::string() : Strings::Get(key));
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string tag = "{" + std::to_string(i) + "}";
        // The search resumes after the inserted text, so an argument containing its own
        // placeholder cannot loop forever. Placeholders of later arguments are still replaced
        // inside it: with args "{1}" and "x", the text "{0}" ends as "x".
        for (size_t at = s.find(tag); at != std::string::npos; at = s.find(tag, at + args[i].size()))
            s.replace(at, tag.size(), args[i]);
    }
    return s;
}

Rect DrawUIText(Canvas2D& canvas, std::string_view text, const Rect& box, const UITextParams& p, float alpha,
                float ppp, float* drawnSize) {
    // Cleared first, so a missing font or a text made of tags alone reports size 0.
    if (drawnSize) *drawnSize = 0.0f;
    const FontPtr& font = UIStyle::font();
    if (!font) return Rect{};
    const TaggedText tagged = ParseColorTags(text);
    if (tagged.text.empty()) return Rect{};
    TextStyle style;
    style.size = p.size * ppp;
    style.align = p.align;
    style.valign = p.valign;
    style.wrap = p.wrap;
    if (p.shrinkToFit && box.width > 0.0f && box.height > 0.0f) {
        // Shrink until it fits; a few passes because wrapping changes with the size.
        for (int pass = 0; pass < 4; ++pass) {
            const Vector2 m = MeasureText(*font, tagged.text, style, p.wrap ? box.width : 0.0f);
            const float f =
                std::min(m.x > 0.0f ? box.width / m.x : 1.0f, m.y > 0.0f ? box.height / m.y : 1.0f);
            if (f >= 1.0f) break;
            style.size *= std::max(0.3f, f * 0.98f);
        }
    }
    if (drawnSize) *drawnSize = style.size;
    const TextLayoutResult layout = LayoutText(*font, tagged.text, box, style);
    if (layout.glyphs.empty()) return Rect{};

    // Colour of each placed glyph: walk the code points in order; the layout keeps their order
    // and only leaves out blanks, so matching by code point finds each glyph's source byte.
    std::vector<Color> colors(layout.glyphs.size(), p.color);
    {
        // pos is a byte offset, g a glyph index and run an index into tagged.runs; all three only
        // move forward, so one pass is enough.
        size_t pos = 0, g = 0, run = 0;
        while (pos < tagged.text.size() && g < layout.glyphs.size()) {
            const size_t at = pos;
            const uint32_t cp = NextCodePoint(tagged.text, pos);
            while (run + 1 < tagged.runs.size() && tagged.runs[run + 1].start <= at)
                ++run;
            // On a mismatch the layout left this code point out, so g waits. In "[ff0000]A[-]B", A
            // at byte 0 takes run 0, red; B at byte 1 falls in run 1, which has no colour, and
            // keeps p.color.
            if (cp == layout.glyphs[g].codePoint) {
                if (tagged.runs[run].color) colors[g] = *tagged.runs[run].color;
                ++g;
            }
        }
    }
    const TexturePtr& tex = font->atlas();
    // A non-null fixed colour replaces the per-glyph ones, so shadow and outline ignore the tags.
    auto emit = [&](const Vector2& off, const Color* fixed) {
        for (size_t i = 0; i < layout.glyphs.size(); ++i) {
            const PlacedGlyph& pg = layout.glyphs[i];
            Rect q = pg.quad;
            q.x += off.x;
            q.y += off.y;
            Color c = fixed ? *fixed : colors[i];
            c.w *= alpha;
            canvas.DrawQuad(q, tex, c, Rect{pg.uv0.x, pg.uv0.y, pg.uv1.x - pg.uv0.x, pg.uv1.y - pg.uv0.y});
        }
    };
    if (p.shadow) {
        const Color sh(0, 0, 0, 0.55f * p.color.w);
        emit(Vector2(1.5f * ppp, -1.5f * ppp), &sh);
    }
    if (p.outline > 0.0f) {
        const float w = p.outline * ppp;
        // The outline is eight shifted copies under the text, which adds eight quads per glyph.
        const Vector2 dirs[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {w, w}, {-w, w}, {w, -w}, {-w, -w}};
        for (const Vector2& d : dirs)
            emit(d, &p.outlineColor);
    }
    emit(Vector2(0.0f), nullptr);
    // The bounds cover the unshifted glyphs only, so shadow and outline can reach outside them.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const PlacedGlyph& pg : layout.glyphs) {
        x0 = std::min(x0, pg.quad.x);
        y0 = std::min(y0, pg.quad.y);
        x1 = std::max(x1, pg.quad.xMax());
        y1 = std::max(y1, pg.quad.yMax());
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

void UILabel::Draw(const UIDrawContext& ctx) {
    UITextParams p;
    p.size = textSize;
    p.align = align;
    p.valign = valign;
    p.wrap = wrap;
    p.shrinkToFit = shrinkToFit;
    p.shadow = shadow;
    p.outline = outline;
    p.outlineColor = outlineColor;
    p.color = color;
    drawnBounds_ =
        DrawUIText(*ctx.canvas, shownText(), ctx.rect, p, ctx.alpha, ctx.pixelsPerPoint, &drawnSize_);
}

namespace {
const bool kUILabelRegistered = [] {
    auto d = ComponentRegistry::Declare<UILabel>("UILabel");
    DeclareWidgetFields<UILabel>(d)
        .Field("key", &UILabel::key)
        .Field("textSize", &UILabel::textSize)
        .Field("align", &UILabel::align)
        .Field("valign", &UILabel::valign)
        .Field("wrap", &UILabel::wrap)
        .Field("shrinkToFit", &UILabel::shrinkToFit)
        .Field("shadow", &UILabel::shadow)
        .Field("outline", &UILabel::outline)
        .Field("args", &UILabel::args);
    d.Setter<std::string>("text", [](UILabel& l, const std::string& t) { l.SetText(t); });
    return true;
}();
} // namespace

} // namespace engine
