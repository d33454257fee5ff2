/*
 * Produces repeatable random numbers from four 32-bit words of state. Seed fills the words,
 * NextU32 advances them, and the floats, ranges and points are all built on NextU32, so an extra
 * draw anywhere shifts what later callers of the same stream receive.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
// k must be 1..31; 0 would shift right by the full 32 bits, which is undefined.
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
uint32_t SplitMix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
} // namespace

void RandomStream::Seed(uint32_t seed) {
    uint64_t s = seed;
    for (auto& v : s_)
        v = SplitMix(s);
    // An all-zero state would stay zero forever, since the step only shifts, rotates and xors.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomStream::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

float RandomStream::value() {
    // 24 bits map exactly onto floats in [0, 1]; dividing by 2^24 - 1 makes 1 reachable.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales the draw by multiplying and keeping the high half: for Range(0, 10) a draw of
    // 0x80000000 gives 5. The result stays below max because the draw is below 2^32.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float RandomStream::Range(float min, float max) {
    return min + (max - min) * value();
}

Vector3 RandomStream::insideUnitSphere() {
    // Draws points in the enclosing cube until one falls inside the sphere, so the number of draws
    // used varies.
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector2 RandomStream::insideUnitCircle() {
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

RandomStream& Random::Stream() {
    static RandomStream stream(1);
    return stream;
}

} // namespace engine
