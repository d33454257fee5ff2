/*
 * Lays out UTF-8 text in a box in two passes. The first breaks the decoded code points into spans,
 * at newlines and, when wrapping, where the next glyph would pass the box width. The second trims
 * each span, aligns it and emits one positioned quad per visible glyph. Coordinates have y
 * pointing up, so later lines have lower baselines. MeasureText runs the same layout and keeps
 * only its size.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/Utf8.h"

namespace engine {

namespace {
bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000;
}
} // namespace

TextLayoutResult LayoutText(const Font& font, std::string_view utf8, const Rect& box,
                            const TextStyle& style) {
    TextLayoutResult out;
    const float scale = style.size / font.pixelSize();
    const float lineH = font.lineHeight() * scale * style.lineSpacing;
    // Zero stands for no width limit, used when wrapping is off or the box has no width.
    const float maxW = style.wrap && box.width > 0.0f ? box.width : 0.0f;
    std::vector<uint32_t> text = DecodeUtf8(utf8);
    for (auto& c : text)
        if (c == '\t')
            c = ' ';
        else if (c == '\r')
            c = 0; // dropped below

    // Break into lines of code-point ranges [begin, end).
    struct Span {
        size_t begin, end;
        float width;
    };
    std::vector<Span> spans;
    // Kerning applies only after the first code point of a line, since nothing precedes it there.
    auto advanceOf = [&](size_t i, size_t lineBegin) {
        float a = font.GetGlyph(text[i]).advance * scale;
        if (i > lineBegin) a += font.Kerning(text[i - 1], text[i]) * scale;
        return a;
    };
    size_t i = 0;
    // The bound includes text.size() so that empty text still yields one line and a trailing
    // newline adds an empty one: "a\n" gives the spans [0, 1) and [2, 2).
    while (i <= text.size()) {
        size_t begin = i;
        float w = 0.0f;
        size_t lastSpace = SIZE_MAX;
        float widthAtSpace = 0.0f;
        bool broke = false;
        for (; i < text.size(); ++i) {
            const uint32_t c = text[i];
            if (c == 0) continue;
            if (c == '\n') {
                spans.push_back({begin, i, w});
                ++i;
                broke = true;
                break;
            }
            const float a = advanceOf(i, begin);
            // Requiring i > begin puts at least one glyph on each line, so a glyph wider than the
            // box cannot stall the loop. With advances of 10, no kerning and maxW 45, "abc def"
            // reaches 'd' at w = 40; 50 is too wide, so the span [0, 3) of width 30 is stored and
            // the next line starts at 'd'.
            if (maxW > 0.0f && !IsSpace(c) && w + a > maxW && i > begin) {
                if (lastSpace != SIZE_MAX) {
                    spans.push_back({begin, lastSpace, widthAtSpace});
                    i = lastSpace + 1;
                    while (i < text.size() && IsSpace(text[i]))
                        ++i; // spaces at a wrap vanish
                } else {
                    spans.push_back({begin, i, w}); // one long word: break between letters
                }
                broke = true;
                break;
            }
            if (IsSpace(c)) {
                lastSpace = i;
                widthAtSpace = w;
            }
            w += a;
        }
        if (!broke) {
            spans.push_back({begin, text.size(), w});
            break;
        }
    }

    const float total = lineH * static_cast<float>(spans.size());
    out.height = total;
    float top = box.yMax();
    // The text block is centred on the box: for y = 0, height 100 and total 40, top is 70 and the
    // block ends at 30.
    if (style.valign == TextVAlign::Middle)
        top = box.y + (box.height + total) * 0.5f;
    else if (style.valign == TextVAlign::Bottom)
        top = box.y + total;
    // The baseline sits at the font's ascent below the line's top, centred in the spaced line.
    const float ascent = font.ascent() * scale + (lineH - font.lineHeight() * scale) * 0.5f;

    for (size_t l = 0; l < spans.size(); ++l) {
        const Span& s = spans[l];
        // Trailing spaces do not count toward alignment.
        float w = s.width;
        size_t end = s.end;
        while (end > s.begin && (IsSpace(text[end - 1]) || text[end - 1] == 0)) {
            if (text[end - 1] != 0) w -= font.GetGlyph(text[end - 1]).advance * scale;
            --end;
        }
        TextLine line;
        line.width = w;
        line.baseline = top - lineH * static_cast<float>(l) - ascent;
        line.firstGlyph = out.glyphs.size();
        float x = box.x;
        if (style.align == TextAlign::Center)
            x = box.x + (box.width - w) * 0.5f;
        else if (style.align == TextAlign::Right)
            x = box.xMax() - w;
        for (size_t k = s.begin; k < end; ++k) {
            const uint32_t c = text[k];
            if (c == 0) continue;
            if (k > s.begin) x += font.Kerning(text[k - 1], c) * scale;
            const Glyph& g = font.GetGlyph(c);
            // Spaces and glyphs without width get no quad but still move the pen by their advance.
            if (!IsSpace(c) && g.size.x > 0.0f) {
                PlacedGlyph pg;
                pg.codePoint = c;
                pg.quad = Rect{x + g.offset.x * scale, line.baseline + g.offset.y * scale, g.size.x * scale,
                               g.size.y * scale};
                pg.uv0 = g.uv0;
                pg.uv1 = g.uv1;
                pg.line = static_cast<int>(l);
                out.glyphs.push_back(pg);
            }
            x += g.advance * scale;
        }
        // Lines address their glyphs as a range in out.glyphs, so a blank line simply has a count
        // of 0.
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        out.width = std::max(out.width, w);
        out.lines.push_back(line);
    }
    return out;
}

// The box is placed at the origin with no height, because alignment shifts the glyphs without
// changing the measured width or height. A maxWidth of zero or less measures unwrapped text.
Vector2 MeasureText(const Font& font, std::string_view utf8, const TextStyle& style, float maxWidth) {
    TextStyle s = style;
    s.wrap = maxWidth > 0.0f;
    const TextLayoutResult r = LayoutText(font, utf8, Rect{0, 0, maxWidth, 0}, s);
    return Vector2(r.width, r.height);
}

} // namespace engine
