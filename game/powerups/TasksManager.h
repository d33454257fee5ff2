#pragma once
// The missions manager: the current set of three missions, what every report adds to them, the
// progress that only counts within one run, and the move to the next set when all three are done
// (story sets once each, then the repeatable sets for ever, each completed repeatable set paying a
// super chest). The set number and the stored progress live in the profile; the run progress only
// here, and only while a run is on.

#include "engine/core/Event.h"
#include "game/common/ITasksManager.h"
#include "game/powerups/TasksData.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace game {

class PlayerInfo;

/// What the missions need of the screens and the run, filled by the composition root.
class TasksHost {
public:
    virtual ~TasksHost() = default;
    /// The pause screen is on top (a run abandoned from it completes no "stay below" mission).
    virtual bool IsPauseScreenOnTop() const = 0;
    /// Whole seconds since the character last changed lane.
    virtual int SecondsSinceLastLaneChange() const = 0;
    /// A repeatable set was completed: queue its super chest; `showNow` outside a run.
    virtual void QueueSuperChest(bool showNow) = 0;
};

/// One mission as a display shows it.
struct TaskInfo {
    Task task;
    TaskTemplate tmpl;
    int progress = 0;
    bool complete = false;
};

class TasksManager final : public ITasksManager {
public:
    /// Created on first use; a profile without a set yet starts set 0 with zero progress.
    static TasksManager& Instance();
    static bool Exists();

    /// The profile to read and write (null: PlayerInfo::Instance()); rebuilds the set list from the
    /// loaded tables and starts set 0 on a profile that has none. Nothing is read before this.
    void SetProfile(PlayerInfo* profile);
    /// Null puts the do-nothing host back.
    void SetHost(TasksHost* host);

    // ---- ITasksManager ----
    void PlayerDidThis(TaskTarget myTask, int magnitude, int taskToIgnore = -1) override;
    /// Every open mission listening to the kind goes back to 0 (a finished one stays finished).
    void RemoveProgressForThis(TaskTarget myTask) override;
    void OnChangeIsCharacterOnGround(const engine::Transform& character) override;
    /// Some current mission listens to the kind and is not finished yet.
    bool IsTaskTargetActive(TaskTarget target) const;
    bool HasActiveTarget(TaskTarget target) const override { return IsTaskTargetActive(target); }

    void ResetProgressForTaskIndex(int index);
    TaskInfo GetTaskInfo(int index) const;
    std::vector<TaskInfo> GetTaskInfo() const;

    int currentTaskSet() const;
    /// Ignored when equal; clamped to the sets there are; the new set starts with zero progress.
    void SetCurrentTaskSet(int value);
    int taskSetCount() const {
        currentSet();
        return static_cast<int>(sets_.size());
    }
    int taskSetStoryCount() const {
        currentSet();
        return storyCount_;
    }

    bool inRun() const { return currentRunProgress_.has_value(); }
    /// True (the HUD shows a new run): zeroed run progress. False (the run is over or left):
    /// "stay below" missions of the run are completed unless the pause screen is on top, the
    /// time in one lane is reported, and the run progress is dropped.
    void SetInRun(bool value) override;

    /// A set whose three missions are all done (left so by an older version) moves on by one.
    void EnsureValidTaskSet();

    /// The finished mission's short text, formatted with its goal.
    engine::Event<const std::string&> onTaskComplete;
    engine::Event<> onTaskSetComplete;

private:
    PlayerInfo& profile() const;
    TasksHost& host() const;
    /// Story sets then repeatable sets, from the loaded tables.
    void RebuildSets() const;
    const TaskSet* currentSet() const;
    const TaskTemplate& TemplateOf(int index) const;
    int Goal(int index) const;
    int Stored(int index) const;
    void Store(int index, int value);
    void CompleteTask(int index);
    int NextSet(int set) const;
    void StartSet(int set);
    void LogOutsideRun(TaskTarget target) const;

    PlayerInfo* profile_ = nullptr;
    TasksHost* host_ = nullptr;
    mutable std::vector<TaskSet> sets_;
    mutable int storyCount_ = 0;
    std::optional<std::array<int, 3>> currentRunProgress_;
};

} // namespace game
