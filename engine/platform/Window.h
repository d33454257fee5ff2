#pragma once
// The SDL2 window with its OpenGL ES 3.0 context (through EGL). With SDL_VIDEODRIVER=offscreen,
// or `offscreen` set, no display is needed: Mesa renders into an offscreen surface we read back.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Railwild";
    int width = 540; ///< portrait by default
    int height = 960;
    bool resizable = true;
    bool fullscreen = false;
    bool vsync = true;
    /// Use SDL's offscreen video driver (screenshots, CI) whatever SDL_VIDEODRIVER says.
    bool offscreen = false;
};

class Window {
public:
    /// Null (with the reason logged) when no window or no GLES 3.0 context can be made.
    static std::unique_ptr<Window> Create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Swap();
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool fullscreen() const { return fullscreen_; }
    /// Pixel size of the GL surface as it really is (can differ from the window size on
    /// high-density displays, and from what SDL believes after a full-screen switch).
    void DrawableSize(int& w, int& h) const;
    /// True while the window is minimised or hidden (nothing drawn would be seen).
    bool hidden() const;
    bool offscreen() const { return offscreen_; }
    SDL_Window* handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool offscreen_ = false;
    bool gamepads_ = false; // the controller subsystem was started for this window
};

/// Parses "WxH" (e.g. "540x960"); false for anything else or sizes outside 16..16384.
bool ParseWindowSize(const std::string& text, int& width, int& height);

} // namespace engine
