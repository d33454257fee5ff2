/*
 * Exercises audio playback, clip decoding and sound synthesis against exact numbers. The loopback
 * tests step the scene, let the mixer fill a capture buffer, and measure tones in that buffer by
 * amplitude and peak. The tests without a device read only play state, time and gain from the
 * sources. Frames last 1/60 s, so at 48000 Hz one frame yields 800 samples, and the windows and
 * time limits below are built on that. The audio system is a shared instance, so its open device
 * and its capture carry over from one call to the next.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr int kRate = 48000;

// Amplitude of the sinusoid at `freq` in the samples (Goertzel over a whole window).
float AmplitudeAt(const std::vector<float>& s, float freq, int rate = kRate) {
    // Radians the reference sinusoid advances per sample; 480 Hz at 48000 gives one turn every 100
    // samples.
    const double w = 2.0 * M_PI * freq / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * static_cast<double>(i));
        im -= s[i] * std::sin(w * static_cast<double>(i));
    }
    // A sinusoid of amplitude A sums to about A * N / 2, so 2 / N brings it back to A. This is
    // exact only when the window holds whole cycles; an empty vector divides zero by zero and
    // gives NaN.
    return static_cast<float>(2.0 * std::sqrt(re * re + im * im) / static_cast<double>(s.size()));
}

// Largest absolute sample from index `from` on; a start at or past the end gives 0, so callers
// check the capture size where that matters.
float Peak(const std::vector<float>& s, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

class AudioFixture : public testing_support::SceneFixture {
protected:
    // The component joins a live object before its clip is set, so tests call Play themselves once
    // the source is configured.
    AudioSource* NewSource(std::shared_ptr<AudioClip> clip, bool loop = false) {
        auto* s = Create("source")->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
};

// Every case mixes through OpenAL Soft's loopback device, one frame of samples per frame.
class LoopbackTest : public AudioFixture {
protected:
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on an open
    // device. With one channel, a capture index is also a frame index: index / kRate is the time
    // in seconds.
    void SetUp() override {
        if (!AudioSystem::Instance().OpenLoopback(kRate, 1)) GTEST_SKIP() << "no OpenAL Soft loopback device";
    }
    AudioSystem& sys() { return AudioSystem::Instance(); }
    /// Steps `settle` frames (gain changes ramp in), then records `frames` frames and returns them.
    std::vector<float> Record(int frames, int settle = 3) {
        // Settling comes before the clear, so the samples mixed while a gain or pitch was still
        // changing never reach the measurement.
        Step(settle);
        sys().ClearCapture();
        Step(frames);
        return sys().capture();
    }
};

// The same looping source is retuned while it plays, which shows that a pitch change reaches a
// voice already on the device.
TEST_F(LoopbackTest, PitchScalesTheFrequencyOfATone) {
    // 480 Hz repeats exactly every 100 samples, so the loop has no seam.
    auto* s = NewSource(Synth::Tone("tone", 480.0f, 1.0f, 0.5f, kRate), true);
    s->Play();
    struct Case {
        float pitch;
    } cases[] = {{1.0f}, {2.0f}, {0.5f}};
    for (const auto& k : cases) {
        s->pitch = k.pitch;
        // 30 frames are 24000 samples: 120, 240 and 480 whole cycles of 240, 480 and 960 Hz. Whole
        // cycles make the other two frequencies cancel out.
        const auto out = Record(30);
        const float at = AmplitudeAt(out, 480.0f * k.pitch);
        EXPECT_NEAR(at, 0.5f, 0.02f) << "pitch " << k.pitch;
        // Checking the remaining frequencies proves that the tone moved and was not merely joined
        // by a second one.
        for (float other : {240.0f, 480.0f, 960.0f})
            if (other != 480.0f * k.pitch) {
                EXPECT_LT(AmplitudeAt(out, other), 0.02f) << "pitch " << k.pitch;
            }
    }
}

// Both volumes multiply the clip's own amplitude of 0.5: volume 0.5 with listener 0.5 leaves 0.5 *
// 0.5 * 0.5 = 0.125. A listener volume of 0 must silence the source altogether.
TEST_F(LoopbackTest, SourceVolumeTimesListenerVolumeScalesTheLevel) {
    auto* s = NewSource(Synth::Tone("tone", 480.0f, 1.0f, 0.5f, kRate), true);
    s->Play();
    struct Case {
        float volume, listener;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.25f}, {0.5f, 0.5f}, {0.8f, 0.0f}};
    for (const auto& k : cases) {
        s->volume = k.volume;
        AudioListener::SetVolume(k.listener);
        // Six settling frames instead of three, because the tolerance here is only 0.01 and a
        // leftover ramp would show in the result.
        const auto out = Record(20, 6);
        EXPECT_NEAR(AmplitudeAt(out, 480.0f), 0.5f * k.volume * k.listener, 0.01f)
            << "volume " << k.volume << " listener " << k.listener;
    }
}

// Each tone is measured alone, with and without the filter, and compared with its own open level,
// so the test does not depend on the exact slope of the filter.
TEST_F(LoopbackTest, LowPassFilterCutsAHighToneAndPassesALowOne) {
    if (!sys().hasLowPass()) GTEST_SKIP() << "the OpenAL device has no EFX low-pass filter (ALC_EXT_EFX)";
    auto* high = NewSource(Synth::Tone("high", 9600.0f, 1.0f, 0.4f, kRate), true);
    auto* low = NewSource(Synth::Tone("low", 240.0f, 1.0f, 0.4f, kRate), true);
    high->gameObject()->SetActive(false);
    // Plays the source, measures its tone over 16000 settled samples and stops it again, so that
    // every measurement starts from a fresh Play and leaves nothing sounding for the next.
    auto level = [&](AudioSource* s, float freq) {
        s->Play();
        const float a = AmplitudeAt(Record(20, 6), freq);
        s->Stop();
        return a;
    };
    // Only one of the two objects is active at a time; Play is refused on an inactive object.
    low->gameObject()->SetActive(false);
    high->gameObject()->SetActive(true);
    const float highOpen = level(high, 9600.0f);
    auto* filter = high->gameObject()->AddComponent<AudioLowPassFilter>();
    filter->cutoffFrequency = 500.0f;
    // The filter counts as active as soon as the enabled component sits on the source's object,
    // before any frame has run.
    EXPECT_TRUE(high->lowPassActive());
    const float highCut = level(high, 9600.0f);
    filter->SetEnabled(false); // bypassed: the tone is back
    const float highBypassed = level(high, 9600.0f);
    high->gameObject()->SetActive(false);

    low->gameObject()->SetActive(true);
    const float lowOpen = level(low, 240.0f);
    low->gameObject()->AddComponent<AudioLowPassFilter>()->cutoffFrequency = 500.0f;
    const float lowCut = level(low, 240.0f);

    EXPECT_NEAR(highOpen, 0.4f, 0.02f);
    // With an open level of 0.4, the high tone must fall below 0.1, while the low tone, under the
    // cutoff, must stay above 0.34.
    EXPECT_LT(highCut, 0.25f * highOpen);
    EXPECT_NEAR(highBypassed, highOpen, 0.02f);
    EXPECT_GT(lowCut, 0.85f * lowOpen);
}

// The 0.25 s clip lasts 15 frames or 12000 samples, so the play state is checked one frame before
// the end and right at it, and the samples on both sides of the end.
TEST_F(LoopbackTest, OneShotStopsByItselfAfterItsLengthAndStopSilences) {
    auto* s = NewSource(Synth::Tone("blip", 480.0f, 0.25f, 0.5f, kRate));
    s->Play();
    sys().ClearCapture();
    Step(14);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 14.0f / 60.0f, 1e-4f);
    Step(1); // 0.25 s
    EXPECT_FALSE(s->isPlaying());
    // A source that ran out reports time 0, not the length of its clip.
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    Step(10);
    const auto& out = sys().capture();
    // 14 + 1 + 10 frames since the clear, at 800 samples each, make 20000. The size is asserted
    // because the iterators below reach index 11000.
    ASSERT_EQ(out.size(), static_cast<size_t>(25 * kRate / 60));
    // The window leaves out the onset and ends before sample 12000, where the clip does; its 10000
    // samples are 100 whole cycles.
    const std::vector<float> during(out.begin() + 1000, out.begin() + 11000);
    EXPECT_NEAR(AmplitudeAt(during, 480.0f), 0.5f, 0.02f);
    // 0.2505 s is sample 12024, which gives the end of the clip 24 samples to die out before
    // silence is required.
    EXPECT_LT(Peak(out, static_cast<size_t>(0.2505 * kRate)), 1e-4f);

    // Stop silences a looping source within the next frame.
    auto* loop = NewSource(Synth::Tone("hum", 480.0f, 1.0f, 0.5f, kRate), true);
    loop->Play();
    EXPECT_GT(Peak(Record(5, 1)), 0.4f);
    loop->Stop();
    sys().ClearCapture();
    Step(3);
    // The first 256 samples after Stop may still carry the tail of the voice, so they are left out
    // of the check.
    EXPECT_LT(Peak(sys().capture(), 256), 1e-4f);
    EXPECT_FALSE(loop->isPlaying());
}

// The capture holds the newest two minutes, whenever it is read: the front is dropped in steps.
TEST_F(LoopbackTest, CaptureKeepsTheNewestTwoMinutes) {
    const size_t twoMinutes = 120u * kRate;
    sys().ClearCapture();
    // Mixes 119 s straight from the device without stepping the scene, which stays just under the
    // limit, so nothing may be dropped yet.
    sys().RenderLoopback(119 * kRate);
    EXPECT_EQ(sys().capture().size(), 119u * kRate);
    for (int second = 0; second < 3; ++second)
        sys().RenderLoopback(kRate); // past two minutes, not past the slack
    // 119 + 3 = 122 s were mixed, yet the reader sees 120: the limit holds for what is returned
    // even while the buffer may keep some slack.
    EXPECT_EQ(sys().capture().size(), twoMinutes);
    auto* s = NewSource(Synth::Tone("hum", 480.0f, 1.0f, 0.5f, kRate), true);
    s->Play();
    Step(2); // the source reaches the device in the frame's audio step
    for (int second = 0; second < 12; ++second)
        sys().RenderLoopback(kRate); // past the slack: dropped while mixing
    const auto& out = sys().capture();
    ASSERT_EQ(out.size(), twoMinutes);
    // Starting one second before the end shows that the front was dropped and not the newest
    // samples.
    EXPECT_GT(Peak(out, out.size() - kRate), 0.4f); // the newest second is the tone
}

// Sounds made in code arrive while the game loads: a clip played before its samples are in is
// heard in full, never skipped as empty; one whose maker failed is silent and says so.
TEST_F(LoopbackTest, APendingClipPlaysOnceItsSamplesArriveAndAFailedOneIsSilent) {
    // Made up front only to supply the samples; the pending clip below receives a copy of them
    // through the promise.
    const auto tone = Synth::Tone("made", 480.0f, 0.25f, 0.5f, kRate);
    std::promise<std::vector<int16_t>> samples;
    auto pending = AudioClip::Pending("made", samples.get_future(), 1, kRate);
    EXPECT_FALSE(pending->ready());
    auto* s = NewSource(pending);
    s->Play();
    // Started after Play, so the source has to accept a clip that is not ready. The samples may
    // arrive at any moment during the steps below, and the checks must hold whichever comes first.
    std::thread maker([&] { samples.set_value(tone->data()); });
    sys().ClearCapture();
    // 12 frames are 0.2 s of a 0.25 s clip, so the source must still be playing afterwards.
    Step(12);
    // Joined before the checks, and before the promise and the tone that the thread uses by
    // reference go out of scope.
    maker.join();
    EXPECT_TRUE(pending->ready());
    EXPECT_FLOAT_EQ(pending->length(), 0.25f);
    EXPECT_TRUE(s->isPlaying());
    const auto& out = sys().capture();
    // 8000 samples, or 80 whole cycles, taken from the 9600 captured. A clip skipped or begun late
    // would lower the measured amplitude.
    const std::vector<float> during(out.begin() + 1000, out.begin() + 9000);
    EXPECT_NEAR(AmplitudeAt(during, 480.0f), 0.5f, 0.02f);

    // The optional lets the test destroy the promise at a chosen point; a promise destroyed
    // without a value leaves a broken-promise error in its future.
    std::optional<std::promise<std::vector<int16_t>>> broken(std::in_place);
    auto failed = AudioClip::Pending("failed", broken->get_future(), 2, kRate);
    broken.reset(); // the maker went away without samples
    auto* f = NewSource(failed);
    f->Play();
    Step(2);
    // The failure ends as an empty clip, a stopped source and a log line, not as an exception out
    // of Step.
    EXPECT_TRUE(failed->data().empty());
    EXPECT_FALSE(f->isPlaying());
    EXPECT_TRUE(log.Contains("\"failed\" could not be made"));

    // A length known ahead is answered before the samples exist, and the samples keep to it.
    std::promise<std::vector<int16_t>> music;
    // One channel at 1000 Hz with 500 frames promised, hence a length of 0.5 s while nothing has
    // been made.
    auto timed = AudioClip::Pending("timed", music.get_future(), 1, 1000, 500);
    EXPECT_FLOAT_EQ(timed->length(), 0.5f);
    EXPECT_FALSE(timed->ready());
    // Only 300 of the 500 promised frames are delivered, so the clip fills indices 300 to 499 with
    // zeros: the length already given out must stay true.
    music.set_value(std::vector<int16_t>(300, 7));
    EXPECT_EQ(timed->data().size(), 500u);
    EXPECT_EQ(timed->data()[299], 7);
    EXPECT_EQ(timed->data()[300], 0);
    EXPECT_TRUE(log.Contains("300 frames made, 500 promised"));
}

TEST_F(LoopbackTest, DeviceOpenedLaterPicksUpPlayingSourcesAndClosingKeepsThemPlaying) {
    // SetUp opened a device; closing it lets the source start with play state only.
    sys().Close();
    auto* s = NewSource(Synth::Tone("hum", 480.0f, 1.0f, 0.5f, kRate), true);
    s->Play();
    Step(10);
    EXPECT_FALSE(s->onDevice());
    // The source is not played again after this: it must be picked up from its running state by
    // the next frames.
    ASSERT_TRUE(sys().OpenLoopback(kRate, 1));
    EXPECT_NEAR(AmplitudeAt(Record(20), 480.0f), 0.5f, 0.02f);
    EXPECT_TRUE(s->onDevice());
    sys().Close();
    Step(5);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(s->onDevice());
}

// ---- Without a device ----

TEST_F(AudioFixture, WithoutADeviceSourcesKeepExactPlayState) {
    // Everything below counts on play state that advances by frames alone, so an open device would
    // make the test meaningless.
    ASSERT_FALSE(AudioSystem::Instance().hasDevice());
    // A device that cannot be opened leaves the null backend in place and says so.
    EXPECT_FALSE(AudioSystem::Instance().OpenDevice("Railwild test: no such device"));
    EXPECT_TRUE(log.Contains("no output device could be opened"));
    EXPECT_EQ(AudioSystem::Instance().backend(), AudioSystem::Backend::Null);

    auto clip = Synth::Tone("second", 480.0f, 1.0f);
    struct Case {
        float pitch;
        // Last frame on which the source still plays. One second is 60 frames at pitch 1, 30 at
        // pitch 2 and 120 at pitch 0.5, and the source stops on the final one, hence 59, 29 and
        // 119.
        int framesPlaying;
    } cases[] = {{1.0f, 59}, {2.0f, 29}, {0.5f, 119}};
    for (const auto& k : cases) {
        auto* s = NewSource(clip);
        s->pitch = k.pitch;
        s->volume = 0.3f;
        s->Play();
        Step(10);
        // Time counts seconds within the clip, not elapsed seconds: ten frames at pitch 2 give
        // 0.333.
        EXPECT_NEAR(s->time(), 10.0f / 60.0f * k.pitch, 1e-4f) << "pitch " << k.pitch;
        EXPECT_FLOAT_EQ(s->effectiveGain(), 0.3f);
        Step(k.framesPlaying - 10);
        EXPECT_TRUE(s->isPlaying()) << "pitch " << k.pitch;
        Step(1);
        EXPECT_FALSE(s->isPlaying()) << "pitch " << k.pitch;
        s->gameObject()->SetActive(false);
    }

    // Looping wraps; Play restarts from the first sample; pausing the listener freezes time.
    auto* s = NewSource(clip, true);
    s->Play();
    // 75 frames are 1.25 s, which wraps in the one-second clip to 0.25.
    Step(75);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    AudioListener::SetPause(true);
    Step(30);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    AudioListener::SetPause(false);
    Step(6);
    EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
    // The game clock's pause does not stop sound.
    Time::SetTimeScale(0.0f);
    // Time goes from 0.1 to 0.2 over six frames at time scale 0, so playback must advance on
    // unscaled frame time.
    Step(6);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
}

TEST_F(AudioFixture, PlayOnAwakeAndDisablingStopTheSource) {
    // Holds back waking until FinishConstruction, so the clip is in place when play on awake looks
    // for it.
    scene().BeginConstruction();
    GameObject* go = Create("jingle");
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Synth::Tone("t", 480.0f, 1.0f);
    scene().FinishConstruction(go);
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play(); // not on an active object: refused
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("cannot play the disabled source"));

    // Created outside a construction, this source wakes before it has a clip. Switching it off and
    // on afterwards is what would start it, were playOnAwake not false.
    auto* quiet = Create("loop")->AddComponent<AudioSource>();
    quiet->playOnAwake = false;
    quiet->clip = s->clip;
    quiet->SetEnabled(false);
    quiet->SetEnabled(true);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioFixture, SpatialBlendWeighsTheDistanceFade) {
    GameObject* ear = Create("camera");
    ear->AddComponent<AudioListener>();
    // Away from the origin on purpose: measured from the origin, the source would lie at 110, far
    // beyond maxDistance.
    ear->transform().SetPosition({0, 0, 100});
    auto* s = NewSource(Synth::Tone("t", 480.0f, 1.0f));
    s->transform().SetPosition({0, 0, 110}); // 10 units from the listener
    s->volume = 0.8f;
    s->minDistance = 2.0f;
    s->maxDistance = 18.0f;
    // At distance 10, linear fade is (18 - 10) / (18 - 2) = 0.5 and logarithmic fade is 2 / 10 =
    // 0.2. The blend mixes between no fade and full fade, so logarithmic at 0.5 gives 0.8 * (0.5 +
    // 0.5 * 0.2) = 0.48.
    struct Case {
        AudioRolloffMode mode;
        float blend, gain;
    } cases[] = {
        {AudioRolloffMode::Linear, 0.0f, 0.8f},       {AudioRolloffMode::Linear, 1.0f, 0.4f},
        {AudioRolloffMode::Linear, 0.5f, 0.6f},       {AudioRolloffMode::Logarithmic, 1.0f, 0.16f},
        {AudioRolloffMode::Logarithmic, 0.5f, 0.48f},
    };
    for (const auto& k : cases) {
        s->rolloffMode = k.mode;
        s->spatialBlend = k.blend;
        // Read without a Step in between, so the gain has to follow the current fields and
        // positions at the time of the call.
        EXPECT_NEAR(s->effectiveGain(), k.gain, 1e-5f) << EnumName(k.mode) << " blend " << k.blend;
    }
    s->mute = true;
    EXPECT_FLOAT_EQ(s->effectiveGain(), 0.0f);
}

// ---- Clips ----

std::vector<uint8_t> Wav(int channels, int rate, int bits, const std::vector<uint8_t>& data, int format = 1) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // host.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    put32(static_cast<uint32_t>(36 + data.size()));
    tag("WAVE");
    tag("LIST"); // a chunk to skip
    put32(3);
    b.insert(b.end(), {1, 2, 3, 0}); // odd size, padded
    tag("fmt ");
    put32(16);
    // 1 marks integer PCM and 3 marks IEEE float, which is how the 32-bit case below is told from
    // integers.
    put16(static_cast<uint16_t>(format));
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate * channels * bits / 8));
    // Bytes in one frame across all channels: 2 channels of 16 bits give 4.
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(static_cast<uint16_t>(bits));
    tag("data");
    put32(static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST_F(AudioFixture, DecodesWavAndRejectsWhatItCannotRead) {
    // 16-bit stereo: two frames.
    auto c = AudioClip::Decode("st", Wav(2, 22050, 16, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x01, 0x80}),
                               "st.wav");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->channels(), 2);
    EXPECT_EQ(c->frequency(), 22050);
    EXPECT_EQ(c->samplesPerChannel(), 2);
    // The byte pairs are little-endian: 00 40 is 0x4000 = 16384, 00 C0 is -16384, FF 7F is 32767
    // and 01 80 is -32767.
    EXPECT_EQ(c->data(), (std::vector<int16_t>{16384, -16384, 32767, -32767}));
    EXPECT_FLOAT_EQ(c->length(), 2.0f / 22050.0f);

    // 8-bit is unsigned around 128; float is -1..1.
    auto c8 = AudioClip::Decode("u8", Wav(1, 8000, 8, {128, 255, 0}), "u8.wav");
    ASSERT_TRUE(c8);
    // 8-bit samples are shifted to the middle and scaled by 256: 255 becomes 127 * 256 = 32512 and
    // 0 becomes -32768.
    EXPECT_EQ(c8->data(), (std::vector<int16_t>{0, 127 << 8, -128 << 8}));
    float f[2] = {0.5f, -2.0f};
    std::vector<uint8_t> fb(8);
    std::memcpy(fb.data(), f, 8);
    auto cf = AudioClip::Decode("f", Wav(1, 8000, 32, fb, 3), "f.wav");
    ASSERT_TRUE(cf);
    // 0.5 * 32767 = 16383.5 rounds away from zero to 16384; -2.0 is clipped to -1 and gives
    // -32767.
    EXPECT_EQ(cf->data(), (std::vector<int16_t>{16384, -32767}));

    struct Bad {
        std::vector<uint8_t> bytes;
        const char* why;
    } bad[] = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF/WAVE file"},
        {Wav(6, 44100, 16, {0, 0}), "unsupported channel count 6"},
        {Wav(1, 44100, 12, {0, 0}), "unsupported encoding"},
        {{'O', 'g', 'g', 'S', 0, 0, 0, 0, 1, 2, 3}, "not a decodable Ogg Vorbis stream"},
    };
    for (const auto& k : bad) {
        EXPECT_FALSE(AudioClip::Decode("bad", k.bytes, "bad.file")) << k.why;
        // The log keeps the earlier messages, so each case needs a reason text of its own to prove
        // anything.
        EXPECT_TRUE(log.Contains(k.why)) << k.why;
    }
    EXPECT_FALSE(AudioClip::Load("Sounds/NoSuchSound"));
    EXPECT_TRUE(log.Contains("\"Sounds/NoSuchSound\" not found"));
}

// Samples made in code become 16-bit as lround would round them, halves away from zero, at every
// step of the scale and on both sides of each half; out of range clips and NaN is silence.
TEST(AudioClipTest, FloatSamplesRoundLikeLround) {
    std::vector<float> in;
    for (int k = -32768; k <= 32767; ++k) {
        // The point midway between two output steps, where rounding is decided; its nearest float
        // neighbours on either side catch a conversion that is off by the smallest amount.
        const float half = (static_cast<float>(k) + 0.5f) / 32767.0f;
        for (float v : {static_cast<float>(k) / 32767.0f, half, std::nextafter(half, -2.0f),
                        std::nextafter(half, 2.0f)})
            in.push_back(v);
    }
    const auto out = AudioClip::PcmFromFloat(in);
    ASSERT_EQ(out.size(), in.size());
    // Mismatches are counted and checked once, because a failing conversion could otherwise print
    // up to 262144 messages.
    size_t wrong = 0;
    for (size_t i = 0; i < in.size(); ++i)
        wrong += out[i] != static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
    EXPECT_EQ(wrong, 0u);
    // NaN stays out of the loop above, since lround has no defined result to compare with.
    const float odd[] = {2.0f, -7.0f, std::nanf("")};
    EXPECT_EQ(AudioClip::PcmFromFloat(odd), (std::vector<int16_t>{32767, -32767, 0}));
}

TEST_F(AudioFixture, SynthRendersVoicesDeterministically) {
    SynthVoice v;
    v.waveform = Waveform::Noise;
    v.duration = 0.1f;
    v.start = 0.05f;
    auto a = Synth::Render("n", {v}, 8000, 7);
    auto b = Synth::Render("n", {v}, 8000, 7);
    EXPECT_EQ(a->data(), b->data());
    // The clip runs to the end of its last voice: (0.05 + 0.1) s * 8000 = 1200 samples. The voice
    // starts at sample 400, so sample 100 is still silent.
    EXPECT_EQ(a->samplesPerChannel(), 1200);
    EXPECT_EQ(a->data()[100], 0); // before the voice starts
    // A sweep's pitch rises: more zero crossings in its second half.
    SynthVoice sweep;
    sweep.frequency = 200.0f;
    sweep.endFrequency = 800.0f;
    sweep.duration = 1.0f;
    // A flat envelope keeps the level steady, so the crossings depend on the pitch alone.
    sweep.attack = sweep.decay = sweep.release = 0.0f;
    sweep.sustain = 1.0f;
    auto s = Synth::Render("sweep", {sweep}, 8000);
    // Counts sign changes between neighbouring samples in the range, about two per cycle.
    auto crossings = [&](size_t from, size_t to) {
        int n = 0;
        for (size_t i = from + 1; i < to; ++i)
            n += (s->data()[i - 1] < 0) != (s->data()[i] < 0);
        return n;
    };
    // If the frequency rises evenly, the halves average 350 and 650 Hz, a ratio near 1.86, which
    // leaves room above the required 1.5.
    EXPECT_GT(crossings(4000, 8000), 1.5 * crossings(0, 4000));
}

} // namespace
