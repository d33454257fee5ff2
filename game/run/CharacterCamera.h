#pragma once
// The game camera's component. The current state writes the desired `position` and look-at
// `target` every frame; this applies them in the late update with a shake offset, measures the
// camera's forward speed, and offers the shake and the field-of-view pulse.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "game/common/IPlayerOptions.h"

namespace game {

class CharacterCamera : public engine::Behaviour {
public:
    static CharacterCamera* Instance();

    engine::Vector3 position{0.0f};
    engine::Vector3 target{0.0f, 0.0f, 1.0f};
    /// Forward speed of `position` in units per second, measured each frame.
    float speed = 0.0f;
    engine::Vector3 diff{0.0f};
    engine::Vector3 shake{0.0f};
    bool fovGipping = false;
    float lastZ = 0.0f;

    /// With the player's "reduce camera shake" / "reduce zoom pulses" on, shakes and field-of-view
    /// pulses keep this share of their size: still felt, never jarring.
    float reducedShakeScale = 0.2f;
    float reducedFovPulseScale = 0.2f;
    /// The player's options (the scene's run wiring; none: the defaults).
    const IPlayerOptions* options = nullptr;

    /// A 0.3 s random shake that dies out linearly.
    void Shake();
    /// A one-frame random offset scaled by intensity (it stays until changed).
    void Shake(float intensity);
    void ResetShake() { shake = engine::Vector3(0.0f); }
    /// Widens the view to fov x multiplier at mid-time and back over `time` seconds; ignored while one runs.
    void FOVGip(float time, float multiplier);

    engine::Camera* _camera = nullptr;

    void Awake() override;
    void LateUpdate() override;
    /// How much of a shake the player's options let through (1 or reducedShakeScale).
    float ShakeScale() const;
    /// The pulse's multiplier after the player's options (1 + (m - 1) x reducedFovPulseScale).
    float PulseMultiplier(float multiplier) const;
    const char* TypeName() const override { return "CharacterCamera"; }
};

} // namespace game
