/*
 * Replaces the profile and the run behind the scoreboard with plain public fields. A test sets the
 * fields to steer what the scoreboard reads, then checks the counters to see which notifications
 * it sent.
 */
#pragma once
// Fakes of what the scoreboard reads: the profile and the run (missions: tests/support/RecordingTasks.h).

#include "game/powerups/GameStats.h"
#include "support/RecordingTasks.h"

#include <map>
#include <utility>
#include <vector>

namespace testing_support {

class FakeStatsProfile final : public game::GameStatsProfile {
public:
    int RawMultiplier() const override { return raw; }
    bool DoubleScore() const override { return doubleScore; }
    // Leaves multiplierChanges alone, so that counter shows just the explicit MultiplierChanged
    // calls.
    void SetDoubleScore(bool on) override { doubleScore = on; }
    bool HasDoubleCoins() const override { return doubleCoins; }
    float PowerupDuration(game::PropType t) const override {
        // Looks up with find because the method is const and operator[] would insert. A kind the
        // test hasn't listed lasts 0 seconds.
        auto it = durations.find(t);
        return it == durations.end() ? 0.0f : it->second;
    }
    void MultiplierChanged() override { ++multiplierChanges; }
    void CountPowerupPickup() override { ++powerupStats; }
    void CountKeyCollected() override { ++keyStats; }
    int raw = 1;
    bool doubleScore = false, doubleCoins = false;
    std::map<game::PropType, float> durations;
    int multiplierChanges = 0, powerupStats = 0, keyStats = 0;
};

class FakeStatsRun final : public game::GameStatsRun {
public:
    bool IsInFlypackMode() const override { return flying; }
    bool IsCharacterAboveGround() const override { return inAir; }
    int CharacterLane() const override { return lane; }
    bool flying = false, inAir = false;
    int lane = 1;
};

} // namespace testing_support
