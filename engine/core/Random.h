#pragma once
// The one seedable random stream of game code (xoshiro128**). Never use rand() or
// std::random_device in gameplay: a seed must always give the same run.

#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

class RandomStream {
public:
    explicit RandomStream(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextU32();
    /// Uniform in [0, 1].
    float value();
    /// Integer in [min, max); returns min when max <= min.
    int Range(int min, int max);
    /// Float in [min, max] (both ends included).
    float Range(float min, float max);
    Vector3 insideUnitSphere();
    Vector2 insideUnitCircle();

private:
    uint32_t s_[4] = {};
};

/// The global stream.
class Random {
public:
    static void InitState(uint32_t seed) { Stream().Seed(seed); }
    static float value() { return Stream().value(); }
    static int Range(int min, int max) { return Stream().Range(min, max); }
    static float Range(float min, float max) { return Stream().Range(min, max); }
    static Vector3 insideUnitSphere() { return Stream().insideUnitSphere(); }
    static Vector2 insideUnitCircle() { return Stream().insideUnitCircle(); }
    static RandomStream& Stream();
};

} // namespace engine
