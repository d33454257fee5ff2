#pragma once
// The game's sounds are made in code: a few voices (tone or noise, pitch sweep, envelope) mixed
// into a clip. Also the exact test tones the audio tests measure.
//
//   auto coin = Synth::Render("coin", {{.waveform = Waveform::Square, .frequency = 1320,
//                                       .endFrequency = 1760, .duration = 0.12f}});

#include "engine/audio/AudioClip.h"
#include "engine/core/Enum.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

RW_ENUM(Waveform, Sine, Square, Triangle, Saw, Noise)

struct SynthVoice {
    Waveform waveform = Waveform::Sine;
    float frequency = 440.0f;  ///< Hz at the start
    float endFrequency = 0.0f; ///< Hz at the end of the voice (exponential sweep); 0 keeps frequency
    float start = 0.0f;        ///< seconds into the clip
    float duration = 0.25f;    ///< seconds, release included
    float amplitude = 0.5f;    ///< peak, 0..1
    float attack = 0.005f;     ///< seconds to the peak
    float decay = 0.05f;       ///< seconds from the peak to the sustain level
    float sustain = 0.7f;      ///< level (fraction of the peak) held until the release
    float release = 0.05f;     ///< seconds of fade at the end
};

class Synth {
public:
    static constexpr int kDefaultRate = 44100;

    /// A pure sine of constant amplitude, no envelope: what tests measure.
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequency, float seconds,
                                           float amplitude = 0.5f, int rate = kDefaultRate);
    /// The voices mixed (sum, clipped to -1..1) into a mono clip as long as the last voice.
    /// Noise is drawn from its own generator seeded with `seed`, so a sound is the same every run.
    static std::shared_ptr<AudioClip> Render(std::string name, const std::vector<SynthVoice>& voices,
                                             int rate = kDefaultRate, uint32_t seed = 1);
    /// Renders the voices into `out` (mono floats), adding to what is there.
    static void Mix(std::vector<float>& out, const SynthVoice& voice, int rate, uint32_t& noiseState);
};

} // namespace engine
