/*
 * Turns WAV or Ogg Vorbis bytes, float samples or a future's result into 16-bit interleaved clips,
 * and keeps a table of clips by name. Named falls back to Load, which reads a file and passes it
 * to Decode; pending clips instead take their samples in through Arrive, on the first call to
 * data(). Once a clip is ready its samples no longer change, which is what lets several threads
 * read them without a lock. The constants at the end declare the audio components, so that scene
 * data can set their fields.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace engine {
namespace {

struct NamedClips {
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
};

uint32_t U32(const uint8_t* p) {
    // Assembled byte by byte as little-endian, so neither the host's byte order nor alignment
    // matters. The top byte is widened to unsigned first, because shifting it as an int could run
    // into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t FromUnit(float v) {
    if (!(v == v)) return 0; // NaN: what lround's out-of-range value truncates to
    const float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    // lround's half-away-from-zero without its call (a tenth of making the game's sounds): below
    // 2^23 the fraction x - trunc(x) is exact, so this rounds exactly as it does.
    const float whole = std::trunc(x);
    const float frac = x - whole;
    int r = static_cast<int>(whole);
    if (frac >= 0.5f)
        ++r;
    else if (frac <= -0.5f)
        --r;
    return static_cast<int16_t>(r);
}

// RIFF/WAVE with a "fmt " and a "data" chunk, in any order, other chunks skipped.
bool DecodeWav(std::span<const uint8_t> b, std::vector<int16_t>& out, int& channels, int& frequency,
               std::string& why) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    int format = 0, bits = 0, blockAlign = 0;
    channels = 0;
    frequency = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // A chunk header is a 4-byte tag and a 4-byte length. Requiring all 8 bytes here also keeps
    // the subtraction for avail from wrapping round.
    while (pos + 8 <= b.size()) {
        const uint8_t* h = b.data() + pos;
        const size_t size = U32(h + 4);
        const size_t body = pos + 8;
        const size_t avail = b.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            // The fields read below take up the first 16 bytes of the body, so a shorter chunk
            // would be read past its end.
            if (size < 16 || size > avail) {
                why = "truncated fmt chunk";
                return false;
            }
            format = U16(h + 8);
            channels = U16(h + 10);
            frequency = static_cast<int>(U32(h + 12));
            blockAlign = U16(h + 20);
            bits = U16(h + 22);
            if (format == 0xFFFE && size >= 26) format = U16(h + 32); // extensible: the sub-format's tag
        } else if (std::memcmp(h, "data", 4) == 0) {
            data = b.data() + body;
            dataSize = std::min(size, avail); // a data chunk cut short keeps what is there
        }
        // A chunk that claims more than the file holds has nothing after it, so the walk ends here
        // with whatever was found.
        if (size > avail) break;
        // Chunks are padded to an even length that the size field leaves out: a body at 20 with
        // size 5 is followed by a header at 26.
        pos = body + size + (size & 1);
    }
    if (channels == 0) {
        why = "no fmt chunk";
        return false;
    }
    if (!data) {
        why = "no data chunk";
        return false;
    }
    if (channels < 1 || channels > 2) {
        why = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return false;
    }
    // A stored rate too large for int has turned negative in the cast above, so the lower bound
    // rejects it too.
    if (frequency < 1000 || frequency > 384000) {
        why = "unsupported sample rate " + std::to_string(frequency);
        return false;
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        why =
            "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return false;
    }
    const int bytesPer = bits / 8;
    // The sample loop steps by bytesPer and assumes tightly packed frames: 16-bit stereo must have
    // a block of 2 * 2 = 4 bytes. Passing this check also means blockAlign is not zero in the
    // division below.
    if (blockAlign != bytesPer * channels) {
        why = "inconsistent block alignment";
        return false;
    }
    // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo hold 2 whole
    // frames, so 4 samples.
    const size_t count = dataSize / static_cast<size_t>(blockAlign) * static_cast<size_t>(channels);
    out.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * static_cast<size_t>(bytesPer);
        if (flt) {
            float f;
            // Copied rather than cast, as the data may start at an address not aligned for a
            // float. Infinities become silence here, where FromUnit would clip them to full scale.
            std::memcpy(&f, p, 4);
            out[i] = FromUnit(std::isfinite(f) ? f : 0.0f);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 128 gives 0, 0 gives -32768 and
            // 255 gives 32512.
            out[i] = static_cast<int16_t>((static_cast<int>(p[0]) - 128) << 8);
        } else if (bits == 16) {
            out[i] = static_cast<int16_t>(U16(p));
        } else if (bits == 24) {
            // Skips the lowest byte and keeps the upper 16 bits, sign included; the 32-bit case
            // skips two. The rest is cut off, not rounded.
            out[i] = static_cast<int16_t>(U16(p + 1));
        } else {
            out[i] = static_cast<int16_t>(U16(p + 2));
        }
    }
    return true;
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : name_(std::move(name)), data_(std::move(samples)),
      channels_(channels < 1 ? 1 : (channels > 2 ? 2 : channels)),
      frequency_(frequency > 0 ? frequency : 44100) {
    // Keeps whole frames only: 5 samples in stereo become 4. channels_ has been clamped to 1 or 2,
    // so the remainder is defined.
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));
}

AudioClip::AudioClip(std::string name, std::future<std::vector<int16_t>> samples, int channels, int frequency,
                     int64_t frames)
    : name_(std::move(name)), pending_(std::move(samples)),
      channels_(channels < 1 ? 1 : (channels > 2 ? 2 : channels)),
      frequency_(frequency > 0 ? frequency : 44100), promisedFrames_(frames < 0 ? -1 : frames) {
    // A future without shared state has nothing to deliver and must not be asked with get(), so
    // such a clip counts as ready and empty from the start.
    ready_.store(!pending_.valid(), std::memory_order_release);
}

void AudioClip::Arrive() const {
    std::lock_guard<std::mutex> lock(arrival_);
    // Another thread may have taken the samples in while this one waited for the lock, and a
    // future can be read only once. The mutex already orders the two threads, so a relaxed load is
    // enough.
    if (ready_.load(std::memory_order_relaxed)) return;
    // A maker that threw leaves the clip silent rather than taking the game down with it.
    try {
        data_ = pending_.get();
    } catch (const std::exception& e) {
        Log::Error("Audio clip \"", name_, "\" could not be made: ", e.what());
        data_.clear();
    }
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));
    if (promisedFrames_ >= 0) {
        // A promise of 100 stereo frames means 200 samples: if 180 arrive, 20 zeros are added, and
        // if 220 arrive, 20 are cut. A maker that threw ends up as silence of the full promised
        // length.
        const size_t promised = static_cast<size_t>(promisedFrames_) * static_cast<size_t>(channels_);
        if (data_.size() != promised)
            Log::Warning("Audio clip \"", name_, "\": ", data_.size() / static_cast<size_t>(channels_),
                         " frames made, ", promisedFrames_, " promised; kept to the promise");
        data_.resize(promised, 0);
    }
    // Must come last: it pairs with the acquire load in data(), so a thread that sees true also
    // sees the finished data_.
    ready_.store(true, std::memory_order_release);
}

AudioClip::~AudioClip() {
    // A clip may outlive the audio system, hence the Exists test. The generation goes along
    // because the buffer belongs to one opening of the device.
    if (buffer_ && AudioSystem::Exists()) AudioSystem::Instance().ReleaseBuffer(buffer_, deviceGeneration_);
}

std::vector<int16_t> AudioClip::PcmFromFloat(std::span<const float> samples) {
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), FromUnit);
    return pcm;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, std::span<const float> samples,
                                                int channels, int frequency) {
    return std::make_shared<AudioClip>(std::move(name), PcmFromFloat(samples), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::Pending(std::string name, std::future<std::vector<int16_t>> samples,
                                              int channels, int frequency, int64_t frames) {
    return std::make_shared<AudioClip>(std::move(name), std::move(samples), channels, frequency, frames);
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const uint8_t> bytes,
                                             const std::string& source) {
    std::vector<int16_t> pcm;
    int channels = 0, frequency = 0;
    // Whatever lacks the Ogg mark is tried as WAV, so an unknown format is reported as not being a
    // RIFF/WAVE file.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        if (!DecodeOggVorbis(bytes, pcm, channels, frequency)) {
            Log::Error("Audio clip ", source, ": not a decodable Ogg Vorbis stream");
            return nullptr;
        }
        // DecodeWav checks the channel count itself; for Ogg it has to be done here, since the
        // constructor would clamp 6 channels to 2 and misread the interleaving.
        if (channels > 2) {
            Log::Error("Audio clip ", source, ": ", channels, " channels (mono or stereo only)");
            return nullptr;
        }
    } else {
        std::string why;
        if (!DecodeWav(bytes, pcm, channels, frequency, why)) {
            Log::Error("Audio clip ", source, ": ", why);
            return nullptr;
        }
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resource) {
    const std::string base = Resources::DataDir() + "/" + resource;
    for (const char* ext : {".ogg", ".wav"}) {
        std::ifstream in(base + ext, std::ios::binary);
        if (!in) continue;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto slash = resource.find_last_of('/');
        // The first file that opens decides: a broken .ogg returns nullptr even if a .wav lies
        // beside it. The clip is named after the last path part, so "Sounds/coin" becomes "coin".
        return Decode(slash == std::string::npos ? resource : resource.substr(slash + 1), bytes,
                      "\"" + resource + ext + "\"");
    }
    Log::Error("Audio clip \"", resource, "\" not found (.ogg or .wav)");
    return nullptr;
}

void AudioClip::Register(const std::string& name, std::shared_ptr<AudioClip> clip) {
    // Replaces an earlier entry, including a remembered miss. Sources that already hold the old
    // clip keep it, so clips made in code should be registered before the scenes that name them
    // are built.
    Singleton<NamedClips>::Instance().clips[name] = std::move(clip);
}

std::shared_ptr<AudioClip> AudioClip::Named(const std::string& name) {
    auto& clips = Singleton<NamedClips>::Instance().clips;
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    auto clip = Load("Sounds/" + name);
    clips.emplace(name, clip); // a missing one too, so it is reported once
    return clip;
}

// Scene data names a clip; the source plays whatever is registered under that name.
static const bool kAudioSourceDeclared =
    ComponentRegistry::Declare<AudioSource>("AudioSource")
        .Setter<std::string>("clip",
                             [](AudioSource& s, const std::string& n) { s.clip = AudioClip::Named(n); })
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
// The constant exists for its initialiser, which declares the component as a side effect during
// static initialisation; the listener has no fields for scene data to set.
static const bool kAudioListenerDeclared = ComponentRegistry::Declare<AudioListener>("AudioListener");
static const bool kAudioLowPassFilterDeclared =
    ComponentRegistry::Declare<AudioLowPassFilter>("AudioLowPassFilter")
        .Field("cutoffFrequency", &AudioLowPassFilter::cutoffFrequency)
        .Field("lowpassResonanceQ", &AudioLowPassFilter::lowpassResonanceQ);

} // namespace engine
