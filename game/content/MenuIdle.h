#pragma once
// The runner standing on the menu stage: the menu idle clip, now and then the look-around, for as
// long as the menu shows. The run controller starts it on the menu stage and stops it when the
// intro starts (the intro's own clip takes over from whatever pose the idle is in).
//
// It lives on the model's root next to the CharacterAnimator, which plays the clips.

#include "engine/core/Component.h"
#include "game/common/IMenuAnimation.h"

#include <string>

namespace game {

class CharacterAnimator;

class MenuIdle : public engine::Behaviour, public IMenuAnimation {
public:
    /// Rounds of the plain idle between two look-arounds.
    int idleRounds = 2;
    /// Cross-fade between the idles, seconds.
    float fade = 0.3f;
    static constexpr const char* kIdle = "idle";
    static constexpr const char* kLook = "idleLook";

    void StartMenuIdle() override;
    void StopMenuIdle() override;
    bool running() const { return running_; }

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "MenuIdle"; }

private:
    CharacterAnimator* animator_ = nullptr;
    bool running_ = false;
    float left_ = 0.0f; ///< seconds of the current idle left
    bool looking_ = false;
};

} // namespace game
