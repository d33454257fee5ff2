#pragma once
// Decoded sound: 16-bit PCM, mono or stereo, at its own sample rate. Clips are shared
// (std::shared_ptr) between the sources that play them; the device copy of the samples is made
// on first play and kept until the device closes or the clip goes away.
//
// A clip can be handed out before its samples exist (AudioClip::Pending): sounds made in code are
// synthesised on worker threads while the game loads, and whatever first reads the samples (or
// the length) waits for them, so a clip is never played or measured empty.

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);
    /// Samples still being made: they arrive through `samples` (interleaved when stereo).
    AudioClip(std::string name, std::future<std::vector<int16_t>> samples, int channels, int frequency,
              int64_t frames = -1);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    /// Samples per second of one channel.
    int frequency() const { return frequency_; }
    /// Frames: samples of one channel.
    int64_t samplesPerChannel() const {
        if (promisedFrames_ >= 0 && !ready()) return promisedFrames_;
        return channels_ > 0 ? static_cast<int64_t>(data().size()) / channels_ : 0;
    }
    /// Seconds at pitch 1.
    float length() const {
        return frequency_ > 0 ? static_cast<float>(samplesPerChannel()) / static_cast<float>(frequency_)
                              : 0.0f;
    }
    /// Interleaved samples; waits for them when they are still being made.
    const std::vector<int16_t>& data() const {
        if (!ready_.load(std::memory_order_acquire)) Arrive();
        return data_;
    }
    /// True once the samples are in (always, for a clip that was not made pending).
    bool ready() const { return ready_.load(std::memory_order_acquire); }

    /// Samples made in code, in -1..1 (clipped), interleaved when stereo.
    static std::shared_ptr<AudioClip> FromFloat(std::string name, std::span<const float> samples,
                                                int channels, int frequency);
    /// The 16-bit samples FromFloat would keep for `samples`.
    static std::vector<int16_t> PcmFromFloat(std::span<const float> samples);
    /// A clip whose samples are still being made (on another thread, usually); see data(). With
    /// `frames` (samples per channel) known ahead, its length is answered without waiting, and the
    /// samples that arrive are cut or padded with silence to it (a source timing it never jumps).
    static std::shared_ptr<AudioClip> Pending(std::string name, std::future<std::vector<int16_t>> samples,
                                              int channels, int frequency, int64_t frames = -1);
    /// A WAV (PCM 8/16/24/32-bit or 32-bit float) or Ogg Vorbis file in memory, told apart by its
    /// first bytes. nullptr, with an error logged under `source`, when it cannot be decoded.
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes,
                                             const std::string& source);
    /// A sound of the data directory: "Sounds/coin" reads data/Sounds/coin.ogg or .wav.
    static std::shared_ptr<AudioClip> Load(const std::string& resource);

    /// Names a clip (one made in code, usually) so scene data can refer to it.
    static void Register(const std::string& name, std::shared_ptr<AudioClip> clip);
    /// The clip registered under `name`, else "Sounds/<name>" loaded once and kept; nullptr
    /// (reported once) when neither exists.
    static std::shared_ptr<AudioClip> Named(const std::string& name);

private:
    friend class AudioSystem;
    // Takes the pending samples in (once, whichever thread asks first).
    void Arrive() const;
    std::string name_;
    // Written once, by Arrive under arrival_, before ready_ is set; read-only afterwards.
    mutable std::vector<int16_t> data_;
    mutable std::future<std::vector<int16_t>> pending_;
    mutable std::mutex arrival_;
    mutable std::atomic<bool> ready_{true};
    int channels_ = 1;
    int frequency_ = 44100;
    int64_t promisedFrames_ = -1;
    // Device copy: valid while deviceGeneration_ matches the open device's generation.
    mutable uint32_t buffer_ = 0;
    mutable uint64_t deviceGeneration_ = 0;
};

/// Ogg Vorbis through stb_vorbis (OggDecoder.cpp). False when the stream cannot be decoded.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, std::vector<int16_t>& samples, int& channels,
                     int& frequency);

} // namespace engine
