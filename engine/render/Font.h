#pragma once
// A TrueType font baked once into an atlas texture at one pixel size (stb_truetype); text of any
// size is drawn by scaling those glyphs. The atlas is white with the glyph coverage in alpha, so
// the UI shader tints it with the text colour. Baked ranges: Latin (with Latin-1 and Extended-A),
// Greek, Cyrillic and common punctuation; other characters draw as '?'.

#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct Glyph {
    uint32_t codePoint = 0;
    Vector2 uv0{0.0f}, uv1{0.0f}; ///< atlas UVs, uv0 at the glyph's bottom-left
    Vector2 offset{0.0f};         ///< bottom-left of the quad relative to the pen on the baseline (y up)
    Vector2 size{0.0f};           ///< quad size in pixels at the baked size
    float advance = 0.0f;
};

class Font {
public:
    /// Bakes the font file at `pixelSize`; null with a logged error when the file is missing or bad.
    static std::shared_ptr<Font> Load(const std::string& path, float pixelSize = 32.0f);
    /// DejaVu Sans: data/Fonts/DejaVuSans.ttf when the game ships one, else the system's copy. Cached.
    static std::shared_ptr<Font> Default();
    static std::string DefaultPath();

    const std::string& name() const { return name_; }
    float pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }   ///< above the baseline, pixels at the baked size
    float descent() const { return descent_; } ///< below the baseline (positive), pixels
    float lineHeight() const { return lineHeight_; }
    const TexturePtr& atlas() const { return atlas_; }

    /// The glyph for a code point, or the fallback ('?') when the font lacks it.
    const Glyph& GetGlyph(uint32_t cp) const;
    bool HasGlyph(uint32_t cp) const { return glyphs_.count(cp) != 0; }
    /// Extra advance between two characters at the baked size.
    float Kerning(uint32_t a, uint32_t b) const;

private:
    std::string name_;
    float pixelSize_ = 32.0f;
    float ascent_ = 0.0f, descent_ = 0.0f, lineHeight_ = 0.0f;
    float scale_ = 1.0f;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    Glyph fallback_;
    TexturePtr atlas_;
    std::vector<unsigned char> ttf_; // kept for kerning lookups
    std::shared_ptr<void> info_;     // stbtt_fontinfo
};

using FontPtr = std::shared_ptr<Font>;

} // namespace engine
