#pragma once
// The missions as every room reports to them. TasksManager fills it.

#include "game/common/TaskTarget.h"

namespace engine {
class Transform;
}

namespace game {

class ITasksManager {
public:
    virtual ~ITasksManager() = default;
    /// Counts `magnitude` for every current mission listening to `target`, except the one with
    /// index `taskToIgnore` (-1: none).
    virtual void PlayerDidThis(TaskTarget target, int magnitude, int taskToIgnore = -1) = 0;
    /// Clears the progress of "in a row" missions of that target.
    virtual void RemoveProgressForThis(TaskTarget target) = 0;
    /// Whether a current mission listens to `target`.
    virtual bool HasActiveTarget(TaskTarget target) const = 0;
    /// The character landed (its OnLanding): clears "without touching the ground" progress.
    virtual void OnChangeIsCharacterOnGround(const engine::Transform& character) = 0;
    /// True when the HUD shows a new run; false when the run is over or left for the menu.
    virtual void SetInRun(bool inRun) = 0;
};

class NullTasksManager final : public ITasksManager {
public:
    void PlayerDidThis(TaskTarget, int, int) override {}
    void RemoveProgressForThis(TaskTarget) override {}
    bool HasActiveTarget(TaskTarget) const override { return false; }
    void OnChangeIsCharacterOnGround(const engine::Transform&) override {}
    void SetInRun(bool) override {}
};

} // namespace game
