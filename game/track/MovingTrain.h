#pragma once
// A train that drives toward the runner: an anchor on a piece where the train is to meet the
// runner, whose first child is the train model. The anchor places the model along its own z from
// the runner's distance (not from time), so the meeting stays at the anchor at any run speed; a
// stopping train comes to rest there while the runner is still `stopDistance` short of it. After a
// crash death the trains close ahead drive on by themselves so the scene behind the game-over
// keeps moving.
//
// `MovingTrains` is what all trains share: the activated ones, the autopilot's reach and the
// report's counts. It is the run's IMovingTrains.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/core/Singletons.h"
#include "game/common/IMovingTrains.h"
#include "game/track/TrackObject.h"

#include <vector>

namespace engine {
class BoxCollider;
}

namespace game {

class MovingTrain;

class MovingTrains final : public IMovingTrains {
public:
    static MovingTrains& Instance() { return engine::Singleton<MovingTrains>::Instance(); }

    /// Trains whose anchor's collider starts less than autoPilotActivationDistance ahead of the
    /// runner drive on by themselves; those further ahead keep their distance-based place.
    void ActivateAutoPilot() override;

    std::vector<MovingTrain*> activeTrains;
    float autoPilotActivationDistance = 200.0f;
    /// Trains that reached their anchor (or stopped there) with the runner alive since the process
    /// started, and the runs a moving train ended (the report's `movingTrains`).
    int met = 0, hit = 0;
};

class MovingTrain : public engine::Behaviour {
public:
    RW_ENUM_NESTED(Direction, vertical = 0, across = 1)
    RW_ENUM_NESTED(TrainType, train = 0, shield = 1)

    // ---- Settings (per anchor) ----
    /// Only `train` adjusts the anchor's box collider when created.
    TrainType trainType = TrainType::shield;
    /// The approach speed as a multiple of the runner's (1: closing at twice the run speed).
    float speed = 1.0f;
    float trainCount = 3.0f;
    Direction direction = Direction::vertical;
    bool willStop = false;
    float stopDistance = 100.0f;

    // ---- State ----
    bool autoPilot = false;
    bool stopped = false;
    /// The model (the first child), parked below the anchor until activated.
    engine::Transform* train = nullptr;
    engine::BoxCollider* trainCollider = nullptr;
    engine::Vector3 position{0.0f};
    float dis = 0.0f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "MovingTrain"; }

private:
    void OnActivate();
    void OnDeactivate();
    /// The anchor's z minus the runner's, less stopDistance for a stopping train.
    float Distance() const;
    void Place(float d);
    TrackObjectListener listener_;
    bool counted_ = false;
};

} // namespace game
