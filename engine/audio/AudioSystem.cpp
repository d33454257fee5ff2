/*
 * Owns the OpenAL device and context, the pools of device objects, and the step that drives the
 * enabled sources each frame. OpenDevice and OpenLoopback both close what was open and finish in
 * MakeContext; until one succeeds, Update still advances the sources without a device. Sources
 * borrow device sources, buffers and filters by id, and Close takes them all back. generation_
 * changes whenever a device opens or closes, which is how a buffer id stored in a clip is known to
 * be stale.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <algorithm>
#include <cmath>

// Sections: instance and frame step · devices · pools · low-pass filter

namespace engine {
namespace {

constexpr const char* kAudioSystemName = "audio";
constexpr double kCaptureSeconds = 120.0;
// Dropping the front of the capture moves all of it, so it is dropped once this much more has been
// mixed (and whenever the capture is read) rather than every frame.
constexpr double kCaptureSlackSeconds = 10.0;
// OpenAL Soft's low-pass is a shelf whose high-frequency gain is given at 5 kHz.
constexpr float kLowPassReference = 5000.0f;

// Filled by MakeContext for each new context; call through it only while efx_ is true.
struct Efx {
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
};
Efx efx;

// Looked up on the first OpenLoopback and kept across devices. A non-null loopbackOpen means all
// three were found.
LPALCLOOPBACKOPENDEVICESOFT loopbackOpen = nullptr;
LPALCISRENDERFORMATSUPPORTEDSOFT loopbackFormatSupported = nullptr;
LPALCRENDERSAMPLESSOFT loopbackRender = nullptr;

ALCdevice* Dev(void* d) {
    return static_cast<ALCdevice*>(d);
}

} // namespace

// ---- Instance and frame step ----

AudioSystem::AudioSystem() {
    EnsureSystem();
}

AudioSystem::~AudioSystem() {
    Close();
}

AudioSystem& AudioSystem::Instance() {
    return Singleton<AudioSystem>::Instance();
}
bool AudioSystem::Exists() {
    return Singleton<AudioSystem>::Exists();
}

// Holds the enabled sources as plain pointers: AudioSource adds itself in OnEnable and must remove
// itself in OnDisable, or Update would step a dead object.
std::vector<AudioSource*>& AudioSystem::Sources() {
    static std::vector<AudioSource*> sources;
    return sources;
}

// Called from several places because it does nothing when the step is already registered. The step
// asks for Instance() when it runs, not when it is registered, so the constructor can call this
// too. Unscaled time keeps sound independent of the game's time scale.
void AudioSystem::EnsureSystem() {
    if (!Engine::HasSystem(kAudioSystemName))
        Engine::SetSystem(FramePhase::Audio, kAudioSystemName,
                          [] { Instance().Update(Time::unscaledDeltaTime()); });
}

AudioListener* AudioSystem::listener() const {
    return listener_.Get();
}
void AudioSystem::SetListener(AudioListener* l) {
    listener_ = Handle<AudioListener>(l);
}

void AudioSystem::SetListenerVolume(float v) {
    // A NaN or infinite volume mutes instead of reaching the device.
    listenerVolume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void AudioSystem::Update(float dt) {
    if (context_ && appliedListenerVolume_ != listenerVolume_) {
        alListenerf(AL_GAIN, listenerVolume_);
        appliedListenerVolume_ = listenerVolume_;
    }
    // Sources only change their own state here, so the list is stable while we walk it.
    for (AudioSource* s : Sources())
        s->AudioStep(paused_ ? 0.0f : dt);
    if (backend_ == Backend::Loopback) {
        // The fraction of a sample frame left over is carried to the next step, so rounding does
        // not build up. At 48000 Hz a step of 0.0167 s is 801.6 frames: 801 are mixed and 0.6 is
        // carried. This uses dt even when paused, so the capture goes on in silence.
        renderCarry_ += static_cast<double>(dt) * sampleRate_;
        const int frames = static_cast<int>(renderCarry_);
        renderCarry_ -= frames;
        RenderLoopback(frames);
    }
}

// ---- Devices ----

bool AudioSystem::MakeContext(void* device, const int* attributes, Backend backend, const char* what) {
    ALCcontext* ctx = alcCreateContext(Dev(device), attributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::Warning("Audio: cannot start the ", what, " (ALC error ", alcGetError(Dev(device)),
                     "); sound is off");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(Dev(device));
        return false;
    }
    device_ = device;
    context_ = ctx;
    backend_ = backend;
    // Clips whose buffers belong to an earlier device now fail the generation check in BufferFor
    // and are uploaded again.
    ++generation_;
    // Lies outside 0..1, so the next Update sends the volume to the new context.
    appliedListenerVolume_ = -1.0f;
    // Distance attenuation and panning are worked out per source (spatial blend), so the
    // device gets gains and listener-relative positions only.
    alDistanceModel(AL_NONE);
    efx_ = alcIsExtensionPresent(Dev(device), "ALC_EXT_EFX") == ALC_TRUE;
    if (efx_) {
        efx.genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        efx.deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        efx.filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        efx.filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        // A device that reports the extension but lacks one of these functions is treated as
        // having no filter.
        efx_ = efx.genFilters && efx.deleteFilters && efx.filteri && efx.filterf;
    }
    ALCint rate = 0;
    // The device may run at a rate of its own choosing, so it is asked.
    alcGetIntegerv(Dev(device), ALC_FREQUENCY, 1, &rate);
    sampleRate_ = rate;
    EnsureSystem();
    return true;
}

// Any open device is closed first, so a failed call also ends the sound that was playing. A null
// name picks the default device.
bool AudioSystem::OpenDevice(const char* deviceName) {
    Close();
    ALCdevice* d = alcOpenDevice(deviceName);
    if (!d) {
        Log::Warning("Audio: no output device could be opened", deviceName ? " (" : "",
                     deviceName ? deviceName : "", deviceName ? ")" : "", "; sound is off");
        return false;
    }
    channels_ = 2;
    return MakeContext(d, nullptr, Backend::Device, "output device");
}

bool AudioSystem::OpenLoopback(int sampleRate, int channels) {
    Close();
    if (!loopbackOpen) {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
            Log::Warning("Audio: the loopback device is not available (no ALC_SOFT_loopback)");
            return false;
        }
        loopbackOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        loopbackFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        loopbackRender =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!loopbackOpen || !loopbackFormatSupported || !loopbackRender) {
            // Cleared so that the next call looks the functions up again instead of taking the set
            // as complete.
            loopbackOpen = nullptr;
            Log::Warning("Audio: the loopback device's functions are missing");
            return false;
        }
    }
    ALCdevice* d = loopbackOpen(nullptr);
    if (!d) {
        Log::Warning("Audio: the loopback device could not be opened");
        return false;
    }
    // Any channel count other than 2 is mixed as mono, here and in channels_ below.
    const ALCint layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
    if (!loopbackFormatSupported(d, sampleRate, layout, ALC_FLOAT_SOFT)) {
        Log::Warning("Audio: the loopback device cannot mix ", channels, " channel(s) at ", sampleRate,
                     " Hz");
        alcCloseDevice(d);
        return false;
    }
    // No HRTF and no output limiter: what is mixed is exactly gain × samples.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            layout,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            0};
    channels_ = channels == 2 ? 2 : 1;
    // From here MakeContext closes the device on failure, unlike the format check above, which has
    // to do so itself.
    if (!MakeContext(d, attrs, Backend::Loopback, "loopback device")) return false;
    sampleRate_ = sampleRate;
    renderCarry_ = 0.0;
    capture_.clear();
    // The capture keeps the last kCaptureSeconds, and a frame's mix goes past that before the
    // front is dropped: room for both (a frame of up to a second) is made now, so a frame's mix
    // never grows it. Only reserved: pages are touched as the capture fills.
    capture_.reserve(static_cast<size_t>((kCaptureSeconds + kCaptureSlackSeconds + 1.0) * sampleRate_) *
                     static_cast<size_t>(channels_));
    return true;
}

// Counted in floats, not frames: 120 s of mono at 48000 Hz is 5,760,000. Rounding to whole frames
// before multiplying by the channels keeps a trim from splitting a stereo pair.
size_t AudioSystem::CaptureLimit() const {
    return static_cast<size_t>(kCaptureSeconds * sampleRate_) * static_cast<size_t>(channels_);
}

void AudioSystem::TrimCapture() {
    const size_t limit = CaptureLimit();
    if (capture_.size() > limit)
        capture_.erase(capture_.begin(), capture_.begin() + static_cast<long>(capture_.size() - limit));
}

void AudioSystem::RenderLoopback(int frames) {
    if (backend_ != Backend::Loopback || frames <= 0) return;
    const size_t at = capture_.size();
    capture_.resize(at + static_cast<size_t>(frames) * static_cast<size_t>(channels_));
    // The write position is taken after the resize, which may move the storage. The count passed
    // is in frames, while the vector grows by frames × channels.
    loopbackRender(Dev(device_), capture_.data() + at, frames);
    const size_t slack =
        static_cast<size_t>(kCaptureSlackSeconds * sampleRate_) * static_cast<size_t>(channels_);
    if (capture_.size() > CaptureLimit() + slack) TrimCapture();
}

// The order matters. Sources forget their ids first, then device sources are stopped and their
// buffers detached, since OpenAL will not delete a buffer in use. All objects go while the context
// is still current, and the context goes before its device. The capture is emptied as well, so
// read it before closing.
void AudioSystem::Close() {
    if (!device_) return;
    for (AudioSource* s : Sources())
        s->DetachFromDevice();
    if (!allSources_.empty()) {
        alSourceStopv(static_cast<ALsizei>(allSources_.size()), allSources_.data());
        for (ALuint s : allSources_)
            alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(static_cast<ALsizei>(allSources_.size()), allSources_.data());
    }
    if (efx_ && !filters_.empty()) efx.deleteFilters(static_cast<ALsizei>(filters_.size()), filters_.data());
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    allSources_.clear();
    freeSources_.clear();
    filters_.clear();
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(Dev(device_));
    context_ = device_ = nullptr;
    backend_ = Backend::Null;
    efx_ = false;
    ++generation_; // every device copy of a clip is gone with the device
    capture_.clear();
}

// ---- Pools ----

uint32_t AudioSystem::AcquireSource() {
    if (!context_) return 0;
    if (freeSources_.empty()) {
        // Clears any earlier error, so that the check below reports only this alGenSources.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR || s == 0) {
            if (!warnedNoSources_) {
                warnedNoSources_ = true;
                Log::Warning("Audio: the device has no more sources (", allSources_.size(),
                             " in use); further sounds play silently");
            }
            return 0;
        }
        allSources_.push_back(s);
        // Positions are then taken relative to the listener, matching the offsets AudioSource
        // sends. ReleaseSource leaves this set, so it is needed only once per source.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        return s;
    }
    const uint32_t s = freeSources_.back();
    freeSources_.pop_back();
    return s;
}

// Detaches the buffer and filter so that either can be deleted while the source waits in the pool.
// Settings such as gain and pitch stay, and the next user overwrites them.
void AudioSystem::ReleaseSource(uint32_t source) {
    if (!context_ || source == 0) return;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    freeSources_.push_back(source);
}

uint32_t AudioSystem::BufferFor(const AudioClip& clip) {
    if (!context_) return 0;
    // The id alone is not enough: after a device change the same number could name another clip's
    // buffer.
    if (clip.buffer_ && clip.deviceGeneration_ == generation_) return clip.buffer_;
    const std::vector<int16_t>& samples = clip.data(); // waits for a clip still being made
    if (samples.empty()) return 0;
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    const ALenum format = clip.channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(b, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)),
                 clip.frequency_);
    // The clip is not marked on failure, so a later request tries the upload again. The 0 returned
    // attaches no buffer, and the source is silent.
    if (alGetError() != AL_NO_ERROR) {
        Log::Error("Audio: the device refused the samples of clip \"", clip.name_, "\"");
        if (b) alDeleteBuffers(1, &b);
        return 0;
    }
    buffers_.push_back(b);
    clip.buffer_ = b;
    clip.deviceGeneration_ = generation_;
    return b;
}

void AudioSystem::ReleaseBuffer(uint32_t buffer, uint64_t generation) {
    // A buffer from an earlier generation went with its device; deleting its id now could hit an
    // unrelated new buffer.
    if (!context_ || generation != generation_) return;
    alDeleteBuffers(1, &buffer);
    std::erase(buffers_, buffer);
}

// ---- Low-pass filter ----

void AudioSystem::ApplyLowPass(uint32_t source, uint32_t& filter, bool on, float cutoffHz) {
    if (!context_ || source == 0) return;
    if (!on) {
        // The filter object is kept, so switching back on reuses it.
        alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    if (!efx_) {
        if (!warnedNoLowPass_) {
            warnedNoLowPass_ = true;
            Log::Warning(
                "Audio: the device has no low-pass filter (no ALC_EXT_EFX); sources play unfiltered");
        }
        return;
    }
    if (filter == 0) {
        efx.genFilters(1, &filter);
        efx.filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        filters_.push_back(filter);
    }
    // The gain a one-pole low-pass at cutoffHz has at the shelf's reference frequency.
    const float c = std::max(cutoffHz, 10.0f);
    const float ratio = kLowPassReference / c;
    // A cutoff of 5000 Hz gives 1 / √2 ≈ 0.71, and 1000 Hz gives 1 / √26 ≈ 0.20, which is duller.
    // The floor of 10 Hz above keeps the division from reaching zero.
    const float gainHF = std::clamp(1.0f / std::sqrt(1.0f + ratio * ratio), AL_LOWPASS_MIN_GAINHF, 1.0f);
    efx.filterf(filter, AL_LOWPASS_GAIN, 1.0f);
    efx.filterf(filter, AL_LOWPASS_GAINHF, gainHF);
    // A filter's values are copied when it is attached, so attach again after a change.
    alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
}

// After Close the object is already gone and only the caller's id is reset. That id is cleared
// last because the delete and the erase both need it.
void AudioSystem::ReleaseFilter(uint32_t& filter) {
    if (filter && context_ && efx_) {
        efx.deleteFilters(1, &filter);
        std::erase(filters_, filter);
    }
    filter = 0;
}

} // namespace engine
