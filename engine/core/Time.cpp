/*
 * Steps the game clocks by one frame and reads the wall clock, which can be swapped for a supplied
 * source. That source and its offset live in one shared state, which Time::Reset leaves alone.
 */
#include "engine/core/Time.h"

#include <ctime>

namespace engine {

void Time::BeginFrame(double frameSeconds) {
    unscaledDeltaTime_ = static_cast<float>(frameSeconds);
    // At 0.02 s and scale 0.5 this is 0.01; time_ sums the double product, so float rounding does
    // not pile up.
    deltaTime_ = static_cast<float>(frameSeconds * timeScale_);
    time_ += frameSeconds * timeScale_;
    realtime_ += frameSeconds;
    ++frameCount_;
}

void Time::Reset() {
    time_ = 0.0;
    realtime_ = 0.0;
    deltaTime_ = 0.0f;
    unscaledDeltaTime_ = 0.0f;
    timeScale_ = 1.0f;
    frameCount_ = 0;
}

namespace {
struct ClockState {
    std::function<WallClock::TimePoint()> source;
    int64_t offset = 0;
};
ClockState& TheClock() {
    static ClockState s;
    return s;
}
} // namespace

WallClock::TimePoint WallClock::UtcNow() {
    auto& c = TheClock();
    return c.source ? c.source() : std::chrono::system_clock::now();
}

int64_t WallClock::LocalOffsetSeconds(TimePoint utc) {
    auto& c = TheClock();
    // The offset given with the source replaces the system time zone, and utc is ignored.
    if (c.source) return c.offset;
    const std::time_t t = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<int64_t>(local.tm_gmtoff);
}

void WallClock::SetSource(std::function<TimePoint()> source, int64_t localOffsetSeconds) {
    TheClock().source = std::move(source);
    TheClock().offset = localOffsetSeconds;
}

void WallClock::ResetSource() {
    TheClock().source = nullptr;
    TheClock().offset = 0;
}

} // namespace engine
