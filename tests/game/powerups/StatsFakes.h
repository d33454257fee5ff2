#pragma once
// Recording fakes of what the scoreboard and the pickups talk to: missions, the profile, the run.

#include "game/common/ITasksManager.h"
#include "game/powerups/GameStats.h"

#include <map>
#include <utility>
#include <vector>

namespace testing_support {

class RecordingTasks final : public game::ITasksManager {
public:
    void PlayerDidThis(game::TaskTarget t, int magnitude, int) override {
        reports.emplace_back(t, magnitude);
    }
    void RemoveProgressForThis(game::TaskTarget t) override { cleared.push_back(t); }
    bool HasActiveTarget(game::TaskTarget t) const override { return activeTargets.count(t) > 0; }
    void OnChangeIsCharacterOnGround(const engine::Transform&) override {}
    void SetInRun(bool) override {}
    int Count(game::TaskTarget t) const {
        int n = 0;
        for (auto& r : reports)
            n += r.first == t;
        return n;
    }
    int Sum(game::TaskTarget t) const {
        int n = 0;
        for (auto& r : reports)
            if (r.first == t) n += r.second;
        return n;
    }
    std::vector<std::pair<game::TaskTarget, int>> reports;
    std::vector<game::TaskTarget> cleared;
    std::map<game::TaskTarget, bool> activeTargets;
};

class FakeStatsProfile final : public game::GameStatsProfile {
public:
    int RawMultiplier() const override { return raw; }
    bool DoubleScore() const override { return doubleScore; }
    void SetDoubleScore(bool on) override { doubleScore = on; }
    bool HasDoubleCoins() const override { return doubleCoins; }
    float PowerupDuration(game::PropType t) const override {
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
