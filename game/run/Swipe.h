#pragma once
// Swipe directions and the single-finger swipe detector. A swipe fires as soon as the finger has
// travelled far enough (measured in world units in front of the camera), not when it lifts.

#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/platform/Input.h"

#include <functional>
#include <optional>

namespace game {

RW_ENUM(SwipeDir, Up = 0, Down = 1, Left = 2, Right = 3, None = 4)

/// One recorded gesture; positions are screen pixels (z = 0), times are scaled-clock seconds.
struct Swipe {
    engine::Vector3 start{0.0f};
    engine::Vector3 end{0.0f};
    float startTime = 0.0f;
    float endTime = 0.0f;
};

/// Converts a screen point (x, y in pixels, z = depth in world units) to a world point.
using ScreenToWorld = std::function<engine::Vector3(const engine::Vector3&)>;

class SwipeDetector {
public:
    /// Direction of a recorded gesture: None below `distanceMin`, else the dominant screen axis
    /// (ties go to the earlier of Up, Down, Left, Right).
    static SwipeDir Analyze(const Swipe& s, const ScreenToWorld& toWorld, float distanceMin);

    /// Reads the first touch of this frame (further fingers never steer). Returns the direction to
    /// dispatch, or None. A gesture fires at most once; the finger must lift and touch again for
    /// the next one.
    SwipeDir Update(const engine::Touch& first, float now, const ScreenToWorld& toWorld, float distanceMin);

    /// The gesture in progress (none when no gesture is tracked).
    std::optional<Swipe> currentSwipe;
};

} // namespace game
