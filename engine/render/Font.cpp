/*
 * Loads a TrueType file, bakes fixed character ranges into one coverage atlas and answers glyph
 * and kerning queries from the result. Load reads the file, takes the vertical metrics, packs at
 * growing atlas sizes and converts the packed boxes to y-up offsets and UVs. The font keeps the
 * file bytes and the parser state, because Kerning still reads the font tables after baking.
 * Default loads one shared font on first use.
 */
#include "engine/render/Font.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace engine {

namespace {
// Both ends are inclusive, hence the + 1 wherever a count is taken.
struct Range {
    int first, last;
};
constexpr Range kRanges[] = {{0x20, 0x7E},     {0xA0, 0x17F},    {0x391, 0x3C9},   {0x400, 0x45F},
                             {0x2010, 0x2027}, {0x2030, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122},
                             {0x2190, 0x2193}}; // the arrows, for key names
} // namespace

std::string Font::DefaultPath() {
    const std::string shipped = Resources::DataDir() + "/Fonts/DejaVuSans.ttf";
    // Opening the file is the test for its presence; the system path is returned without a check,
    // and Load reports it if it cannot be opened.
    if (std::ifstream(shipped).good()) return shipped;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    // Remembers the attempt rather than the result, so a failed load is not repeated and logged on
    // each call.
    static bool tried = false;
    if (!tried) {
        tried = true;
        font = Load(DefaultPath(), 32.0f);
    }
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path, float pixelSize) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("cannot open font '", path, "'");
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->ttf_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font->name_ = path;
    font->pixelSize_ = pixelSize;
    auto info = std::make_shared<stbtt_fontinfo>();
    if (font->ttf_.empty() ||
        !stbtt_InitFont(info.get(), font->ttf_.data(), stbtt_GetFontOffsetForIndex(font->ttf_.data(), 0))) {
        Log::Error("font '", path, "' is not a TrueType font");
        return nullptr;
    }
    font->scale_ = stbtt_ScaleForPixelHeight(info.get(), pixelSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(info.get(), &asc, &desc, &gap);
    font->ascent_ = static_cast<float>(asc) * font->scale_;
    // The library gives the descent as a negative number below the baseline; the sign turns here.
    // An ascent of 1900, descent of -500 and gap of 0 make a line of 2400 font units before
    // scaling.
    font->descent_ = static_cast<float>(-desc) * font->scale_;
    font->lineHeight_ = static_cast<float>(asc - desc + gap) * font->scale_;

    // Atlas size grows until every range fits.
    for (int size = 512; size <= 4096; size *= 2) {
        // A fresh zeroed buffer for each attempt, so nothing from a failed smaller pack remains.
        std::vector<unsigned char> alpha(static_cast<size_t>(size) * static_cast<size_t>(size));
        stbtt_pack_context pc;
        // One pixel of padding between glyphs keeps linear filtering from picking up a neighbour.
        if (!stbtt_PackBegin(&pc, alpha.data(), size, size, 0, 1, nullptr)) break;
        // Glyphs are rasterised at twice the resolution in both directions, so their atlas boxes
        // are larger than the quad sizes taken from the offsets below.
        stbtt_PackSetOversampling(&pc, 2, 2);
        std::vector<stbtt_pack_range> ranges;
        std::vector<std::vector<stbtt_packedchar>> chars;
        for (const auto& r : kRanges)
            chars.emplace_back(static_cast<size_t>(r.last - r.first + 1));
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            stbtt_pack_range pr{};
            pr.font_size = pixelSize;
            pr.first_unicode_codepoint_in_range = kRanges[i].first;
            pr.num_chars = kRanges[i].last - kRanges[i].first + 1;
            // The packer writes through this pointer, so the inner vectors must not be resized
            // before packing ends.
            pr.chardata_for_range = chars[i].data();
            ranges.push_back(pr);
        }
        const int ok =
            stbtt_PackFontRanges(&pc, font->ttf_.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        if (!ok && size < 4096) continue;
        Image img = Image::Alpha(size, size);
        img.pixels = std::move(alpha);
        const float inv = 1.0f / static_cast<float>(size);
        for (size_t i = 0; i < std::size(kRanges); ++i)
            for (int k = 0; k <= kRanges[i].last - kRanges[i].first; ++k) {
                const uint32_t cp = static_cast<uint32_t>(kRanges[i].first + k);
                // Index 0 is the font's missing-glyph shape. Such code points stay out of the map
                // so that GetGlyph gives the fallback; the two spaces are always kept for their
                // advance.
                if (cp != 0x20 && cp != 0xA0 && stbtt_FindGlyphIndex(info.get(), static_cast<int>(cp)) == 0)
                    continue;
                const stbtt_packedchar& pcd = chars[i][static_cast<size_t>(k)];
                Glyph g;
                g.codePoint = cp;
                // Images are stored top row first and v = 0 is the bottom row, so rows flip here.
                g.uv0 = Vector2(pcd.x0 * inv, 1.0f - pcd.y1 * inv);
                g.uv1 = Vector2(pcd.x1 * inv, 1.0f - pcd.y0 * inv);
                // The packer measures y downwards from the baseline. With yoff -20 and yoff2 4 the
                // quad starts 4 below the baseline and is 24 high.
                g.offset = Vector2(pcd.xoff, -pcd.yoff2);
                g.size = Vector2(pcd.xoff2 - pcd.xoff, pcd.yoff2 - pcd.yoff);
                g.advance = pcd.xadvance;
                font->glyphs_[cp] = g;
            }
        font->atlas_ = std::make_shared<Texture>("FontAtlas", std::move(img));
        font->atlas_->wrap = TextureWrap::Clamp;
        font->atlas_->mipmaps = false;
        break;
    }
    if (!font->atlas_) {
        Log::Error("font '", path, "': glyphs do not fit an atlas");
        return nullptr;
    }
    auto q = font->glyphs_.find('?');
    if (q != font->glyphs_.end()) font->fallback_ = q->second;
    // The parser state points into ttf_, so those bytes must stay unchanged for as long as it is
    // used.
    font->info_ = info;
    return font;
}

const Glyph& Font::GetGlyph(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    // The reference points into the font, so it must not outlive it.
    return it == glyphs_.end() ? fallback_ : it->second;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
    if (!info_) return 0.0f;
    auto* info = static_cast<const stbtt_fontinfo*>(info_.get());
    // The table value is in font units; scale_ brings it to pixels at the baked size.
    return static_cast<float>(stbtt_GetCodepointKernAdvance(info, static_cast<int>(a), static_cast<int>(b))) *
           scale_;
}

} // namespace engine
