/*
 * Drives each train model from the runner's remaining distance to its anchor: Distance measures
 * it, Place turns it into a local offset, and Update repeats this while the train is enabled.
 * Activated trains sit in the shared MovingTrains list, where ActivateAutoPilot finds them; from
 * then on Update moves the model by time. The list holds raw pointers, so a train has to leave it
 * on deactivation and on destruction.
 */
#include "game/track/MovingTrain.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/track/Track.h"

#include <algorithm>

namespace game {

namespace {
/// The runner as the track knows it; none outside a run.
const TrackCharacterLink* Runner() {
    const Track* t = Track::Instance();
    return t ? t->character : nullptr;
}
} // namespace

// ---- Shared ----

void MovingTrains::ActivateAutoPilot() {
    const TrackCharacterLink* runner = Runner();
    const float z = runner ? runner->CharacterZ() : 0.0f;
    for (MovingTrain* t : activeTrains) {
        // Measured from the near face of the anchor's box, or from the anchor itself without a
        // collider. Trains already behind the runner give a negative distance and switch too.
        const float front = t->trainCollider ? t->trainCollider->bounds().min.z : t->transform().position().z;
        if (front - z < autoPilotActivationDistance) t->autoPilot = true;
    }
}

// ---- One train ----

void MovingTrain::Awake() {
    train = transform().childCount() > 0 ? transform().GetChild(0) : nullptr;
    if (!train)
        engine::Log::Warning("No train child");
    else
        train->SetLocalPosition(engine::Vector3(0.0f, -200.0f, 0.0f)); // out of sight until laid
    trainCollider = GetComponent<engine::BoxCollider>();
    if (trainCollider && trainType == TrainType::train) {
        // The anchor's box stands where the runner is while the train passes: the two close at
        // speed + 1 times the run speed, so the runner covers only 1 / (speed + 1) of the train.
        engine::Vector3 size = trainCollider->size(), center = trainCollider->center();
        // With speed 1 and trainCount 3 the box keeps half its length and its centre moves to z =
        // 79 / 2 = 39.5. The size is scaled from its present value, so running this twice on one
        // collider would shrink it twice.
        if (direction == Direction::vertical) {
            size.z /= speed + 1.0f;
            center = {0.0f, center.y, (26.0f * trainCount + 1.0f) / (speed + 1.0f)};
        } else {
            // A crossing train's box is widened and shifted sideways instead: speed 2 gives 1.2
            // times the width and a centre at x = -4. The shift stops growing at 8, from speed 4
            // up.
            size.x *= 1.0f + 0.1f * speed;
            center.x = -std::min(8.0f, 2.0f * speed);
        }
        trainCollider->SetSize(size);
        trainCollider->SetCenter(center);
    }
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
    SetEnabled(false);
}

// The shared list belongs to a singleton that can outlive this train, so its pointer must not stay
// behind.
void MovingTrain::OnDestroy() {
    std::erase(MovingTrains::Instance().activeTrains, this);
}

// With the anchor at 1000, the runner at 700 and stopDistance 100, a stopping train gets 200 and
// reaches 0 when the runner is at 900; any other train gets 300.
float MovingTrain::Distance() const {
    const TrackCharacterLink* runner = Runner();
    const float d = transform().position().z - (runner ? runner->CharacterZ() : 0.0f);
    return willStop ? d - stopDistance : d;
}

// A negative distance puts the model on the near side of the anchor, which is how a train that
// does not stop drives on past it.
void MovingTrain::Place(float d) {
    position = engine::Vector3(0.0f, 0.0f, speed * d);
    if (train) train->SetLocalPosition(position);
}

void MovingTrain::OnActivate() {
    auto& active = MovingTrains::Instance().activeTrains;
    if (std::find(active.begin(), active.end(), this) == active.end()) active.push_back(this);
    // Pieces are laid again and again, so the flags of the last laying are cleared; counted_ lets
    // each laying add to met once.
    autoPilot = stopped = counted_ = false;
    dis = Distance();
    // Placed at once, so the model does not wait below the track for the first Update.
    Place(dis);
    SetEnabled(true);
}

void MovingTrain::OnDeactivate() {
    std::erase(MovingTrains::Instance().activeTrains, this);
    SetEnabled(false);
    if (train) train->SetLocalPosition(engine::Vector3(0.0f, -100.0f, 0.0f));
}

void MovingTrain::Update() {
    // Leaving here skips the count below, so a train on autopilot no longer adds to met.
    if (autoPilot) {
        // Drives on toward and past where the runner was, at the runner's last speed.
        const TrackCharacterLink* runner = Runner();
        const float runSpeed = runner ? runner->CurrentSpeed() : 0.0f;
        if (train)
            train->SetPosition(train->position() - engine::Vector3(0.0f, 0.0f, 1.0f) * runSpeed * speed *
                                                       engine::Time::deltaTime());
        return;
    }
    dis = Distance();
    if (dis <= 0.0f && !counted_) {
        counted_ = true;
        ++MovingTrains::Instance().met;
    }
    if (dis <= 0.0f && willStop) {
        // Rests at the anchor from here on.
        Place(0.0f);
        stopped = true;
        // Once disabled the train stays put, even if ActivateAutoPilot sets its flag later; it
        // remains in the active list until it is deactivated.
        SetEnabled(false);
        return;
    }
    Place(dis);
}

namespace {
const bool kMovingTrainRegistered = engine::ComponentRegistry::Declare<MovingTrain>("MovingTrain")
                                        .Field("trainType", &MovingTrain::trainType)
                                        .Field("speed", &MovingTrain::speed)
                                        .Field("trainCount", &MovingTrain::trainCount)
                                        .Field("direction", &MovingTrain::direction)
                                        .Field("willStop", &MovingTrain::willStop)
                                        .Field("stopDistance", &MovingTrain::stopDistance);
}

} // namespace game
