#pragma once
// The daily challenge screen: the word with its collected letters, the five-day reward ladder,
// today's state and the time left until the next word.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/render/Color.h"
#include "game/meta/UIBaseScreen.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class UILabel;
class UIPanel;
class UIWidget;
} // namespace engine

namespace game {

class PlayerInfo;

/// One step of the ladder on the screen.
class DayHelper : public engine::Component {
public:
    RW_ENUM_NESTED(DayType, _notset = 0, regular = 1, lastDay = 2)

    /// What a refresh shows, worked out apart from the widgets so it can be checked alone.
    struct Look {
        bool backgroundInactive = false;
        std::string dayKey; ///< language key of the day label
        int dayNumber = 0;  ///< appended after the key's text when not 0 ("DAY 3")
        bool active = false;
        bool checkMark = false;
        bool checkBackLabel = false;
        bool rewardLabel = true;
    };

    DayType dayType = DayType::_notset;
    bool ForceActive = false;
    bool UnlockColors = false;
    int _dayIndex = -1;
    engine::Color ActiveDayColor{1.0f, 0.81f, 0.25f, 1.0f};
    engine::Color InactiveDayColor{0.76f, 0.81f, 0.86f, 1.0f};
    engine::Color ActiveLastDayBackgroundColor{0.85f, 0.55f, 0.1f, 1.0f};
    engine::Color InactiveLastDayBackgroundColor{0.3f, 0.33f, 0.38f, 1.0f};

    engine::UIPanel* background = nullptr;
    engine::UILabel* dayLabel = nullptr;
    engine::UILabel* rewardLabel = nullptr;
    engine::UILabel* checkBackLabel = nullptr;
    engine::UIWidget* checkMark = nullptr;
    engine::UIWidget* backgroundInactive = nullptr;

    void Init(int index);
    /// `a`: days in a row clamped to 0..5, less one when the word was completed today.
    static std::optional<Look> Compute(DayType type, int index, int a, bool completedToday, bool forceActive);
    void RefreshDay(int daysInRow, bool completedToday);
    const char* TypeName() const override { return "DayHelper"; }
};

/// The word's label: collected letters in the active colour, the others in the inactive one.
class DailyChallengeColorChanger : public engine::Behaviour {
public:
    engine::Color activeColor{1.0f, 0.81f, 0.25f, 1.0f};
    engine::Color inactiveColor{0.45f, 0.5f, 0.56f, 1.0f};
    engine::UILabel* label = nullptr;
    /// "[ffcf40]T [-][737f8f]R[-]" style text for a word and its mask.
    static std::string Build(const std::string& word, int32_t mask, const engine::Color& active,
                             const engine::Color& inactive);
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    const char* TypeName() const override { return "DailyChallengeColorChanger"; }

private:
    void Refresh();
    std::string word_;
    int32_t mask_ = -1;
};

/// The time left of today's word, "prefix HH:MM:SS".
class UIDailyTimer : public engine::Behaviour {
public:
    std::string prefix;
    engine::UILabel* label = nullptr;
    static std::string Format(const std::string& prefix, double secondsLeft);
    void Update() override;
    const char* TypeName() const override { return "UIDailyTimer"; }

private:
    long long shown_ = -1;
};

class DailyChallengeScreen : public UIBaseScreen {
public:
    std::vector<DayHelper*> dayHelpers;
    engine::UILabel* coinRewardLabel = nullptr;
    engine::GameObject* challengeActive = nullptr;
    std::vector<engine::GameObject*> challengeCompletedWidgets;
    bool _hasInited = false;

    void Init() override;
    void Show() override;
    /// The first close of this screen object asks for an interstitial; later closes do not.
    void Hide() override;
    bool showfirstAd = true;
    const char* TypeName() const override { return "DailyChallengeScreen"; }

private:
    void Build();
    void Refresh();
};

} // namespace game
