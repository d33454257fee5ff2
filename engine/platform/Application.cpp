/*
 * Turns SDL events into three static flags. Focus and pause changes go through setters that drop
 * repeats and broadcast to the current scene; a quit event just raises a flag for other code to
 * read.
 */
#include "engine/platform/Application.h"

#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"

namespace engine {

// The flag is stored before the broadcast, so a behaviour calling isFocused() from its handler
// sees the new value.
void Application::SetFocus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    Scene::Current().BroadcastApplicationFocus(focused);
}

void Application::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    Scene::Current().BroadcastApplicationPause(paused);
}

void Application::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        quit_ = true;
        break;
    // Android: the activity goes to the background and comes back.
    case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(false);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocus(false);
            break;
        // Minimising shares one flag with the background events, so a second pause in a row is
        // dropped.
        case SDL_WINDOWEVENT_MINIMIZED:
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Writes the flags directly, so no behaviour is notified.
void Application::Reset() {
    focused_ = true;
    paused_ = false;
    quit_ = false;
}

namespace {
const bool kResetRegistered = [] {
    RegisterSingletonReset([] { Application::Reset(); });
    return true;
}();
} // namespace

} // namespace engine
