#pragma once
// A value that follows a target with critical damping, stepped once per frame.

#include "engine/core/Math.h"

namespace engine {

class SmoothDampFloat {
public:
    SmoothDampFloat() = default;
    SmoothDampFloat(float start, float smoothTime) : smoothTime(smoothTime), target(start), value(start) {}

    /// Moves value toward target over dt seconds and returns it.
    float Update(float dt);

    float smoothTime = 0.1f;
    float target = 0.0f;
    float value = 0.0f;
    float rate = 0.0f;
};

class SmoothDampVector3 {
public:
    SmoothDampVector3() = default;
    SmoothDampVector3(const Vector3& start, float smoothTime)
        : smoothTime(smoothTime), target(start), value(start) {}

    /// Each component is damped on its own.
    Vector3 Update(float dt);

    float smoothTime = 0.1f;
    Vector3 target{0.0f};
    Vector3 value{0.0f};
    Vector3 rate{0.0f};
};

/// One critically damped step; returns false (leaving value and rate alone) when the result is NaN.
bool SmoothDampStep(float& value, float& rate, float target, float smoothTime, float dt);

} // namespace engine
