/*
 * Packs a set of images into the smallest square power-of-two texture that holds them, starting at
 * 64, and records for each a named sprite with its pixel size and UV rectangle. Each attempt lays
 * out padded rectangles first; pixels are copied only after a layout succeeds. Find then looks
 * sprites up by name in the finished atlas.
 */
#include "engine/render/SpriteAtlas.h"

#include "engine/core/Log.h"

#include <stb_rect_pack.h>

namespace engine {

std::shared_ptr<SpriteAtlas> SpriteAtlas::Pack(const std::vector<std::pair<std::string, Image>>& images,
                                               int maxSize, int padding) {
    for (int size = 64; size <= maxSize; size *= 2) {
        std::vector<stbrp_rect> rects(images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            rects[i].id = static_cast<int>(i);
            // The border goes on both sides: with padding 2 a 10 x 10 image reserves 14 x 14, and
            // two neighbours end up at least 4 pixels apart.
            rects[i].w = images[i].second.width + padding * 2;
            rects[i].h = images[i].second.height + padding * 2;
        }
        // With at least as many nodes as the target is wide, stb_rect_pack does not have to round
        // widths up.
        std::vector<stbrp_node> nodes(static_cast<size_t>(size));
        stbrp_context ctx;
        stbrp_init_target(&ctx, size, size, nodes.data(), static_cast<int>(nodes.size()));
        if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) continue;
        auto atlas = std::make_shared<SpriteAtlas>();
        Image img(size, size);
        const float inv = 1.0f / static_cast<float>(size);
        for (const auto& r : rects) {
            const auto& [name, src] = images[static_cast<size_t>(r.id)];
            const int ox = r.x + padding, oy = r.y + padding;
            // The channel test in the loop condition picks one of two copies: this one converts
            // through GetPixel, the next moves four-channel bytes directly.
            for (int y = 0; y < src.height && src.channels != 4; ++y)
                for (int x = 0; x < src.width; ++x)
                    img.SetPixel(ox + x, oy + y, src.GetPixel(x, y));
            for (int y = 0; y < src.height && src.channels == 4; ++y)
                for (int x = 0; x < src.width; ++x) {
                    const size_t s =
                        (static_cast<size_t>(y) * static_cast<size_t>(src.width) + static_cast<size_t>(x)) *
                        4;
                    const size_t d = (static_cast<size_t>(oy + y) * static_cast<size_t>(size) +
                                      static_cast<size_t>(ox + x)) *
                                     4;
                    for (int k = 0; k < 4; ++k)
                        img.pixels[d + static_cast<size_t>(k)] = src.pixels[s + static_cast<size_t>(k)];
                }
            Sprite sp;
            sp.name = name;
            sp.size = Vector2(static_cast<float>(src.width), static_cast<float>(src.height));
            // Rows are stored top first; v = 0 is the bottom row.
            sp.uv = Rect{ox * inv, 1.0f - static_cast<float>(oy + src.height) * inv, src.width * inv,
                         src.height * inv};
            atlas->sprites_.push_back(std::move(sp));
        }
        atlas->texture_ = std::make_shared<Texture>("SpriteAtlas", std::move(img));
        atlas->texture_->wrap = TextureWrap::Clamp;
        atlas->texture_->mipmaps = false;
        return atlas;
    }
    Log::Error("sprite atlas: ", images.size(), " images do not fit ", maxSize, " x ", maxSize);
    return nullptr;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
    // Linear search; with duplicate names the first one wins. The pointer refers into sprites_, so
    // it must not outlive the atlas.
    for (const auto& s : sprites_)
        if (s.name == name) return &s;
    return nullptr;
}

} // namespace engine
