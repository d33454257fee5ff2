#include "game/powerups/MaskedInt.h"

#include "engine/core/Log.h"

#include <chrono>

namespace game {
namespace {

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The key is not gameplay randomness: it must not draw from the seeded game stream (that would
// change the course a seed lays), and it should differ between processes.
uint64_t KeyState() {
    static uint64_t state =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        reinterpret_cast<uintptr_t>(&state);
    return SplitMix(state);
}

} // namespace

MaskedInt::MaskedInt(std::string what) : what_(std::move(what)) {
    Rekey(0);
}

void MaskedInt::Rekey(int32_t value) {
    const uint64_t k = KeyState();
    key_ = static_cast<uint32_t>(k);
    checkKey_ = static_cast<uint32_t>(k >> 32) | 1u;
    reported_ = false;
    Set(value);
}

uint32_t MaskedInt::Check(uint32_t plain) const {
    // Multiplying by an odd key and rotating ties the check to every bit of the value, so editing
    // the stored word alone (or both words by the same xor) does not yield a matching pair.
    uint32_t h = (plain ^ 0xA5A5A5A5u) * checkKey_;
    h = (h << 13) | (h >> 19);
    return h ^ key_;
}

void MaskedInt::Set(int32_t value) {
    const auto plain = static_cast<uint32_t>(value);
    stored_ = plain ^ key_;
    check_ = Check(plain);
}

int32_t MaskedInt::Get() const {
    const uint32_t plain = stored_ ^ key_;
    if (Check(plain) != check_) {
        if (!reported_) {
            reported_ = true;
            engine::Log::Warning("The masked ", what_, " does not decode; it reads as 0");
        }
        return 0;
    }
    return static_cast<int32_t>(plain);
}

} // namespace game
