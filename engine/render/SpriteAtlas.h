#pragma once
// Named sprites packed into one texture (stb_rect_pack), so a screen of icons is one draw call.

#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct Sprite {
    std::string name;
    Rect uv;         ///< in the atlas, v = 0 at the bottom
    Vector2 size{0}; ///< pixels
};

class SpriteAtlas {
public:
    /// Packs the images with `padding` pixels between them; null (logged) when they do not fit maxSize.
    static std::shared_ptr<SpriteAtlas> Pack(const std::vector<std::pair<std::string, Image>>& images,
                                             int maxSize = 2048, int padding = 2);

    const Sprite* Find(std::string_view name) const;
    const TexturePtr& texture() const { return texture_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }

private:
    TexturePtr texture_;
    std::vector<Sprite> sprites_;
};

using SpriteAtlasPtr = std::shared_ptr<SpriteAtlas>;

} // namespace engine
