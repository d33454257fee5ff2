#pragma once
// Base of the character states (running, flypack, spring jump). The run controller holds at most
// one; the state decides what swipes and critical hits do and owns the per-frame loop.

#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"
#include "game/run/DieType.h"
#include "game/run/Swipe.h"

namespace game {

class CharacterState : public engine::Behaviour {
public:
    /// A fresh per-frame loop; the controller resumes it once per frame while it is current.
    virtual engine::Sequence Begin();
    virtual void HandleCriticalHit(DieType) {}
    virtual void HandleDoubleTap() {}
    virtual void HandleSwipe(SwipeDir) {}
    /// Whether the worn attachments pause while this state is active.
    virtual bool PauseActiveModifiers() const { return false; }
    const char* TypeName() const override { return "CharacterState"; }
};

} // namespace game
