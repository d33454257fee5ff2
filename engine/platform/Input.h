#pragma once
// Touches, mouse buttons and keys as the game queries them each frame.
//
// Every event, from SDL or injected by a test or the harness script, goes through HandleEvent,
// queued and applied at the start of the next frame's platform step, so both paths behave alike.
// Touches come from SDL finger events only: on the desktop SDL turns mouse drags into finger
// events (SDL_HINT_MOUSE_TOUCH_EVENTS), and the synthetic mouse events SDL makes from real
// touches (mouse id SDL_TOUCH_MOUSEID) are ignored, so one touch never counts twice. The mouse
// buttons report real mice only.
//
// Positions are screen pixels with the origin at the bottom-left (y up), like camera screen points.

#include "engine/core/Enum.h"
#include "engine/core/Math.h"

#include <SDL_events.h>
#include <cstdint>
#include <vector>

namespace engine {

RW_ENUM(TouchPhase, Began, Moved, Stationary, Ended, Canceled)

struct Touch {
    int fingerId = 0; ///< small number, stable while the finger is down (first free from 0)
    Vector2 position{0.0f};
    Vector2 deltaPosition{0.0f}; ///< since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// Keys the game and the tools use. Letters and digits follow their characters.
RW_ENUM(KeyCode, None, Escape, Return, Space, Backspace, Tab, UpArrow, DownArrow, LeftArrow, RightArrow, F1,
        F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, LeftShift, RightShift, LeftControl, RightControl,
        LeftAlt, RightAlt, Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, A,
        B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, Count)

class Input {
public:
    // ---- Queries (valid for the whole frame) ----
    static int touchCount();
    /// Touch i of this frame, in the order the fingers went down; i must be below touchCount().
    static const Touch& GetTouch(int i);
    /// Takes a finger for the UI: from now until it lifts, touchCount/GetTouch leave it out, so a
    /// tap or drag that began on a widget is never also read as a swipe by the run.
    static void ClaimTouch(int fingerId);
    static bool IsTouchClaimed(int fingerId);
    /// Every finger of this frame, claimed ones included (the UI's own view).
    static int rawTouchCount();
    static const Touch& GetRawTouch(int i);
    static bool GetMouseButton(int button);     ///< held (0 left, 1 right, 2 middle)
    static bool GetMouseButtonDown(int button); ///< pressed this frame
    static bool GetMouseButtonUp(int button);   ///< released this frame
    static Vector2 mousePosition();
    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);
    static bool anyKeyDown();
    /// Escape on the desktop, the back button on Android (SDL maps both to Escape).
    static bool backPressed() { return GetKeyDown(KeyCode::Escape); }

    // ---- Feeding ----
    /// Queues an SDL event (from the window's pump or injected); applied at the next BeginFrame.
    static void HandleEvent(const SDL_Event& e);
    /// Advances last frame's touches (Began becomes Stationary, Ended ones leave) and applies the
    /// queued events. The platform step calls it once per frame.
    static void BeginFrame();
    /// Installs the platform step that calls BeginFrame (headless runs and tests; the window's
    /// own step does the same work when a window is open).
    static void Install();

    // ---- Injection helpers (tests, the harness script): pixel positions, y up ----
    static void InjectTouchDown(int64_t finger, const Vector2& pos);
    static void InjectTouchMove(int64_t finger, const Vector2& pos);
    static void InjectTouchUp(int64_t finger, const Vector2& pos);
    static void InjectTouchCancel(int64_t finger);
    static void InjectMouseButton(int button, bool down, const Vector2& pos);
    static void InjectKey(KeyCode k, bool down);

    static KeyCode FromSdlKey(SDL_Keycode k);
    static void Reset();
};

} // namespace engine
