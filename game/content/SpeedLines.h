#pragma once
// The look of speed: faint white streaks rushing past the edges of the view once the run is near
// its top speed, stronger the faster it goes. They hang below the camera object (scene data), all
// on one mesh and material, so they cost one instanced draw.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

#include <vector>

namespace game {

class SpeedLines : public engine::Behaviour {
public:
    const char* TypeName() const override { return "SpeedLines"; }
    void Awake() override;
    void LateUpdate() override;

    /// Streaks start to show at this speed (units/s) and are full at `fullSpeed`.
    float startSpeed = 200.0f;
    float fullSpeed = 260.0f;
    float opacity = 0.35f;
    int count = 14;

    /// 0 (none) to 1 (full) at a run speed.
    float IntensityAt(float speed) const;

private:
    struct Line {
        engine::Handle<engine::GameObject> go;
        float angle = 0.0f;
        float z = 0.0f;
    };
    std::vector<Line> lines_;
    engine::MaterialPtr material_;
    bool shown_ = false;
};

} // namespace game
