#pragma once
// The missions popup ("Task_Popup"): the current set's three missions, each with its text, a bar
// and its progress (a finished one says so), and the set number with the multiplier it earns.
// Opened from the main menu and from the pause screen.

#include "engine/ui/UILabel.h"
#include "engine/ui/UIProgressBar.h"
#include "game/meta/UIBaseScreen.h"

#include <array>
#include <string>

namespace game {

struct TaskInfo;

class TaskPopup : public UIBaseScreen {
public:
    struct Row {
        engine::UILabel* text = nullptr;
        engine::UILabel* progress = nullptr;
        engine::UIProgressBar* bar = nullptr;
    };
    /// The mission's text as the list shows it (the single form for a goal of 1).
    static std::string Describe(const TaskInfo& info);

    std::array<Row, 3> rows;
    engine::UILabel* setLabel = nullptr;

    void Init() override;
    void Show() override;
    const char* TypeName() const override { return "TaskPopup"; }
};

} // namespace game
