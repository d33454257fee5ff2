#pragma once
// All game sound goes through one scene object: effects through a small pool of reusable sources,
// and the loops (the music, the power-up loops and the jingles that duck the music), which are
// child objects of the manager. Other rooms reach it through ISoundManager.
//
// The manager follows the listener, so the half-positional loops and the music keep their level
// however far the run has gone down the track.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "game/common/ISoundManager.h"
#include "game/startup/SoundLoops.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class AudioClip;
} // namespace engine

namespace game {

class SoundManager;

/// One pooled one-shot source on its own child object of the manager.
class SoundInfo : public engine::Behaviour {
public:
    SoundManager* _manager = nullptr;
    /// "empty" until it first holds a clip, then the name of the last clip given to it.
    std::string _name = "empty";
    engine::AudioSource* audioSource = nullptr;
    bool available = true;
    bool destroyAfterPlay = false;
    /// The volume drawn for the current play, before the effects volume option scales it.
    float baseVolume = 0.0f;

    /// Starts the play sequence (cutting off what it was playing); `volume` is scaled by the
    /// effects volume option.
    void PlayFrom(engine::AudioRolloffMode rolloff, float volume, float pitch,
                  const engine::Vector3& position);
    const char* TypeName() const override { return "SoundInfo"; }

private:
    engine::Sequence PlaySequence(float seconds);
    engine::SequenceId playing_ = 0;
};

class SoundManager : public engine::Behaviour, public ISoundManager {
public:
    /// The first manager of the process; a later one destroys itself.
    static SoundManager* Instance();

    int initialCapacity = 5;
    std::vector<SoundInfo*> _soundList;

    FlybackLoop* flyback = nullptr;
    MagnetLoop* magnet = nullptr;
    ReviveLoop* revive = nullptr;
    UnlockSound* unlock = nullptr;
    ChestOpenSound* chestOpen = nullptr;
    ChestShowSound* chestShow = nullptr;
    StartSound* start = nullptr;
    IngameLoop* ingame = nullptr;
    ShieldLoop* shield = nullptr;   ///< scene reference
    TramcarLoop* tramcar = nullptr; ///< scene reference
    SoundLoop* currentSound = nullptr;

    /// The run controller's death cry: [0] for female characters, [1] for the others.
    std::array<AudioClipInfo, 2> DieSound;

    // ---- ISoundManager ----
    void SetLoopState(LoopType loop) override;
    void BackgroundSoundChange(bool stop) override;
    SoundInfo* PlayAudioClip(const AudioClipInfo& info) override;
    void PlayDieSound(bool female) override;
    void ApplySoundOption() override;

    /// Plays `clip` once through the pool, volume and pitch drawn from the ranges.
    SoundInfo* PlayAudioClip(const std::shared_ptr<engine::AudioClip>& clip, engine::AudioRolloffMode rolloff,
                             float minVolume, float maxVolume, float minPitch, float maxPitch,
                             const engine::Vector3& position);
    /// Takes the source out of the pool (its object stays).
    void removeSound(SoundInfo* info);
    /// The loop of that type, or nullptr when the scene did not provide it.
    SoundLoop* LoopOf(LoopType loop) const;
    /// The stream the volumes and pitches are drawn from: the sound's own, so playing a sound
    /// never changes the course a seed lays.
    engine::RandomStream& random() { return random_; }
    /// Names of the clips started since the manager was created, each with its count.
    const std::vector<std::pair<std::string, int>>& clipsPlayed() const { return played_; }
    void NotePlayed(const std::string& clip);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "SoundManager"; }

private:
    SoundInfo* NewSoundInfo();
    bool primary_ = false;
    engine::RandomStream random_{0x50d1u};
    std::vector<std::pair<std::string, int>> played_;
    float appliedEffectsVolume_ = -1.0f;
};

} // namespace game
