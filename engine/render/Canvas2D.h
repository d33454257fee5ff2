#pragma once
// The 2D pass: textured quads, atlas sprites and text in screen pixels (origin bottom-left),
// drawn over the 3D scene in the order they were added. Consecutive quads with the same texture
// and clip rectangle share one draw call. The UI toolkit fills `Canvas2D::Main()` during the frame;
// the renderer draws it after the cameras and clears it. Headless, the geometry is still built
// (the UI can be tested) and simply never drawn.

#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/TextLayout.h"

#include <string_view>
#include <vector>

namespace engine {

class Canvas2D {
public:
    struct Vertex {
        Vector2 position;
        Vector2 uv;
        Color color;
    };
    struct Batch {
        Texture* texture = nullptr;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        bool clipped = false;
        Rect clip;
    };

    void Clear();
    void DrawQuad(const Rect& r, const TexturePtr& texture, const Color& color = Colors::white,
                  const Rect& uv = Rect{0, 0, 1, 1});
    /// Logs once per missing name and draws nothing for it.
    void DrawSprite(const SpriteAtlas& atlas, std::string_view name, const Rect& r,
                    const Color& color = Colors::white);
    void DrawSprite(const SpriteAtlas& atlas, const Sprite& sprite, const Rect& r,
                    const Color& color = Colors::white);
    /// Lays out and draws text in `box`; the outline is the glyphs drawn first in the outline
    /// colour at eight offsets around each glyph. Returns the layout (for sizing).
    TextLayoutResult DrawText(const Font& font, std::string_view utf8, const Rect& box,
                              const TextStyle& style);

    /// Quads added until PopClip are cut to `r` (intersected with an enclosing clip).
    void PushClip(const Rect& r);
    void PopClip();

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    int quadCount() const { return static_cast<int>(indices_.size() / 6); }
    /// Bumped by Clear so the backend knows the buffers are new.
    uint64_t version() const { return version_; }

    static Canvas2D& Main();

private:
    void Quad(const Rect& r, Texture* texture, const Color& color, const Vector2& uv0, const Vector2& uv1);
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<Rect> clips_;
    std::vector<std::string> warned_;
    uint64_t version_ = 1;
};

} // namespace engine
