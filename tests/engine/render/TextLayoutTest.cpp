/*
 * Lays out short strings with the default font and checks where lines break, where baselines and
 * edges fall and how bytes become code points. Expected positions come from the font's own
 * measurements, scaled by style.size / pixelSize, so the tests hold no glyph widths. They share
 * one style that many of them change as they go, so the order of steps inside a test matters. The
 * last tests inspect the batches, quads and vertices a canvas records, and the sprites packed into
 * an atlas.
 */
#include "engine/render/TextLayout.h"

#include "engine/render/Canvas2D.h"
#include "engine/render/Utf8.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// gtest builds a new fixture for each test, so a change to style lasts only until the end of the
// test that made it.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        if (!font) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        style.size = 32;
    }
    // All glyphs of a layout are in one array, and a line is a range of it given by firstGlyph and
    // glyphCount. Spaces leave no glyph, so "one two" comes back as "onetwo". The cast to char
    // limits this helper to ASCII text.
    std::string LineText(const TextLayoutResult& r, size_t line) {
        std::string s;
        const TextLine& l = r.lines[line];
        for (size_t i = l.firstGlyph; i < l.firstGlyph + l.glyphCount; ++i)
            s += static_cast<char>(r.glyphs[i].codePoint);
        return s;
    }
    FontPtr font;
    TextStyle style;
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsWiderThanTheBox) {
    const float w = MeasureText(*font, "one two", style).x;
    // The box is one unit wider than "one two", so those words share a line despite float
    // rounding, and "three" has to wrap.
    const Rect box{0, 0, w + 1.0f, 500};
    TextLayoutResult r = LayoutText(*font, "one two three", box, style);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(LineText(r, 0), "onetwo");
    EXPECT_EQ(LineText(r, 1), "three");
    for (const auto& l : r.lines)
        EXPECT_LE(l.width, box.width);

    // With room for three letters and no space to break at, the word itself is cut into abc, def
    // and ghi.
    const float narrow = MeasureText(*font, "abc", style).x;
    r = LayoutText(*font, "abcdefghi", Rect{0, 0, narrow + 0.5f, 500}, style);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(LineText(r, 0), "abc");
    EXPECT_EQ(LineText(r, 2), "ghi");

    // Without wrapping, the text stays on one line although it is wider than the box.
    style.wrap = false;
    EXPECT_EQ(LayoutText(*font, "one two three", box, style).lines.size(), 1u);
}

TEST_F(TextLayoutTest, ExplicitBreaksAndLineSpacing) {
    const Rect box{0, 0, 400, 400};
    // Every newline opens a new line, even when nothing follows it. The four lines are "a", an
    // empty one, "b" and another empty one.
    TextLayoutResult r = LayoutText(*font, "a\n\nb\n", box, style);
    ASSERT_EQ(r.lines.size(), 4u);
    // The font's metrics are given at its pixelSize, so each is scaled to the style's size. At a
    // pixelSize of 64, for example, size 32 would halve it.
    const float lineH = font->lineHeight() * style.size / font->pixelSize();
    // With y up, the first line has the larger baseline, and the empty line between still takes
    // its full height.
    EXPECT_NEAR(r.lines[0].baseline - r.lines[2].baseline, 2 * lineH, 1e-3f);
    style.lineSpacing = 1.5f;
    r = LayoutText(*font, "a\nb", box, style);
    EXPECT_NEAR(r.lines[0].baseline - r.lines[1].baseline, 1.5f * lineH, 1e-3f);
    // The spacing applies to both lines, the last included: 2 * 1.5 = 3 line heights.
    EXPECT_NEAR(r.height, 3.0f * lineH, 1e-3f);
}

TEST_F(TextLayoutTest, AlignsEachLineInTheBox) {
    const Rect box{100, 50, 300, 200};
    const float w = MeasureText(*font, "Coins", style).x;
    // The box runs from x = 100 to 400, so right-aligned text starts at 400 - w and centred text
    // has half of the spare 300 - w on its left.
    const struct {
        TextAlign align;
        float expectedLeft;
    } cases[] = {
        {TextAlign::Left, 100}, {TextAlign::Center, 100 + (300 - w) / 2}, {TextAlign::Right, 400 - w}};
    for (const auto& c : cases) {
        style.align = c.align;
        TextLayoutResult r =
            LayoutText(*font, "Coins  ", box, style); // trailing spaces do not shift alignment
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NEAR(r.lines[0].width, w, 1e-3f);
        const Glyph& C = font->GetGlyph('C');
        // A glyph's quad starts at its own offset from the pen. Taking that offset away, scaled,
        // gives the pen position, which is what alignment sets.
        EXPECT_NEAR(r.glyphs[0].quad.x - C.offset.x * style.size / font->pixelSize(), c.expectedLeft, 1e-3f)
            << EnumName(c.align);
    }
    // Vertical: the block's middle sits at the box's middle.
    style.valign = TextVAlign::Middle;
    TextLayoutResult r = LayoutText(*font, "x\ny", box, style);
    const float lineH = font->lineHeight() * style.size / font->pixelSize();
    const float top = r.lines[0].baseline + font->ascent() * style.size / font->pixelSize();
    // The block is two lines high, so one line height below its top is its middle. The box's
    // middle is 50 + 200 / 2 = 150.
    EXPECT_NEAR(top - lineH, 50 + 100, 1e-3f);
    style.valign = TextVAlign::Bottom;
    r = LayoutText(*font, "x", box, style);
    // The lowest reach of the line, its baseline less the scaled descent, rests on the bottom of
    // the box at y = 50.
    EXPECT_NEAR(r.lines[0].baseline - font->descent() * style.size / font->pixelSize(), 50.0f, 1e-3f);
}

TEST_F(TextLayoutTest, Utf8DecodesAndMalformedBytesBecomeReplacements) {
    // C3 A9 gives 3 * 64 + 0x29 = 0xE9. A bad sequence may become one replacement or several: C0
    // AF gives one, 80 FF gives two. The truncated case is written as two literals because A is a
    // hex digit and would otherwise be read as part of the escape before it.
    const struct {
        const char* text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"A\xC3\xA9\xE2\x82\xAC", {'A', 0xE9, 0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC0\xAF", {kReplacementChar}},     // overlong '/'
        {"\xED\xA0\x80", {kReplacementChar}}, // a surrogate
        {"\xE2\x82"
         "A",
         {kReplacementChar, 'A'}}, // truncated, resynchronises on A
        {"\x80\xFF", {kReplacementChar, kReplacementChar}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
    // Text with accents lays out glyph by glyph; characters the font lacks draw as '?'.
    TextLayoutResult r = LayoutText(*font, "Café \xF0\x9F\x98\x80", Rect{0, 0, 500, 100}, style);
    // Four letters and the emoji make five glyphs, since the space adds none.
    ASSERT_EQ(r.glyphs.size(), 5u);
    EXPECT_EQ(r.glyphs[3].codePoint, 0xE9u);
    EXPECT_TRUE(font->HasGlyph(0xE9));
    EXPECT_FALSE(font->HasGlyph(0x1F600));
    // The missing character is drawn with the same part of the atlas as the question mark.
    EXPECT_EQ(r.glyphs[4].uv0, font->GetGlyph('?').uv0);
}

TEST_F(TextLayoutTest, CanvasBatchesByTextureAndDrawsOutlinesUnderneath) {
    Canvas2D canvas;
    style.outlineWidth = 2;
    canvas.DrawQuad(Rect{0, 0, 10, 10}, nullptr);
    canvas.DrawText(*font, "Hi", Rect{0, 0, 200, 100}, style);
    canvas.DrawText(*font, "yo", Rect{0, 0, 200, 100}, style);
    ASSERT_EQ(canvas.batches().size(), 2u) << "white quad, then all text in one batch";
    // One plain quad, then four letters of nine quads each, outline and fill together.
    EXPECT_EQ(canvas.quadCount(), 1 + 4 * 9);
    // The first glyph quads are the outline (black), the fill follows.
    EXPECT_EQ(canvas.vertices()[4].color, style.outlineColor);
    // The clip forces a new batch even for an untextured quad. The dropped quad adds none, so the
    // count goes from two to three.
    canvas.PushClip(Rect{0, 0, 5, 5});
    canvas.DrawQuad(Rect{50, 50, 10, 10}, nullptr); // wholly outside the clip: dropped
    canvas.DrawQuad(Rect{0, 0, 10, 10}, nullptr);
    canvas.PopClip();
    EXPECT_EQ(canvas.batches().size(), 3u);
    EXPECT_TRUE(canvas.batches().back().clipped);
}

TEST(SpriteAtlasTest, PacksNamedSpritesWithoutOverlap) {
    std::vector<std::pair<std::string, Image>> images;
    images.emplace_back("coin", Image(30, 30, Colors::yellow));
    images.emplace_back("key", Image(20, 40, Colors::blue));
    images.emplace_back("heart", Image(64, 16, Colors::red));
    auto atlas = SpriteAtlas::Pack(images);
    ASSERT_NE(atlas, nullptr);
    const Sprite* key = atlas->Find("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->size, Vector2(20, 40));
    const Image& img = atlas->texture()->image();
    // The sprite's UV rectangle covers its own pixels (rows top first in the image, v up).
    const int px = static_cast<int>((key->uv.x + key->uv.width * 0.5f) * img.width);
    // v runs up and rows run down, hence 1 - v. Half the height is added first to land on the
    // sprite's middle row.
    const int py = static_cast<int>((1.0f - (key->uv.y + key->uv.height * 0.5f)) * img.height);
    EXPECT_EQ(img.GetPixel(px, py), Colors::blue);
    EXPECT_EQ(atlas->Find("nope"), nullptr);
    // At 300 by 300 this image cannot go into a 256 atlas, and Pack then returns null for the
    // whole set, including the sprites that would fit.
    images.emplace_back("huge", Image(300, 300));
    engine::LogCapture log;
    EXPECT_EQ(SpriteAtlas::Pack(images, 256), nullptr);
    EXPECT_TRUE(log.Contains("do not fit"));
}

} // namespace
