/*
 * Fills the labels and bars of the missions popup from TasksManager. Init looks the widgets up by
 * path and must run before Show can write to them; a widget that is not found stays null and is
 * passed over. Show takes a fresh copy of the mission state at each opening.
 */
#include "game/powerups/TaskPopup.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/TasksManager.h"

#include <algorithm>

namespace game {
namespace {
// The search resumes behind the inserted text, so a replacement that contains the searched text
// cannot loop for ever.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}
} // namespace

std::string TaskPopup::Describe(const TaskInfo& info) {
    const std::string& key = info.task.aim == 1 && !info.tmpl.descriptionSingle.empty()
                                 ? info.tmpl.descriptionSingle
                                 : info.tmpl.description;
    // Without a language key the type's own name is shown instead of a blank row.
    if (key.empty()) return engine::EnumName(info.task.type);
    return Replace(engine::Strings::Get(key), "{0}", std::to_string(info.task.aim));
}

void TaskPopup::Init() {
    auto find = [this](const std::string& path) -> engine::GameObject* {
        engine::Transform* t = transform().Find(path);
        return t ? t->gameObject() : nullptr;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows count from 0 and the scene's objects from 1: rows[0] takes its label from
        // "Panel/Task1/Text".
        const std::string base = "Panel/Task" + std::to_string(i + 1) + "/";
        if (auto* g = find(base + "Text")) rows[i].text = g->GetComponent<engine::UILabel>();
        if (auto* g = find(base + "Progress")) rows[i].progress = g->GetComponent<engine::UILabel>();
        if (auto* g = find(base + "Bar")) rows[i].bar = g->GetComponent<engine::UIProgressBar>();
    }
    if (auto* g = find("Panel/Set")) setLabel = g->GetComponent<engine::UILabel>();
}

void TaskPopup::Show() {
    UIBaseScreen::Show();
    KrellSdk& sdk = KrellSdk::Instance();
    sdk.ShowAd(sdk.M_CUSTOM);
    TasksManager& tasks = TasksManager::Instance();
    const std::vector<TaskInfo> infos = tasks.GetTaskInfo();
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& r = rows[i];
        // With no current set the list is empty, so all rows are blanked and nothing from an
        // earlier opening stays.
        if (i >= infos.size()) {
            if (r.text) r.text->SetText(" ");
            if (r.progress) r.progress->SetText(" ");
            if (r.bar) r.bar->value = 0.0f;
            continue;
        }
        const TaskInfo& info = infos[i];
        if (r.text) r.text->SetText(Describe(info));
        // Progress is capped for display: 7 towards a goal of 5 reads "5 / 5" and fills the bar.
        const int shown = std::min(info.progress, info.task.aim);
        if (r.progress)
            r.progress->SetText(info.complete
                                    ? engine::Strings::Get("TASK_POPUP_DONE")
                                    : std::to_string(shown) + " / " + std::to_string(info.task.aim));
        // A goal of 0 leaves the bar empty and avoids dividing by zero.
        if (r.bar) r.bar->value = info.task.aim > 0 ? static_cast<float>(shown) / info.task.aim : 0.0f;
    }
    if (setLabel) {
        // Sets are numbered from 0 inside, so set 0 is shown as 1.
        const std::string set = std::to_string(tasks.currentTaskSet() + 1);
        const std::string mult = std::to_string(PlayerInfo::Instance().rawMultiplier());
        setLabel->SetText(Replace(Replace(engine::Strings::Get("TASK_POPUP_SET"), "{0}", set), "{1}", mult));
    }
}

namespace {
const bool kTaskPopupRegistered = [] {
    engine::ComponentRegistry::Declare<TaskPopup>("TaskPopup");
    return true;
}();
} // namespace

} // namespace game
