#include "engine/render/Texture.h"

#include "engine/render/SpriteAtlas.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// A coverage-only image (a font's atlas) must read, write and pack as the white RGBA image it
// stands for, or text would change colour wherever it is drawn or saved.
TEST(TextureTest, AlphaOnlyImagesReadAsWhiteWithTheirCoverage) {
    Image a = Image::Alpha(3, 2);
    ASSERT_EQ(a.pixels.size(), 6u);
    a.SetPixel(1, 0, Color(0.2f, 0.4f, 0.6f, 0.5f)); // only the alpha is kept
    a.SetPixel(2, 1, Colors::white);
    a.SetPixel(5, 5, Colors::white); // out of range: ignored
    EXPECT_EQ(a.pixels[1], 128);
    EXPECT_EQ(a.GetPixel(1, 0), Color(1, 1, 1, 128 / 255.0f));
    EXPECT_EQ(a.GetPixel(0, 0), Color(1, 1, 1, 0));
    EXPECT_EQ(a.GetPixel(2, 1), Color(1, 1, 1, 1));

    const auto path = (std::filesystem::path(::testing::TempDir()) / "alpha-only.png").string();
    ASSERT_TRUE(a.WritePng(path));
    const std::optional<Image> back = Image::Load(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->channels, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back->GetPixel(x, y), a.GetPixel(x, y)) << x << "," << y;

    Image rgba(2, 2, Colors::red);
    const auto atlas = SpriteAtlas::Pack({{"glyphs", a}, {"red", rgba}}, 64, 1);
    ASSERT_NE(atlas, nullptr);
    const Image& packed = atlas->texture()->image();
    int white = 0, red = 0;
    for (int y = 0; y < packed.height; ++y)
        for (int x = 0; x < packed.width; ++x) {
            const Color c = packed.GetPixel(x, y);
            white += c == Color(1, 1, 1, 128 / 255.0f) || c == Color(1, 1, 1, 1);
            red += c == Colors::red;
        }
    EXPECT_EQ(white, 2);
    EXPECT_EQ(red, 4);
}

} // namespace
