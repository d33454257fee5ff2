/*
 * Collects 2D drawing for one frame as flat vertex and index arrays plus a list of batches that
 * index into them. Rectangles, sprites and laid-out text all end in Quad, which applies the top of
 * the clip stack and either extends the last batch or opens a new one. Clips must be pushed before
 * the quads they affect, since each batch stores its clip when it is opened. Clear empties the
 * geometry and the clip stack together, and Main hooks that to the end of the frame.
 */
#include "engine/render/Canvas2D.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

#include <algorithm>

namespace engine {

// The lookup by name keeps repeated calls from registering the clear twice, and puts it back if
// the system is no longer registered.
Canvas2D& Canvas2D::Main() {
    // Cleared at the end of every frame, rendered or not, so a headless UI does not pile up quads.
    if (!Engine::HasSystem("canvas2d.clear"))
        Engine::SetSystem(FramePhase::EndOfFrame, "canvas2d.clear",
                          [] { Singleton<Canvas2D>::Instance().Clear(); });
    return Singleton<Canvas2D>::Instance();
}

void Canvas2D::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clips_.clear();
    // The vectors can have the same sizes from one frame to the next, so a counter tells new
    // contents apart where sizes could not.
    ++version_;
}

void Canvas2D::PushClip(const Rect& r) {
    Rect c = r;
    if (!clips_.empty()) {
        const Rect& o = clips_.back();
        const float x0 = std::max(o.x, r.x), y0 = std::max(o.y, r.y);
        const float x1 = std::min(o.xMax(), r.xMax()), y1 = std::min(o.yMax(), r.yMax());
        // An enclosing clip at x 0 to 100 and a new one at 80 to 150 give x 80, width 20. Disjoint
        // clips would give a negative width, so it is held at zero.
        c = Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    clips_.push_back(c);
}

void Canvas2D::PopClip() {
    // A pop without a matching push does nothing.
    if (!clips_.empty()) clips_.pop_back();
}

void Canvas2D::Quad(const Rect& r, Texture* tex, const Color& color, const Vector2& uv0, const Vector2& uv1) {
    if (r.width == 0.0f || r.height == 0.0f || color.w <= 0.0f) return;
    const bool clipped = !clips_.empty();
    const Rect clip = clipped ? clips_.back() : Rect{};
    // Only quads wholly outside are dropped here; a partly covered one keeps its full geometry and
    // is cut later by the batch's clip.
    if (clipped && (r.xMax() < clip.x || r.x > clip.xMax() || r.yMax() < clip.y || r.y > clip.yMax())) return;
    // Only the last batch is a candidate, because joining an earlier one would change the drawing
    // order. Clips compare by value, so popping and pushing an equal rectangle does not split a
    // batch.
    const bool join = !batches_.empty() && batches_.back().texture == tex &&
                      batches_.back().clipped == clipped &&
                      (!clipped || (batches_.back().clip.x == clip.x && batches_.back().clip.y == clip.y &&
                                    batches_.back().clip.width == clip.width &&
                                    batches_.back().clip.height == clip.height));
    if (!join) batches_.push_back({tex, static_cast<uint32_t>(indices_.size()), 0, clipped, clip});
    const uint32_t b = static_cast<uint32_t>(vertices_.size());
    vertices_.push_back({{r.x, r.y}, {uv0.x, uv0.y}, color});
    vertices_.push_back({{r.x, r.yMax()}, {uv0.x, uv1.y}, color});
    vertices_.push_back({{r.xMax(), r.yMax()}, {uv1.x, uv1.y}, color});
    vertices_.push_back({{r.xMax(), r.y}, {uv1.x, uv0.y}, color});
    // Corners run bottom-left, top-left, top-right, bottom-right. With b = 4 the two triangles are
    // 4,5,6 and 4,6,7, sharing the diagonal.
    indices_.insert(indices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    batches_.back().indexCount += 6;
}

void Canvas2D::DrawQuad(const Rect& r, const TexturePtr& texture, const Color& color, const Rect& uv) {
    Quad(r, texture ? texture.get() : Texture::White().get(), color, {uv.x, uv.y}, {uv.xMax(), uv.yMax()});
}

void Canvas2D::DrawSprite(const SpriteAtlas& atlas, std::string_view name, const Rect& r,
                          const Color& color) {
    if (const Sprite* s = atlas.Find(name)) return DrawSprite(atlas, *s, r, color);
    // Clear leaves this list alone, so a name missing in every frame is still logged once per
    // canvas.
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
        warned_.emplace_back(name);
        Log::Warning("sprite '", name, "' is not in the atlas");
    }
}

void Canvas2D::DrawSprite(const SpriteAtlas& atlas, const Sprite& s, const Rect& r, const Color& color) {
    Quad(r, atlas.texture().get(), color, {s.uv.x, s.uv.y}, {s.uv.xMax(), s.uv.yMax()});
}

TextLayoutResult Canvas2D::DrawText(const Font& font, std::string_view utf8, const Rect& box,
                                    const TextStyle& style) {
    TextLayoutResult layout = LayoutText(font, utf8, box, style);
    Texture* tex = font.atlas().get();
    if (style.outlineWidth > 0.0f && style.outlineColor.w > 0.0f) {
        const float w = style.outlineWidth;
        static const Vector2 dirs[8] = {{1, 0},
                                        {-1, 0},
                                        {0, 1},
                                        {0, -1},
                                        {0.7071f, 0.7071f},
                                        {-0.7071f, 0.7071f},
                                        {0.7071f, -0.7071f},
                                        {-0.7071f, -0.7071f}};
        // The outlines of all glyphs go in before any fill, so one glyph's outline cannot cover
        // its neighbour's face. An outlined glyph costs nine quads.
        for (const auto& g : layout.glyphs)
            for (const auto& d : dirs) {
                Rect q = g.quad;
                q.x += d.x * w;
                q.y += d.y * w;
                Quad(q, tex, style.outlineColor, g.uv0, g.uv1);
            }
    }
    for (const auto& g : layout.glyphs)
        Quad(g.quad, tex, style.color, g.uv0, g.uv1);
    return layout;
}

} // namespace engine
