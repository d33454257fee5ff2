/*
 * Synthesises the game's effects, loops, jingles and music as mono sample buffers and hands them
 * out as audio clips. Each row of the maker table names a function that layers notes and noise
 * bursts into a float buffer, which is then faded if it doesn't loop, levelled and converted to
 * 16-bit samples. The first request for the bank lists all clips at once with their samples
 * pending, and two worker threads fill them in. Generate runs the same makers apart from the bank
 * and returns only finished clips. Random streams are seeded per table row, so both ways produce
 * the same samples.
 */
#include "game/content/GameSounds.h"

#include "engine/core/Math.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <numeric>
#include <system_error>
#include <thread>
#include <tuple>

// Sections: building blocks (oscillators, noise, filters, levels) · effects · voices · loops ·
// jingles · music · the bank

namespace game {
namespace {

using Buf = std::vector<float>;
constexpr int kRate = 44100;
// The music is long; 32 kHz keeps everything it has (nothing above 12 kHz) at 3/4 of the memory
// and start-up time.
constexpr int kMusicRate = 32000;
constexpr float kTwoPi = 6.28318530718f;

// ---- Building blocks ----

enum class Wave { Sine, Triangle, Saw, Pulse };

// Band-limited step correction, so saw and pulse waves do not alias into whistles at high notes.
float PolyBlep(float t, float dt) {
    // t is the phase and dt the phase step per sample, so only the samples within one step of the
    // wrap are touched. The value is -1 just after the wrap, +1 just before it and 0 one step
    // away. A saw at phase 0 thus becomes -1 - (-1) = 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Equal temperament: note 69 is 440 Hz and every 12 notes double the frequency, so 81 gives 880
// Hz.
float Midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// One tone for AddNote. The makers fill it with designated initialisers, which C++ accepts only in
// declaration order, so moving a field breaks them. A new field that affects the sound must also
// join NoteCache's key, or notes that differ only there would share one render.
struct Note {
    float start = 0.0f;    ///< seconds
    float duration = 0.2f; ///< seconds, release included
    float frequency = 440.0f;
    float endFrequency = 0.0f; ///< exponential glide to this; 0 keeps the frequency
    Wave wave = Wave::Sine;
    float amplitude = 0.5f;
    float attack = 0.005f;
    float decay = 0.0f; ///< exponential decay time constant after the attack; 0 holds the level
    float release = 0.02f;
    // The share of each cycle a Pulse wave spends high; the other waves ignore it.
    float pulseWidth = 0.5f;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f; ///< fraction of the frequency
    float lowpass = 0.0f;      ///< one-pole low-pass on this note, Hz; 0 is none
};

// sin(2 pi p) for p in [0, 1): a parabola with one correction step, within 0.1 % of the sine
// (its harmonics sit 60 dB down) at a fraction of the cost.
float FastSin(float p) {
    // The second half of the cycle is mapped to -1..0, which makes the parabola odd like the sine.
    // For p = 0.25, x is 0.5, y is 1 and the correction vanishes, giving exactly 1; p = 0.75 gives
    // -1.
    float x = p < 0.5f ? 2.0f * p : 2.0f * p - 2.0f; // -1..1, sin(pi x)
    float y = 4.0f * x * (1.0f - std::fabs(x));
    return 0.225f * (y * std::fabs(y) - y) + y;
}

// 0 at u = 0 to 1 at u = 1 along half a cosine: sin^2(pi u / 2).
float Ramp(float u) {
    // A quarter of u is a quarter turn at most, so the sine climbs from 0 to 1. At u = 0.5 it is
    // about 0.707, and its square about 0.5. The clamp keeps the phase in the range FastSin
    // expects.
    const float v = FastSin(0.25f * std::clamp(u, 0.0f, 1.0f));
    return v * v;
}

// Raised-cosine ramps at both ends (no step at a note's edges, so no click) and an exponential
// decay between them, walked sample by sample (no exp per sample).
class EnvelopeWalker {
public:
    // Times are turned into sample counts once. The release can't be longer than the note itself.
    // After `decay` seconds the level has dropped to 1/e: for 0.08 s at 44100 Hz that takes 3528
    // multiplications by decayK_. A decay of 0 gives a factor of 1, which holds the level.
    EnvelopeWalker(float attack, float decay, float release, float duration, int rate) {
        const float r = static_cast<float>(rate);
        attackN_ = static_cast<size_t>(std::max(0.0f, attack) * r);
        releaseN_ = static_cast<size_t>(std::max(0.0f, std::min(release, duration)) * r);
        count_ = static_cast<size_t>(std::max(0.0f, duration) * r);
        decayK_ = decay > 0.0f ? std::exp(-1.0f / (decay * r)) : 1.0f;
    }
    // Has to be called exactly once per sample, in order, since the position and the decay live in
    // the object.
    float Next() {
        float level = decayLevel_;
        // The decay starts only when the attack is over. With no attack the ramp branch is never
        // entered, so its division by attackN_ can't meet a zero.
        if (i_ < attackN_)
            level *= Ramp(static_cast<float>(i_) / static_cast<float>(attackN_));
        else
            decayLevel_ *= decayK_;
        // Both counts are unsigned, so the comparison stops the difference from wrapping if it is
        // called past the end. In a short note the release may overlap the attack; the two ramps
        // then simply multiply.
        const size_t left = count_ > i_ ? count_ - i_ : 0;
        if (left < releaseN_) level *= Ramp(static_cast<float>(left) / static_cast<float>(releaseN_));
        ++i_;
        return level;
    }

private:
    size_t attackN_ = 0, releaseN_ = 0, count_ = 0, i_ = 0;
    float decayK_ = 1.0f, decayLevel_ = 1.0f;
};

// Only ever lengthens, filling with silence, so layers can be added in whatever order without
// cutting a longer one short.
void Grow(Buf& out, size_t size) {
    if (out.size() < size) out.resize(size, 0.0f);
}

// The share of the gap to the input that the filter closes per sample. A cutoff of 1400 Hz at
// 44100 Hz gives about 0.18; higher cutoffs approach 1, which lets the input through unchanged.
float OnePoleCoefficient(float cutoff, int rate) {
    return 1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(rate));
}

// Adds the tone on top of what `out` already holds, lengthening the buffer when needed. A negative
// start counts as 0, and a negative duration adds nothing.
void AddNote(Buf& out, int rate, const Note& n) {
    const size_t first = static_cast<size_t>(std::max(0.0f, n.start) * static_cast<float>(rate));
    const size_t count = static_cast<size_t>(std::max(0.0f, n.duration) * static_cast<float>(rate));
    Grow(out, first + count);
    // A floor of 1 Hz keeps the glide's ratio from dividing by zero.
    const float f0 = std::max(1.0f, n.frequency);
    const float f1 = n.endFrequency > 0.0f ? n.endFrequency : f0;
    // The glide multiplies the frequency by the same ratio each sample: exponential, no pow per sample.
    const double glide =
        count > 1 ? std::pow(static_cast<double>(f1 / f0), 1.0 / static_cast<double>(count)) : 1.0;
    // Kept in double because tens of thousands of multiplications would let float rounding drift
    // off pitch. In PowerDown's glide from 880 to 200 Hz the pitch halfway is about 420 Hz, the
    // geometric mean, so it falls evenly to the ear.
    double f = f0;
    float phase = 0.0f, vib = 0.0f, lp = 0.0f;
    const float lpK = n.lowpass > 0.0f ? OnePoleCoefficient(n.lowpass, rate) : 1.0f;
    const float inv = 1.0f / static_cast<float>(rate);
    EnvelopeWalker env(n.attack, n.decay, n.release, n.duration, rate);
    for (size_t i = 0; i < count; ++i) {
        float freq = static_cast<float>(f);
        if (n.vibratoDepth > 0.0f) {
            freq *= 1.0f + n.vibratoDepth * FastSin(vib);
            vib += n.vibratoHz * inv;
            if (vib >= 1.0f) vib -= 1.0f;
        }
        // Half a cycle per sample is the highest frequency the rate can carry. The limit also
        // means the phase passes 1 by less than one cycle, so the single subtraction below is
        // enough.
        const float dt = std::min(0.5f, freq * inv);
        float x = 0.0f;
        switch (n.wave) {
        case Wave::Sine:
            x = FastSin(phase);
            break;
        case Wave::Triangle:
            // Rises from -1 to 1 in the first half and falls back in the second. There is no jump
            // in the wave, so it goes without the step correction.
            x = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
            break;
        case Wave::Saw:
            x = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
            break;
        case Wave::Pulse: {
            // A pulse jumps twice per cycle: up at phase 0 and down at pulseWidth. The upward edge
            // adds the correction. The downward edge subtracts it, using a phase shifted so that
            // this edge lies at 0.
            x = phase < n.pulseWidth ? 1.0f : -1.0f;
            x += PolyBlep(phase, dt);
            float shifted = phase - n.pulseWidth;
            if (shifted < 0.0f) shifted += 1.0f;
            x -= PolyBlep(shifted, dt);
            break;
        }
        }
        // With no low-pass lpK is 1, so lp equals x and the line changes nothing.
        lp += lpK * (x - lp);
        out[first + i] += n.amplitude * env.Next() * lp;
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        f *= glide;
    }
}

// A state-variable band-pass whose centre glides exponentially (whooshes, rustles, formants).
struct Band {
    float from = 1000.0f, to = 0.0f; ///< Hz; `to` 0 keeps `from`
    float q = 1.0f;
};

// One burst of filtered noise for AddNoise; times are in seconds, and the envelope fields mean the
// same as in Note.
struct NoiseBurst {
    float start = 0.0f, duration = 0.2f;
    float amplitude = 0.5f;
    float attack = 0.005f, decay = 0.0f, release = 0.02f;
    float lowpass = 0.0f;  ///< Hz, 0 none
    float highpass = 0.0f; ///< Hz, 0 none
    Band band;             ///< used when band.q > 0 and useBand
    bool useBand = false;
    float brown = 0.0f; ///< 0 white .. 1 heavily integrated (rumble)
};

// Per sample the order is white noise, brown blend, low-pass, high-pass, band-pass, then envelope.
// One random number is drawn per sample, so changing a burst's length also changes the noise of
// later bursts that share the stream.
void AddNoise(Buf& out, int rate, const NoiseBurst& b, engine::RandomStream& rng) {
    const size_t first = static_cast<size_t>(std::max(0.0f, b.start) * static_cast<float>(rate));
    const size_t count = static_cast<size_t>(std::max(0.0f, b.duration) * static_cast<float>(rate));
    Grow(out, first + count);
    EnvelopeWalker env(b.attack, b.decay, b.release, b.duration, rate);
    const float lpK = b.lowpass > 0.0f ? OnePoleCoefficient(b.lowpass, rate) : 1.0f;
    const float hpK = b.highpass > 0.0f ? OnePoleCoefficient(b.highpass, rate) : 0.0f;
    const float inv = 1.0f / static_cast<float>(rate);
    // A target of 0 falls back to the start frequency, which makes the glide ratio 1 and keeps the
    // centre still.
    const float bandTo = b.band.to > 0.0f ? b.band.to : b.band.from;
    const double bandGlide =
        count > 1 ? std::pow(static_cast<double>(bandTo / b.band.from), 1.0 / count) : 1.0;
    double centre = b.band.from;
    float lp = 0.0f, hpLow = 0.0f, brown = 0.0f, low = 0.0f, band = 0.0f, f = 0.0f;
    // A heavily integrated noise is quieter; lift it back to about the white level.
    const float brownGain = 1.0f + 6.0f * b.brown;
    for (size_t i = 0; i < count; ++i) {
        float x = rng.Range(-1.0f, 1.0f);
        if (b.brown > 0.0f) {
            // A leaky running sum favours low frequencies. For brown = 0.5 it keeps 0.99 of the
            // sum and adds 0.55 of the new sample; the next line then yields the sum plus half of
            // the raw noise.
            brown = brown * (1.0f - 0.02f * b.brown) + x * (1.0f - 0.9f * b.brown);
            x = brown * brownGain * 0.25f + x * (1.0f - b.brown);
        }
        lp += lpK * (x - lp);
        x = lp;
        if (hpK > 0.0f) {
            // The high-pass is what remains after taking away a low-passed copy of the signal.
            hpLow += hpK * (x - hpLow);
            x -= hpLow;
        }
        if (b.useBand) {
            // The glide is slow; the coefficient is refreshed every 32 samples.
            if ((i & 31u) == 0)
                f = 2.0f * std::sin(engine::Mathf::PI * std::min(static_cast<float>(centre) * inv, 0.24f));
            // q sets how narrow the band is. Values under 0.5 count as 0.5, so the damping is
            // never above 2.
            const float damp = 1.0f / std::max(0.5f, b.band.q);
            const float high = x - low - damp * band;
            band += f * high;
            low += f * band;
            x = band;
            // The centre moves with every sample although the coefficient is renewed only every
            // 32, so the glide still reaches its end frequency at the burst's end.
            centre *= bandGlide;
        }
        out[first + i] += b.amplitude * env.Next() * x;
    }
}

// Two-pole band-pass (RBJ, constant 0 dB peak gain): the formants of a voice.
Buf BandPass(const Buf& in, int rate, float centre, float q) {
    const float w = kTwoPi * centre / static_cast<float>(rate);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    // The middle input coefficient of this filter is zero, which is why there is no b1 and x1 is
    // missing from the sum below.
    const float b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0f * std::cos(w) / a0, a2 = (1.0f - alpha) / a0;
    Buf out(in.size());
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const float y = b0 * in[i] + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be shifted before the newer one overwrites it; swapped, both
        // histories would hold the same sample.
        x2 = x1;
        x1 = in[i];
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    // The result is as long as the input, so the ringing of the filter after the last sample is
    // cut.
    return out;
}

// `at` is in samples, not seconds. `into` and `from` have to be different buffers, because growing
// the target would otherwise move the end of the loop that reads it.
void Mix(Buf& into, const Buf& from, float gain, size_t at = 0) {
    Grow(into, at + from.size());
    for (size_t i = 0; i < from.size(); ++i)
        into[at + i] += gain * from[i];
}

float RmsOf(const Buf& b) {
    if (b.empty()) return 0.0f;
    // Summed in double: a long clip adds up so many small squares that a float total would start
    // losing them.
    double sum = 0.0;
    for (float x : b)
        sum += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b.size())));
}

float PeakOf(const Buf& b) {
    float p = 0.0f;
    for (float x : b)
        p = std::max(p, std::fabs(x));
    return p;
}

// Short raised-cosine fades at the clip's ends: whatever the generators left there, the clip
// starts and ends at silence.
void FadeEdges(Buf& b, int rate, float in = 0.003f, float out = 0.008f) {
    // Capped at the clip's length so a very short clip isn't overrun. At 44100 Hz the default
    // fades cover 132 and 352 samples. The factor at i = 0 is 0, so the very first and last
    // samples become silent.
    const size_t nIn = std::min(b.size(), static_cast<size_t>(in * static_cast<float>(rate)));
    const size_t nOut = std::min(b.size(), static_cast<size_t>(out * static_cast<float>(rate)));
    for (size_t i = 0; i < nIn; ++i)
        b[i] *= 0.5f - 0.5f * std::cos(engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(nIn));
    for (size_t i = 0; i < nOut; ++i)
        b[b.size() - 1 - i] *=
            0.5f - 0.5f * std::cos(engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(nOut));
}

// A seamless loop of `length` seconds from a render that runs `overlap` seconds longer: the
// overrun is cross-faded (equal power) into the head, so the last sample leads into the first.
void CloseLoop(Buf& b, int rate, float length, float overlap) {
    // Expects a render of about length + overlap with full level in the overrun. At i = 0 the
    // weights are 0 and 1, so the new first sample is b[n], the natural successor of the last kept
    // sample b[n - 1]. The weights' squares add up to 1, which keeps the loudness steady through
    // the fade.
    const size_t n = static_cast<size_t>(length * static_cast<float>(rate));
    const size_t x = static_cast<size_t>(overlap * static_cast<float>(rate));
    // Rounding can leave the render a sample short; the padding keeps b[n + i] in range.
    Grow(b, n + x);
    for (size_t i = 0; i < x; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(x);
        b[i] =
            b[i] * std::sin(0.5f * engine::Mathf::PI * w) + b[n + i] * std::cos(0.5f * engine::Mathf::PI * w);
    }
    b.resize(n);
}

// Scales the clip so its RMS, heard at `playVolume`, is `level`; a clip whose peak would pass the
// ceiling is held at the ceiling instead (the level tests catch a design that needs that).
void Level(Buf& b, float level, float playVolume) {
    const float rms = RmsOf(b);
    // A silent or empty clip has no level to scale and would divide by zero.
    if (rms <= 0.0f) return;
    // A quieter playback volume asks for a louder clip. With RMS 0.2, level 0.1 and volume 0.5 the
    // gain is 0.1 / (0.2 * 0.5) = 1; at volume 0.25 it would be 2.
    float gain = level / (rms * std::max(playVolume, 1e-3f));
    const float peak = PeakOf(b) * gain;
    if (peak > GameSounds::kCeiling) gain *= GameSounds::kCeiling / peak;
    for (float& x : b)
        x *= gain;
}

// ---- Effects ----

Buf Coin() {
    // One bright bell note; the pickup raises its pitch note by note along a jump.
    Buf b;
    const float f = Midi(83.0f); // B5
    // Three sine partials at one, two and three times the note, about 988, 1976 and 2963 Hz. The
    // higher ones are quieter and decay faster (0.08, 0.05, 0.025 s), as in a struck bell, so the
    // tone mellows as it rings.
    AddNote(b, kRate,
            {.duration = 0.24f,
             .frequency = f,
             .amplitude = 0.6f,
             .attack = 0.002f,
             .decay = 0.08f,
             .release = 0.03f});
    AddNote(b, kRate,
            {.duration = 0.2f,
             .frequency = f * 2.0f,
             .amplitude = 0.22f,
             .attack = 0.002f,
             .decay = 0.05f,
             .release = 0.03f});
    AddNote(b, kRate,
            {.duration = 0.12f,
             .frequency = f * 3.0f,
             .amplitude = 0.08f,
             .attack = 0.001f,
             .decay = 0.025f,
             .release = 0.02f});
    return b;
}

// An A major arpeggio whose notes start 0.055 s apart but last 0.16 s, so up to three sound
// together. The high note on top enters with the fifth and rings on until 0.52 s.
Buf PowerUp() {
    Buf b;
    const float notes[] = {69, 73, 76, 81, 85};
    for (int i = 0; i < 5; ++i)
        AddNote(b, kRate,
                {.start = 0.055f * i,
                 .duration = 0.16f,
                 .frequency = Midi(notes[i]),
                 .wave = Wave::Pulse,
                 .amplitude = 0.25f,
                 .attack = 0.004f,
                 .decay = 0.08f,
                 .release = 0.04f,
                 .pulseWidth = 0.3f,
                 .lowpass = 4000.0f});
    AddNote(b, kRate,
            {.start = 0.22f,
             .duration = 0.3f,
             .frequency = Midi(93),
             .amplitude = 0.12f,
             .attack = 0.01f,
             .decay = 0.12f,
             .release = 0.08f,
             .vibratoHz = 9.0f,
             .vibratoDepth = 0.01f});
    return b;
}

// Both voices fall by the same factor, 4.4, and start a fourth apart. The lower one gets there in
// 0.45 s instead of 0.5, so the interval widens slightly on the way down.
Buf PowerDown() {
    Buf b;
    AddNote(b, kRate,
            {.duration = 0.5f,
             .frequency = 880.0f,
             .endFrequency = 200.0f,
             .wave = Wave::Triangle,
             .amplitude = 0.5f,
             .attack = 0.01f,
             .release = 0.12f,
             .vibratoHz = 14.0f,
             .vibratoDepth = 0.03f});
    AddNote(b, kRate,
            {.duration = 0.45f,
             .frequency = 660.0f,
             .endFrequency = 150.0f,
             .amplitude = 0.25f,
             .attack = 0.01f,
             .release = 0.1f});
    return b;
}

// Band-passed noise whose centre glides from `from` to `to`. Of the duration 30 % swells and 60 %
// fades, so a 0.2 s whoosh rises for 0.06 s, holds for 0.02 s and falls for 0.12 s.
Buf Whoosh(engine::RandomStream& rng, float duration, float from, float to, float q, float amplitude) {
    Buf b;
    AddNoise(b, kRate,
             {.duration = duration,
              .amplitude = amplitude,
              .attack = duration * 0.3f,
              .release = duration * 0.6f,
              .band = {from, to, q},
              .useBand = true},
             rng);
    return b;
}

// Noise band and tone both sweep upwards to suggest the leap; Roll sweeps both downwards.
Buf Jump(engine::RandomStream& rng) {
    Buf b = Whoosh(rng, 0.22f, 700.0f, 2600.0f, 2.0f, 0.8f);
    AddNote(b, kRate,
            {.duration = 0.16f,
             .frequency = 260.0f,
             .endFrequency = 640.0f,
             .amplitude = 0.25f,
             .attack = 0.01f,
             .release = 0.06f});
    return b;
}

Buf Roll(engine::RandomStream& rng) {
    Buf b = Whoosh(rng, 0.34f, 1600.0f, 350.0f, 1.5f, 0.8f);
    AddNote(b, kRate,
            {.start = 0.02f,
             .duration = 0.18f,
             .frequency = 120.0f,
             .endFrequency = 60.0f,
             .amplitude = 0.3f,
             .attack = 0.005f,
             .decay = 0.06f,
             .release = 0.04f});
    return b;
}

// Left and right share this shape and differ only in the band edges that the table passes in.
Buf Dodge(engine::RandomStream& rng, float from, float to) {
    return Whoosh(rng, 0.2f, from, to, 2.5f, 0.9f);
}

// Dull noise makes the contact and a tone dropping from 110 to 60 Hz the weight. Both decay within
// hundredths of a second, so quick steps don't blur together.
Buf Footstep(engine::RandomStream& rng) {
    Buf b;
    AddNoise(b, kRate,
             {.duration = 0.09f,
              .amplitude = 0.7f,
              .attack = 0.002f,
              .decay = 0.025f,
              .release = 0.02f,
              .lowpass = 1400.0f},
             rng);
    AddNote(b, kRate,
            {.duration = 0.09f,
             .frequency = 110.0f,
             .endFrequency = 60.0f,
             .amplitude = 0.5f,
             .attack = 0.002f,
             .decay = 0.03f,
             .release = 0.02f});
    return b;
}

// The tone climbs by a factor of six while the noise band opens upwards. The low-pass keeps the
// saw's upper harmonics under the whoosh.
Buf TurboHeadstart(engine::RandomStream& rng) {
    Buf b = Whoosh(rng, 0.9f, 300.0f, 4000.0f, 1.2f, 0.7f);
    AddNote(b, kRate,
            {.duration = 0.85f,
             .frequency = 110.0f,
             .endFrequency = 660.0f,
             .wave = Wave::Saw,
             .amplitude = 0.18f,
             .attack = 0.05f,
             .release = 0.25f,
             .lowpass = 1800.0f});
    return b;
}

// Three saw tones form a minor triad at about 311, 370 and 466 Hz. At 0.22 each, their amplitudes
// add up to 0.66 at most before the filter.
Buf TrainHorn() {
    Buf b;
    for (float note : {63.0f, 66.0f, 70.0f})
        AddNote(b, kRate,
                {.duration = 1.25f,
                 .frequency = Midi(note),
                 .wave = Wave::Saw,
                 .amplitude = 0.22f,
                 .attack = 0.06f,
                 .release = 0.18f,
                 .vibratoHz = 5.0f,
                 .vibratoDepth = 0.003f,
                 .lowpass = 1600.0f});
    return b;
}

Buf TrainPass(engine::RandomStream& rng) {
    Buf b;
    AddNoise(b, kRate,
             {.duration = 2.4f,
              .amplitude = 0.8f,
              .attack = 0.9f,
              .release = 1.2f,
              .lowpass = 350.0f,
              .brown = 0.6f},
             rng);
    // Wheels over the rail joints, closer together as the train goes by.
    float t = 0.4f;
    for (int i = 0; i < 10; ++i) {
        // The knocks follow the rumble's swell, which is widest at 1.2 s. The first, at 0.4 s,
        // gets sin(30 degrees) = 0.5 and so an amplitude of 0.25; those near the middle get almost
        // the full 0.5.
        const float swell = std::sin(engine::Mathf::PI * t / 2.4f);
        AddNoise(b, kRate,
                 {.start = t,
                  .duration = 0.07f,
                  .amplitude = 0.5f * swell,
                  .attack = 0.002f,
                  .decay = 0.015f,
                  .release = 0.02f,
                  .lowpass = 2500.0f},
                 rng);
        t += i % 2 == 0 ? 0.09f : 0.07f + 0.03f * static_cast<float>(i % 3);
    }
    return b;
}

// ---- Voices ----

// A short vocal sound: a buzzing source through three vowel formants. `female` raises the pitch
// and the formants.
Buf Voice(engine::RandomStream& rng, bool female, float duration, float pitchFrom, float pitchTo,
          const float (&formants)[3], float breath) {
    // The pitches and formants passed in are the male ones. For a female voice, Stumble's glide
    // from 170 to 120 Hz becomes 340 to 240 Hz, and its first formant moves from 570 to about 667
    // Hz.
    const float pitchScale = female ? 2.0f : 1.0f;
    const float formantScale = female ? 1.17f : 1.0f;
    Buf src;
    AddNote(src, kRate,
            {.duration = duration,
             .frequency = pitchFrom * pitchScale,
             .endFrequency = pitchTo * pitchScale,
             .wave = Wave::Saw,
             .amplitude = 0.8f,
             .attack = 0.015f,
             .release = duration * 0.4f,
             .vibratoHz = 7.0f,
             .vibratoDepth = 0.01f});
    // The breath is added to the source before the filters, so buzz and breath are shaped by the
    // same vowel.
    AddNoise(src, kRate,
             {.duration = duration, .amplitude = breath, .attack = 0.01f, .release = duration * 0.5f}, rng);
    Buf b;
    // Higher formants are mixed in more quietly and filtered more narrowly, with q of 6, 8 and 10.
    const float gains[3] = {1.0f, 0.6f, 0.3f};
    for (int i = 0; i < 3; ++i)
        Mix(b, BandPass(src, kRate, formants[i] * formantScale, 6.0f + 2.0f * i), gains[i]);
    return b;
}

// The body of an impact: a tone falling one octave from 90 Hz plus a short dull noise. `amplitude`
// scales both, so harder hits keep the same character.
Buf Thump(engine::RandomStream& rng, float amplitude) {
    Buf b;
    AddNote(b, kRate,
            {.duration = 0.2f,
             .frequency = 90.0f,
             .endFrequency = 45.0f,
             .amplitude = amplitude,
             .attack = 0.002f,
             .decay = 0.06f,
             .release = 0.05f});
    AddNoise(b, kRate,
             {.duration = 0.12f,
              .amplitude = amplitude * 0.6f,
              .attack = 0.001f,
              .decay = 0.03f,
              .release = 0.03f,
              .lowpass = 900.0f},
             rng);
    return b;
}

// Centre frequencies in Hz of a vowel's three formants, before Voice scales them for a female
// voice.
constexpr float kOof[3] = {570.0f, 840.0f, 2410.0f};
constexpr float kUh[3] = {640.0f, 1190.0f, 2390.0f};
constexpr float kAh[3] = {800.0f, 1150.0f, 2900.0f};

Buf Stumble(engine::RandomStream& rng, bool female) {
    Buf b = Thump(rng, 0.5f);
    // The voice enters 0.02 s after the thump, so the cry is heard as a reaction to the impact.
    // The offset is converted because Mix counts in samples.
    Mix(b, Voice(rng, female, 0.26f, 170.0f, 120.0f, kOof, 0.15f), 1.0f, static_cast<size_t>(0.02f * kRate));
    return b;
}

Buf StumbleBush(engine::RandomStream& rng, bool female) {
    Buf b;
    // Leaves and twigs: crackles in a bright band.
    AddNoise(b, kRate,
             {.duration = 0.45f,
              .amplitude = 0.6f,
              .attack = 0.01f,
              .decay = 0.2f,
              .release = 0.1f,
              .band = {3500.0f, 2000.0f, 1.2f},
              .useBand = true},
             rng);
    // Six crackles start 0.06 s apart, from 0.03 to 0.33 s, inside the rustle's 0.45 s. The
    // high-pass takes out their low end, so they snap like twigs and don't thud.
    for (int i = 0; i < 6; ++i)
        AddNoise(b, kRate,
                 {.start = 0.03f + 0.06f * i,
                  .duration = 0.03f,
                  .amplitude = 0.5f,
                  .attack = 0.001f,
                  .decay = 0.006f,
                  .release = 0.01f,
                  .highpass = 1500.0f},
                 rng);
    Mix(b, Voice(rng, female, 0.24f, 190.0f, 150.0f, kUh, 0.12f), 0.8f, static_cast<size_t>(0.05f * kRate));
    return b;
}

// A harder thump than Stumble's with a narrow falling noise band for the scrape, and a shorter cry
// over it.
Buf StumbleSide(engine::RandomStream& rng, bool female) {
    Buf b = Thump(rng, 0.7f);
    AddNoise(b, kRate,
             {.duration = 0.15f,
              .amplitude = 0.3f,
              .attack = 0.001f,
              .decay = 0.04f,
              .release = 0.04f,
              .band = {1800.0f, 900.0f, 3.0f},
              .useBand = true},
             rng);
    Mix(b, Voice(rng, female, 0.2f, 200.0f, 140.0f, kUh, 0.1f), 0.8f, static_cast<size_t>(0.03f * kRate));
    return b;
}

// The heaviest of the stumbles: the loudest thump, a long noise tail and a cry of 0.6 s that
// outlasts both.
Buf Crash(engine::RandomStream& rng, bool female) {
    Buf b = Thump(rng, 0.9f);
    AddNoise(b, kRate,
             {.duration = 0.5f,
              .amplitude = 0.4f,
              .attack = 0.001f,
              .decay = 0.15f,
              .release = 0.1f,
              .lowpass = 3000.0f},
             rng);
    Mix(b, Voice(rng, female, 0.6f, 230.0f, 140.0f, kAh, 0.2f), 1.0f, static_cast<size_t>(0.04f * kRate));
    return b;
}

// ---- Loops ----

Buf FlypackLoop(engine::RandomStream& rng) {
    Buf b;
    // The render runs `over` seconds past the loop for CloseLoop to blend. Attack and release are
    // 0 in the sustained layers, since an envelope at either end would leave a dip in level at the
    // seam.
    const float len = 3.0f, over = 0.3f;
    AddNoise(b, kRate,
             {.duration = len + over,
              .amplitude = 0.8f,
              .attack = 0.0f,
              .release = 0.0f,
              .lowpass = 1400.0f,
              .highpass = 120.0f},
             rng);
    AddNote(b, kRate,
            {.duration = len + over,
             .frequency = 110.0f,
             .wave = Wave::Saw,
             .amplitude = 0.12f,
             .attack = 0.0f,
             .release = 0.0f,
             .vibratoHz = 11.0f,
             .vibratoDepth = 0.01f,
             .lowpass = 600.0f});
    CloseLoop(b, kRate, len, over);
    return b;
}

Buf MagnetLoop() {
    Buf b;
    const float len = 3.0f, over = 0.3f;
    // The first two tones are 3 Hz apart and beat about three times a second, which gives the hum
    // its throb; the third lies a fifth above.
    for (float f : {220.0f, 223.0f, 330.0f})
        AddNote(b, kRate,
                {.duration = len + over,
                 .frequency = f,
                 .wave = Wave::Triangle,
                 .amplitude = 0.25f,
                 .attack = 0.0f,
                 .release = 0.0f,
                 .vibratoHz = 6.0f,
                 .vibratoDepth = 0.004f});
    CloseLoop(b, kRate, len, over);
    return b;
}

Buf ShieldLoop() {
    Buf b;
    const float len = 4.0f, over = 0.4f;
    const float notes[] = {69, 73, 76, 81};
    // The vibrato rates are 0.5, 0.75, 1 and 1.25 Hz, so in the 4 s loop each note completes a
    // whole number of swings, from 2 to 5. A new length should keep that true, or the pitch will
    // be at another point of its swing at the seam.
    for (int i = 0; i < 4; ++i)
        AddNote(b, kRate,
                {.duration = len + over,
                 .frequency = Midi(notes[i]),
                 .wave = Wave::Triangle,
                 .amplitude = 0.15f,
                 .attack = 0.0f,
                 .release = 0.0f,
                 .vibratoHz = 0.5f + 0.25f * i,
                 .vibratoDepth = 0.003f});
    // A slow shimmer: the chord's level swells twice per loop.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] *= 0.8f + 0.2f * FastSin(std::fmod(0.5f * static_cast<float>(i) / kRate, 1.0f));
    // The shimmer is applied before closing. At 0.5 Hz it makes two full cycles in 4 s, so the
    // overrun swells just like the head it is blended into.
    CloseLoop(b, kRate, len, over);
    return b;
}

Buf TramcarLoop(engine::RandomStream& rng) {
    Buf b;
    const float len = 2.0f, over = 0.2f;
    AddNoise(b, kRate,
             {.duration = len + over,
              .amplitude = 0.6f,
              .attack = 0.0f,
              .release = 0.0f,
              .lowpass = 400.0f,
              .brown = 0.5f},
             rng);
    for (int i = 0; i < 8; ++i) {
        // Odd knocks come 0.06 s late, so the gaps alternate between 0.31 and 0.19 s and the
        // wheels clatter in pairs. The last one ends at 1.87 s, before the overrun begins at 2 s.
        const float t = 0.25f * i + (i % 2 ? 0.06f : 0.0f);
        AddNoise(b, kRate,
                 {.start = t,
                  .duration = 0.06f,
                  .amplitude = 0.6f,
                  .attack = 0.001f,
                  .decay = 0.015f,
                  .release = 0.02f,
                  .lowpass = 2200.0f},
                 rng);
    }
    CloseLoop(b, kRate, len, over);
    return b;
}

// ---- Jingles ----

struct Chord {
    // Times in seconds from the jingle's start; the notes are numbers for Midi(), not frequencies.
    float start, duration;
    std::vector<float> notes;
};

// `amplitude` applies to each note, so a fuller chord needs a smaller value: StartJingle passes
// 0.3 for single notes and 0.2 for three. The release takes at most 40 % of the chord, so a 0.14 s
// note fades over 0.056 s and still has a body.
void Brass(Buf& b, const Chord& c, float amplitude) {
    for (float n : c.notes)
        AddNote(b, kRate,
                {.start = c.start,
                 .duration = c.duration,
                 .frequency = Midi(n),
                 .wave = Wave::Saw,
                 .amplitude = amplitude,
                 .attack = 0.02f,
                 .release = std::min(0.2f, c.duration * 0.4f),
                 .vibratoHz = 5.5f,
                 .vibratoDepth = 0.003f,
                 .lowpass = 2200.0f});
}

// Notes start `step` seconds apart but ring for 0.4 s, so a run blends into a shimmer. Each has a
// fainter partial an octave up that dies sooner.
void Bells(Buf& b, float start, std::initializer_list<float> notes, float step, float amplitude) {
    float t = start;
    for (float n : notes) {
        AddNote(b, kRate,
                {.start = t,
                 .duration = 0.4f,
                 .frequency = Midi(n),
                 .amplitude = amplitude,
                 .attack = 0.002f,
                 .decay = 0.12f,
                 .release = 0.1f});
        AddNote(b, kRate,
                {.start = t,
                 .duration = 0.25f,
                 .frequency = Midi(n) * 2.0f,
                 .amplitude = amplitude * 0.3f,
                 .attack = 0.002f,
                 .decay = 0.06f,
                 .release = 0.08f});
        t += step;
    }
}

// Three short notes with gaps of 0.04 s, like a countdown, lead to a held C major chord at 0.54 s.
Buf StartJingle() {
    Buf b;
    Brass(b, {0.0f, 0.14f, {67}}, 0.3f);
    Brass(b, {0.18f, 0.14f, {67}}, 0.3f);
    Brass(b, {0.36f, 0.14f, {67}}, 0.3f);
    Brass(b, {0.54f, 0.7f, {72, 76, 79}}, 0.2f);
    return b;
}

Buf ReviveJingle() {
    Buf b;
    // The eight bells start 0.07 s apart, the last at 0.49 s, so the chord at 0.55 s lands right
    // after the run.
    Bells(b, 0.0f, {72, 74, 76, 79, 81, 84, 86, 88}, 0.07f, 0.22f);
    Brass(b, {0.55f, 1.1f, {64, 67, 72}}, 0.14f);
    return b;
}

// A cadence of C, F and G major chords resolving to a wider C chord. The bells enter at 0.96 s
// with that last chord, so the two start times must be moved together.
Buf UnlockJingle() {
    Buf b;
    Brass(b, {0.0f, 0.3f, {60, 64, 67}}, 0.16f);
    Brass(b, {0.32f, 0.3f, {65, 69, 72}}, 0.16f);
    Brass(b, {0.64f, 0.3f, {67, 71, 74}}, 0.16f);
    Brass(b, {0.96f, 1.3f, {72, 76, 79, 84}}, 0.14f);
    Bells(b, 0.96f, {84, 88, 91, 96}, 0.08f, 0.12f);
    return b;
}

// The lid's dull knock comes first, then the bells from 0.12 s, and the held chord joins while
// they are still climbing.
Buf ChestOpenJingle(engine::RandomStream& rng) {
    Buf b;
    AddNoise(b, kRate,
             {.duration = 0.25f,
              .amplitude = 0.4f,
              .attack = 0.001f,
              .decay = 0.06f,
              .release = 0.05f,
              .lowpass = 2500.0f},
             rng);
    Bells(b, 0.12f, {79, 83, 86, 91, 95}, 0.06f, 0.2f);
    Brass(b, {0.4f, 1.4f, {67, 71, 74, 79}}, 0.12f);
    return b;
}

Buf ChestShowJingle(engine::RandomStream& rng) {
    Buf b;
    // A drum roll that swells, then the hit.
    for (int i = 0; i < 16; ++i)
        AddNoise(b, kRate,
                 {.start = 0.05f * i,
                  .duration = 0.05f,
                  .amplitude = 0.15f + 0.03f * i,
                  .attack = 0.001f,
                  .decay = 0.02f,
                  .release = 0.02f,
                  .band = {1800.0f, 0.0f, 1.0f},
                  .useBand = true},
                 rng);
    // Sixteen strokes of 0.05 s fill exactly 0.8 s and grow from amplitude 0.15 to 0.6. A change
    // to the roll's length has to move the chord and bells too.
    Brass(b, {0.8f, 1.0f, {62, 66, 69, 74}}, 0.15f);
    Bells(b, 0.8f, {86, 90, 93}, 0.07f, 0.15f);
    return b;
}

// ---- Music ----

// The music repeats the same notes many times: each distinct note is rendered once and added
// wherever it sounds.
class NoteCache {
public:
    // The note is taken by value so its start can be cleared: equal notes at different times then
    // share one key and one render. `rate` isn't part of the key, so a cache must be used with a
    // single rate.
    void Add(Buf& out, int rate, Note n) {
        const size_t at = static_cast<size_t>(std::max(0.0f, n.start) * static_cast<float>(rate));
        n.start = 0.0f;
        const auto key = std::make_tuple(n.duration, n.frequency, n.endFrequency, static_cast<int>(n.wave),
                                         n.amplitude, n.attack, n.decay, n.release, n.pulseWidth, n.vibratoHz,
                                         n.vibratoDepth, n.lowpass);
        // The floats are compared exactly, so notes count as equal only if their values were
        // computed alike. A near miss costs another render but doesn't change the sound.
        auto it = notes_.find(key);
        if (it == notes_.end()) {
            Buf b;
            AddNote(b, rate, n);
            it = notes_.emplace(key, std::move(b)).first;
        }
        Mix(out, it->second, 1.0f, at);
    }
    size_t size() const { return notes_.size(); }

private:
    std::map<std::tuple<float, float, float, int, float, float, float, float, float, float, float, float>,
             Buf>
        notes_;
};

// 32 bars at 120 beats per minute in A minor: four 8-bar sections (A, B, A', C), each with its own
// melody from a seeded generator, over bass, a soft pad and a drum kit. The tails that ring past
// the end are folded onto the start, so the loop has no seam.
struct Section {
    // One chord per bar, as an index from 0 to 5 into kPad and kRoot.
    int chords[8];
    uint32_t melodySeed;
    int density; ///< 0 sparse .. 2 busy
};

// A beat is 0.5 s, so a bar lasts 2 s, a section 16 s and the four sections 64 s. The length of
// the finished loop comes from kMusicSeconds and isn't derived from these, so a new tempo has to
// change both.
constexpr float kBeat = 0.5f;
constexpr float kBar = 4.0f * kBeat;
// Chords by index: Am, F, C, G, E, Dm, each as pad notes and a bass root.
constexpr float kPad[6][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64},
                              {55, 59, 62}, {52, 56, 59}, {57, 62, 65}};
// In the same order as kPad. The roots lie between 38 and 48, below the pads' 52 to 65, so bass
// and pad don't crowd each other.
constexpr float kRoot[6] = {45, 41, 48, 43, 40, 38};
// Scale tones the melody may use over each chord (A natural minor, with G# over E).
constexpr int kScale[7] = {69, 71, 72, 74, 76, 77, 79};

// Renders one drum at the music's rate. Kinds 0 to 3 are matched by number and everything else is
// a crash; Music() relies on these numbers when it places its hits.
Buf DrumHit(int kind, engine::RandomStream& rng) {
    Buf b;
    switch (kind) {
    case 0: // kick
        AddNote(b, kMusicRate,
                {.duration = 0.3f,
                 .frequency = 140.0f,
                 .endFrequency = 45.0f,
                 .amplitude = 0.9f,
                 .attack = 0.001f,
                 .decay = 0.12f,
                 .release = 0.05f});
        break;
    case 1: // snare
        AddNote(b, kMusicRate,
                {.duration = 0.15f,
                 .frequency = 190.0f,
                 .endFrequency = 160.0f,
                 .amplitude = 0.3f,
                 .attack = 0.001f,
                 .decay = 0.05f,
                 .release = 0.04f});
        AddNoise(b, kMusicRate,
                 {.duration = 0.2f,
                  .amplitude = 0.55f,
                  .attack = 0.001f,
                  .decay = 0.06f,
                  .release = 0.05f,
                  .lowpass = 7000.0f,
                  .highpass = 900.0f},
                 rng);
        break;
    case 2: // closed hat
        AddNoise(b, kMusicRate,
                 {.duration = 0.05f,
                  .amplitude = 0.3f,
                  .attack = 0.001f,
                  .decay = 0.012f,
                  .release = 0.02f,
                  .highpass = 6000.0f},
                 rng);
        break;
    case 3: // open hat
        AddNoise(b, kMusicRate,
                 {.duration = 0.25f,
                  .amplitude = 0.25f,
                  .attack = 0.001f,
                  .decay = 0.08f,
                  .release = 0.08f,
                  .highpass = 5500.0f},
                 rng);
        break;
    default: // crash
        AddNoise(b, kMusicRate,
                 {.duration = 1.6f,
                  .amplitude = 0.22f,
                  .attack = 0.002f,
                  .decay = 0.5f,
                  .release = 0.4f,
                  .highpass = 3500.0f},
                 rng);
        break;
    }
    return b;
}

void Melody(Buf& b, NoteCache& notes, const Section& s, float sectionStart) {
    // Seeded by the section, so its melody is the same in every render. The draws are one rhythm
    // per bar and one step per note; an extra draw anywhere would change all the notes after it.
    engine::RandomStream rng(s.melodySeed);
    // Rhythms of one bar in eighths: 1 starts a note, 0 rests or holds.
    static const int kRhythms[][8] = {{1, 0, 1, 1, 0, 1, 1, 0}, {1, 0, 0, 1, 1, 0, 1, 0},
                                      {1, 1, 1, 0, 1, 0, 0, 0}, {1, 0, 1, 0, 1, 1, 1, 1},
                                      {1, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 1, 0, 1, 1, 0, 1}};
    // The position on the scale carries over from bar to bar, so the tune flows across bar lines.
    // It starts on 72, the C.
    int degree = 2;
    for (int bar = 0; bar < 8; ++bar) {
        const int chord = s.chords[bar];
        int rhythm = rng.Range(0, 6);
        // Row 3 is the busiest rhythm with six notes and row 4 the sparsest with three. A sparse
        // section swaps the first for the second, a busy one the other way round.
        if (s.density == 0 && rhythm == 3) rhythm = 4;
        if (s.density == 2 && rhythm == 4) rhythm = 3;
        const int* r = kRhythms[rhythm];
        for (int e = 0; e < 8; ++e) {
            if (!r[e]) continue;
            // Zeros after a note lengthen it, up to four eighths and never past the bar. In row 2
            // the note at e = 4 is followed by three zeros and so lasts 4. A zero before the bar's
            // first note stays a rest.
            int len = 1;
            while (e + len < 8 && !r[e + len] && len < 4)
                ++len;
            // Walk the scale by small steps, landing on a chord tone on the strong eighths.
            degree += rng.Range(-2, 3);
            // Keeps the walk inside the seven entries of kScale; at either end it stays put until
            // a step leads back.
            degree = std::clamp(degree, 0, 6);
            int note = kScale[degree];
            // On eighths 0 and 4 the note moves to the nearest chord tone, one or two octaves
            // above the pad. Over Am, note 74 is 2 away from both 72 and 76; only a strictly
            // smaller distance replaces the pick, so the first found, 72, stays. `degree` is left
            // alone, so the walk goes on from the unsnapped note.
            if (e % 4 == 0) {
                float best = 99.0f;
                int pick = note;
                for (float ct : kPad[chord])
                    for (int oct = 12; oct <= 24; oct += 12) {
                        const float d = std::fabs(ct + oct - static_cast<float>(note));
                        if (d < best) best = d, pick = static_cast<int>(ct) + oct;
                    }
                note = pick;
            }
            if (chord == 4 && note % 12 == 7) note += 1; // G# over E
            const float t = sectionStart + bar * kBar + e * kBeat * 0.5f;
            // An eighth is 0.25 s, and a note sounds for 92 % of its length. A single eighth thus
            // lasts 0.23 s, and the small gap separates repeated notes.
            const float dur = len * kBeat * 0.5f * 0.92f;
            notes.Add(b, kMusicRate,
                      {.start = t,
                       .duration = dur,
                       .frequency = Midi(static_cast<float>(note)),
                       .wave = Wave::Pulse,
                       .amplitude = 0.16f,
                       .attack = 0.006f,
                       .decay = 0.6f,
                       .release = std::min(0.06f, dur * 0.4f),
                       .pulseWidth = 0.3f,
                       .vibratoHz = len > 2 ? 5.5f : 0.0f,
                       .vibratoDepth = len > 2 ? 0.004f : 0.0f,
                       .lowpass = 3500.0f});
        }
    }
}

// Both the length announced for the pending clip and the cut at the end of Music() come from here,
// so they can't disagree.
int64_t MusicFrames() {
    return static_cast<int64_t>(GameSounds::kMusicSeconds * kMusicRate);
}

Buf Music() {
    // The first and third sections share their chords but not their seed, so the harmony returns
    // under a new melody.
    const Section sections[4] = {
        {{0, 1, 2, 3, 0, 1, 3, 3}, 11u, 1},
        {{1, 3, 0, 0, 1, 3, 4, 4}, 23u, 2},
        {{0, 1, 2, 3, 0, 1, 3, 3}, 37u, 1},
        {{5, 0, 1, 3, 5, 0, 4, 4}, 41u, 0},
    };
    engine::RandomStream rng(7u);
    // Each drum is rendered once and reused, so all hits of a kind are identical apart from their
    // gain.
    Buf kit[5];
    for (int k = 0; k < 5; ++k)
        kit[k] = DrumHit(k, rng);
    NoteCache notes;
    Buf b;
    // Two extra seconds leave room for notes that ring past the end, so the buffer needn't be
    // moved while it fills.
    b.reserve(static_cast<size_t>((GameSounds::kMusicSeconds + 2.0f) * kMusicRate));
    auto hit = [&](int kind, float t, float gain) {
        Mix(b, kit[kind], gain, static_cast<size_t>(t * kMusicRate));
    };
    for (int si = 0; si < 4; ++si) {
        const Section& s = sections[si];
        const float s0 = si * 8 * kBar;
        Melody(b, notes, s, s0);
        // A crash cymbal marks the first beat of each section.
        hit(4, s0, 1.0f);
        for (int bar = 0; bar < 8; ++bar) {
            const float t0 = s0 + bar * kBar;
            const int chord = s.chords[bar];
            for (float n : kPad[chord])
                notes.Add(b, kMusicRate,
                          {.start = t0,
                           .duration = kBar,
                           .frequency = Midi(n),
                           .wave = Wave::Triangle,
                           .amplitude = 0.06f,
                           .attack = 0.15f,
                           .release = 0.3f,
                           .lowpass = 1500.0f});
            // Bass in eighths: the root, its octave on the offbeat of beat 3.
            for (int e = 0; e < 8; ++e) {
                const float note = kRoot[chord] + (e == 5 ? 12.0f : 0.0f);
                notes.Add(b, kMusicRate,
                          {.start = t0 + e * kBeat * 0.5f,
                           .duration = kBeat * 0.45f,
                           .frequency = Midi(note),
                           .wave = Wave::Saw,
                           .amplitude = 0.28f,
                           .attack = 0.004f,
                           .decay = 0.3f,
                           .release = 0.03f,
                           .lowpass = 500.0f});
            }
            const bool fill = bar == 7;
            for (int beat = 0; beat < 4; ++beat) {
                const float t = t0 + beat * kBeat;
                if (beat % 2 == 0) hit(0, t, 1.0f);
                // Every second bar, except in the sparse section, gets a softer kick an eighth
                // ahead of the third beat to push into it.
                if (beat == 2 && s.density > 0 && bar % 2 == 1) hit(0, t - kBeat * 0.5f, 0.7f);
                if (beat % 2 == 1) hit(1, t, 1.0f);
                // The section's last bar ends in a fill: three extra snares, 0.125 s apart, with
                // gains of 0.65, 0.8 and 0.95 leading into the next crash.
                if (fill && beat == 3)
                    for (int q = 1; q < 4; ++q)
                        hit(1, t + q * kBeat * 0.25f, 0.5f + 0.15f * q);
                hit(2, t, 0.8f);
                if (bar % 2 == 1 && beat == 3)
                    hit(3, t + kBeat * 0.5f, 1.0f);
                else
                    hit(2, t + kBeat * 0.5f, 0.5f);
            }
        }
    }
    // Fold what rings past the end onto the head: the loop continues without a seam.
    const size_t n = static_cast<size_t>(MusicFrames());
    // The padding covers a render shorter than the loop. As an example of a tail, the final fill's
    // last snare starts 0.125 s before the sections' end and lasts 0.2 s, so it rings 0.075 s
    // beyond them.
    Grow(b, n);
    for (size_t i = n; i < b.size(); ++i)
        b[i - n] += b[i];
    b.resize(n);
    return b;
}

// ---- The bank ----

struct Maker {
    // One row of the sound table. `make` is a plain function pointer, so a row takes a named
    // function or a lambda without captures. `playVolume` is the volume Level assumes, so playing
    // the clip at another one shifts its loudness away from the target.
    const char* name;
    GameSoundKind kind;
    float playVolume;
    Buf (*make)(engine::RandomStream&);
};

// Effects are played at volumes drawn between 0.5 and 0.7; loops and jingles at their own volume;
// the music at its in-game level 0.3.
constexpr float kEffectVolume = 0.6f;

// The order matters in two ways. A row's index seeds its random stream, so inserting or moving a
// row changes the noise in the rows that shift. Generate also takes the last row to be the music,
// so new sounds go before it.
const Maker kMakers[] = {
    {"coin", GameSoundKind::Effect, kEffectVolume, [](engine::RandomStream&) { return Coin(); }},
    {"powerup", GameSoundKind::Effect, kEffectVolume, [](engine::RandomStream&) { return PowerUp(); }},
    {"powerdown", GameSoundKind::Effect, kEffectVolume, [](engine::RandomStream&) { return PowerDown(); }},
    {"jump", GameSoundKind::Effect, kEffectVolume, Jump},
    {"roll", GameSoundKind::Effect, kEffectVolume, Roll},
    {"dodge_left", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return Dodge(r, 2200.0f, 800.0f); }},
    {"dodge_right", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return Dodge(r, 2600.0f, 1000.0f); }},
    {"footstep", GameSoundKind::Effect, kEffectVolume, Footstep},
    {"turbo_headstart", GameSoundKind::Effect, kEffectVolume, TurboHeadstart},
    {"train_horn", GameSoundKind::Effect, kEffectVolume, [](engine::RandomStream&) { return TrainHorn(); }},
    {"train_pass", GameSoundKind::Effect, kEffectVolume, TrainPass},
    {"stumble_female", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return Stumble(r, true); }},
    {"stumble_male", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return Stumble(r, false); }},
    {"stumble_bush_female", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return StumbleBush(r, true); }},
    {"stumble_bush_male", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return StumbleBush(r, false); }},
    {"stumble_side_female", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return StumbleSide(r, true); }},
    {"stumble_side_male", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return StumbleSide(r, false); }},
    {"crash_female", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return Crash(r, true); }},
    {"crash_male", GameSoundKind::Effect, kEffectVolume,
     [](engine::RandomStream& r) { return Crash(r, false); }},
    {"loop_flypack", GameSoundKind::Loop, 0.4f, FlypackLoop},
    {"loop_magnet", GameSoundKind::Loop, 0.4f, [](engine::RandomStream&) { return MagnetLoop(); }},
    {"loop_shield", GameSoundKind::Loop, 0.3f, [](engine::RandomStream&) { return ShieldLoop(); }},
    {"loop_tramcar", GameSoundKind::Loop, 0.4f, TramcarLoop},
    {"jingle_start", GameSoundKind::Jingle, 1.0f, [](engine::RandomStream&) { return StartJingle(); }},
    {"jingle_revive", GameSoundKind::Jingle, 1.0f, [](engine::RandomStream&) { return ReviveJingle(); }},
    {"jingle_unlock", GameSoundKind::Jingle, 1.0f, [](engine::RandomStream&) { return UnlockJingle(); }},
    {"jingle_chestopen", GameSoundKind::Jingle, 1.0f, ChestOpenJingle},
    {"jingle_chestshow", GameSoundKind::Jingle, 1.0f, ChestShowJingle},
    {"music_ingame", GameSoundKind::Music, 0.3f, [](engine::RandomStream&) { return Music(); }},
};

// Must name the rate at which the row's maker renders; a mismatch would play the sound at the
// wrong pitch and speed.
int RateOf(const Maker& m) {
    return m.kind == GameSoundKind::Music ? kMusicRate : kRate;
}

std::vector<int16_t> MakeSamples(const Maker& m, uint32_t seed) {
    // Each sound draws from its own stream, so changing one leaves the others as they were, and
    // the sounds can be made side by side.
    engine::RandomStream rng(0x5eed0000u + seed);
    Buf b = m.make(rng);
    // Loops and music already join end to start, and a fade would put a gap at every repeat. The
    // other clips are faded before levelling, so the level is measured on the samples that are
    // really heard.
    const bool loops = m.kind == GameSoundKind::Loop || m.kind == GameSoundKind::Music;
    if (!loops) FadeEdges(b, RateOf(m));
    Level(b, m.kind == GameSoundKind::Music ? GameSounds::kMusicLevel : GameSounds::kEffectLevel,
          m.playVolume);
    return engine::AudioClip::PcmFromFloat(b);
}

// Makes the samples on the calling thread, so the clip is complete on return, unlike the pending
// ones Start hands out.
GameSound MakeSound(const Maker& m, uint32_t seed) {
    return {m.name, m.kind, m.playVolume,
            std::make_shared<engine::AudioClip>(m.name, MakeSamples(m, seed), 1, RateOf(m))};
}

using Promises = std::vector<std::pair<size_t, std::promise<std::vector<int16_t>>>>;

// Works through its rows in order, making each sound and delivering it to the clip that waits on
// it. The seed is the row index plus one, as in Generate.
void Fulfil(Promises& promises) {
    for (auto& [i, promise] : promises) {
        try {
            promise.set_value(MakeSamples(kMakers[i], static_cast<uint32_t>(i + 1)));
        } catch (...) {
            // A maker that fails passes its exception to whoever reads that clip. The loop goes
            // on, so the remaining clips still get their samples.
            promise.set_exception(std::current_exception());
        }
    }
}

// The process's sounds. Synthesis is a fifth of start-up, so the clips are handed out at once with
// their samples pending and the workers make them while the scenes load; whatever reads a clip
// first (a source playing it, its length) waits for that one clip only. The workers are joined
// here, before the makers' tables go away at exit.
struct Bank {
    std::vector<GameSound> sounds;
    std::vector<std::thread> workers;
    ~Bank() {
        for (std::thread& t : workers)
            if (t.joinable()) t.join();
    }
};

// A function-local static: the bank is built on first use, and C++ guarantees that threads
// arriving together build it only once.
Bank& TheBank() {
    static Bank bank;
    return bank;
}

void Start(Bank& bank) {
    constexpr size_t kCount = std::size(kMakers);
    // The music takes as long as all the effects together: a worker of its own, the effects
    // another, in table order (start-up's jingles and the menu's clicks come early in it).
    Promises music, effects;
    for (size_t i = 0; i < kCount; ++i) {
        const Maker& m = kMakers[i];
        std::promise<std::vector<int16_t>> promise;
        // The music's length is fixed, so the in-game loop that starts it with the first scene
        // can time it before it is made; only hearing it (a device) waits for the samples.
        const int64_t frames = m.kind == GameSoundKind::Music ? MusicFrames() : -1;
        // The future has to be taken before the promise is moved into the work list, since the
        // moved-from promise no longer has a result to share. The clip list is complete before a
        // worker starts, and the workers don't touch it.
        bank.sounds.push_back(
            {m.name, m.kind, m.playVolume,
             engine::AudioClip::Pending(m.name, promise.get_future(), 1, RateOf(m), frames)});
        (m.kind == GameSoundKind::Music ? music : effects).emplace_back(i, std::move(promise));
    }
    bank.workers.reserve(2);
    for (Promises* work : {&music, &effects}) {
        // The work is held by a shared pointer so that it survives a failed thread start: the
        // thread's copy of the lambda is then gone, but `job` still owns the promises for the
        // fallback.
        auto job = std::make_shared<Promises>(std::move(*work));
        try {
            bank.workers.emplace_back([job] { Fulfil(*job); });
        } catch (const std::system_error&) {
            Fulfil(*job); // no thread to be had: made here, before anything can wait on them
        }
    }
}

} // namespace

// Renders a fresh set and returns when all of it is done, without touching the bank. Music and
// effects run side by side, and an exception from either comes out of its get().
std::vector<GameSound> GameSounds::Generate() {
    constexpr size_t kCount = std::size(kMakers);
    auto music = std::async(std::launch::async, [] { return MakeSound(kMakers[kCount - 1], kCount); });
    auto effects = std::async(std::launch::async, [] {
        std::vector<GameSound> out;
        // Stops one short of the end, leaving the last row to the music task. Appending that
        // result afterwards restores the table's order.
        for (size_t i = 0; i + 1 < kCount; ++i)
            out.push_back(MakeSound(kMakers[i], static_cast<uint32_t>(i + 1)));
        return out;
    });
    std::vector<GameSound> out = effects.get();
    out.push_back(music.get());
    return out;
}

// May be called repeatedly and from several threads. The first call starts the work; others that
// arrive meanwhile wait until the clip list is filled, though not for the samples.
void GameSounds::StartMaking() {
    static std::once_flag started;
    std::call_once(started, [] { Start(TheBank()); });
}

// Returns without waiting for the synthesis. The list isn't changed after the start, so references
// into it hold until the process exits.
const std::vector<GameSound>& GameSounds::All() {
    StartMaking();
    return TheBank().sounds;
}

void GameSounds::RegisterAll() {
    for (const GameSound& s : All())
        engine::AudioClip::Register(s.name, s.clip);
}

// A linear search by exact name; an unknown name gives null.
std::shared_ptr<engine::AudioClip> GameSounds::Get(const std::string& name) {
    for (const GameSound& s : All())
        if (s.name == name) return s.clip;
    return nullptr;
}

float GameSounds::Rms(const engine::AudioClip& clip) {
    const auto& d = clip.data();
    // An empty clip counts as silent, which also avoids dividing by zero.
    if (d.empty()) return 0.0f;
    double sum = 0.0;
    for (int16_t v : d)
        sum += static_cast<double>(v) * v;
    // Dividing by 32767 puts a full-scale sample at 1, the scale the float buffers use.
    return static_cast<float>(std::sqrt(sum / static_cast<double>(d.size())) / 32767.0);
}

float GameSounds::Peak(const engine::AudioClip& clip) {
    // Magnitudes are compared as int because 32768, the size of the lowest 16-bit sample, doesn't
    // fit in 16 bits. Such a sample gives a peak just above 1.
    int peak = 0;
    for (int16_t v : clip.data())
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    return static_cast<float>(peak) / 32767.0f;
}

} // namespace game
