#include "game/powerups/Tramcar.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

namespace game {

Tramcar::Tramcar(const RideContracts& contracts, TramcarModel& model) : c_(contracts), model_(model) {}

void Tramcar::SetTramcarActive(const engine::Vector3& stopPosition, const void* stop) {
    waiting_ = true;
    waitingAt_ = stop;
    model_.ShowAt(stopPosition);
}

void Tramcar::SetTramcarDeActive() {
    waiting_ = false;
    model_.Hide();
}

void Tramcar::StopRecycled(const void* stop) {
    if (waiting_ && stop && waitingAt_ == stop) SetTramcarDeActive();
}

engine::Sequence Tramcar::Run() {
    RideRun& run = *c_.run;
    isActive = true;
    run.StopStumble();
    // The waiting car becomes the one under the runner.
    SetTramcarDeActive();
    run.SetLook(RideLook::tramcar, true);
    run.SetCanJump(false);
    run.HoldInput(true);
    OnEnterTramcar();
    const size_t ride = c_.log ? c_.log->BeginKind("tramcar", engine::Time::time()) : 0;
    const float startZ = run.CharacterZ();
    if (engine::Sequence toCentre = run.MoveToCentreLane(boardLaneChangeDuration))
        co_await std::move(toCentre);
    while (stop == StopFlag::None && run.CharacterZ() - startZ < rideDistance) {
        // A flight takes the runner up out of the car, whoever started it.
        if (run.IsInFlypackMode()) {
            stop = StopFlag::Abort;
            break;
        }
        // The car rolls through: what stands ahead on the rails is cleared as the course comes in.
        run.LayEmptyPieces(run.CharacterZ(), clearAhead);
        co_await engine::NextFrame();
        if (c_.log) c_.log->Wear("tramcar", engine::Time::deltaTime());
    }
    run.SetLook(RideLook::tramcar, false);
    run.HoldInput(false);
    run.SetCanJump(true);
    isActive = false;
    if (!exitClip.Clip) exitClip.Clip = engine::AudioClip::Named("jump");
    if (exitClip.Clip) c_.sound->PlayAudioClip(exitClip);
    // Off the car with a hop, unless a flight or the run's end took over.
    if (stop != StopFlag::Abort) run.Jump();
    OnExitTramcar();
    // A second stop ends the ride where the car arrives, as its own course does.
    if (c_.log)
        c_.log->End(ride, engine::Time::time(),
                    stop != StopFlag::Abort ? "time" : (stoppedByRunEnd ? "runEnd" : "abort"));
}

} // namespace game
