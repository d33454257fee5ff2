#pragma once
// The virtual portrait canvas the UI is laid out in. Sizes are points: the canvas is at least
// 540 x 960 points and one point is min(width / 540, height / 960) pixels, so a 1080 x 1920
// window shows the 540 x 960 layout at twice the pixels. A taller phone (21:9) gets more points
// along the long side; a landscape window is 760 points high and gets the rest in width. Widgets
// anchored to edges follow them. Safe-area
// insets (a notch, rounded corners) are pixels reported by the platform; roots that ask for the
// safe area lay out inside them.

#include "engine/render/TextLayout.h"

namespace engine {

struct SafeInsets {
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f; ///< pixels
};

class UICanvas {
public:
    static constexpr float kReferenceWidth = 540.0f;
    static constexpr float kReferenceHeight = 960.0f;
    /// A landscape window is at least this many points high (the tallest popup fits): the portrait
    /// rule would shrink text there to a little over half its size.
    static constexpr float kLandscapeReferenceHeight = 760.0f;
    /// The smallest side of a touch target, in points: a fingertip on a phone.
    static constexpr float kMinTouchTarget = 44.0f;

    /// Pixels per point for the current screen size.
    static float scale();
    /// The canvas size in points.
    static Vector2 size();
    /// The whole screen in pixels (origin bottom-left).
    static Rect screenRect();
    /// The screen minus the safe-area insets, in pixels.
    static Rect safeRect();
    static void SetSafeInsets(const SafeInsets& insets) { insets_ = insets; }
    static const SafeInsets& safeInsets() { return insets_; }
    /// Points kept free along the bottom edge on top of the insets (an ad banner showing there):
    /// roots that ask for the safe area lay out above it.
    static void SetReservedBottom(float points) { reservedBottom_ = points < 0.0f ? 0.0f : points; }
    static float reservedBottom() { return reservedBottom_; }
    static void Reset() {
        insets_ = {};
        reservedBottom_ = 0.0f;
    }

private:
    static inline SafeInsets insets_{};
    static inline float reservedBottom_ = 0.0f;
};

} // namespace engine
