#pragma once
// Game clocks. The scaled clock (time, deltaTime) drives gameplay and stops at timeScale 0;
// the unscaled clock drives real-time waits. Both advance once per frame in Engine::Frame.

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class Time {
public:
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    /// Scaled duration of this frame in seconds (0 while timeScale is 0).
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float realtimeSinceStartup() { return static_cast<float>(realtime_); }
    static double realtimeAsDouble() { return realtime_; }
    static int64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    /// Advances both clocks by one frame of `frameSeconds` real seconds.
    static void BeginFrame(double frameSeconds);
    /// Back to zero, time scale 1 (fresh scenes in tests).
    static void Reset();

private:
    static inline double time_ = 0.0;
    static inline double realtime_ = 0.0;
    static inline float deltaTime_ = 0.0f;
    static inline float unscaledDeltaTime_ = 0.0f;
    static inline float timeScale_ = 1.0f;
    static inline int64_t frameCount_ = 0;
};

/// The wall clock, for cool-downs that must outlive a run. Tests replace its source.
class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint UtcNow();
    /// Offset of local time from UTC at `utc`, in seconds.
    static int64_t LocalOffsetSeconds(TimePoint utc);
    /// Local wall time expressed as a time point (UTC now shifted by the local offset).
    static TimePoint LocalNow() {
        auto u = UtcNow();
        return u + std::chrono::seconds(LocalOffsetSeconds(u));
    }

    static void SetSource(std::function<TimePoint()> source, int64_t localOffsetSeconds = 0);
    static void ResetSource();
};

} // namespace engine
