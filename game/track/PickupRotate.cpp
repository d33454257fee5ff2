/*
 * Turns a pickup about its y axis by an angle that grows with time and is offset by its z, so
 * neighbours along the track form a wave. Being enabled is what puts it on the CoinPool's rotate
 * list, and disabling takes it off; activation and the visibility of a child both drive that
 * switch.
 */
#include "game/track/PickupRotate.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "game/track/CoinPool.h"

#include <cmath>

namespace game {

// Passes the renderer's visibility changes on; without a renderer there is nothing to pass and the
// event stays silent.
void VisibleObject::Awake() {
    if (engine::Renderer* r = GetComponent<engine::Renderer>())
        link_ = r->onVisibleChanged.Connect([this](bool v) { OnVisibleChange.Invoke(v); });
}

void PickupRotate::Awake() {
    if (!target) target = &transform();
    // Found, not added: a spinning prop off the track has no activation to hear.
    if (gameObject()->GetComponent<TrackObject>())
        listener_.Connect(
            *gameObject(), [this] { OnActivate(); }, [] {});
    if (VisibleObject* v = gameObject()->GetComponentInChildren<VisibleObject>(true))
        visibleLink_ = v->OnVisibleChange.Connect([this](bool visible) { SetEnabled(visible); });
    // Off until activation or a visibility change turns it on.
    SetEnabled(false);
}

void PickupRotate::OnActivate() {
    // The wave uses z as it was at activation, so moving the object later does not shift its
    // phase.
    z = transform().position().z;
    SetEnabled(true);
}

void PickupRotate::OnEnable() {
    if (CoinPool* pool = CoinPool::Instance()) pool->AddRotate(*this);
}

void PickupRotate::OnDisable() {
    if (CoinPool* pool = CoinPool::Instance()) pool->RemoveRotate(*this);
}

void PickupRotate::Spin(float timeSeconds) {
    // A quaternion holds half the angle: at speed 90 and time 2 the turn is 180 degrees, so half
    // is 90 degrees, with cosine 0 and sine 1.
    const float half = 0.5f * engine::Mathf::Deg2Rad * timeSeconds * speed;
    SpinFrom(std::cos(half), std::sin(half));
}

void PickupRotate::SpinFrom(float cosHalfTurn, float sinHalfTurn) {
    // A turn about y alone, the clock's part plus the wave's by the angle-sum rule: no sine or
    // cosine per coin per frame, for hundreds of coins.
    if (z != phaseZ_ || rotatePhase != phaseRate_) {
        // Both inputs are kept as exact copies, so unchanged values compare equal and the phase is
        // not worked out again. A rotatePhase of 2 at z 30 adds 60 degrees, stored as a half angle
        // of 30.
        phaseZ_ = z;
        phaseRate_ = rotatePhase;
        const float half = 0.5f * engine::Mathf::Deg2Rad * rotatePhase * z;
        phaseCos_ = std::cos(half);
        phaseSin_ = std::sin(half);
    }
    // The first argument is the cosine of the summed half angles and the third, for y, is their
    // sine.
    target->SetLocalRotation(engine::Quaternion(cosHalfTurn * phaseCos_ - sinHalfTurn * phaseSin_, 0.0f,
                                                sinHalfTurn * phaseCos_ + cosHalfTurn * phaseSin_, 0.0f));
}

static const bool kPickupRotateRegistered = [] {
    engine::ComponentRegistry::Declare<VisibleObject>("VisibleObject");
    engine::ComponentRegistry::Declare<PickupRotate>("PickupRotate")
        .Field("target", &PickupRotate::target)
        .Field("speed", &PickupRotate::speed)
        .Field("rotatePhase", &PickupRotate::rotatePhase);
    return true;
}();

} // namespace game
