#pragma once
// The application's life as the game sees it: focus and pause (sent to the background on
// Android, minimised on the desktop), told to every behaviour through OnApplicationFocus and
// OnApplicationPause, and the request to quit (window closed).

#include <SDL_events.h>

namespace engine {

class Application {
public:
    static bool isFocused() { return focused_; }
    static bool isPaused() { return paused_; }
    static bool quitRequested() { return quit_; }
    static void RequestQuit() { quit_ = true; }

    /// Reacts to window and app events (the platform step passes every SDL event here).
    static void HandleEvent(const SDL_Event& e);
    /// Changes the state and tells the scene's behaviours, only when it really changes.
    static void SetFocus(bool focused);
    static void SetPaused(bool paused);
    static void Reset();

private:
    static inline bool focused_ = true;
    static inline bool paused_ = false;
    static inline bool quit_ = false;
};

} // namespace engine
