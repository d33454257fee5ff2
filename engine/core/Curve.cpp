/*
 * Stores keys in time order and interpolates between them with cubic Hermite segments. Each
 * insertion recomputes the automatic tangents at once, so Evaluate only reads and needs no
 * preparation. Curve passes every key to its three scalar curves at the same time value and keeps
 * the time range beside them.
 */
#include "engine/core/Curve.h"

#include <algorithm>

namespace engine {

// Keeps keys_ sorted with no two times equal; the search in Evaluate and its division by dt rely
// on both.
void KeyframeCurve::Insert(const Key& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Key& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time)
        *it = key; // one key per time, the last wins
    else
        keys_.insert(it, key);
    RefreshAutoTangents();
}

void KeyframeCurve::AddKey(float time, float value) {
    Insert({time, value, 0.0f, 0.0f, true});
}

void KeyframeCurve::AddKey(float time, float value, float inTangent, float outTangent) {
    Insert({time, value, inTangent, outTangent, false});
}

void KeyframeCurve::RefreshAutoTangents() {
    // Smoothed tangent: the mean of the slopes of the two segments meeting at the key;
    // an end key takes the slope of its only segment, a lone key is flat.
    const size_t n = keys_.size();
    for (size_t i = 0; i < n; ++i) {
        Key& k = keys_[i];
        // Tangents given by the caller are left alone, though their keys still count as neighbours
        // in the slopes of others.
        if (!k.autoTangents) continue;
        float m = 0.0f;
        if (n >= 2) {
            auto slope = [&](size_t a, size_t b) {
                const float dt = keys_[b].time - keys_[a].time;
                return dt != 0.0f ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
            };
            // Keys (0, 0), (1, 2), (3, 2) have segment slopes 2 and 0, so their tangents become 2,
            // 1 and 0.
            if (i == 0)
                m = slope(0, 1);
            else if (i == n - 1)
                m = slope(n - 2, n - 1);
            else
                m = 0.5f * (slope(i - 1, i) + slope(i, i + 1));
        }
        k.inTangent = k.outTangent = m;
    }
}

float KeyframeCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The two end checks leave time strictly inside the range, so the search finds a key that has
    // another before it, and it - 1 is valid.
    auto it =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    const float dt = b.time - a.time;
    const float u = (time - a.time) / dt;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1;
    const float h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2;
    const float h11 = u3 - u2;
    // Tangents are per unit of time while u runs from 0 to 1, hence the factor dt. Keys (0, 0) and
    // (2, 10) with tangents 5 give 1.25 + 5 - 1.25 = 5 at time 1.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void Curve::Track(float time) {
    minTime_ = std::min(minTime_, time);
    maxTime_ = std::max(maxTime_, time);
}

void Curve::AddKey(float time, const Vector3& v) {
    x.AddKey(time, v.x);
    y.AddKey(time, v.y);
    z.AddKey(time, v.z);
    Track(time);
}

void Curve::AddKey(float time, const Vector3& v, const Vector3& inT, const Vector3& outT) {
    x.AddKey(time, v.x, inT.x, outT.x);
    y.AddKey(time, v.y, inT.y, outT.y);
    z.AddKey(time, v.z, inT.z, outT.z);
    Track(time);
}

Vector3 Curve::Evaluate(float time) const {
    return {x.Evaluate(time), y.Evaluate(time), z.Evaluate(time)};
}

} // namespace engine
