/*
 * Follows the three missions of the profile's current set from event reports to completion and on
 * to the next set. PlayerDidThis checks a report against each mission's template and hands a met
 * goal to CompleteTask, which starts another set once all three are done. The profile holds
 * lasting progress and finished goals; unfinished single-run progress lives in
 * currentRunProgress_, which exists only during a run. PlayerDidThis and CompleteTask call each
 * other, so the set can change in the middle of a report. Store the goal before calling
 * CompleteTask, which reads the stored counts.
 */
#include "game/powerups/TasksManager.h"

#include "engine/assets/Strings.h"
#include "engine/core/Enum.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "game/meta/PlayerInfo.h"

#include <algorithm>
#include <climits>
#include <memory>

// Sections: instance / reports / completion / queries / run mode

namespace game {
namespace {

// Used by host() when no host is set, so callers need no null check; super chest requests are then
// dropped.
class NullTasksHost final : public TasksHost {
public:
    bool IsPauseScreenOnTop() const override { return false; }
    int SecondsSinceLastLaneChange() const override { return 0; }
    void QueueSuperChest(bool) override {}
};

NullTasksHost& NoHost() {
    static NullTasksHost none;
    return none;
}

// One holder outside the class lets Exists look for the manager without creating it.
std::unique_ptr<TasksManager>& TheTasksManager() {
    static std::unique_ptr<TasksManager> p;
    return p;
}

// Its target is none, which PlayerDidThis skips, so a mission without a template takes no reports.
const TaskTemplate& NoTemplate() {
    static const TaskTemplate none;
    return none;
}

/// Progress is a 32-bit count in the profile; a huge report must not wrap it negative.
int SaturatedAdd(int a, int b) {
    // Added in 64 bits, so the sum itself cannot overflow before it is clamped: 2147483647 + 1
    // stays 2147483647.
    const long long v = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::string Format(const std::string& text, int goal) {
    std::string out = text;
    const std::string n = std::to_string(goal);
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + n.size()))
        out.replace(at, 3, n);
    return out;
}

} // namespace

// ---- Instance ----

TasksManager& TasksManager::Instance() {
    auto& p = TheTasksManager();
    if (!p) {
        // The reset may destroy the manager and a later call build another, but the reset itself
        // is registered once.
        static const bool registered = [] {
            engine::RegisterSingletonReset([] { TheTasksManager().reset(); });
            return true;
        }();
        (void)registered;
        // Stored before SetProfile runs, so a nested call to Instance during the set-up finds this
        // manager and does not build a second.
        p = std::make_unique<TasksManager>();
        p->SetProfile(nullptr);
    }
    return *p;
}

bool TasksManager::Exists() {
    return TheTasksManager() != nullptr;
}

void TasksManager::SetProfile(PlayerInfo* profile) {
    profile_ = profile;
    RebuildSets();
    if (this->profile().currentTaskSet() < 0) StartSet(0);
}

void TasksManager::SetHost(TasksHost* host) {
    host_ = host;
}

PlayerInfo& TasksManager::profile() const {
    return profile_ ? *profile_ : PlayerInfo::Instance();
}

// Story sets come first, so a number below storyCount_ is a story set: with 2 story and 3
// repeatable sets, 0 and 1 are story, 2 to 4 repeatable. A rebuild invalidates pointers that
// currentSet returned earlier.
void TasksManager::RebuildSets() const {
    sets_ = TasksData::singleuseTasks();
    storyCount_ = static_cast<int>(sets_.size());
    const auto& rep = TasksData::repeatableTasks();
    sets_.insert(sets_.end(), rep.begin(), rep.end());
}

const TaskSet* TasksManager::currentSet() const {
    // The tables are read by the start-up sequence, which may come after the first use.
    if (sets_.size() != TasksData::singleuseTasks().size() + TasksData::repeatableTasks().size())
        RebuildSets();
    const int s = profile().currentTaskSet();
    if (s < 0 || s >= static_cast<int>(sets_.size())) return nullptr;
    return &sets_[static_cast<size_t>(s)];
}

// index is not checked here; callers must pass 0 to 2.
const TaskTemplate& TasksManager::TemplateOf(int index) const {
    const TaskSet* set = currentSet();
    if (!set) return NoTemplate();
    const TaskTemplate* t = TasksData::FindTemplate((*set)[static_cast<size_t>(index)].type);
    return t ? *t : NoTemplate();
}

int TasksManager::Goal(int index) const {
    const TaskSet* set = currentSet();
    return set ? (*set)[static_cast<size_t>(index)].aim : 0;
}

int TasksManager::Stored(int index) const {
    return profile().GetCurrentTaskProgress(index);
}

void TasksManager::Store(int index, int value) {
    profile().SetCurrentTaskProgress(index, value);
}

void TasksManager::StartSet(int set) {
    PlayerInfo& p = profile();
    if (p.currentTaskSet() == set) {
        // The profile ignores a set it already has; a cycle of one repeatable set still starts over.
        for (int i = 0; i < 3; ++i)
            p.SetCurrentTaskProgress(i, 0);
        p.TriggerOnScoreMultiplierChanged();
        return;
    }
    p.InitCurrentTaskSet(set, 3, true);
}

// ---- Reports ----

void TasksManager::LogOutsideRun(TaskTarget target) const {
    engine::Log::Info("_currentRunProgress is null - PlayerDidThis called outside a run for a singleRun task "
                      "with TaskTarget: ",
                      engine::EnumName(target));
}

void TasksManager::PlayerDidThis(TaskTarget myTask, int magnitude, int taskToIgnore) {
    const TaskSet* set = currentSet();
    if (!set) return;
    const int setNumber = profile().currentTaskSet();
    for (int i = 0; i < 3; ++i) {
        // A completion inside this loop can move to the next set: the report belongs to the old one.
        if (profile().currentTaskSet() != setNumber) return;
        if (i == taskToIgnore) continue;
        const TaskTemplate& t = TemplateOf(i);
        if (t.taskTarget != myTask || t.taskTarget == TaskTarget::none) continue;
        if (t.singleRun && !inRun()) {
            LogOutsideRun(myTask);
            continue;
        }
        const int goal = Goal(i);
        // For a single-run mission the stored count only tells whether it is finished; the running
        // count is read below. A goal of 0 counts as finished from the start.
        const int stored = Stored(i);
        // A mission completes once: a finished one takes no more reports until its set changes.
        if (stored >= goal) continue;
        int p = stored;
        if (t.singleRun && inRun()) p = (*currentRunProgress_)[i];
        int v = SaturatedAdd(p, magnitude);

        if (t.completeIfLess) {
            if (v <= goal) {
                if (t.singleRun && inRun()) (*currentRunProgress_)[i] = v;
                Store(i, goal);
                CompleteTask(i);
            } else if (t.singleRun) {
                (*currentRunProgress_)[i] = v;
            } else {
                Store(i, v);
            }
        } else if (t.completeIfEqual) {
            // This target reports a total, not a step, so it replaces the sum: with a goal of 20,
            // a report of 20 completes the mission and 21 does not.
            if (myTask == TaskTarget::GetExactlyAmountOfCoins) v = magnitude;
            if (v == goal) {
                Store(i, goal);
                CompleteTask(i);
            }
        } else if (v >= goal) {
            // The goal is stored, not the sum: 3 stored plus a report of 4 towards a goal of 5
            // saves 5, not 7.
            Store(i, goal);
            CompleteTask(i);
        } else if (t.singleRun) {
            (*currentRunProgress_)[i] = v;
        } else {
            Store(i, v);
            if (inRun()) (*currentRunProgress_)[i] = v;
        }
    }
}

void TasksManager::RemoveProgressForThis(TaskTarget myTask) {
    if (!currentSet()) return;
    for (int i = 0; i < 3; ++i) {
        if (TemplateOf(i).taskTarget != myTask) continue;
        // Clearing a finished "in a row" mission would take back a completion already paid.
        if (Stored(i) >= Goal(i)) continue;
        Store(i, 0);
        if (inRun()) (*currentRunProgress_)[i] = 0;
    }
}

// Unlike RemoveProgressForThis, this also clears a finished mission.
void TasksManager::ResetProgressForTaskIndex(int index) {
    if (index < 0 || index > 2) return;
    Store(index, 0);
    if (inRun()) (*currentRunProgress_)[index] = 0;
}

void TasksManager::OnChangeIsCharacterOnGround(const engine::Transform& character) {
    // Only a height under 1 counts as touching the ground; landing on something at height 3 keeps
    // the coin count.
    if (character.localPosition().y < 1.0f) RemoveProgressForThis(TaskTarget::EarnCoinWithoutTouchingGround);
}

// ---- Completion ----

void TasksManager::CompleteTask(int index) {
    const TaskTemplate& t = TemplateOf(index);
    const int goal = Goal(index);
    const std::string& key = goal == 1 ? t.ultraShortDescriptionSingle : t.ultraShortDescription;
    onTaskComplete.Invoke(Format(key.empty() ? std::string() : engine::Strings::Get(key), goal));
    PlayerInfo& p = profile();
    // Counts single missions, so it goes up before the check for a finished set.
    p.stats().Add(Stat::TaskCompleted, 1);
    for (int i = 0; i < 3; ++i)
        if (Stored(i) < Goal(i)) return;

    // Kept in a local because StartSet below changes the profile's number, while the chest and
    // NextSet need the finished one.
    const int set = p.currentTaskSet();
    PlayerDidThis(TaskTarget::TaskSet, 1);
    // The counters belong to slots, not missions; left as they are, the next set's missions would
    // inherit them.
    if (inRun()) currentRunProgress_->fill(0);
    // Only repeatable sets queue a chest; the argument is true when the set was finished outside a
    // run.
    if (set >= storyCount_) host().QueueSuperChest(!inRun());
    p.SetTaskCompletedSum(p.taskCompletedSum() + 1);
    StartSet(NextSet(set));
    onTaskSetComplete.Invoke();
    // Reported after StartSet, so it counts for the new set; a mission there that asks for one
    // such report completes at once in a nested CompleteTask.
    PlayerDidThis(TaskTarget::ReachTaskSet, 1);
}

int TasksManager::NextSet(int set) const {
    const int next = set + 1;
    if (next < taskSetCount()) return next;
    // With 2 story and 3 repeatable sets, set 4 is the last: 4 - 3 + 1 = 2, the first repeatable
    // one.
    const int repeatable = taskSetCount() - storyCount_;
    // After the last set: the first repeatable one (or the start, with no repeatable sets at all).
    return repeatable > 0 ? std::max(0, set - repeatable + 1) : 0;
}

// ---- Queries ----

TaskInfo TasksManager::GetTaskInfo(int index) const {
    TaskInfo info;
    const TaskSet* set = currentSet();
    if (!set || index < 0 || index > 2) return info;
    info.task = (*set)[static_cast<size_t>(index)];
    info.tmpl = TemplateOf(index);
    info.progress = Stored(index);
    // Decided from the stored count before the run's count may replace it below; a finished
    // mission keeps showing its stored count.
    info.complete = info.progress >= info.task.aim;
    if (info.tmpl.singleRun && !info.complete && inRun()) info.progress = (*currentRunProgress_)[index];
    return info;
}

std::vector<TaskInfo> TasksManager::GetTaskInfo() const {
    std::vector<TaskInfo> all;
    if (!currentSet()) return all;
    for (int i = 0; i < 3; ++i)
        all.push_back(GetTaskInfo(i));
    return all;
}

bool TasksManager::IsTaskTargetActive(TaskTarget target) const {
    if (!currentSet()) return false;
    for (int i = 0; i < 3; ++i)
        if (TemplateOf(i).taskTarget == target && Stored(i) < Goal(i)) return true;
    return false;
}

int TasksManager::currentTaskSet() const {
    return profile().currentTaskSet();
}

void TasksManager::SetCurrentTaskSet(int value) {
    // Asking for the set already running must not reach StartSet, which would zero its progress.
    if (value == currentTaskSet()) return;
    if (taskSetCount() == 0) return;
    StartSet(std::clamp(value, 0, taskSetCount() - 1));
}

void TasksManager::EnsureValidTaskSet() {
    const int set = currentTaskSet();
    // With no tables loaded, a number of 0 or more is left alone, so the player's place is not
    // lost before they are read. The inner max keeps the upper bound from falling below 0, which
    // std::clamp does not allow.
    if (set < 0 || (taskSetCount() > 0 && set >= taskSetCount())) {
        StartSet(std::clamp(set, 0, std::max(0, taskSetCount() - 1)));
        return;
    }
    if (!currentSet()) return;
    // A set whose stored counts already meet all goals is passed over without the stats, events or
    // chest of CompleteTask.
    for (int i = 0; i < 3; ++i)
        if (Stored(i) < Goal(i)) return;
    StartSet(NextSet(set));
}

// ---- Run mode ----

void TasksManager::SetInRun(bool value) {
    if (value) {
        currentRunProgress_ = std::array<int, 3>{0, 0, 0};
        return;
    }
    if (!inRun()) return;
    // With the pause screen on top, missions of staying under a limit are not completed at the end
    // of the run.
    if (!host().IsPauseScreenOnTop() && currentSet()) {
        const int setNumber = currentTaskSet();
        // Stops as soon as a completion changes the set, since the new missions were not played in
        // this run.
        for (int i = 0; i < 3 && currentTaskSet() == setNumber && inRun(); ++i) {
            const TaskTemplate& t = TemplateOf(i);
            if (!t.singleRun || !t.completeIfLess) continue;
            if (Stored(i) >= Goal(i) || (*currentRunProgress_)[i] >= Goal(i)) continue;
            Store(i, Goal(i));
            CompleteTask(i);
        }
    }
    // Sent before the run counters go, as a single-run mission takes no report without them; what
    // is left of an unfinished streak is then cleared.
    PlayerDidThis(TaskTarget::StayInOneLane, host().SecondsSinceLastLaneChange());
    RemoveProgressForThis(TaskTarget::StayInOneLane);
    currentRunProgress_.reset();
}

TasksHost& TasksManager::host() const {
    return host_ ? *host_ : NoHost();
}

} // namespace game
