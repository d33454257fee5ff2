/*
 * Smooths frame durations into a frame time and a rate, and draws them with the renderer's
 * counters as three lines of text over a dark panel.
 */
#include "engine/render/DebugOverlay.h"

#include <cstdio>

namespace engine {

void DebugOverlay::AddFrame(double seconds) {
    // Zero or negative durations leave the readings untouched.
    if (seconds <= 0.0) return;
    const float ms = static_cast<float>(seconds * 1000.0);
    // Exponential smoothing over roughly the last 20 frames keeps the numbers readable.
    frameMs_ = primed_ ? frameMs_ + (ms - frameMs_) * 0.05f : ms;
    primed_ = true;
    // The rate comes from the smoothed time, so the two readings agree: 20 ms shows as 50 fps.
    fps_ = frameMs_ > 0.0f ? 1000.0f / frameMs_ : 0.0f;
}

void DebugOverlay::Draw(Canvas2D& canvas, const RenderStats& stats, int /*screenWidth*/,
                        int screenHeight) const {
    const FontPtr font = Font::Default();
    if (!font) return;
    char text[160];
    std::snprintf(text, sizeof text, "%.0f fps  %.2f ms\n%d draw calls  %d triangles\n%d visible  %d culled",
                  fps_, frameMs_, stats.drawCalls, stats.triangles, stats.visibleRenderers,
                  stats.culledRenderers);
    TextStyle style;
    style.size = 18.0f;
    style.wrap = false;
    style.outlineWidth = 1.5f;
    const Rect box{8.0f, 0.0f, 400.0f, static_cast<float>(screenHeight) - 8.0f};
    // Canvas y runs upwards: on a 720-pixel screen the panel spans y 642 to 716, and the text box
    // tops out at 712.
    canvas.DrawQuad(Rect{4.0f, static_cast<float>(screenHeight) - 78.0f, 260.0f, 74.0f}, nullptr,
                    Color(0, 0, 0, 0.45f));
    canvas.DrawText(*font, text, box, style);
}

} // namespace engine
