#pragma once
// Keyframe curves: a scalar Hermite curve, and Curve, three of them for x, y and z.
// Values hold constant before the first key and after the last.

#include "engine/core/Math.h"

#include <limits>
#include <vector>

namespace engine {

class KeyframeCurve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float inTangent = 0.0f;
        float outTangent = 0.0f;
        bool autoTangents = true;
    };

    /// Adds a key whose tangents are smoothed from its neighbours (recomputed as keys are added).
    void AddKey(float time, float value);
    void AddKey(float time, float value, float inTangent, float outTangent);
    float Evaluate(float time) const;
    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    void Clear() { keys_.clear(); }

private:
    void Insert(const Key& key);
    void RefreshAutoTangents();
    std::vector<Key> keys_;
};

class Curve {
public:
    void AddKey(float time, const Vector3& value);
    void AddKey(float time, const Vector3& value, const Vector3& inTangent, const Vector3& outTangent);
    Vector3 Evaluate(float time) const;
    /// Smallest and largest key times seen (+inf / -inf while empty).
    float minTime() const { return minTime_; }
    float maxTime() const { return maxTime_; }
    bool empty() const { return x.empty(); }

    KeyframeCurve x, y, z;

private:
    void Track(float time);
    float minTime_ = std::numeric_limits<float>::infinity();
    float maxTime_ = -std::numeric_limits<float>::infinity();
};

} // namespace engine
