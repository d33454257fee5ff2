#pragma once
// The windowed (or offscreen) side of a run: opens the window and the GL renderer, and plugs two
// steps into the frame: "platform.events" (SDL events into Application and Input, resize, F3 and
// F11 / Alt+Enter) and "render" (every camera, the 2D canvas, the F3 overlay, screenshots, swap).
// Headless runs never open it and never touch GL; they install Input alone.

#include "engine/platform/Window.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

#include <SDL_events.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GlRenderer;

struct DisplayOptions {
    WindowOptions window;
    /// Frames per second PaceFrame holds to (0: no cap). Keeps the menu from burning a core when
    /// vsync is missing (offscreen, some drivers).
    int frameCap = 60;
};

/// Median and maximum of the per-frame counts of a rendered run (for the run report).
struct RenderStatsSummary {
    int frames = 0;
    int drawCallsMedian = 0, drawCallsMax = 0;
    int trianglesMedian = 0, trianglesMax = 0;
};

class Display {
public:
    /// False (logged) when no window or GL context can be made; nothing is installed then.
    static bool Open(const DisplayOptions& options);
    static void Close();
    static bool isOpen();
    static Window* window();
    static GlRenderer* renderer();

    /// Writes a PNG of the next rendered frame (read back before the swap).
    static void RequestScreenshot(std::string path);
    /// True once the requested screenshot was written; false while pending or when writing failed.
    static bool screenshotDone();
    /// The last frame's pixels, kept when a screenshot was taken.
    static const Image& lastScreenshot();

    /// Sleeps so frames come no faster than the cap; returns the real seconds since the last call
    /// (at most 0.1, so a stall does not jump the game).
    static double PaceFrame();
    /// Changes the frame cap of PaceFrame (0: none); works before Open too.
    static void SetFrameCap(int fps);

    static bool overlayVisible();
    static void SetOverlayVisible(bool on);

    /// While paused, frames run but nothing is drawn or counted: a test or a tool can run the game
    /// forward to the moment it wants to look at without a software rasteriser drawing every frame.
    static void SetRenderingPaused(bool paused);
    /// While set, the window's input events go to `watcher` instead of Input (a replay holds the
    /// player's input and only listens for a way out); unset with an empty function.
    static void HoldInput(std::function<void(const SDL_Event&)> watcher);

    /// Statistics of the last rendered frame and over all frames since Open.
    static const RenderStats& lastFrameStats();
    static RenderStatsSummary Summary();
};

} // namespace engine
