#pragma once
// Touch and key state of this frame as the run reads it. This is the run's own narrow view of
// the platform input: the platform layer (or a test, or the harness script) writes the frame's
// touches and keys here before the updates run, and clears the keys after the frame.

#include "engine/core/Enum.h"
#include "engine/core/Math.h"

#include <vector>

namespace game {

RW_ENUM(TouchPhase, Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4)

struct Touch {
    int fingerId = 0;
    engine::Vector2 position{0.0f}; ///< screen pixels, origin bottom-left
    TouchPhase phase = TouchPhase::Began;
};

/// Keys the run reacts to: arrows and WASD steer on the desktop, Escape/Home open the exit prompt.
RW_ENUM(RunKey, Up, Down, Left, Right, W, A, S, D, Escape, Home)

class RunInput {
public:
    /// Touches of this frame, oldest finger first.
    static const std::vector<Touch>& touches() { return touches_; }
    static void SetTouches(std::vector<Touch> t) { touches_ = std::move(t); }
    static bool GetKeyDown(RunKey k) { return (keysDown_ & (1u << static_cast<int>(k))) != 0; }
    static void PressKey(RunKey k) { keysDown_ |= 1u << static_cast<int>(k); }
    /// Mouse button 0 released this frame.
    static bool GetMouseButtonUp() { return mouseUp_; }
    static void SetMouseButtonUp(bool up) { mouseUp_ = up; }
    /// End of frame: keys and the release were "this frame" only.
    static void ClearKeys() {
        keysDown_ = 0;
        mouseUp_ = false;
    }
    static void Reset() {
        touches_.clear();
        ClearKeys();
    }

private:
    static inline std::vector<Touch> touches_;
    static inline unsigned keysDown_ = 0;
    static inline bool mouseUp_ = false;
};

} // namespace game
