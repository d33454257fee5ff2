#pragma once
// The audio device and the frame's audio step.
//
// Three backends:
//   Null      no device (headless runs, or no device could be opened): sources still play
//             logically, so what plays, for how long, at what pitch and volume stays exact;
//   Device    an OpenAL Soft output device (the game's window runs);
//   Loopback  OpenAL Soft's loopback device: each frame's audio step mixes exactly that
//             frame's samples into capture(), deterministic, for tests that check what was mixed.
// Sources keep their own play state in every backend; the device only makes it audible, and a
// device opened later picks up the sources that are already playing.

#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem {
public:
    enum class Backend { Null, Device, Loopback };

    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Instance();
    static bool Exists();

    /// Opens the default output device (or the named one). When none opens, logs a warning and
    /// stays on the null backend; the game goes on without sound.
    bool OpenDevice(const char* deviceName = nullptr);
    /// Opens the loopback device mixing `channels` (1 or 2) float channels at `sampleRate`.
    bool OpenLoopback(int sampleRate = 48000, int channels = 1);
    /// Back to the null backend; playing sources keep playing logically.
    void Close();

    Backend backend() const { return backend_; }
    bool hasDevice() const { return backend_ != Backend::Null; }
    /// The device supports the low-pass filter (OpenAL's EFX extension).
    bool hasLowPass() const { return efx_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

    /// Loopback only: the samples mixed so far, interleaved, oldest first (at most two minutes).
    const std::vector<float>& capture() {
        TrimCapture();
        return capture_;
    }
    void ClearCapture() { capture_.clear(); }
    /// Loopback only: mixes `frames` more samples into capture() now.
    void RenderLoopback(int frames);

    // ---- Listener ----
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);
    bool paused() const { return paused_; }
    void SetPaused(bool p) { paused_ = p; }
    /// The listener the sources are heard from (the last one enabled), or nullptr.
    AudioListener* listener() const;
    void SetListener(AudioListener* l);

    /// The frame's audio step: advances every enabled source by `dt` real seconds, updates the
    /// device and, on the loopback device, mixes the frame.
    void Update(float dt);
    /// Registers the frame's audio step if it is not (after a reset of the engine).
    static void EnsureSystem();

    // ---- Used by the sources (device objects) ----
    static std::vector<AudioSource*>& Sources();
    uint64_t generation() const { return generation_; }
    /// A device source from the pool, or 0 when there is no device or the device has no more.
    uint32_t AcquireSource();
    void ReleaseSource(uint32_t source);
    /// The device buffer holding `clip` (made on first use), or 0 without a device.
    uint32_t BufferFor(const class AudioClip& clip);
    void ReleaseBuffer(uint32_t buffer, uint64_t generation);
    /// Sets, or with `on` false removes, the low-pass direct filter of a device source.
    /// `filter` is the source's filter object, made on first use.
    void ApplyLowPass(uint32_t source, uint32_t& filter, bool on, float cutoffHz);
    void ReleaseFilter(uint32_t& filter);

private:
    bool MakeContext(void* device, const int* attributes, Backend backend, const char* what);

    Backend backend_ = Backend::Null;
    void* device_ = nullptr;
    void* context_ = nullptr;
    uint64_t generation_ = 1;
    bool efx_ = false;
    bool warnedNoLowPass_ = false;
    bool warnedNoSources_ = false;
    int sampleRate_ = 0;
    int channels_ = 0;
    double renderCarry_ = 0.0;
    std::vector<float> capture_;
    /// Drops the front of the capture beyond its two minutes.
    void TrimCapture();
    size_t CaptureLimit() const;
    std::vector<uint32_t> freeSources_;
    std::vector<uint32_t> allSources_;
    std::vector<uint32_t> buffers_;
    std::vector<uint32_t> filters_;
    float listenerVolume_ = 1.0f;
    float appliedListenerVolume_ = -1.0f;
    bool paused_ = false;
    Handle<AudioListener> listener_;
};

} // namespace engine
