#pragma once
// The frame, in one order for windowed and headless runs:
//   1 platform events   2 clocks   3 physics step   4 Update   5 background sequences, animation
//   6 LateUpdate   7 render, audio   8 deferred destroys, scene loads, HTTP polling
// Rooms of the engine plug their step into a phase by name; a name registered again replaces it.

#include <functional>
#include <string>

namespace engine {

enum class FramePhase { PlatformEvents, Physics, Animation, Render, Audio, EndOfFrame };

class Engine {
public:
    static void SetSystem(FramePhase phase, const std::string& name, std::function<void()> step);
    /// Like SetSystem, but the step runs before the system named `before` of the same phase when
    /// that one is registered (at the end otherwise): the UI fills the 2D canvas before "render".
    static void SetSystemBefore(FramePhase phase, const std::string& name, const std::string& before,
                                std::function<void()> step);
    static void RemoveSystem(const std::string& name);
    static bool HasSystem(const std::string& name);

    /// Runs one frame that lasts `frameSeconds` of real time.
    static void Frame(double frameSeconds);

    /// Headless runs use a fixed frame time (default 1/60 s).
    static void SetFixedFrameTime(double seconds) { fixedFrameTime_ = seconds; }
    static double fixedFrameTime() { return fixedFrameTime_; }
    static void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            Frame(fixedFrameTime_);
    }

    /// Wall seconds the last frame spent rendering (the rest of the frame is game logic).
    static double lastRenderSeconds() { return lastRenderSeconds_; }

    /// True while the frame is inside the given phase (for assertions in rooms).
    static bool InPhase(FramePhase phase);

    /// Drops every system and resets the clocks (fresh engine for tests).
    static void ResetForTests();

private:
    static inline double fixedFrameTime_ = 1.0 / 60.0;
    static inline double lastRenderSeconds_ = 0.0;
};

} // namespace engine
