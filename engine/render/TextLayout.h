#pragma once
// Lays out UTF-8 text in a box: explicit line breaks, word wrapping at spaces (a word wider than
// the box is broken between letters), horizontal and vertical alignment, kerning and line
// spacing. Pure arithmetic on the font's metrics, so the UI can measure text headless.

#include "engine/core/Enum.h"
#include "engine/render/Color.h"
#include "engine/render/Font.h"

#include <string_view>
#include <vector>

namespace engine {

/// A rectangle in pixels, origin bottom-left, y up.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
};

RW_ENUM(TextAlign, Left, Center, Right)
RW_ENUM(TextVAlign, Top, Middle, Bottom)

struct TextStyle {
    float size = 32.0f; ///< pixel height of a line of text (the font's em size)
    Color color = Colors::white;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    bool wrap = true;
    float lineSpacing = 1.0f;  ///< multiplies the font's line height
    float outlineWidth = 0.0f; ///< pixels; 0 draws no outline
    Color outlineColor = Colors::black;
};

struct PlacedGlyph {
    uint32_t codePoint = 0;
    Rect quad; ///< where the glyph's quad goes
    Vector2 uv0{0.0f}, uv1{0.0f};
    int line = 0;
};

struct TextLine {
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
    float width = 0.0f;    ///< advance width of the line, pixels
    float baseline = 0.0f; ///< y of the baseline
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs; ///< visible glyphs only (no spaces)
    std::vector<TextLine> lines;
    float width = 0.0f;  ///< widest line
    float height = 0.0f; ///< lines × line height
};

TextLayoutResult LayoutText(const Font& font, std::string_view utf8, const Rect& box, const TextStyle& style);
/// Width and height the text needs (no wrapping when maxWidth <= 0).
Vector2 MeasureText(const Font& font, std::string_view utf8, const TextStyle& style, float maxWidth = 0.0f);

} // namespace engine
