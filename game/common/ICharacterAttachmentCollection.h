#pragma once
// The character's worn power-ups as the run core drives them: the per-frame step, ending them all,
// and the few the run asks about by name (helmet, shield, tramcar, super shoes).
// CharacterAttachmentCollection fills it.

#include "engine/core/Enum.h"
#include "game/common/StopFlag.h"

namespace game {

RW_ENUM(AttachmentKind, helmet = 0, shield = 1, tramcar = 2, coinMagnet = 3, doubleScoreMultiplier = 4,
        supershoes = 5)

class ICharacterAttachmentCollection {
public:
    virtual ~ICharacterAttachmentCollection() = default;

    /// The per-frame step: advances every running attachment once and drops those that ended.
    virtual void Update() = 0;
    /// Ends every running attachment (a run's intro); the caller steps once afterwards.
    virtual void StopAll() = 0;
    /// Ends every running attachment on the way back to the menu; the caller steps once afterwards.
    virtual void StopAllForMenu() = 0;

    virtual bool IsActive(AttachmentKind kind) const = 0;
    /// Starts the attachment (or restarts it when it is already running).
    virtual void Add(AttachmentKind kind) = 0;
    /// Asks a running attachment to end at its next step.
    virtual void RequestStop(AttachmentKind kind, StopFlag flag) = 0;
    /// The menu stage puts the helmet back: not riding, no cool-down, allowed.
    virtual void ResetHelmetForMenu() = 0;
    /// A flight begins: the attachments that do not work in the air pause (shield, shoes, helmet).
    virtual void PauseInFlypackMode() = 0;
    /// The flight ended: what PauseInFlypackMode paused runs on.
    virtual void ResumeAfterFlypack() = 0;
};

/// No attachments: nothing is ever active and nothing starts.
class NullCharacterAttachmentCollection final : public ICharacterAttachmentCollection {
public:
    void Update() override {}
    void StopAll() override {}
    void StopAllForMenu() override {}
    bool IsActive(AttachmentKind) const override { return false; }
    void Add(AttachmentKind) override {}
    void RequestStop(AttachmentKind, StopFlag) override {}
    void ResetHelmetForMenu() override {}
    void PauseInFlypackMode() override {}
    void ResumeAfterFlypack() override {}
};

} // namespace game
