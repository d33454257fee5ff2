/*
 * Runs the window, drawing and frame pacing of the engine. Open creates the window, then the
 * renderer, and hooks PumpEvents and RenderStep into the frame; Close takes the hooks out before
 * freeing both, because they use window and renderer without checking. Everything shares one
 * static DisplayState: a screenshot request, a rendering pause or an input watcher just sets a
 * field there, and the hooks act on it when they next run. RenderStep also gathers the draw counts
 * that Summary and the run report read, while PaceFrame separately limits the frame rate and
 * returns the time step.
 */
#include "engine/display/Display.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Report.h"
#include "engine/platform/StridedSamples.h"
#include "engine/render/Canvas2D.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/GlRenderer.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <thread>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayState {
    // Null while the display is closed. Declared before renderer, so at exit the renderer is
    // destroyed first.
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    DisplayOptions options;
    DebugOverlay overlay;
    bool overlayOn = false;
    bool renderingPaused = false;
    std::function<void(const SDL_Event&)> inputHeld;
    std::string screenshotPath;
    bool screenshotDone = false;
    Image lastShot;
    RenderStats last;
    GpuMemory gpuMemory; // as of the last frame drawn
    StridedSamples<int> drawCalls, triangles;
    Clock::time_point lastPace{};
    bool paced = false;
    uint64_t frame = 0;
    Clock::time_point lastRender{};
    bool rendered = false;
};

// While the window is minimised or hidden the game goes on at its own pace, but frames are drawn
// only this often: nobody sees them, and a software rasteriser would keep cores busy for nothing.
constexpr auto kHiddenRenderInterval = std::chrono::milliseconds(250);

DisplayState& Disp() {
    static DisplayState d;
    return d;
}

void SyncScreenSize() {
    int w = 0, h = 0;
    Disp().window->DrawableSize(w, h);
    if (w != Screen::width() || h != Screen::height()) Log::Info("drawable size ", w, "x", h);
    Screen::SetSize(w, h);
}

void PumpEvents() {
    DisplayState& d = Disp();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Application::HandleEvent(e);
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
            SyncScreenSize();
        // A watcher takes the events in place of Input; Application has already seen them.
        if (d.inputHeld)
            d.inputHeld(e);
        else
            Input::HandleEvent(e);
    }
    Input::BeginFrame();
    if (Input::GetKeyDown(KeyCode::F3)) d.overlayOn = !d.overlayOn;
    const bool alt = Input::GetKey(KeyCode::LeftAlt) || Input::GetKey(KeyCode::RightAlt);
    if (Input::GetKeyDown(KeyCode::F11) || (alt && Input::GetKeyDown(KeyCode::Return))) {
        d.window->ToggleFullscreen();
        Screen::SetFullScreenFlag(d.window->fullscreen());
        SyncScreenSize();
    }
}

void RenderStep() {
    DisplayState& d = Disp();
    if (d.renderingPaused) return;
    const Clock::time_point now = Clock::now();
    // Hidden and last drawn 100 ms ago, the frame is skipped; at 250 ms it is drawn. The first
    // frame after Open is drawn even when hidden, and offscreen windows are not held back.
    if (!d.window->offscreen() && d.rendered && d.window->hidden() &&
        now - d.lastRender < kHiddenRenderInterval)
        return;
    d.rendered = true;
    d.lastRender = now;
    SyncScreenSize();
    Canvas2D& canvas = Canvas2D::Main();
    if (d.overlayOn) {
        d.overlay.AddFrame(Time::unscaledDeltaTime());
        // Goes onto the canvas before it is rendered, so the counts shown are those of the last
        // frame drawn.
        d.overlay.Draw(canvas, d.last, Screen::width(), Screen::height());
    }
    d.renderer->BeginFrame(Screen::width(), Screen::height());
    d.renderer->RenderFrame(&canvas, ++d.frame);
    d.last = d.renderer->stats();
    d.gpuMemory = d.renderer->gpuMemory();
    d.drawCalls.Add(d.last.drawCalls);
    d.triangles.Add(d.last.triangles);
    if (!d.screenshotPath.empty()) {
        // Read before Swap, after which the back buffer's content is undefined.
        d.lastShot = d.renderer->ReadPixels();
        d.screenshotDone = d.lastShot.WritePng(d.screenshotPath);
        if (d.screenshotDone) Log::Info("screenshot written to ", d.screenshotPath);
        // Cleared even if the write failed, so a request is tried once and screenshotDone stays
        // false.
        d.screenshotPath.clear();
    }
    if (d.window->offscreen()) {
        // No swap ever waits offscreen, so a software rasteriser would queue every frame's work
        // (and its memory) until the next read-back. Finishing here keeps memory flat and makes
        // the render time of each frame its own.
        d.renderer->Finish();
    } else {
        d.window->Swap();
    }
}

// Works on its own copy because nth_element reorders it. An even count gives the upper middle
// value: for 4, 1, 3, 2 that is index 2 in sorted order, 3.
int Median(std::vector<int> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

} // namespace

bool Display::Open(const DisplayOptions& options) {
    DisplayState& d = Disp();
    if (d.window) return true;
    d.options = options;
    d.window = Window::Create(options.window);
    if (!d.window) return false;
    d.renderer = std::make_unique<GlRenderer>();
    if (!d.renderer->Init()) {
        d.renderer.reset();
        d.window.reset();
        return false;
    }
    Log::Info("renderer: ", d.renderer->glVersion(), d.window->offscreen() ? " (offscreen)" : "");
    SyncScreenSize();
    Screen::SetFullScreenFlag(d.window->fullscreen());
    d.drawCalls.Clear();
    d.triangles.Clear();
    d.frame = 0;
    d.rendered = false;
    // The run report gains the renderer's counts whenever frames were rendered.
    Report::AddSection("drawCalls", [] {
        const RenderStatsSummary s = Summary();
        return nlohmann::json{{"median", s.drawCallsMedian}, {"max", s.drawCallsMax}};
    });
    Report::AddSection("triangles", [] {
        const RenderStatsSummary s = Summary();
        return nlohmann::json{{"median", s.trianglesMedian}, {"max", s.trianglesMax}};
    });
    // What the driver was given (docs/performance.md's memory breakdown): at the end and at most.
    Report::AddSection("gpuMemoryMb", [] {
        const GpuMemory& m = Disp().gpuMemory;
        // Bytes over 1048.576 are thousandths of a MiB, rounded to keep three decimals: 1572864
        // gives 1500, then 1.5.
        auto mb = [](size_t bytes) { return std::round(static_cast<double>(bytes) / 1048.576) / 1000.0; };
        return nlohmann::json{{"vertices", mb(m.vertexBytes)},
                              {"indices", mb(m.indexBytes)},
                              {"textures", mb(m.textureBytes)},
                              {"peak", mb(m.peakBytes)}};
    });
    // PumpEvents calls Input::BeginFrame itself, so it takes the place of the "input" system.
    Engine::RemoveSystem("input");
    Engine::SetSystem(FramePhase::PlatformEvents, "platform.events", PumpEvents);
    Engine::SetSystem(FramePhase::Render, "render", RenderStep);
    return true;
}

// The samples are kept, so Summary still answers afterwards; the next Open clears them.
void Display::Close() {
    DisplayState& d = Disp();
    Engine::RemoveSystem("platform.events");
    Engine::RemoveSystem("render");
    d.renderer.reset(); // needs the context: before the window goes
    d.window.reset();
    d.screenshotPath.clear();
    // The next PaceFrame starts afresh instead of counting the closed time as a frame.
    d.paced = false;
    d.renderingPaused = false;
}

bool Display::isOpen() {
    return Disp().window != nullptr;
}
Window* Display::window() {
    return Disp().window.get();
}
GlRenderer* Display::renderer() {
    return Disp().renderer.get();
}

// Only records the path; the next frame drawn does the work, so paused or skipped rendering delays
// it. A second request before then replaces the first.
void Display::RequestScreenshot(std::string path) {
    Disp().screenshotPath = std::move(path);
    Disp().screenshotDone = false;
}
bool Display::screenshotDone() {
    return Disp().screenshotDone;
}
const Image& Display::lastScreenshot() {
    return Disp().lastShot;
}

// The first call has no earlier time to measure from and returns 1/60. With a cap of 50 and 12 ms
// since the last call, it sleeps the other 8 ms and returns about 0.02; a cap of 0 does not sleep.
// lastPace takes the actual time, so a late frame is not made up by shorter ones.
double Display::PaceFrame() {
    DisplayState& d = Disp();
    Clock::time_point now = Clock::now();
    if (!d.paced) {
        d.paced = true;
        d.lastPace = now;
        return 1.0 / 60.0;
    }
    if (d.options.frameCap > 0) {
        const auto budget = std::chrono::duration<double>(1.0 / d.options.frameCap);
        const auto next = d.lastPace + std::chrono::duration_cast<Clock::duration>(budget);
        if (now < next) {
            std::this_thread::sleep_until(next);
            now = Clock::now();
        }
    }
    const double dt = std::chrono::duration<double>(now - d.lastPace).count();
    d.lastPace = now;
    // A stall of 3 s counts as 0.1 s, which bounds the step handed to the caller.
    return std::min(dt, 0.1);
}

void Display::SetFrameCap(int fps) {
    Disp().options.frameCap = fps < 0 ? 0 : fps;
}

bool Display::overlayVisible() {
    return Disp().overlayOn;
}
void Display::SetOverlayVisible(bool on) {
    Disp().overlayOn = on;
}
// An empty function hands the events back to Input.
void Display::HoldInput(std::function<void(const SDL_Event&)> watcher) {
    Disp().inputHeld = std::move(watcher);
}

void Display::SetRenderingPaused(bool paused) {
    Disp().renderingPaused = paused;
}
const RenderStats& Display::lastFrameStats() {
    return Disp().last;
}

RenderStatsSummary Display::Summary() {
    const DisplayState& d = Disp();
    RenderStatsSummary s;
    // Clamped as 64 bits before narrowing, so a huge count cannot wrap negative.
    s.frames = static_cast<int>(std::min<uint64_t>(d.drawCalls.count(), INT32_MAX));
    s.drawCallsMedian = Median(d.drawCalls.values());
    s.trianglesMedian = Median(d.triangles.values());
    s.drawCallsMax = d.drawCalls.max();
    s.trianglesMax = d.triangles.max();
    return s;
}

} // namespace engine
