#pragma once
// The art of the surroundings, built in code when the scene wakes: the sky backdrop with its clear
// and rainy pictures, the rain and lightning over the view, and the tutorial's hint arrow.

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "game/track/Sky.h"

namespace game {

/// On the "Sky" object, before its `Sky`: a backdrop quad on the sky shader with both pictures.
class SkyLook : public engine::Behaviour {
public:
    engine::Vector2 size{9000.0f, 5000.0f};
    void Awake() override;
    const char* TypeName() const override { return "SkyLook"; }
};

/// Rain streaks and the lightning flash, drawn over the 3D view. The sky switches them.
class WeatherLook : public engine::Behaviour, public WeatherEffects {
public:
    int streaks = 90;
    void SetRain(bool on) override { rain_ = on; }
    void SetLightning(bool on) override { lightning_ = on; }
    bool raining() const { return rain_; }
    bool lightning() const { return lightning_; }
    void Awake() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "WeatherLook"; }

private:
    bool rain_ = false;
    bool lightning_ = false;
    float clock_ = 0.0f;
};

/// On the main camera: the tutorial's swipe arrow, its "Arrow" child, built hidden.
class HintArrowLook : public engine::Behaviour {
public:
    void Awake() override;
    const char* TypeName() const override { return "HintArrowLook"; }
};

} // namespace game
