/*
 * Fills, reads, writes and generates CPU images, and wraps generated ones in textures. Pixels are
 * stored as bytes, four per pixel or one for coverage, and cross to and from 0..1 floats in the
 * pixel accessors. The generators paint an Image, move it into a new Texture, then set sampling
 * options on it. The GPU side is told only of a texture's destruction, by id.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/GpuResources.h"

#include <atomic>
#include <cmath>
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {

namespace {
uint8_t ToByte(float v) {
    // Clamping first keeps the rounded value within a byte; 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}
} // namespace

Image::Image(int w, int h, const Color& fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    // Uses the clamped members, not w and h: a negative size gives an empty image. Widening before
    // the multiplication keeps large images from overflowing int.
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const uint8_t c[4] = {ToByte(fill.x), ToByte(fill.y), ToByte(fill.z), ToByte(fill.w)};
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            pixels[i + static_cast<size_t>(k)] = c[k];
}

Image Image::Alpha(int w, int h) {
    Image img;
    img.width = w > 0 ? w : 0;
    img.height = h > 0 ? h : 0;
    img.channels = 1;
    img.pixels.assign(static_cast<size_t>(img.width) * static_cast<size_t>(img.height), 0);
    return img;
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Colors::clear;
    // Row-major pixel index: at width 4, pixel (1, 2) is 2 * 4 + 1 = 9, so its RGBA bytes start at
    // 36.
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    if (channels == 1) return Color(1.0f, 1.0f, 1.0f, pixels[at] / 255.0f);
    const uint8_t* p = &pixels[at * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Image::SetPixel(int x, int y, const Color& c) {
    // Out-of-range writes are dropped, so callers may draw across the edges. Writing here does not
    // raise a texture's version; after editing through editableImage, call MarkChanged.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    if (channels == 1) {
        // A coverage image keeps only alpha; the colour's red, green and blue are lost.
        pixels[at] = ToByte(c.w);
        return;
    }
    uint8_t* p = &pixels[at * 4];
    p[0] = ToByte(c.x);
    p[1] = ToByte(c.y);
    p[2] = ToByte(c.z);
    p[3] = ToByte(c.w);
}

bool Image::WritePng(const std::string& path) const {
    if (empty()) {
        Log::Error("cannot write '", path, "': the image is empty");
        return false;
    }
    std::vector<uint8_t> rgba;
    if (channels == 1) {
        // Written as it reads: white, with the coverage as alpha.
        rgba.resize(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = pixels[i];
        }
    }
    const uint8_t* data = channels == 1 ? rgba.data() : pixels.data();
    // The last argument is the byte length of a row; rows are packed without padding.
    if (!stbi_write_png(path.c_str(), width, height, 4, data, width * 4)) {
        Log::Error("cannot write '", path, "'");
        return false;
    }
    return true;
}

namespace {
// Takes stb's RGBA pixels into an Image and frees them; nullopt (after a warning) when decoding failed.
std::optional<Image> FromStb(stbi_uc* data, int w, int h, const char* verb, const std::string& name) {
    if (!data) {
        Log::Warning("cannot ", verb, " image '", name, "': ", stbi_failure_reason());
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    // The four bytes per pixel rely on both callers asking stb for four channels, which also
    // matches the default channel count of img.
    img.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}
} // namespace

std::optional<Image> Image::Load(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb convert grey or RGB files to RGBA; n receives the file's own channel
    // count, which is not used.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4); // fills w and h before they are read
    return FromStb(data, w, h, "read", path);
}

std::optional<Image> Image::Decode(const uint8_t* bytes, size_t size, const std::string& nameForLog) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
    return FromStb(data, w, h, "decode", nameForLog);
}

Texture::~Texture() {
    gpu::TextureDestroyed(id_);
}

uint64_t Texture::NextId() {
    static std::atomic<uint64_t> next{1};
    // The atomic increment gives textures distinct ids even when they are created on several
    // threads.
    return next.fetch_add(1);
}

TexturePtr Texture::Solid(const Color& c, std::string name) {
    auto t = std::make_shared<Texture>(std::move(name), Image(1, 1, c));
    t->mipmaps = false;
    return t;
}

TexturePtr Texture::Checker(int size, int cells, const Color& a, const Color& b, std::string name) {
    Image img(size, size);
    // The inner max prevents division by zero, the outer one keeps squares at least a pixel wide.
    // Size 8 with 4 cells gives squares of 2, so pixel (2, 0) has index sum 1 and takes b.
    const int cell = std::max(1, size / std::max(1, cells));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.SetPixel(x, y, ((x / cell + y / cell) % 2) ? b : a);
    auto t = std::make_shared<Texture>(std::move(name), std::move(img));
    t->filter = TextureFilter::Point;
    return t;
}

TexturePtr Texture::VerticalGradient(int w, int h, const Color& top, const Color& bottom, std::string name) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row exactly the bottom colour: with h = 5, row 2 gets t
        // = 0.5. A single row would divide by zero, so it takes the top colour.
        const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
        const Color c = top + (bottom - top) * t;
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, c);
    }
    auto t = std::make_shared<Texture>(std::move(name), std::move(img));
    t->wrap = TextureWrap::Clamp;
    return t;
}

TexturePtr Texture::SoftDot(int size, std::string name) {
    Image img(size, size);
    const float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The half pixel samples at pixel centres, keeping the dot symmetric: at size 4,
            // columns 0 and 3 give -0.75 and 0.75.
            const float dx = (static_cast<float>(x) + 0.5f - r) / r,
                        dy = (static_cast<float>(y) + 0.5f - r) / r;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Corners lie farther than 1 from the centre, so the clamp makes them fully
            // transparent.
            const float a = Mathf::Clamp01(1.0f - d);
            img.SetPixel(x, y, Color(1, 1, 1, a * a));
        }
    auto t = std::make_shared<Texture>(std::move(name), std::move(img));
    t->wrap = TextureWrap::Clamp;
    return t;
}

const TexturePtr& Texture::White() {
    // Created on the first call and shared from then on, so a change to its options or pixels
    // shows for each user.
    static const TexturePtr white = Solid(Colors::white, "White");
    return white;
}

} // namespace engine
