/*
 * Advances followed values by one step of a damped spring, computed from smoothTime and dt and
 * kept from passing the target.
 */
#include "engine/core/SmoothDamp.h"

#include <cmath>

namespace engine {

bool SmoothDampStep(float& value, float& rate, float target, float smoothTime, float dt) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x): with smoothTime 0.1 and dt 0.05, x is 1 and decay about 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = value - target;
    const float temp = (rate + omega * change) * dt;
    float newRate = (rate - omega * temp) * decay;
    float newValue = target + (change + temp) * decay;
    // Overshoot guard: landing past the target snaps to it and stops.
    if ((target - value > 0.0f) == (newValue > target)) {
        newValue = target;
        newRate = 0.0f;
    }
    if (std::isnan(newValue) || std::isnan(newRate)) return false;
    value = newValue;
    rate = newRate;
    return true;
}

float SmoothDampFloat::Update(float dt) {
    SmoothDampStep(value, rate, target, smoothTime, dt);
    return value;
}

Vector3 SmoothDampVector3::Update(float dt) {
    // Axes are stepped alone, so one may snap to its target while the others still move.
    for (int i = 0; i < 3; ++i)
        SmoothDampStep(value[i], rate[i], target[i], smoothTime, dt);
    return value;
}

} // namespace engine
