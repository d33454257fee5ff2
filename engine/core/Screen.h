#pragma once
// The size of the drawable surface in pixels. The window sets it (and again on every resize);
// headless runs keep the default portrait 540 x 960 so cameras and swipe thresholds behave alike.

#include "engine/core/Event.h"

namespace engine {

class Screen {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    static int width() { return width_; }
    static int height() { return height_; }
    static float aspect() {
        return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f;
    }
    /// Ignores sizes below 1 pixel (a minimised window reports 0 x 0).
    static void SetSize(int width, int height);
    static bool fullScreen() { return fullScreen_; }
    static void SetFullScreenFlag(bool on) { fullScreen_ = on; }

    /// Raised after the size changed, with the new width and height.
    static Event<int, int>& onResize();
    /// Back to the default size (tests).
    static void Reset();

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
    static inline bool fullScreen_ = false;
};

} // namespace engine
