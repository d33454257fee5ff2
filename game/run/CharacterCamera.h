#pragma once
// The game camera's component. The current state writes the desired `position` and look-at
// `target` every frame; this applies them in the late update with a shake offset, measures the
// camera's forward speed, and offers the shake and the field-of-view pulse.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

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
    const char* TypeName() const override { return "CharacterCamera"; }
};

} // namespace game
