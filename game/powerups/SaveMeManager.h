#pragma once
// The key price of the next revive: 1 at the start of every run, doubled by each revive of the run.

#include <cstdint>
#include <limits>

namespace game {

class SaveMeManager {
public:
    static int32_t GetNumberOfKeysToSaveMe() { return _numberOfUsedKeysInCurrentRun; }
    /// Doubles the price; it stops at the largest power of two a 32-bit count holds (no player
    /// owns that many keys, so the offer is simply out of reach from there on).
    static void IncrementNumberOfUsedKeys() {
        if (_numberOfUsedKeysInCurrentRun <= 0)
            _numberOfUsedKeysInCurrentRun = 1;
        else if (_numberOfUsedKeysInCurrentRun <= std::numeric_limits<int32_t>::max() / 2)
            _numberOfUsedKeysInCurrentRun *= 2;
    }
    /// A new run, or an offer that ended without a revive.
    static void ResetSaveMeForNewRun() { _numberOfUsedKeysInCurrentRun = 1; }

private:
    // Despite its name, a price rather than a count.
    static inline int32_t _numberOfUsedKeysInCurrentRun = 1;
};

} // namespace game
