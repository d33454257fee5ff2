#pragma once
// The collaborators every worn ride shares, set once by the composition root. Each pointer
// defaults to a do-nothing implementation, so a ride built without a run (tests of one ride, tools)
// still runs its sequence.

#include "game/common/ISoundManager.h"
#include "game/common/ITasksManager.h"
#include "game/powerups/RideLog.h"
#include "game/powerups/RideRun.h"

namespace game {

/// The long-range coin magnet the glider and jumper helmets and super shoes arm. Each holds it
/// as its own owner, so one ending never disarms it for another that still runs.
class LongMagnetSwitch {
public:
    virtual ~LongMagnetSwitch() = default;
    virtual void Activate(const void* owner) = 0;
    virtual void Deactivate(const void* owner) = 0;
    virtual bool IsArmed() const = 0;
};

class NullLongMagnet final : public LongMagnetSwitch {
public:
    void Activate(const void*) override {}
    void Deactivate(const void*) override {}
    bool IsArmed() const override { return false; }
};

struct RideContracts {
    RideContracts();
    RideRun* run;
    ITasksManager* tasks;
    ISoundManager* sound;
    LongMagnetSwitch* longMagnet;
    /// nullptr: nothing is recorded.
    RideLog* log = nullptr;
};

} // namespace game
