#pragma once
// The character's worn power-ups: the running list advanced once per frame, paused in flight, and
// ended all at once at a run's intro and on the way back to the menu.

#include "game/common/ICharacterAttachmentCollection.h"
#include "game/powerups/CharacterAttachment.h"

#include <array>
#include <vector>

namespace game {

class CharacterAttachmentCollection final : public ICharacterAttachmentCollection {
public:
    CharacterAttachmentCollection();

    /// Gives a kind its attachment (the composition root gives every kind its one instance).
    /// nullptr leaves the kind unbuilt.
    void Set(AttachmentKind kind, CharacterAttachment* attachment);
    CharacterAttachment* Get(AttachmentKind kind) const;

    void Add(CharacterAttachment& attachment);
    bool IsActive(const CharacterAttachment& attachment) const;
    void PauseInFlypackMode() override;
    void ResumeAfterFlypack() override;

    // ---- ICharacterAttachmentCollection ----
    void Update() override;
    void StopAll() override;
    void StopAllForMenu() override { StopAll(); }
    bool IsActive(AttachmentKind kind) const override;
    void Add(AttachmentKind kind) override;
    void RequestStop(AttachmentKind kind, StopFlag flag) override;
    void ResetHelmetForMenu() override;

    const std::vector<CharacterAttachment*>& modifiers() const { return modifiers_; }

private:
    std::array<CharacterAttachment*, 6> kinds_{};
    std::array<bool, 6> reportedUnbuilt_{};
    std::vector<CharacterAttachment*> modifiers_;
    std::vector<CharacterAttachment*> finished_;
    std::vector<CharacterAttachment*> pausedForFlight_;
};

} // namespace game
