/*
 * Each do-nothing collaborator is one function-local static per type, shared by every
 * RideContracts and never deleted through it.
 */
#include "game/powerups/RideContracts.h"

namespace game {

namespace {
template <class T> T& Nothing() {
    static T none;
    return none;
}
} // namespace

RideContracts::RideContracts()
    : run(&Nothing<NullRideRun>()), tasks(&Nothing<NullTasksManager>()), sound(&Nothing<NullSoundManager>()),
      longMagnet(&Nothing<NullLongMagnet>()) {}

} // namespace game
