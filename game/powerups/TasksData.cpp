/*
 * Turns the JSON mission files into the static tables, and writes such tables back to JSON text.
 * Loading from a resource and parsing from a string meet in SetsFrom and TemplatesFrom, so both
 * routes obey the same checks. A bad set or template is logged and dropped while the others are
 * kept, and a document that cannot be read gives an empty result. LoadFiles replaces the three
 * tables and Clear empties them, so pointers from FindTemplate must not be kept across either
 * call.
 */
#include "game/powerups/TasksData.h"

#include "engine/core/Log.h"
#include "game/common/GameDataJson.h"

namespace game {
namespace {
using gamedata::JsonKind;

// doc is filled only on success, and callers use the returned path just as the sign of it. Missing
// and empty files are logged here; other failures return without a message from this function.
std::optional<std::string> ReadTaskFile(const std::string& path, JsonKind kind, Json& doc) {
    gamedata::LoadedResource r = gamedata::LoadResource(path, kind);
    if (r.failure == gamedata::LoadFailure::Missing || r.failure == gamedata::LoadFailure::Empty) {
        engine::Log::Error("The file is not exist.");
        return std::nullopt;
    }
    if (!r) return std::nullopt;
    doc = std::move(r.doc);
    return path;
}

// Reads one task into out; false makes SetsFrom drop the whole set. The type none is refused
// although it is a valid enum name. A goal of 0 passes, a negative one does not.
bool ParseTask(const Json& value, Task& out, const std::string& file, const std::string& entry) {
    const std::optional<Json> obj = gamedata::Nested(value, JsonKind::Object);
    if (!obj) {
        engine::Log::Warning(file, ": ", entry, ": a task must be a JSON object {\"type\", \"goal\"}");
        return false;
    }
    gamedata::FieldReader f(*obj, file, entry);
    std::string typeName;
    f.Text("type", typeName);
    const std::optional<TaskType> type = engine::EnumParse<TaskType>(typeName);
    if (!type || *type == TaskType::none) {
        f.Bad("type", "\"" + typeName + "\" is not a task type");
        return false;
    }
    out.type = *type;
    out.aim = 0;
    f.Int("goal", out.aim);
    if (out.aim < 0) {
        f.Bad("goal", "must not be negative");
        return false;
    }
    return true;
}

// A set's number is its position in the result, so a dropped set moves the later ones down: if set
// 1 of 0 to 3 is bad, the file's sets 2 and 3 become 1 and 2. The log keeps the file's numbering.
std::vector<TaskSet> SetsFrom(const Json& doc, const std::string& file) {
    std::vector<TaskSet> sets;
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string entry = "set " + std::to_string(i);
        const std::optional<Json> list = gamedata::Nested(doc[i], JsonKind::Array);
        if (!list || list->size() < 3) {
            engine::Log::Warning(file, ": ", entry, ": a set must be a list of three tasks; skipped");
            continue;
        }
        TaskSet set;
        bool ok = true;
        // Takes the first three entries and ignores the rest of a longer list. It stops at the
        // first bad task, so later faults in the same set are not logged.
        for (size_t t = 0; t < 3 && ok; ++t)
            ok = ParseTask((*list)[t], set[t], file, entry + " task " + std::to_string(t));
        if (ok)
            sets.push_back(set);
        else
            engine::Log::Warning(file, ": ", entry, ": skipped");
    }
    return sets;
}

std::map<TaskType, TaskTemplate> TemplatesFrom(const Json& doc, const std::string& file) {
    std::map<TaskType, TaskTemplate> out;
    for (const auto& [key, value] : doc.items()) {
        const std::optional<TaskType> type = engine::EnumParse<TaskType>(key);
        if (!type) {
            engine::Log::Warning(file, ": \"", key, "\" is not a task type; skipped");
            continue;
        }
        const std::optional<Json> obj = gamedata::Nested(value, JsonKind::Object);
        if (!obj) {
            engine::Log::Warning(file, ": ", key, ": the template must be a JSON object; skipped");
            continue;
        }
        // Starts from the struct's defaults, so nothing carries over from the key before.
        TaskTemplate t;
        gamedata::FieldReader f(*obj, file, key);
        f.Text("description", t.description);
        f.Text("descriptionSingle", t.descriptionSingle);
        f.Text("ultraShortDescription", t.ultraShortDescription);
        f.Text("ultraShortDescriptionSingle", t.ultraShortDescriptionSingle);
        f.Enum("taskTarget", t.taskTarget, TaskTarget::none);
        f.Bool("singleRun", t.singleRun);
        f.Bool("completeIfLess", t.completeIfLess);
        f.Bool("completeIfEqual", t.completeIfEqual);
        out[*type] = std::move(t);
    }
    return out;
}
} // namespace

std::vector<TaskSet> TasksData::LoadTaskSets(const std::string& name) {
    Json doc;
    const std::string path = kFolder + name;
    if (!ReadTaskFile(path, JsonKind::Array, doc)) return {};
    return SetsFrom(doc, path);
}

std::map<TaskType, TaskTemplate> TasksData::LoadTemplates() {
    Json doc;
    // Both parts are C strings; one has to become a std::string before + can join them.
    const std::string path = std::string(kFolder) + kTemplates;
    if (!ReadTaskFile(path, JsonKind::Object, doc)) return {};
    return TemplatesFrom(doc, path);
}

// Each loader returns a new container, so a failed read leaves its table empty instead of keeping
// the old rows.
void TasksData::LoadFiles() {
    repeatableTasks_ = LoadTaskSets(kRepeatable);
    singleuseTasks_ = LoadTaskSets(kStory);
    taskTemplates_ = LoadTemplates();
}

std::vector<TaskSet> TasksData::ParseTaskSets(const std::string& text, const std::string& file) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value and
    // ends as an empty list.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) return {};
    return SetsFrom(doc, file);
}

std::map<TaskType, TaskTemplate> TasksData::ParseTemplates(const std::string& text, const std::string& file) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return {};
    return TemplatesFrom(doc, file);
}

// Each level is dumped to text before it goes into the next: a task is a string in its list, and
// the list is a string in the outer array. The reading side passes the same levels through
// gamedata::Nested.
std::string TasksData::TaskSetsToJson(const std::vector<TaskSet>& sets) {
    Json doc = Json::array();
    for (const TaskSet& set : sets) {
        Json list = Json::array();
        for (const Task& t : set)
            list.push_back(Json{{"type", engine::EnumName(t.type)}, {"goal", t.aim}}.dump());
        doc.push_back(list.dump());
    }
    return doc.dump(2);
}

std::string TasksData::TemplatesToJson(const std::map<TaskType, TaskTemplate>& templates) {
    Json doc = Json::object();
    for (const auto& [type, t] : templates) {
        Json j = {{"description", t.description},
                  {"descriptionSingle", t.descriptionSingle},
                  {"ultraShortDescription", t.ultraShortDescription},
                  {"ultraShortDescriptionSingle", t.ultraShortDescriptionSingle},
                  {"taskTarget", engine::EnumName(t.taskTarget)},
                  {"singleRun", t.singleRun},
                  {"completeIfLess", t.completeIfLess},
                  {"completeIfEqual", t.completeIfEqual}};
        // The template goes in as a string of JSON, not as a nested object, under the type's name,
        // which TemplatesFrom parses back.
        doc[engine::EnumName(type)] = j.dump();
    }
    return doc.dump(2);
}

const TaskTemplate* TasksData::FindTemplate(TaskType type) {
    const auto it = taskTemplates_.find(type);
    return it == taskTemplates_.end() ? nullptr : &it->second;
}

void TasksData::Clear() {
    taskTemplates_.clear();
    singleuseTasks_.clear();
    repeatableTasks_.clear();
}

} // namespace game
