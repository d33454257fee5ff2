#pragma once
// The heads-up display of a run ("IngameUI"): score padded to six digits, the run's coins, the
// score multiplier (with its colour cycle while a bonus runs), one slot per running power-up
// (newest first) with its remaining time, the pause button and the 3-2-1 resume countdown, which
// runs on real time because the game clock is stopped while it counts.

#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UISprite.h"
#include "game/common/IGameStats.h"
#include "game/common/PropType.h"
#include "game/meta/UIBaseScreen.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class HighestScoreHelper;

/// One running power-up timer as the HUD shows it (registration order: oldest first).
struct HudPowerup {
    PropType type = PropType::_notset;
    float timeLeft = 0.0f; ///< below 0 once it ran out (a cool-down still shown)
    float duration = 1.0f; ///< at the player's tier
    /// The upgrade table's sprite for the kind (text that outlives the frame; empty: no icon).
    std::string_view icon;
};

/// What the HUD reads each frame; unset entries read as zero or empty.
struct HudSources {
    IGameStats* stats = nullptr;
    /// Fills the list of running power-ups (it is cleared first and reused, so a frame allocates
    /// nothing once the list has grown).
    std::function<void(std::vector<HudPowerup>&)> powerups;
    /// The score booster or the character-day bonus of the run is on.
    std::function<bool()> scoreBonusActive;
    std::function<int()> scoreMultiplier;
    std::function<bool()> doubleScore;
    /// Helmets in stock while the helmet control may start a ride now, else 0 (the button hides).
    std::function<int()> helmetsToStart;
    /// Starts a ride from stock, as the double tap does.
    std::function<void()> startHelmet;
};

class IngameScreen : public UIBaseScreen {
public:
    static inline const engine::Color SCOREBOOSTER_ACTIVE_COLOR{191 / 255.0f, 233 / 255.0f, 253 / 255.0f,
                                                                1.0f};
    static inline const engine::Color MULTIPLIER_LABEL_ORIGINAL_COLOR{1.0f, 219 / 255.0f, 0.0f, 1.0f};
    static inline const engine::Color SCOREBOOSTER_ELECTRICBLUE{0.0f, 156 / 255.0f, 1.0f, 1.0f};
    static inline const engine::Color SCOREBOOSTER_WHITE{1.0f, 1.0f, 1.0f, 1.0f};

    /// The score with leading zeros up to six digits ("000042"); longer scores as they are.
    static std::string PadScore(int score);

    /// The language key of a power-up's name ("POWERUP_NAME_DOUBLEMULTIPLIER").
    static std::string PowerupNameKey(PropType type);

    /// Set by the composition root (before the screen is shown).
    static HudSources& sources();

    engine::UILabel* scoreLabel = nullptr;
    engine::UILabel* multiplierLabel = nullptr;
    engine::UILabel* coinLabel = nullptr;
    engine::UILabel* countdownStartingLabel = nullptr;
    engine::UILabel* countdownLabel = nullptr;
    engine::UIButton* pauseButton = nullptr;
    /// Shown while a helmet ride can be started, captioned with the stock.
    engine::UIButton* helmetButton = nullptr;
    engine::GameObject* powerupColumn = nullptr;
    HighestScoreHelper* highestScoreHelper = nullptr;

    float _countdownSeconds = 0.0f;
    bool _countingDown = false;
    float lerpFactor = 0.0f;
    int score = -1;
    int digits = 0;

    void Init() override;
    void Show() override;
    void Hide() override;
    void Update() override;
    void SetPauseButtonVisibility(bool visible);
    /// Mirrors the HUD for the left thumb (pause button right, counters and power-ups left).
    void SetLeftHanded(bool left);
    bool leftHanded() const { return leftHanded_; }
    void resetMultiplierLabel();
    /// Slots currently showing a power-up, in screen order (first = newest).
    std::vector<PropType> ShownSlots() const;
    const char* TypeName() const override { return "IngameScreen"; }

private:
    struct Slot {
        engine::GameObject* root = nullptr;
        engine::UILabel* name = nullptr;
        engine::UISprite* icon = nullptr;
        engine::UIProgressBar* bar = nullptr;
        PropType shown = PropType::_notset;
    };
    void UpdateCountdown();
    void UpdateSlots();
    void UpdateHelmetButton();
    Slot MakeSlot(size_t index);
    std::vector<Slot> slots_;
    std::vector<HudPowerup> list_;
    float cachedCountdownScale_ = 0.0f;
    bool leftHanded_ = false;
    int helmetsShown_ = -1; ///< the count on the button (0: hidden; -1: not set yet)
};

} // namespace game
