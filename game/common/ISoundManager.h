#pragma once
// The sound manager as the other rooms use it: the music loop states, one-shot effects, the death
// cry and the listener volume after an advertisement. SoundManager fills it.

#include "engine/core/Enum.h"
#include "game/common/AudioClipInfo.h"

namespace game {

class SoundInfo;

RW_ENUM(LoopType, flypack = 0, magnet = 1, revive = 2, unlock = 3, start = 4, shield = 5, chestopen = 6,
        chestshow = 7, ingame = 8, tramcar = 9, none = 10)

class ISoundManager {
public:
    virtual ~ISoundManager() = default;
    /// Selects the loop the next BackgroundSoundChange acts on; `none` keeps the current one.
    virtual void SetLoopState(LoopType loop) = 0;
    /// `stop` false plays the selected loop, true stops it.
    virtual void BackgroundSoundChange(bool stop) = 0;
    /// Plays the effect once through the pool; nullptr (nothing played) when it has no clip. The
    /// pooled source returned is reused by later effects: do not keep it.
    virtual SoundInfo* PlayAudioClip(const AudioClipInfo& info) = 0;
    /// The controller's death cry: the female clip or the other one.
    virtual void PlayDieSound(bool female) = 0;
    /// Listener volume 1 with the sound option on, else 0 (an advertisement may have muted it).
    virtual void ApplySoundOption() = 0;
};

class NullSoundManager final : public ISoundManager {
public:
    void SetLoopState(LoopType) override {}
    void BackgroundSoundChange(bool) override {}
    SoundInfo* PlayAudioClip(const AudioClipInfo&) override { return nullptr; }
    void PlayDieSound(bool) override {}
    void ApplySoundOption() override {}
};

} // namespace game
