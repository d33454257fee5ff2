// Mission tables: the same text as a list of sets and as the template object.
#include "fuzz/FuzzSupport.h"
#include "game/powerups/TasksData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input input;
    const std::string text = fuzz::Text(data, size);
    const auto sets = game::TasksData::ParseTaskSets(text, "fuzz");
    (void)game::TasksData::ParseTaskSets(game::TasksData::TaskSetsToJson(sets), "fuzz");
    const auto templates = game::TasksData::ParseTemplates(text, "fuzz");
    (void)game::TasksData::ParseTemplates(game::TasksData::TemplatesToJson(templates), "fuzz");
    return 0;
}
