#include "engine/platform/Window.h"

#include "engine/core/Log.h"

#include <EGL/egl.h>
#include <SDL.h>
#include <charconv>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define RAILWILD_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define RAILWILD_LEAK_CHECKED 1
#endif
#endif
#if defined(RAILWILD_LEAK_CHECKED)
#include <dlfcn.h>
#include <link.h>
#endif

namespace engine {

namespace {
int g_videoUsers = 0;

// Leak-checked builds only. SDL and EGL load the GL driver with dlopen and unload it when video
// shuts down, before LeakSanitizer runs at exit: the driver's long-lived allocations then lose the
// globals that held them, and their stacks point into unmapped code that no suppression can name.
// Pinning every library loaded once a context exists keeps the driver's globals scanned and its
// frames named; libraries linked at start-up are never unloaded, so for them it changes nothing.
void KeepGlDriverLoaded() {
#if defined(RAILWILD_LEAK_CHECKED)
    static const bool pinned = [] {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                // The main program and the vDSO have no file name to open.
                if (info->dlpi_name && info->dlpi_name[0] == '/')
                    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
        return true;
    }();
    (void)pinned;
#endif
}
} // namespace

std::unique_ptr<Window> Window::Create(const WindowOptions& o) {
    if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // GLES through EGL even on desktop drivers; mouse drags become finger events (one input path).
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("cannot start the video system: ", SDL_GetError());
        return nullptr;
    }
    ++g_videoUsers;
    auto w = std::unique_ptr<Window>(new Window());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->offscreen_ = driver && std::strcmp(driver, "offscreen") == 0;
    // Gamepads only where someone can hold one: an offscreen frame must not depend on a pad that
    // happens to be plugged in. A machine without joystick support plays on without them.
    if (!w->offscreen_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            w->gamepads_ = true;
        else
            Log::Warning("gamepads are not available: ", SDL_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!w->window_) {
        Log::Error("cannot open a window: ", SDL_GetError());
        return nullptr;
    }
    w->fullscreen_ = o.fullscreen;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        Log::Error("cannot create an OpenGL ES 3.0 context: ", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    KeepGlDriverLoaded();
    if (SDL_GL_SetSwapInterval(o.vsync ? 1 : 0) != 0 && o.vsync)
        Log::Info("vsync is not available (", SDL_GetError(), "); the frame cap paces frames");
    return w;
}

Window::~Window() {
    if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (g_videoUsers > 0 && --g_videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else
        Log::Warning("cannot switch full screen: ", SDL_GetError());
}

void Window::DrawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // SDL answers from its own record of the window, which a full-screen request sets to the
    // desktop size at once, whether or not a window manager ever grants it (without one the window
    // stays as it was). The GL surface knows the size it really has.
    EGLDisplay dpy = eglGetCurrentDisplay();
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (dpy == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return;
    EGLint sw = 0, sh = 0;
    if (eglQuerySurface(dpy, surface, EGL_WIDTH, &sw) && eglQuerySurface(dpy, surface, EGL_HEIGHT, &sh) &&
        sw > 0 && sh > 0) {
        w = sw;
        h = sh;
    }
}

bool Window::hidden() const {
    // Minimised, hidden, or shrunk to nothing: no one sees what would be drawn.
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return true;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w < 1 || h < 1;
}

bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size())
        return false;
    if (w < 16 || h < 16 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

} // namespace engine
