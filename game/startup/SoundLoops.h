#pragma once
// The sound manager's long sounds, each a child object with its own source: continuous loops
// (flypack, magnet, shield, tramcar) that repeat their clip at a drawn pitch, jingles (start,
// revive, unlock, chest) that play once and duck the music, and the music itself (IngameLoop),
// clear in a run and muffled through its low-pass filter in the menu.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/sequence/Sequence.h"

#include <memory>

namespace engine {
class AudioSource;
class AudioLowPassFilter;
} // namespace engine

namespace game {

class IngameLoop;
class SoundManager;

/// Every loop: Play() and Stop().
class SoundLoop : public engine::Behaviour {
public:
    std::shared_ptr<engine::AudioClip> clip;
    float volume = 1.0f;
    engine::AudioSource* source = nullptr;
    /// Set by the manager when it finds the loop: pitches are drawn from its stream, jingles duck
    /// its music, and the effects volume option scales the loop.
    SoundManager* manager = nullptr;

    virtual void Play() = 0;
    virtual void Stop();
    /// The source, made on first use (clip, volume, not started, spatial blend 0.5).
    engine::AudioSource* Source();
    void Awake() override;

protected:
    virtual bool repeats() const { return false; }
    float EffectsVolume() const;
};

class ContinuousLoop : public SoundLoop {
public:
    float minPitch = 0.8f, maxPitch = 1.1f;
    void Play() override;

protected:
    bool repeats() const override { return true; }
};

class FlybackLoop : public ContinuousLoop {
public:
    FlybackLoop() { volume = 0.4f; }
    const char* TypeName() const override { return "FlybackLoop"; }
};
class MagnetLoop : public ContinuousLoop {
public:
    MagnetLoop() { volume = 0.4f; }
    const char* TypeName() const override { return "MagnetLoop"; }
};
class ShieldLoop : public ContinuousLoop {
public:
    ShieldLoop() { volume = 0.3f; }
    const char* TypeName() const override { return "ShieldLoop"; }
};
class TramcarLoop : public ContinuousLoop {
public:
    TramcarLoop() { volume = 0.4f; }
    const char* TypeName() const override { return "TramcarLoop"; }
};

/// Plays once and ducks the music: down in the music's fade-down time, silent for `pauseTime`,
/// back up over `fadeUpTime`.
class Jingle : public SoundLoop {
public:
    float pauseTime = 1.0f;  ///< s
    float fadeUpTime = 2.0f; ///< s
    void Play() override;
};

class StartSound : public Jingle {
public:
    const char* TypeName() const override { return "StartSound"; }
};
class ReviveLoop : public Jingle {
public:
    const char* TypeName() const override { return "ReviveLoop"; }
};
class UnlockSound : public Jingle {
public:
    UnlockSound() { pauseTime = 3.0f, fadeUpTime = 4.0f; }
    const char* TypeName() const override { return "UnlockSound"; }
};
class ChestOpenSound : public Jingle {
public:
    ChestOpenSound() { pauseTime = 3.0f, fadeUpTime = 4.0f; }
    const char* TypeName() const override { return "ChestOpenSound"; }
};
class ChestShowSound : public Jingle {
public:
    ChestShowSound() { pauseTime = 3.0f, fadeUpTime = 4.0f; }
    const char* TypeName() const override { return "ChestShowSound"; }
};

/// The music: starts when created and plays for ever, muffled and at the menu level in the menu,
/// clear at the in-game level in a run.
class IngameLoop : public SoundLoop {
public:
    std::shared_ptr<engine::AudioClip> bgclip;
    float menuMusicVolume = 0.3f;
    float ingameMusicVolume = 0.3f;
    float fadeDownTime = 0.5f; ///< s
    float menuCutoff = 900.0f; ///< Hz, the low-pass in the menu
    float musicVolume = 0.0f;  ///< the level applied to the source (before the music option)
    bool hasPlayedIntro = false;
    engine::AudioSource* backgroundMusic = nullptr;
    engine::AudioLowPassFilter* lowPass = nullptr;

    void Play() override;
    void Stop() override;
    /// Applies musicVolume (times the music volume option) to the source at once.
    void UpdateBackgroundMusic();
    /// The ducking for a jingle; run it on the jingle's object.
    engine::Sequence MusicFader(float fadeupTime, float pauseTime);

    void Awake() override;
    const char* TypeName() const override { return "IngameLoop"; }
};

} // namespace game
