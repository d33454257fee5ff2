#pragma once
// A power-up worn by the character for a while. Its effect is a step sequence that the
// attachment collection advances by hand, one step per frame, so pausing it in flight is simply
// not stepping it.

#include "engine/sequence/Sequence.h"
#include "game/common/StopFlag.h"

namespace game {

class CharacterAttachment {
public:
    virtual ~CharacterAttachment() = default;
    /// A fresh step sequence for the effect (the collection replaces any running one with it).
    virtual engine::Sequence Run() = 0;
    virtual void Pause() { paused = true; }
    /// The same attachment was added again while running.
    virtual void Restart() {}
    virtual void Resume() { paused = false; }
    virtual bool ShouldPauseInFlypack() const { return false; }
    virtual const char* Name() const = 0;
    /// The game is back in the menu (after every attachment was stopped).
    virtual void ResetForMenu() {}

    bool paused = false;
    engine::Sequence current;
    StopFlag stop = StopFlag::None;
    /// Set with `stop` = Abort when the whole run ends (intro or menu) rather than another
    /// power-up taking over; cleared when the attachment is added again.
    bool stoppedByRunEnd = false;
};

} // namespace game
