/*
 * Measures the samples of the game's generated sounds to check their loudness, edges, frequency
 * content and repeatability. Most checks walk the shared list from GameSounds::All(), where a
 * sound's kind selects the target level or the edge rule it must meet. The helpers turn 16-bit
 * samples into fractions of full scale and level ratios into decibels, and the last test compares
 * the shared list with a freshly generated one.
 */
#include "game/content/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace game {
namespace {

// Takes a ratio of amplitudes, not of powers, hence the factor 20: a ratio of 2 is about 6 dB and
// 1 is 0 dB.
float Db(float ratio) {
    return 20.0f * std::log10(ratio);
}

float Sample(const engine::AudioClip& c, size_t i) {
    return static_cast<float>(c.data()[i]) / 32767.0f;
}

// Energy of the clip in a band, through a crude band split: a one-pole low-pass at `hi` minus
// one at `lo`.
float BandRms(const engine::AudioClip& c, float lo, float hi) {
    const float rate = static_cast<float>(c.frequency());
    // Share of the gap to the input that the filter closes per sample; it grows with the cutoff.
    // At 44100 Hz, a 180 Hz cutoff gives about 0.025.
    const float kLo = 1.0f - std::exp(-6.2831853f * lo / rate);
    const float kHi = 1.0f - std::exp(-6.2831853f * hi / rate);
    float a = 0, b = 0;
    double sum = 0;
    for (size_t i = 0; i < c.data().size(); ++i) {
        const float x = Sample(c, i);
        a += kLo * (x - a);
        b += kHi * (x - b);
        sum += static_cast<double>(b - a) * (b - a);
    }
    // The clip must not be empty, or this divides zero by zero and returns NaN.
    return static_cast<float>(std::sqrt(sum / static_cast<double>(c.data().size())));
}

TEST(GameSoundsTest, EveryClipIsLevelMatchedAtItsPlayVolumeAndNeverClips) {
    const auto& all = GameSounds::All();
    ASSERT_FALSE(all.empty());
    for (const GameSound& s : all) {
        ASSERT_TRUE(s.clip) << s.name;
        const float heard = GameSounds::Rms(*s.clip) * s.playVolume;
        const float target =
            s.kind == GameSoundKind::Music ? GameSounds::kMusicLevel : GameSounds::kEffectLevel;
        // Within 1.5 dB of the target, so any two effects are within 3 dB of each other.
        EXPECT_NEAR(Db(heard / target), 0.0f, 1.5f) << s.name;
        // The peak is taken from the stored clip, before the play volume is applied.
        EXPECT_LE(GameSounds::Peak(*s.clip), GameSounds::kCeiling + 1e-3f) << s.name;
    }
    const float music = GameSounds::Rms(*GameSounds::Get("music_ingame")) * 0.3f;
    const float coin = GameSounds::Rms(*GameSounds::Get("coin")) * 0.6f;
    // 6 dB means the coin is heard at about twice the music's level; the tolerance admits ratios
    // from about 1.7 to 2.4.
    EXPECT_NEAR(Db(coin / music), 6.0f, 1.5f);
}

TEST(GameSoundsTest, EdgesAreSilentAndLoopsJoinWithoutAStep) {
    for (const GameSound& s : GameSounds::All()) {
        const engine::AudioClip& c = *s.clip;
        const size_t n = c.data().size();
        // Also keeps n - 1 below from wrapping round on an empty clip.
        ASSERT_GT(n, 100u) << s.name;
        if (s.kind == GameSoundKind::Loop || s.kind == GameSoundKind::Music) {
            // The step from the last sample to the first is no larger than between neighbours.
            float maxStep = 0.0f;
            for (size_t i = 1; i < n; ++i)
                maxStep = std::max(maxStep, std::fabs(Sample(c, i) - Sample(c, i - 1)));
            EXPECT_LE(std::fabs(Sample(c, 0) - Sample(c, n - 1)), maxStep) << s.name;
        } else {
            // A limit of 1e-3 of full scale lets raw values up to 32 pass.
            EXPECT_LT(std::fabs(Sample(c, 0)), 1e-3f) << s.name;
            EXPECT_LT(std::fabs(Sample(c, n - 1)), 1e-3f) << s.name;
        }
    }
}

TEST(GameSoundsTest, TheMusicIsAMinuteLongWithBassMelodyAndDrums) {
    const auto music = GameSounds::Get("music_ingame");
    ASSERT_TRUE(music);
    EXPECT_GE(music->length(), 60.0f);
    const float bass = BandRms(*music, 30.0f, 180.0f);
    const float melody = BandRms(*music, 500.0f, 2500.0f);
    const float hats = BandRms(*music, 6000.0f, 15000.0f);
    const float all = GameSounds::Rms(*music);
    for (float band : {bass, melody, hats})
        EXPECT_GT(band, all * 0.05f);
    // The second half is not the first one again.
    const size_t half = music->data().size() / 2;
    size_t same = 0;
    for (size_t i = 0; i < half; ++i)
        same += music->data()[i] == music->data()[half + i];
    // An exact repeat would make same equal to half; up to a quarter may match by chance, as in
    // quiet passages.
    EXPECT_LT(same, half / 4);
}

TEST(GameSoundsTest, TheSameSoundsEveryTime) {
    const auto again = GameSounds::Generate();
    const auto& first = GameSounds::All();
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(again[i].clip->data(), first[i].clip->data()) << again[i].name;
}

} // namespace
} // namespace game
