/*
 * Keeps each source's play state on the CPU and mirrors it to an OpenAL source when a device is
 * open. Play, Stop and SetTime change playing_, position_ and restart_; the next AudioStep lets
 * SyncDevice carry them to the device, then advances position_. The applied* fields hold what the
 * device was last sent, so only changes cost a call. OnEnable and OnDisable add and remove the
 * source in the AudioSystem's list, which is what gets it stepped.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Negative rates become 0, so the position stands still rather than running backwards; NaN or
// infinity plays at normal speed. The play state and the device both use this value, which keeps
// them in step.
float Pitch(float p) {
    return std::isfinite(p) ? std::clamp(p, 0.0f, 16.0f) : 1.0f;
}

// The listener's view of a point: offset in the listener's frame (x right, y up, z forward).
Vector3 ListenerOffset(const Vector3& world) {
    if (AudioListener* l = AudioSystem::Instance().listener()) {
        const Transform& t = l->transform();
        return t.InverseTransformDirection(world - t.position());
    }
    // Without a listener, sources are heard from the world origin along the world axes.
    return world;
}

} // namespace

// ---- Play state ----

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Audio: cannot play the disabled source on ", gameObject()->FullName());
        return;
    }
    if (!clip) return;
    playing_ = true;
    position_ = 0.0;
    // The device is not touched here: SyncDevice starts it in the next audio step, once clip, gain
    // and filter are set.
    restart_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    position_ = 0.0;
    restart_ = false;
    if (alSource_) alSourceStop(alSource_);
}

void AudioSource::SetTime(float seconds) {
    const float len = clip ? clip->length() : 0.0f;
    position_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, len) : 0.0f;
    // A stopped source only stores the time, and a later Play() goes back to 0.
    if (playing_) restart_ = true;
}

// Looks the filter up once and remembers the answer, even when there is none.
// AudioLowPassFilter::Awake clears lowPassLooked_ so that a filter added later is found.
AudioLowPassFilter* AudioSource::LowPass() const {
    if (!lowPassLooked_) {
        lowPassLooked_ = true;
        lowPass_ = Handle<AudioLowPassFilter>(GetComponent<AudioLowPassFilter>());
    }
    return lowPass_.Get();
}

bool AudioSource::lowPassActive() const {
    const AudioLowPassFilter* f = LowPass();
    return f && f->isActiveAndEnabled();
}

float AudioSource::lowPassCutoff() const {
    const AudioLowPassFilter* f = LowPass();
    return f ? f->cutoffFrequency : 0.0f;
}

// Works out the distance fade itself, since the device's own distance model is turned off. With
// volume 0.8, blend 0.5, minDistance 1 and a distance of 4, the logarithmic fade is 1/4 and the
// gain 0.8 × (0.5 + 0.5 × 0.25) = 0.5. Linear reaches 0 at maxDistance, while logarithmic stays at
// minDistance / maxDistance from there on.
float AudioSource::effectiveGain() const {
    if (mute) return 0.0f;
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    const float blend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
    if (blend <= 0.0f) return v;
    const float d = glm::length(ListenerOffset(transform().position()));
    // The floor keeps the logarithmic division away from zero, and hi is never below lo, as
    // std::clamp requires.
    const float lo = std::max(minDistance, 1e-3f);
    const float hi = std::max(maxDistance, lo);
    float fade = 1.0f;
    if (rolloffMode == AudioRolloffMode::Linear)
        fade = hi > lo ? 1.0f - Mathf::Clamp01((d - lo) / (hi - lo)) : 1.0f;
    else
        fade = lo / std::clamp(d, lo, hi);
    return v * (1.0f - blend + blend * fade);
}

void AudioSource::AudioStep(float dt) {
    if (!playing_) return;
    // Synced before advancing, so a sound that starts this frame starts on the device at the
    // position it has now, not one frame in.
    SyncDevice();
    const double len = clip && clip->frequency() > 0
                           ? static_cast<double>(clip->samplesPerChannel()) / clip->frequency()
                           : 0.0;
    if (len <= 0.0) {
        playing_ = false;
        position_ = 0.0;
        return;
    }
    position_ += static_cast<double>(dt) * Pitch(pitch);
    // The tolerance absorbs rounding in the summed frame times, which could otherwise hold the end
    // back by a frame. A looping 2 s clip at 1.95 s that advances 0.1 s wraps to 0.05 s, keeping
    // the overshoot.
    if (position_ >= len - 1e-9) {
        if (loop) {
            position_ = std::fmod(position_, len);
        } else {
            // The device runs out of samples on its own at the same point; stopping it here
            // could cut the tail it has not mixed yet.
            playing_ = false;
            position_ = 0.0;
        }
    }
}

// ---- Device ----

void AudioSource::SyncDevice() {
    AudioSystem& sys = AudioSystem::Instance();
    if (!sys.hasDevice() || !clip) return;
    if (!alSource_) {
        alSource_ = sys.AcquireSource();
        // The pool may be exhausted; the source goes on silently and asks again next frame.
        if (!alSource_) return;
        // These sentinels lie outside the valid values, so every one of these settings is sent to
        // the new source. A pooled source still carries those of its last user.
        appliedGain_ = appliedPitch_ = appliedCutoff_ = appliedRadius_ = -1.0f;
        appliedLoop_ = appliedLowPass_ = -1;
        appliedPosition_ = Vector3(0.0f);
        devicePaused_ = false;
        restart_ = true;
    }
    if (attachedClip_ != clip) {
        // OpenAL refuses to change the buffer of a source that is playing or paused, so it is
        // stopped first.
        alSourceStop(alSource_);
        alSourcei(alSource_, AL_BUFFER, static_cast<ALint>(sys.BufferFor(*clip)));
        attachedClip_ = clip;
        restart_ = true;
    }
    const float gain = effectiveGain();
    if (gain != appliedGain_) alSourcef(alSource_, AL_GAIN, appliedGain_ = gain);
    const float p = Pitch(pitch);
    if (p != appliedPitch_) alSourcef(alSource_, AL_PITCH, appliedPitch_ = p);
    if (int l = loop ? 1 : 0; l != appliedLoop_) alSourcei(alSource_, AL_LOOPING, appliedLoop_ = l);

    // Panning: the direction to the source at unit distance; a spread (source radius) of
    // 1 − spatialBlend turns a half-positional source partly omnidirectional.
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    Vector3 pos(0.0f);
    if (blend > 0.0f) {
        const Vector3 o = ListenerOffset(transform().position());
        const float d = glm::length(o);
        // Only the direction is passed on, as distance is already in the gain. A source 3 to the
        // right and 4 ahead gives (0.6, 0, -0.8). Closer than 1e-4 it has no usable direction and
        // stays centred.
        if (d > 1e-4f) pos = Vector3(o.x, o.y, -o.z) / d; // device axes: -z is forward
    }
    if (pos != appliedPosition_) {
        appliedPosition_ = pos;
        alSource3f(alSource_, AL_POSITION, pos.x, pos.y, pos.z);
    }
    const float radius = pos == Vector3(0.0f) ? 0.0f : 1.0f - blend;
    if (radius != appliedRadius_) {
        appliedRadius_ = radius;
        alSourcef(alSource_, AL_SOURCE_RADIUS, radius);
        alGetError(); // without AL_EXT_SOURCE_RADIUS the source simply stays a point
    }

    const int lp = lowPassActive() ? 1 : 0;
    const float cutoff = lowPassCutoff();
    // A changed cutoff matters only while the filter is on.
    if (lp != appliedLowPass_ || (lp && cutoff != appliedCutoff_)) {
        appliedLowPass_ = lp;
        appliedCutoff_ = cutoff;
        sys.ApplyLowPass(alSource_, alFilter_, lp != 0, cutoff);
    }

    // Comes after the settings above, so the first samples mixed already have the right gain,
    // direction and filter. An offset set on a stopped source takes effect at the next
    // alSourcePlay.
    if (restart_) {
        restart_ = false;
        alSourceStop(alSource_);
        alSourcef(alSource_, AL_SEC_OFFSET, static_cast<float>(position_));
        alSourcePlay(alSource_);
        devicePaused_ = false;
    }
    // A restart clears devicePaused_, so a sound started while the system is paused is paused
    // again here at once.
    if (sys.paused() != devicePaused_) {
        devicePaused_ = sys.paused();
        if (devicePaused_)
            alSourcePause(alSource_);
        else
            alSourcePlay(alSource_);
    }
}

// The source drops its buffer and filter in ReleaseSource before the filter is deleted and the
// clip let go: OpenAL will not delete a buffer that is still attached.
void AudioSource::ReleaseDevice() {
    if (!alSource_) return;
    AudioSystem& sys = AudioSystem::Instance();
    sys.ReleaseSource(alSource_);
    sys.ReleaseFilter(alFilter_);
    alSource_ = 0;
    attachedClip_.reset();
}

// Called from AudioSystem::Close, which deletes the device objects itself, so the ids are only
// forgotten here. A source that is playing resumes at position_ once a new device is open.
void AudioSource::DetachFromDevice() {
    alSource_ = 0;
    alFilter_ = 0;
    attachedClip_.reset();
    if (playing_) restart_ = true;
}

void AudioSource::OnEnable() {
    AudioSystem::EnsureSystem();
    AudioSystem::Sources().push_back(this);
    if (playOnAwake && clip) Play();
}

// The position is lost: enabling the source again starts from the beginning if playOnAwake is set,
// and otherwise leaves it stopped.
void AudioSource::OnDisable() {
    std::erase(AudioSystem::Sources(), this);
    playing_ = false;
    position_ = 0.0;
    restart_ = false;
    ReleaseDevice();
}

} // namespace engine
