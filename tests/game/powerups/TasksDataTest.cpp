/*
 * Checks how the mission tables are read from text resources and written back. The format is JSON
 * nested in strings: a task is an object dumped to a string, a set is a list of such strings
 * dumped again, and the file is a list of those. Tests build that nesting with the two helpers,
 * put it in the data directory, load it, and look at both the static tables and the log. Bad
 * entries are expected to be reported and dropped without losing their neighbours.
 */
#include "game/powerups/TasksData.h"

#include "game/common/GameDataJson.h"
#include "game/startup/TestDataDir.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using testing_support::DataDirFixture;

std::string TaskText(const char* type, int goal) {
    return Json({{"type", type}, {"goal", goal}}).dump();
}
// Dumps a list of already dumped tasks, so their quotes are escaped once here and once more when
// the set is placed in the outer document.
std::string Set(std::initializer_list<std::string> tasks) {
    return Json(std::vector<std::string>(tasks)).dump();
}

class TasksDataTest : public DataDirFixture {};

TEST_F(TasksDataTest, MissingFilesLogAndLeaveEmptyLists) {
    TasksData::LoadFiles();
    EXPECT_TRUE(TasksData::repeatableTasks().empty());
    EXPECT_TRUE(TasksData::singleuseTasks().empty());
    EXPECT_TRUE(TasksData::taskTemplates().empty());
    int notExist = 0;
    for (const auto& e : log.entries())
        if (e.text == "The file is not exist." && e.level == engine::LogLevel::Error) ++notExist;
    // Counts the entries instead of looking for one, since each of the three files must be
    // reported separately.
    EXPECT_EQ(notExist, 3);
}

TEST_F(TasksDataTest, SetsAreNestedStringsAndBadSetsAreSkipped) {
    Json sets = Json::array({
        Set({TaskText("EarnCoin", 500), TaskText("JumpSingleRun", 20), TaskText("TimeDeath", 10)}),
        Set({TaskText("EarnCoin", 5), TaskText("Jump", 2)}),                          // only two tasks
        Set({TaskText("EarnCoin", 5), TaskText("Teleport", 2), TaskText("Roll", 3)}), // not a task type
        "not a list",
        Set({TaskText("Score", 1000), TaskText("Roll", 3), TaskText("Jump", 4),
             TaskText("Jump", 9)}), // extra tasks ignored
    });
    data.Write("Text/Task/storylineTasks", sets.dump());
    const std::vector<TaskSet> story = TasksData::LoadTaskSets("storylineTasks");
    // The first and last of the five entries survive and close up, so story[1] is the fifth entry.
    // Its fourth task, Jump 9, is cut off, which leaves Jump 4 at index 2.
    ASSERT_EQ(story.size(), 2u);
    EXPECT_EQ(story[0][1].type, TaskType::JumpSingleRun);
    EXPECT_EQ(story[0][0].aim, 500);
    EXPECT_EQ(story[1][2].type, TaskType::Jump);
    EXPECT_EQ(story[1][2].aim, 4);
    EXPECT_TRUE(log.Contains("\"Teleport\" is not a task type"));
}

TEST_F(TasksDataTest, TemplatesReadTargetAndFlagsByName) {
    // The outer key picks the task type, while the inner taskTarget names the event to listen to.
    // The two are resolved separately, and a bad name has a different effect in each place.
    Json doc = {
        {"TimeDeath", Json({{"description", "D"},
                            {"taskTarget", "TimeDeath"},
                            {"singleRun", true},
                            {"completeIfLess", true}})
                          .dump()},
        {"GetExactlyAmountOfCoins",
         Json({{"taskTarget", "GetExactlyAmountOfCoins"}, {"completeIfEqual", true}}).dump()},
        {"Jump", Json({{"taskTarget", "Hop"}}).dump()},
        {"Flying", Json({{"taskTarget", "Jump"}}).dump()},
    };
    data.Write("Text/Task/taskTemplates", doc.dump());
    TasksData::LoadFiles();
    const auto& t = TasksData::taskTemplates();
    // Three of four remain: the row keyed "Flying" is dropped because its key is no task type,
    // while "Jump" is kept although its target is unknown.
    ASSERT_EQ(t.size(), 3u);
    const TaskTemplate* death = TasksData::FindTemplate(TaskType::TimeDeath);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->taskTarget, TaskTarget::TimeDeath);
    EXPECT_TRUE(death->singleRun && death->completeIfLess && !death->completeIfEqual);
    EXPECT_EQ(death->description, "D");
    EXPECT_TRUE(TasksData::FindTemplate(TaskType::GetExactlyAmountOfCoins)->completeIfEqual);
    // A target name that is no member leaves the template listening to nothing.
    EXPECT_EQ(TasksData::FindTemplate(TaskType::Jump)->taskTarget, TaskTarget::none);
    EXPECT_TRUE(log.Contains("\"Hop\" is not a member of TaskTarget"));
    EXPECT_TRUE(log.Contains("\"Flying\" is not a task type"));
}

TEST_F(TasksDataTest, WritingTheTablesGivesTheSameShape) {
    std::vector<TaskSet> sets = {{{{TaskType::EarnCoin, 100}, {TaskType::Jump, 10}, {TaskType::Roll, 5}}}};
    const std::string text = TasksData::TaskSetsToJson(sets);
    const Json doc = Json::parse(text);
    // Both levels must be strings, not nested arrays or objects; a plain nested document would
    // parse as JSON but break the format.
    ASSERT_TRUE(doc[0].is_string());
    const Json inner = Json::parse(doc[0].get<std::string>());
    ASSERT_TRUE(inner[0].is_string());
    // Compares parsed values, so the order in which the keys were written doesn't matter.
    EXPECT_EQ(Json::parse(inner[0].get<std::string>()), Json({{"type", "EarnCoin"}, {"goal", 100}}));
    const std::vector<TaskSet> back = TasksData::ParseTaskSets(text, "test");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0][2].type, TaskType::Roll);
    EXPECT_EQ(back[0][2].aim, 5);

    std::map<TaskType, TaskTemplate> templates;
    // The values are positional: four texts, the target, then three flags. The checks read the
    // last text and the first flag, so a field that is swapped or lost on the way shows up.
    templates[TaskType::StayInOneLane] = {"A", "B", "C", "D", TaskTarget::StayInOneLane, true, false, false};
    const auto again = TasksData::ParseTemplates(TasksData::TemplatesToJson(templates), "test");
    ASSERT_EQ(again.count(TaskType::StayInOneLane), 1u);
    EXPECT_EQ(again.at(TaskType::StayInOneLane).ultraShortDescriptionSingle, "D");
    EXPECT_EQ(again.at(TaskType::StayInOneLane).taskTarget, TaskTarget::StayInOneLane);
    EXPECT_TRUE(again.at(TaskType::StayInOneLane).singleRun);
}

} // namespace
} // namespace game
