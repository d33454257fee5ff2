#pragma once
// A coin anchored at a spot that flies toward the runner so that it reaches the spot exactly when
// the runner does: its first child (a coin spot) is kept speed x (anchor z - runner z) ahead of the
// anchor. When the runner dies, the coins close ahead switch to an autopilot and keep flying.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/track/TrackObject.h"

namespace engine {
class Transform;
}

namespace game {

class MovingCoin : public engine::Behaviour {
public:
    const char* TypeName() const override { return "MovingCoin"; }
    void Awake() override;
    void Update() override;

    engine::Transform* coin = nullptr; ///< its first child
    engine::Vector3 originePos{0.0f};  ///< its local position when created
    float speed = 1.0f;                ///< 1: it approaches at the runner's own speed
    bool autoPilot = false;
    /// Only coins less than this far ahead of the runner take the autopilot.
    float autoPilotActivationDistance = 200.0f;

    /// Every activated moving coin close enough ahead keeps flying after the runner stopped.
    static void ActivateAutoPilot();

private:
    void OnActivate();
    void OnDeactivate();
    float CoinZ() const;
    void PlaceCoin();
    TrackObjectListener listener_;
};

} // namespace game
