/*
 * Builds mono clips from formulas. Render hands one float buffer and one noise state to Mix, voice
 * by voice; Mix lengthens the buffer where needed and adds samples shaped by Envelope. Because the
 * noise state carries over, the order of the voices affects what noise voices produce. Tone takes
 * a shorter path, a bare sine with no envelope or mixing, and both end in AudioClip::FromFloat.
 */
#include "engine/audio/Synth.h"

#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float Envelope(const SynthVoice& v, float t) {
    const float rel = std::max(v.release, 0.0f);
    const float end = std::max(v.duration, 0.0f);
    float level;
    if (v.attack > 0.0f && t < v.attack)
        level = t / v.attack;
    else if (v.decay > 0.0f && t < v.attack + v.decay)
        level = 1.0f + (v.sustain - 1.0f) * (t - v.attack) / v.decay;
    else
        level = v.sustain;
    if (rel > 0.0f && t > end - rel) level *= std::max(0.0f, (end - t) / rel);
    return level;
}

// xorshift32: small, fast, and the same on every platform.
float Noise(uint32_t& s) {
    // The state must not be zero, as shifts and xors would keep it there; Render swaps a zero seed
    // for 1.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
}

} // namespace

std::shared_ptr<AudioClip> Synth::Tone(std::string name, float frequency, float seconds, float amplitude,
                                       int rate) {
    const size_t n = static_cast<size_t>(std::max(0.0f, seconds) * static_cast<float>(rate) + 0.5f);
    std::vector<float> s(n);
    const double w = 2.0 * Mathf::PI * frequency / rate;
    for (size_t i = 0; i < n; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(w * static_cast<double>(i)));
    return AudioClip::FromFloat(std::move(name), s, 1, rate);
}

void Synth::Mix(std::vector<float>& out, const SynthVoice& v, int rate, uint32_t& noiseState) {
    if (v.duration <= 0.0f || rate <= 0) return;
    const size_t first = static_cast<size_t>(std::max(0.0f, v.start) * static_cast<float>(rate));
    const size_t count = static_cast<size_t>(v.duration * static_cast<float>(rate));
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    // At least 1 Hz, because the sweep divides by f0.
    const double f0 = std::max(1.0f, v.frequency);
    const double f1 = v.endFrequency > 0.0f ? v.endFrequency : f0;
    double phase = 0.0; // in cycles
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const double u = v.duration > 0.0f ? t / v.duration : 0.0;
        // Equal ratios in equal times: a sweep from 440 to 880 Hz passes about 622 Hz halfway, not
        // 660.
        const double f = f0 * std::pow(f1 / f0, u);
        float x = 0.0f;
        const float ph = static_cast<float>(phase - std::floor(phase));
        switch (v.waveform) {
        case Waveform::Sine:
            x = std::sin(2.0f * Mathf::PI * ph);
            break;
        case Waveform::Square:
            x = ph < 0.5f ? 1.0f : -1.0f;
            break;
        case Waveform::Triangle:
            x = ph < 0.5f ? 4.0f * ph - 1.0f : 3.0f - 4.0f * ph;
            break;
        case Waveform::Saw:
            x = 2.0f * ph - 1.0f;
            break;
        case Waveform::Noise:
            x = Noise(noiseState);
            break;
        }
        out[first + i] += v.amplitude * Envelope(v, t) * x;
        // Adding up f / rate keeps the wave continuous while the pitch moves; f * t would run
        // ahead of the sweep.
        phase += f / rate;
    }
}

std::shared_ptr<AudioClip> Synth::Render(std::string name, const std::vector<SynthVoice>& voices, int rate,
                                         uint32_t seed) {
    std::vector<float> mix;
    uint32_t noise = seed ? seed : 1;
    for (const auto& v : voices)
        Mix(mix, v, rate, noise);
    return AudioClip::FromFloat(std::move(name), mix, 1, rate);
}

} // namespace engine
