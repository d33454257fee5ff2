#pragma once
// The free-keys video button of the main menu and the free-gift cool-downs. A cool-down is a
// wall-clock date kept in the preference store under its key, in the invariant date-time text, so
// it outlives runs and restarts; the reward is available once the local time is strictly after it.

#include "engine/core/Component.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "game/meta/DateTime.h"

#include <string>

namespace game {

class FreeCooldown {
public:
    static constexpr int kSeconds = 180;
    /// Reads the date stored under `key` (now when absent or unreadable).
    explicit FreeCooldown(std::string key);
    /// The local wall clock (engine::WallClock, so tests can move it).
    static DateTime Now();
    bool IsCooling() const { return !(Now() > NextFreeDTime); }
    /// Whole seconds left, 0 once over.
    int SecondsLeft() const;
    /// Next availability = now + 180 s, stored under the key.
    void Start();

    DateTime NextFreeDTime;

private:
    std::string key_;
};

/// The free-keys button: a rewarded video (placement 1) every 3 minutes; "CD mm:ss" while cooling.
class RestorePurchaseHelper : public engine::Behaviour {
public:
    static constexpr int kVideoPlacement = 1;
    engine::UILabel* FreeDelayTime = nullptr; ///< the child "FreeDelayTime"

    /// Does nothing while cooling down; otherwise, with network, asks for the video and starts the
    /// cool-down; without, pushes "NoNetworkPopup" and starts none.
    void OnClick();
    /// "" when available, else "CD " and the minutes and seconds left.
    std::string DelayText() const;

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "RestorePurchaseHelper"; }

private:
    FreeCooldown cooldown_{"NextFreeTimeStr2"};
};

} // namespace game
