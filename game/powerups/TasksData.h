#pragma once
// The mission tables: one template per task type, the story sets (each used once) and the
// repeatable sets (cycled for ever). Read once at start-up from "Text/Task/".

#include "game/common/TaskTarget.h"
#include "game/powerups/TaskType.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace game {

/// One mission of a set.
struct Task {
    TaskType type = TaskType::none;
    int aim = 0; ///< the goal ("goal" in the files)
};

using TaskSet = std::array<Task, 3>;

struct TaskTemplate {
    std::string description;       ///< language key; "{0}" takes the goal
    std::string descriptionSingle; ///< used when the goal is 1
    std::string ultraShortDescription;
    std::string ultraShortDescriptionSingle;
    TaskTarget taskTarget = TaskTarget::none; ///< the event kind the mission listens to
    bool singleRun = false;                   ///< progress counts within one run only
    bool completeIfLess = false;              ///< done when the value stays at or below the goal
    bool completeIfEqual = false;             ///< done when the value equals the goal exactly
};

class TasksData {
public:
    static inline const char* kFolder = "Text/Task/";
    static inline const char* kTemplates = "taskTemplates";
    static inline const char* kStory = "storylineTasks";
    static inline const char* kRepeatable = "repeatableTasks";

    static std::map<TaskType, TaskTemplate>& taskTemplates() { return taskTemplates_; }
    static std::vector<TaskSet>& singleuseTasks() { return singleuseTasks_; }
    static std::vector<TaskSet>& repeatableTasks() { return repeatableTasks_; }

    /// Repeatable sets, then story sets, then templates. A missing file logs "The file is not exist."
    /// and leaves its list empty.
    static void LoadFiles();
    /// Reads "Text/Task/" + name as a list of sets; sets that do not hold three tasks are skipped.
    static std::vector<TaskSet> LoadTaskSets(const std::string& name);
    static std::map<TaskType, TaskTemplate> LoadTemplates();

    static std::vector<TaskSet> ParseTaskSets(const std::string& text, const std::string& file);
    static std::map<TaskType, TaskTemplate> ParseTemplates(const std::string& text, const std::string& file);
    static std::string TaskSetsToJson(const std::vector<TaskSet>& sets);
    static std::string TemplatesToJson(const std::map<TaskType, TaskTemplate>& templates);

    /// The template of a type, or nullptr.
    static const TaskTemplate* FindTemplate(TaskType type);
    static void Clear();

private:
    static inline std::map<TaskType, TaskTemplate> taskTemplates_;
    static inline std::vector<TaskSet> singleuseTasks_;
    static inline std::vector<TaskSet> repeatableTasks_;
};

} // namespace game
