#pragma once
// CPU images (RGBA8, row 0 at the top as in PNG files) and textures made from them. A texture
// keeps its pixels so it can be uploaded again after a context loss (Android) and inspected in
// tests; the GL backend uploads it on first use and after MarkChanged.

#include "engine/render/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    /// 4: RGBA. 1: coverage only, read as white with that alpha (a font's glyphs): a quarter of
    /// the memory, here and on the GPU, for the same look.
    int channels = 4;
    std::vector<uint8_t> pixels; ///< width * height * channels bytes, top row first

    Image() = default;
    Image(int w, int h, const Color& fill = Colors::clear);
    /// A coverage-only image, all transparent.
    static Image Alpha(int w, int h);
    bool empty() const { return width <= 0 || height <= 0; }
    /// RGBA of the pixel at (x, y), y counted from the top; out of range reads as clear.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    /// Writes a PNG; logs and returns false when the file cannot be written.
    bool WritePng(const std::string& path) const;
    /// Reads a PNG (or any format stb_image knows) from disk; nullopt with a logged warning when it fails.
    static std::optional<Image> Load(const std::string& path);
    static std::optional<Image> Decode(const uint8_t* data, size_t size, const std::string& nameForLog);
};

enum class TextureFilter { Point, Bilinear };
enum class TextureWrap { Repeat, Clamp };

class Texture {
public:
    Texture() : id_(NextId()) {}
    Texture(std::string n, Image img) : name(std::move(n)), image_(std::move(img)), id_(NextId()) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    TextureFilter filter = TextureFilter::Bilinear;
    TextureWrap wrap = TextureWrap::Repeat;
    bool mipmaps = true;

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    const Image& image() const { return image_; }
    Image& editableImage() { return image_; }
    void SetImage(Image img) {
        image_ = std::move(img);
        ++version_;
    }
    void MarkChanged() { ++version_; }

    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

    // ---- Generated textures ----
    static std::shared_ptr<Texture> Solid(const Color& c, std::string name = "Solid");
    /// Two-colour checkerboard of `cells` x `cells` squares.
    static std::shared_ptr<Texture> Checker(int size, int cells, const Color& a, const Color& b,
                                            std::string name = "Checker");
    /// Vertical gradient, `top` at the top row.
    static std::shared_ptr<Texture> VerticalGradient(int w, int h, const Color& top, const Color& bottom,
                                                     std::string name = "Gradient");
    /// A soft round spot (white, alpha falling off to the rim): the default particle sprite.
    static std::shared_ptr<Texture> SoftDot(int size, std::string name = "SoftDot");
    /// 1x1 white, shared.
    static const std::shared_ptr<Texture>& White();

private:
    static uint64_t NextId();
    Image image_;
    uint64_t id_;
    uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
