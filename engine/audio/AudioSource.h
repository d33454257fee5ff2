#pragma once
// A sound source on a game object. Its play state (playing, time, pitch, volume) is its own and
// advances in the frame's audio step by real frame time × pitch, with or without a device; the
// device, when there is one, plays the same thing.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioLowPassFilter;

/// How a positional source fades with distance between minDistance and maxDistance.
RW_ENUM(AudioRolloffMode, Logarithmic, Linear)

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f; ///< 0..1
    float pitch = 1.0f;  ///< playback rate: 2 plays an octave higher and twice as fast
    bool loop = false;
    bool playOnAwake = true; ///< play whenever the component is enabled (with a clip)
    bool mute = false;
    float spatialBlend = 0.0f; ///< 0 plain (no distance, no panning) .. 1 fully positional
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;   ///< full volume up to here
    float maxDistance = 500.0f; ///< no further fade beyond here

    /// Plays the clip from its first sample (again, if it is playing).
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    /// Seconds into the clip (0 while stopped).
    float time() const { return static_cast<float>(position_); }
    void SetTime(float seconds);

    /// The gain the source is mixed at, before the listener volume: volume × the distance fade
    /// weighed by the spatial blend, 0 when muted.
    float effectiveGain() const;
    /// An enabled AudioLowPassFilter on the same object shapes the sound.
    bool lowPassActive() const;
    float lowPassCutoff() const;
    /// The source holds a device source (false on the null backend).
    bool onDevice() const { return alSource_ != 0; }

    // ---- Engine side ----
    /// The frame's audio step: brings the device up to date, then advances the play state.
    void AudioStep(float dt);
    /// The device is closing: forget its objects, keep the play state.
    void DetachFromDevice();

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "AudioSource"; }

private:
    friend class AudioLowPassFilter;
    void SyncDevice();
    void ReleaseDevice();
    AudioLowPassFilter* LowPass() const;

    bool playing_ = false;
    double position_ = 0.0; // summed in double so a clip ends on the frame its length says
    bool restart_ = false;  // the device must (re)start at position_
    // Device side, 0 / empty on the null backend.
    uint32_t alSource_ = 0;
    uint32_t alFilter_ = 0;
    std::shared_ptr<AudioClip> attachedClip_; // kept alive while its buffer is attached
    float appliedGain_ = -1.0f, appliedPitch_ = -1.0f, appliedCutoff_ = -1.0f;
    int appliedLoop_ = -1, appliedLowPass_ = -1;
    bool devicePaused_ = false;
    Vector3 appliedPosition_{0.0f};
    float appliedRadius_ = -1.0f;
    mutable Handle<AudioLowPassFilter> lowPass_;
    mutable bool lowPassLooked_ = false;
};

} // namespace engine
