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
//
// Gamepads come through SDL's game-controller interface, so every pad reads with one layout (A is
// the bottom face button). Pads are opened as SDL reports them plugged in and closed when pulled;
// their buttons read as one pad. The left stick is read as a d-pad: a push past kStickPush along
// its main axis presses that direction once, and it presses again only after the stick has come
// back within kStickRelease of the centre, so one push is one press however long it is held.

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

/// Gamepad buttons in SDL's game-controller layout.
RW_ENUM(PadButton, None, A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
        DPadUp, DPadDown, DPadLeft, DPadRight, Count)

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
    /// Held on any pad; the d-pad directions also read the left stick.
    static bool GetPadButton(PadButton b);
    static bool GetPadButtonDown(PadButton b); ///< pressed this frame
    /// Gamepads open now (hot-plugged in and out with the device events).
    static int padCount();
    /// Stick deflection (0..1 of full travel) that presses a direction, and the one it must come
    /// back within before the next press.
    static constexpr float kStickPush = 0.5f;
    static constexpr float kStickRelease = 0.25f;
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
    static void InjectPadButton(PadButton b, bool down);
    /// A left-stick axis (SDL_CONTROLLER_AXIS_LEFTX / LEFTY) at -1..1, y positive downwards as SDL has it.
    static void InjectPadAxis(int axis, float value);

    static KeyCode FromSdlKey(SDL_Keycode k);
    static PadButton FromSdlButton(int sdlButton);
    /// Reads SDL's event queue into HandleEvent when SDL's event system is running; the window's
    /// pump does its own reading, this serves headless runs and tests that push SDL events.
    static void PollSdlEvents();
    static void Reset();
};

} // namespace engine
