/*
 * Takes the samples mixed during a capture, measures them and stores them as a mono WAV file.
 * StartAudioCapture has to run first: it opens the loopback at the same rate that the header and
 * the reported seconds later assume. FinishAudioCapture registers the report section before it
 * writes, so the measurements are reported even when the file fails.
 */
#include "app/AudioOut.h"

#include "engine/audio/AudioSystem.h"
#include "engine/platform/Report.h"
#include "game/startup/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

namespace app {
namespace {

constexpr int kRate = 48000;

struct Measure {
    double peak = 0.0, rms = 0.0;
    int64_t clipped = 0, samples = 0;
};

Measure Measured(const std::vector<float>& s) {
    Measure m;
    double sum = 0.0;
    for (float x : s) {
        const double a = std::fabs(static_cast<double>(x));
        m.peak = std::max(m.peak, a);
        sum += a * a;
        // Full scale itself counts: 1.0 and -1.0 each add one, 0.999 does not.
        if (a >= 1.0) ++m.clipped;
    }
    m.samples = static_cast<int64_t>(s.size());
    // An empty capture would otherwise divide 0 by 0 and report NaN.
    m.rms = s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
    return m;
}

// Low byte first, as RIFF needs whatever the host's byte order: 0x1234 goes out as 34 12.
void Put16(std::ofstream& o, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    o.write(b, 2);
}
void Put32(std::ofstream& o, uint32_t v) {
    Put16(o, static_cast<uint16_t>(v & 0xffff));
    Put16(o, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::string& path, const std::vector<float>& s, int rate) {
    std::ofstream o(path, std::ios::binary);
    if (!o) return false;
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    o.write("RIFF", 4);
    // Counts what follows this field, the 44-byte header less 8, plus the data: 100 samples give
    // 236.
    Put32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    Put32(o, 16);
    Put16(o, 1); // PCM
    Put16(o, 1); // mono
    Put32(o, static_cast<uint32_t>(rate));
    Put32(o, static_cast<uint32_t>(rate * 2));
    Put16(o, 2);
    Put16(o, 16);
    o.write("data", 4);
    Put32(o, bytes);
    for (float x : s) {
        // Unclamped, 1.5 would scale beyond 16 bits and wrap to a negative value.
        const float c = std::clamp(x, -1.0f, 1.0f);
        Put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return static_cast<bool>(o);
}

} // namespace

bool StartAudioCapture() {
    return engine::AudioSystem::Instance().OpenLoopback(kRate, 1);
}

bool FinishAudioCapture(const std::string& path) {
    engine::AudioSystem& sys = engine::AudioSystem::Instance();
    const std::vector<float> samples = sys.capture();
    const Measure m = Measured(samples);
    // Starts as an object so that a run without a sound manager reports {} and not null.
    nlohmann::json played = nlohmann::json::object();
    if (game::SoundManager* sm = game::SoundManager::Instance())
        for (const auto& [name, count] : sm->clipsPlayed())
            played[name] = count;
    // Captures copies, so it outlives this call's locals. Silence reports -200 dB because log10(0)
    // is minus infinity; a peak of 0.5 gives about -6.
    engine::Report::AddSection("audio", [m, played, path] {
        return nlohmann::json{{"file", path},
                              {"sampleRate", kRate},
                              {"seconds", static_cast<double>(m.samples) / kRate},
                              {"peak", m.peak},
                              {"peakDbfs", m.peak > 0 ? 20.0 * std::log10(m.peak) : -200.0},
                              {"rms", m.rms},
                              {"rmsDbfs", m.rms > 0 ? 20.0 * std::log10(m.rms) : -200.0},
                              {"clippedSamples", m.clipped},
                              {"clipsPlayed", played}};
    });
    if (!WriteWav(path, samples, kRate)) {
        std::fprintf(stderr, "railwild: cannot write the sound to %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace app
