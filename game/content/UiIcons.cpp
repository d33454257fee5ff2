/*
 * Paints the UI icons in code and hands them to the UI style as one sprite atlas. Small shape
 * functions return distances, Drawings combines them into named lists of coloured parts, Render
 * turns each list into a square image, and the images are packed together. StartPainting can run
 * the painting on a worker thread ahead of time; Install then collects the result, or paints on
 * its own thread when there is none. Both share the one future held by Painting and do nothing
 * once an atlas is set.
 */
#include "game/content/UiIcons.h"

#include "engine/core/Log.h"
#include "engine/ui/UIStyle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <system_error>

namespace game::UiIcons {
namespace {

using engine::Color;
using engine::Vector2;

// Shapes are signed distances in the icon's unit square (x right, y down; negative inside), so
// the same drawing is sharp at any size it is painted at.
using Shape = std::function<float(Vector2)>;

Shape Circle(Vector2 c, float r) {
    return [=](Vector2 p) { return glm::length(p - c) - r; };
}
// The band reaches `halfThickness` to either side of `r`: the key's 0.16 and 0.075 give a ring
// from 0.085 to 0.235.
Shape Ring(Vector2 c, float r, float halfThickness) {
    return [=](Vector2 p) { return std::abs(glm::length(p - c) - r) - halfThickness; };
}
/// A box of half size `h` with corners rounded by `r`, turned by `degrees` about its centre.
Shape Box(Vector2 c, Vector2 h, float r = 0.0f, float degrees = 0.0f) {
    // The sample point is turned back by the angle instead of turning the box, so the test stays
    // axis-aligned. With y down, positive degrees turn the box clockwise on screen.
    const float a = glm::radians(degrees);
    const float cs = std::cos(a), sn = std::sin(a);
    return [=](Vector2 p) {
        Vector2 q = p - c;
        q = Vector2(cs * q.x + sn * q.y, -sn * q.x + cs * q.y);
        // `h` is the full half size with the rounding included: the box is shrunk by `r` here and
        // grown by `r` again in the return, so `r` should not exceed either half side. The min
        // term gives the negative distance inside.
        const Vector2 d = glm::abs(q) - h + Vector2(r);
        return glm::length(glm::max(d, Vector2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - r;
    };
}
Shape Segment(Vector2 a, Vector2 b, float r) {
    return [=](Vector2 p) {
        const Vector2 pa = p - a, ba = b - a;
        // The nearest point on the line, held between the two ends, which makes the ends round.
        // `a` and `b` must differ, or this divides by zero.
        const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - r;
    };
}
/// Any simple polygon, convex or not.
Shape Polygon(std::vector<Vector2> v) {
    return [v = std::move(v)](Vector2 p) {
        // `d` holds the squared distance to the nearest edge until the final root. At least one
        // vertex is needed, and neighbouring vertices must differ because each edge is divided by
        // its squared length.
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const Vector2 e = v[j] - v[i], w = p - v[i];
            const Vector2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            // Flips the sign each time a ray from the point crosses an edge, so an odd count means
            // inside. An edge counts one end's height and not the other, so a shared vertex is not
            // counted twice. Vertices may run in either direction.
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
Shape Union(std::vector<Shape> parts) {
    return [parts = std::move(parts)](Vector2 p) {
        // With no parts this stays far outside everywhere, so nothing is painted.
        float d = 1e9f;
        for (const Shape& s : parts)
            d = std::min(d, s(p));
        return d;
    };
}
// Taking the larger distance keeps the sign right but can understate the distance outside a
// corner. Outlines therefore run to a point at cut corners instead of rounding them.
Shape Minus(Shape a, Shape b) {
    return [=](Vector2 p) { return std::max(a(p), -b(p)); };
}
Shape Intersect(Shape a, Shape b) {
    return [=](Vector2 p) { return std::max(a(p), b(p)); };
}
/// The half plane below (y greater than) `y`, or above it.
Shape Below(float y) {
    return [=](Vector2 p) { return y - p.y; };
}
Shape Above(float y) {
    return [=](Vector2 p) { return p.y - y; };
}

// Takes 0xRRGGBB and returns it opaque: 0xffcf40 becomes about (1.0, 0.81, 0.25, 1.0).
Color Hex(uint32_t rgb) {
    return Color(((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f);
}

struct Part {
    Shape shape;
    Color color;
};

// One dark outline around the whole icon, then every part over it in order.
constexpr float kOutline = 0.04f;
const Color kOutlineColor(0.07f, 0.1f, 0.14f, 0.9f);

// `n` is the side in pixels and must be above zero. The outline grows 0.04 beyond the shapes, so a
// part has to end by 0.96 to keep it whole: the coin reaches 0.92 and its outline 0.96.
engine::Image Render(const std::vector<Part>& parts, int n) {
    engine::Image img(n, n, engine::Colors::clear);
    const float px = 1.0f / static_cast<float>(n);
    // A ramp one pixel wide, centred on the edge, smooths it. At n = 100 a pixel is 0.01, so a
    // distance of 0.003 gives 0.5 - 0.3 = 0.2, and anything 0.005 or more outside gives 0.
    auto coverage = [px](float d) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); };
    // Each part's distance is needed twice (the outline, then its own fill): measured once.
    std::vector<float> dist(parts.size());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Sampled at the pixel's centre, which keeps a symmetrical icon symmetrical in the
            // image.
            const Vector2 p((static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px);
            float all = 1e9f;
            for (size_t i = 0; i < parts.size(); ++i) {
                dist[i] = parts[i].shape(p);
                all = std::min(all, dist[i]);
            }
            // Straight (not premultiplied) alpha, "over" from the back.
            Color out(0.0f);
            auto over = [&out](const Color& c, float a) {
                // Leaving early also avoids dividing by zero when both the new layer and the pixel
                // are clear.
                if (a <= 0.0f) return;
                const float oa = a + out.w * (1.0f - a);
                const float keep = out.w * (1.0f - a);
                // Colours are averaged by the alpha each layer contributes. White at 0.5 over the
                // outline's 0.9 gives alpha 0.5 + 0.45 = 0.95 and red (0.5 + 0.07 x 0.45) / 0.95,
                // about 0.56.
                out = Color((c.x * a + out.x * keep) / oa, (c.y * a + out.y * keep) / oa,
                            (c.z * a + out.z * keep) / oa, oa);
            };
            // The outline is a filled silhouette under all the parts, not just a rim, so narrow
            // gaps between parts show dark instead of clear.
            over(kOutlineColor, coverage(all - kOutline) * kOutlineColor.w);
            for (size_t i = 0; i < parts.size(); ++i)
                over(parts[i].color, coverage(dist[i]) * parts[i].color.w);
            img.SetPixel(x, y, out);
        }
    return img;
}

// Later parts in a list cover earlier ones, so their order matters. Parts that meet mostly overlap
// a little, which hides the seam.
std::vector<std::pair<std::string, std::vector<Part>>> Drawings() {
    const Color gold = Hex(0xffcf40), goldDark = Hex(0xe99a12), white = Hex(0xf4f7fa);
    const Color red = Hex(0xe53935), orange = Hex(0xff8a2a), yellow = Hex(0xffe066);
    const Color sky = Hex(0x5ec8ff), steel = Hex(0xc9d2dc);
    std::vector<std::pair<std::string, std::vector<Part>>> d;

    d.push_back({"icon_coin",
                 {{Circle({0.5f, 0.5f}, 0.42f), goldDark},
                  {Circle({0.5f, 0.5f}, 0.31f), gold},
                  {Box({0.5f, 0.5f}, {0.06f, 0.17f}, 0.05f), goldDark},
                  {Circle({0.37f, 0.33f}, 0.05f), Hex(0xfff3c0)}}});

    d.push_back({"icon_key",
                 {{Ring({0.32f, 0.33f}, 0.16f, 0.075f), sky},
                  {Segment({0.44f, 0.45f}, {0.82f, 0.83f}, 0.065f), sky},
                  {Segment({0.62f, 0.63f}, {0.72f, 0.53f}, 0.055f), sky},
                  {Segment({0.76f, 0.77f}, {0.86f, 0.67f}, 0.055f), sky}}});

    d.push_back({"icon_pause",
                 {{Box({0.35f, 0.5f}, {0.1f, 0.3f}, 0.05f), white},
                  {Box({0.65f, 0.5f}, {0.1f, 0.3f}, 0.05f), white}}});

    {
        // The teeth and disc are joined first so the hole can be cut from the whole. A disc
        // painted on top could not make it clear, since painting only adds alpha. The outline also
        // grows inwards, leaving a clear radius of 0.12 - 0.04 = 0.08.
        std::vector<Shape> teeth{Circle({0.5f, 0.5f}, 0.29f)};
        for (int k = 0; k < 8; ++k) {
            const float a = glm::radians(45.0f * static_cast<float>(k));
            // Each tooth is turned by the same angle as its position, so its longer side points
            // outwards. It spans radius 0.24 to 0.42, with its root buried in the 0.29 disc.
            teeth.push_back(Box({0.5f + 0.33f * std::sin(a), 0.5f - 0.33f * std::cos(a)}, {0.075f, 0.09f},
                                0.025f, 45.0f * static_cast<float>(k)));
        }
        d.push_back({"icon_gear", {{Minus(Union(teeth), Circle({0.5f, 0.5f}, 0.12f)), Hex(0xdfe6ee)}}});
    }

    // The handles come first so the cup hides their inner sides. The cup ends at 0.52 and the stem
    // starts at 0.54; the outline fills that gap as a dark line.
    d.push_back({"icon_trophy",
                 {{Ring({0.24f, 0.32f}, 0.1f, 0.035f), goldDark},
                  {Ring({0.76f, 0.32f}, 0.1f, 0.035f), goldDark},
                  {Intersect(Circle({0.5f, 0.16f}, 0.36f), Below(0.14f)), gold},
                  {Box({0.5f, 0.64f}, {0.055f, 0.1f}), goldDark},
                  {Box({0.5f, 0.82f}, {0.22f, 0.07f}, 0.03f), gold}}});

    // The flames start at 0.62 and the tanks, painted later, end at 0.65, so the flat flame tops
    // stay hidden.
    d.push_back({"icon_flypack",
                 {{Polygon({{0.29f, 0.62f}, {0.47f, 0.62f}, {0.38f, 0.93f}}), orange},
                  {Polygon({{0.53f, 0.62f}, {0.71f, 0.62f}, {0.62f, 0.93f}}), orange},
                  {Polygon({{0.33f, 0.62f}, {0.43f, 0.62f}, {0.38f, 0.8f}}), yellow},
                  {Polygon({{0.57f, 0.62f}, {0.67f, 0.62f}, {0.62f, 0.8f}}), yellow},
                  {Box({0.38f, 0.38f}, {0.12f, 0.27f}, 0.11f), steel},
                  {Box({0.62f, 0.38f}, {0.12f, 0.27f}, 0.11f), steel},
                  {Box({0.5f, 0.36f}, {0.25f, 0.045f}, 0.02f), red}}});

    const std::vector<Vector2> shield{{0.5f, 0.08f}, {0.85f, 0.2f}, {0.8f, 0.56f},
                                      {0.5f, 0.92f}, {0.2f, 0.56f}, {0.15f, 0.2f}};
    std::vector<Vector2> inner;
    // Each corner is pulled towards (0.5, 0.48) to 0.62 of its distance, leaving an even-looking
    // rim: the top point moves from y 0.08 to 0.48 - 0.4 x 0.62 = 0.232.
    for (const Vector2& v : shield)
        inner.push_back(Vector2(0.5f, 0.48f) + (v - Vector2(0.5f, 0.48f)) * 0.62f);
    d.push_back({"icon_shield", {{Polygon(shield), Hex(0x3f8fe8)}, {Polygon(inner), Hex(0x9fd0ff)}}});

    // The legs share the ring's centre radius and half thickness, so they continue the curve. They
    // end at 0.49, just past the cut at 0.48, to close the join.
    d.push_back({"icon_coinmagnet",
                 {{Intersect(Ring({0.5f, 0.48f}, 0.25f, 0.105f), Below(0.48f)), red},
                  {Box({0.25f, 0.36f}, {0.105f, 0.13f}), red},
                  {Box({0.75f, 0.36f}, {0.105f, 0.13f}), red},
                  {Box({0.25f, 0.17f}, {0.105f, 0.07f}), steel},
                  {Box({0.75f, 0.17f}, {0.105f, 0.07f}), steel}}});

    const Color green = Hex(0x62d26f);
    // Two crossed strokes make the "x"; a cut ring, a diagonal and a base make the "2". At the cut
    // the ring's right side lies near x 0.817, where the diagonal takes over at 0.81.
    d.push_back({"icon_doublemultiplier",
                 {{Segment({0.13f, 0.38f}, {0.39f, 0.7f}, 0.06f), green},
                  {Segment({0.13f, 0.7f}, {0.39f, 0.38f}, 0.06f), green},
                  {Intersect(Ring({0.67f, 0.37f}, 0.15f, 0.06f), Above(0.4f)), green},
                  {Segment({0.81f, 0.4f}, {0.53f, 0.78f}, 0.06f), green},
                  {Segment({0.53f, 0.78f}, {0.87f, 0.78f}, 0.06f), green}}});

    d.push_back(
        {"icon_supershoes",
         {{Polygon({{0.24f, 0.44f}, {0.05f, 0.3f}, {0.08f, 0.42f}, {0.03f, 0.46f}, {0.22f, 0.56f}}), white},
          {Polygon(
               {{0.2f, 0.7f}, {0.22f, 0.32f}, {0.45f, 0.32f}, {0.53f, 0.5f}, {0.82f, 0.56f}, {0.88f, 0.7f}}),
           Hex(0xe84a5f)},
          {Segment({0.2f, 0.74f}, {0.86f, 0.74f}, 0.07f), white}}});

    d.push_back(
        {"icon_headstart",
         {{Polygon({{0.42f, 0.66f}, {0.58f, 0.66f}, {0.5f, 0.94f}}), orange},
          {Polygon({{0.37f, 0.44f}, {0.2f, 0.7f}, {0.37f, 0.64f}}), red},
          {Polygon({{0.63f, 0.44f}, {0.8f, 0.7f}, {0.63f, 0.64f}}), red},
          {Polygon({{0.5f, 0.06f}, {0.64f, 0.28f}, {0.64f, 0.66f}, {0.36f, 0.66f}, {0.36f, 0.28f}}), white},
          {Circle({0.5f, 0.37f}, 0.075f), Hex(0x4aa3ff)}}});

    d.push_back({"icon_scorebooster",
                 {{Polygon({{0.6f, 0.05f},
                            {0.22f, 0.55f},
                            {0.46f, 0.55f},
                            {0.37f, 0.95f},
                            {0.8f, 0.4f},
                            {0.55f, 0.4f},
                            {0.7f, 0.05f}}),
                   Hex(0x49b6ff)}}});

    d.push_back({"icon_mysterybox",
                 {{Box({0.5f, 0.6f}, {0.32f, 0.26f}, 0.04f), Hex(0x8e5bd6)},
                  {Box({0.5f, 0.31f}, {0.37f, 0.085f}, 0.03f), Hex(0xa874f0)},
                  {Box({0.5f, 0.56f}, {0.065f, 0.33f}), gold}}});

    // The brim spans 0.58 to 0.70 and is painted last, covering the dome's flat cut at 0.6.
    d.push_back({"icon_helmet",
                 {{Intersect(Circle({0.5f, 0.6f}, 0.36f), Above(0.6f)), Hex(0xff7b29)},
                  {Box({0.5f, 0.4f}, {0.055f, 0.17f}), Hex(0xffc08f)},
                  {Box({0.5f, 0.64f}, {0.42f, 0.06f}, 0.03f), Hex(0xd95f12)}}});

    // The same helmet in near-white, for a theme to tint with its own colour.
    d.push_back({"icon_helmet_plain",
                 {{Intersect(Circle({0.5f, 0.6f}, 0.36f), Above(0.6f)), Hex(0xf2f2f2)},
                  {Box({0.5f, 0.4f}, {0.055f, 0.17f}), Hex(0xffffff)},
                  {Box({0.5f, 0.64f}, {0.42f, 0.06f}, 0.03f), Hex(0xb8b8b8)}}});

    const Color brown = Hex(0x7a4b1e);
    // At the crossbar's height the two slanted strokes are centred near x 0.388 and 0.612, so a
    // bar from 0.4 to 0.6 ends inside them.
    d.push_back({"icon_letter",
                 {{Box({0.5f, 0.5f}, {0.36f, 0.36f}, 0.09f), Hex(0xf5e6c8)},
                  {Segment({0.33f, 0.75f}, {0.5f, 0.25f}, 0.055f), brown},
                  {Segment({0.5f, 0.25f}, {0.67f, 0.75f}, 0.055f), brown},
                  {Segment({0.4f, 0.58f}, {0.6f, 0.58f}, 0.05f), brown}}});

    // Chests of the celebration: a closed wooden one, the golden super chest, and a chest whose
    // lid has sprung (shown the instant it opens).
    const Color wood = Hex(0x9a5a2a), woodDark = Hex(0x6e3b17);
    // The lid is a disc cut at 0.41, just below the body's top edge at 0.40; the gold band from
    // 0.365 to 0.455 covers that join.
    d.push_back({"icon_chest",
                 {{Box({0.5f, 0.63f}, {0.38f, 0.23f}, 0.04f), wood},
                  {Intersect(Circle({0.5f, 0.48f}, 0.38f), Above(0.41f)), woodDark},
                  {Box({0.5f, 0.41f}, {0.39f, 0.045f}), gold},
                  {Box({0.5f, 0.57f}, {0.05f, 0.3f}), gold},
                  {Box({0.5f, 0.5f}, {0.075f, 0.075f}, 0.02f), goldDark}}});
    const Color teal = Hex(0x1fb5a8), tealDark = Hex(0x137d74);
    d.push_back({"icon_superchest",
                 {{Box({0.5f, 0.63f}, {0.38f, 0.23f}, 0.04f), teal},
                  {Intersect(Circle({0.5f, 0.48f}, 0.38f), Above(0.41f)), tealDark},
                  {Box({0.5f, 0.41f}, {0.39f, 0.05f}), gold},
                  {Box({0.2f, 0.63f}, {0.045f, 0.22f}), gold},
                  {Box({0.8f, 0.63f}, {0.045f, 0.22f}), gold},
                  {Box({0.5f, 0.57f}, {0.05f, 0.3f}), gold},
                  {Box({0.5f, 0.5f}, {0.08f, 0.08f}, 0.02f), white}}});
    // The lid's -12 degrees turn it anticlockwise, so its right end stands higher than its left.
    d.push_back({"icon_chest_open",
                 {{Box({0.5f, 0.7f}, {0.38f, 0.19f}, 0.04f), wood},
                  {Box({0.5f, 0.53f}, {0.34f, 0.04f}), Hex(0x2b1606)},
                  {Box({0.5f, 0.25f}, {0.36f, 0.1f}, 0.04f, -12.0f), woodDark},
                  {Box({0.5f, 0.52f}, {0.39f, 0.035f}), gold},
                  {Box({0.5f, 0.7f}, {0.05f, 0.18f}), gold}}});
    {
        // White rays, tinted by whoever draws it (the celebration's glow).
        std::vector<Shape> rays;
        // The rays are 30 degrees apart and all start at the centre; i = 3 points straight down to
        // (0.5, 0.96). Joined with the disc into one part, they are filled once, with no seams
        // where they overlap.
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 3.14159265f / 6.0f;
            rays.push_back(
                Segment({0.5f, 0.5f}, {0.5f + 0.46f * std::cos(a), 0.5f + 0.46f * std::sin(a)}, 0.035f));
        }
        rays.push_back(Circle({0.5f, 0.5f}, 0.2f));
        d.push_back({"icon_burst", {{Union(rays), Hex(0xffffff)}}});
    }
    d.push_back({"icon_token",
                 {{Circle({0.5f, 0.5f}, 0.42f), Hex(0xb06ae0)},
                  {Circle({0.5f, 0.5f}, 0.32f), Hex(0xd8a8ff)},
                  {Polygon({{0.5f, 0.24f},
                            {0.57f, 0.43f},
                            {0.76f, 0.43f},
                            {0.61f, 0.55f},
                            {0.67f, 0.75f},
                            {0.5f, 0.63f},
                            {0.33f, 0.75f},
                            {0.39f, 0.55f},
                            {0.24f, 0.43f},
                            {0.43f, 0.43f}}),
                   white}}});
    // The shop's character button: head, cap and shoulders in white, tinted by the character's
    // colours.
    d.push_back({"icon_runner",
                 {{Intersect(Circle({0.5f, 1.0f}, 0.42f), Above(0.96f)), Hex(0xffffff)},
                  {Circle({0.5f, 0.4f}, 0.2f), Hex(0xf1c7a0)},
                  {Intersect(Circle({0.5f, 0.36f}, 0.215f), Above(0.33f)), Hex(0xffffff)}}});

    {
        std::vector<Part> spring{{Box({0.5f, 0.16f}, {0.3f, 0.055f}, 0.03f), steel},
                                 {Box({0.5f, 0.84f}, {0.3f, 0.055f}, 0.03f), steel}};
        const float ys[] = {0.22f, 0.34f, 0.46f, 0.58f, 0.7f, 0.78f};
        // Six heights make five strokes, and the loop stops early because it reads `ys[i + 1]`.
        // Swapping sides each time starts a stroke where the last one ended: (0.3, 0.22) to (0.7,
        // 0.34), then back to (0.3, 0.46).
        for (int i = 0; i + 1 < 6; ++i) {
            const float x0 = i % 2 == 0 ? 0.3f : 0.7f, x1 = i % 2 == 0 ? 0.7f : 0.3f;
            spring.push_back({Segment({x0, ys[i]}, {x1, ys[i + 1]}, 0.045f), Hex(0x7ed957)});
        }
        d.push_back({"icon_springjump", spring});
    }
    return d;
}

} // namespace

std::vector<std::pair<std::string, engine::Image>> Paint(int pixels) {
    std::vector<std::pair<std::string, engine::Image>> out;
    for (const auto& [name, parts] : Drawings())
        out.emplace_back(name, Render(parts, pixels));
    return out;
}

// Paints on the calling thread, so the caller waits for every icon. When packing fails the error
// is logged and the null atlas is still returned.
engine::SpriteAtlasPtr BuildAtlas(int pixels) {
    engine::SpriteAtlasPtr atlas = engine::SpriteAtlas::Pack(Paint(pixels), kAtlasWidth, 2);
    if (!atlas) engine::Log::Error("UI icons do not fit their atlas; buttons show text only");
    return atlas;
}

namespace {
// Painting is a tenth of start-up and pure: it starts on a worker as the process starts, and
// Install packs what it painted.
std::future<std::vector<std::pair<std::string, engine::Image>>>& Painting() {
    // Made on the first call, so it is ready however early that comes. It lives until the process
    // exits, where destroying a future from std::async waits for a worker still running.
    static std::future<std::vector<std::pair<std::string, engine::Image>>> painting;
    return painting;
}
} // namespace

void StartPainting() {
    auto& painting = Painting();
    // A second call must not replace a running job: assigning over its future would wait for the
    // first worker and throw its work away. The future has no lock, so this and Install belong on
    // one thread.
    if (painting.valid() || engine::UIStyle::atlas()) return;
    try {
        // The explicit policy forces a real thread; the default one may put the work off until
        // `get()`, which would gain nothing. If the launch throws, the future stays invalid, and
        // Install checks for that.
        painting = std::async(std::launch::async, [] { return Paint(kAtlasPixels); });
    } catch (const std::system_error&) {
        // No thread to be had: Install paints them itself.
    }
}

void Install() {
    if (engine::UIStyle::atlas()) return;
    auto& painting = Painting();
    // Invalid when painting was never started, could not get a thread, or was already collected.
    if (!painting.valid()) {
        engine::UIStyle::SetAtlas(BuildAtlas());
        return;
    }
    // `get()` waits for the worker if it is still painting, passes on any exception it threw, and
    // leaves the future invalid, so the images can be collected only once.
    engine::SpriteAtlasPtr atlas = engine::SpriteAtlas::Pack(painting.get(), kAtlasWidth, 2);
    if (!atlas) engine::Log::Error("UI icons do not fit their atlas; buttons show text only");
    engine::UIStyle::SetAtlas(std::move(atlas));
}

} // namespace game::UiIcons
