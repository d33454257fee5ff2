#pragma once
// The tramcar: a small rail car waiting at the next laid tramcar stop. Touching the stop puts the
// runner into it: the car takes the runner to the centre lane and carries it a fixed distance
// with its jumps and steering held, clearing the course ahead so nothing stands in its way. A
// second stop ends the ride early (Stop), a flypack ends it at once (Abort). The runner jumps
// off at the end; the car then waits at the next stop that is laid.

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/common/AudioClipInfo.h"
#include "game/powerups/CharacterAttachment.h"
#include "game/powerups/RideContracts.h"

namespace game {

/// The waiting car on the course (one model, moved from stop to stop).
class TramcarModel {
public:
    virtual ~TramcarModel() = default;
    virtual void ShowAt(const engine::Vector3& position) = 0;
    virtual void Hide() = 0;
};

class NullTramcarModel final : public TramcarModel {
public:
    void ShowAt(const engine::Vector3&) override {}
    void Hide() override {}
};

class Tramcar final : public CharacterAttachment {
public:
    Tramcar(const RideContracts& contracts, TramcarModel& model);
    engine::Sequence Run() override;
    const char* Name() const override { return "tramcar"; }

    bool IsActive() const { return isActive; }
    /// A stop was laid with no ride running: the car waits there. `stop` tells the stops apart.
    void SetTramcarActive(const engine::Vector3& stopPosition, const void* stop = nullptr);
    void SetTramcarDeActive();
    /// `stop` was recycled: a car still waiting there goes with it (one waiting at a stop laid
    /// later stays).
    void StopRecycled(const void* stop);
    /// Whether the car stands waiting at a stop.
    bool IsWaiting() const { return waiting_; }

    engine::Event<> OnEnterTramcar, OnExitTramcar;
    bool isActive = false;
    /// World units the car carries the runner (at the run's speed, about three seconds).
    float rideDistance = 600.0f;
    /// Seconds per lane of the move to the centre lane on boarding.
    float boardLaneChangeDuration = 0.15f;
    /// How far ahead of the car the course is kept clear.
    float clearAhead = 200.0f;
    AudioClipInfo exitClip;

private:
    const RideContracts& c_;
    TramcarModel& model_;
    bool waiting_ = false;
    const void* waitingAt_ = nullptr;
};

} // namespace game
