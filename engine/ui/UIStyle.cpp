/*
 * Holds the look that widgets share in one singleton State and fills most of it on first use. The
 * palette is parsed from the "UI/Style" text, the font comes from Font::Default, and the rounded
 * texture is computed pixel by pixel. Colour lookups go through palette(), which loads when
 * needed, so callers have no set-up step.
 */
#include "engine/ui/UIStyle.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/ui/UIColorTags.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

UIStyle::State& UIStyle::Get() {
    return Singleton<State>::Instance();
}

// Only the palette is forgotten; the font, the rounded texture and the atlas stay. The map is
// emptied in place, so iterators into it die here.
void UIStyle::Reset() {
    State& s = Get();
    s.loaded = false;
    s.palette.clear();
}

void UIStyle::Load() {
    State& s = Get();
    // Set before anything can fail, so a missing or malformed style warns once instead of on every
    // lookup.
    s.loaded = true;
    const auto text = Resources::LoadText("UI/Style");
    if (!text) {
        Log::Warning("UI/Style is missing; widgets use white for every palette colour");
        return;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which fails the
    // is_object() test below.
    const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("palette") || !j["palette"].is_object()) {
        Log::Warning("UI/Style: expected {\"palette\": {name: \"#rrggbb\"}}");
        return;
    }
    for (const auto& [name, value] : j["palette"].items()) {
        std::optional<Color> c;
        if (value.is_string()) {
            const std::string v = value.get<std::string>();
            if (!v.empty() && v[0] == '#') c = ParseHexColor(std::string_view(v).substr(1));
        }
        if (!c) {
            Log::Warning("UI/Style: palette colour '", name, "' is not \"#rrggbb\" or \"#rrggbbaa\"");
            continue;
        }
        s.palette[name] = *c;
    }
}

const std::map<std::string, Color, std::less<>>& UIStyle::palette() {
    if (!Get().loaded) Load();
    return Get().palette;
}

std::optional<Color> UIStyle::ParseColor(std::string_view v) {
    if (!v.empty() && v[0] == '#') return ParseHexColor(v.substr(1));
    const auto& p = palette();
    if (auto it = p.find(v); it != p.end()) return it->second;
    return std::nullopt;
}

Color UIStyle::PaletteColor(std::string_view name, const Color& fallback) {
    const auto& p = palette();
    if (auto it = p.find(name); it != p.end()) return it->second;
    return fallback;
}

const FontPtr& UIStyle::font() {
    State& s = Get();
    if (!s.font) s.font = Font::Default();
    return s.font;
}

const TexturePtr& UIStyle::roundedTexture() {
    State& s = Get();
    if (!s.rounded) {
        // A square whose four corners are quarter circles of kCornerPixels; the middle rows and
        // columns stretch, so any rectangle is a nine-slice of it.
        const int n = kCornerPixels * 2 + 2;
        const float r = static_cast<float>(kCornerPixels);
        Image img(n, n, Colors::clear);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Alpha falls with the distance from the pixel's centre to the nearest point of
                // the inner square, 32 to 34 on both axes. Pixel (0, 32) is 31.5 away and opaque;
                // pixel (0, 0) is about 44.5 away and clear.
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float cx = std::clamp(px, r, static_cast<float>(n) - r);
                const float cy = std::clamp(py, r, static_cast<float>(n) - r);
                const float d = std::hypot(px - cx, py - cy);
                const float a = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                img.SetPixel(x, y, Color(1, 1, 1, a));
            }
        s.rounded = std::make_shared<Texture>("UIRounded", std::move(img));
        s.rounded->wrap = TextureWrap::Clamp;
        s.rounded->mipmaps = false;
    }
    return s.rounded;
}

} // namespace engine
