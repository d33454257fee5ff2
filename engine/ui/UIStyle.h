#pragma once
// The look every widget shares: one font family, a named palette (read from "UI/Style", so the
// colours live in data and docs/ui.md lists them), the rounded-corner texture panels and buttons
// are cut from, and the sprite atlas the game installs (icons are drawn in code).

#include "engine/render/Color.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class UIStyle {
public:
    static const FontPtr& font();
    /// A palette colour by name ("accent"), "#rrggbb" / "#rrggbbaa", or nothing (logged once by
    /// the caller's field reader).
    static std::optional<Color> ParseColor(std::string_view nameOrHex);
    static Color PaletteColor(std::string_view name, const Color& fallback = Colors::white);
    static const std::map<std::string, Color, std::less<>>& palette();
    /// White rounded square, alpha-antialiased edge; its corner radius is kCornerPixels.
    static const TexturePtr& roundedTexture();
    static constexpr int kCornerPixels = 32;

    static void SetAtlas(SpriteAtlasPtr atlas) { Get().atlas = std::move(atlas); }
    static const SpriteAtlasPtr& atlas() { return Get().atlas; }

    /// Reloads the palette on next use (tests, data-dir changes).
    static void Reset();

private:
    struct State {
        bool loaded = false;
        std::map<std::string, Color, std::less<>> palette;
        FontPtr font;
        TexturePtr rounded;
        SpriteAtlasPtr atlas;
    };
    static State& Get();
    static void Load();
};

} // namespace engine
