#pragma once
// The recording missions manager: every report in order, every cleared target, the landings it
// was told of. `activeTargets` decides which targets count as running missions.

#include "engine/core/Transform.h"
#include "game/common/ITasksManager.h"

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
    bool HasActiveTarget(game::TaskTarget t) const override {
        auto it = activeTargets.find(t);
        return it != activeTargets.end() && it->second;
    }
    void OnChangeIsCharacterOnGround(const engine::Transform&) override { ++groundings; }
    void SetInRun(bool on) override { inRun.push_back(on); }

    /// How many reports named `t`.
    int Count(game::TaskTarget t) const {
        int n = 0;
        for (const auto& r : reports)
            n += r.first == t;
        return n;
    }
    /// The magnitudes reported for `t`, summed.
    int Sum(game::TaskTarget t) const {
        int n = 0;
        for (const auto& r : reports)
            if (r.first == t) n += r.second;
        return n;
    }

    std::vector<std::pair<game::TaskTarget, int>> reports;
    std::vector<game::TaskTarget> cleared;
    std::map<game::TaskTarget, bool> activeTargets;
    int groundings = 0;
    std::vector<bool> inRun;
};

} // namespace testing_support
