/*
 * Checks the note a collected coin plays and the flash shown for a collected power-up. Coin pitch
 * depends on the height passed in and on the coins that came before, so the order of calls within
 * a test matters: resting heights return to the base pitch, arc heights climb from it, and flight
 * heights follow a slower climb of their own. The flash tests build a small renderer object, then
 * step time across the effect's half second to watch its colour, scale and visibility.
 */
#include "game/powerups/PickupParticles.h"

#include "engine/audio/Synth.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "support/SceneFixture.h"

#include <cmath>

namespace {

// Measures a pitch in semitones above 0.5, with 12 to each doubling: 1.0 gives 12 and 2.0 gives
// 24. The base note of pitch 1.0 therefore reads as 12, and the first climbing coin as 13.
float Semitones(float pitch) {
    return 12.0f * std::log2(pitch / 0.5f);
}

class PickupParticlesTest : public testing_support::SceneFixture {
protected:
    game::PickupParticles& fx = *Create("Effects")->AddComponent<game::PickupParticles>();
};

TEST_F(PickupParticlesTest, RoofCoinPlaysTheBaseNoteAndTheArcClimbsFromIt) {
    // Two coins climb first so that the roof coin has something to reset. Afterwards heights 5 and
    // 20 give 13 and 14, so both advance one shared stairway.
    fx.NextCoinPitch(5.0f);
    fx.NextCoinPitch(5.0f);
    EXPECT_FLOAT_EQ(fx.NextCoinPitch(8.8f), 1.0f); // a train roof is a resting height
    EXPECT_NEAR(Semitones(fx.NextCoinPitch(5.0f)), 13.0f, 1e-4f);
    EXPECT_NEAR(Semitones(fx.NextCoinPitch(20.0f)), 14.0f, 1e-4f);
    EXPECT_FLOAT_EQ(fx.NextCoinPitch(0.0f), 1.0f);
}

TEST_F(PickupParticlesTest, StairwayStopsAtTheTopNote) {
    float pitch = 0.0f;
    // One semitone per coin above the base note's 12: sixteen coins reach 12 + 16 = 28, and the
    // next one holds that note.
    for (int i = 0; i < 16; ++i)
        pitch = fx.NextCoinPitch(5.0f);
    EXPECT_NEAR(Semitones(pitch), 28.0f, 1e-4f);
    EXPECT_FLOAT_EQ(fx.NextCoinPitch(5.0f), pitch); // the seventeenth
}

TEST_F(PickupParticlesTest, FlightCoinsRiseWithTheFlightAndTheFlightEndResetsThem) {
    EXPECT_FLOAT_EQ(fx.NextCoinPitch(100.0f), 1.0f);
    // With the first call above, these make 24 coins before the one checked next, whose pitch is
    // 2^(24/48), about 1.414. At that rate an octave takes 48 coins, so the hundred that follow
    // run past it and must stop at 2.
    for (int i = 0; i < 23; ++i)
        fx.NextCoinPitch(100.0f);
    EXPECT_NEAR(fx.NextCoinPitch(100.0f), std::sqrt(2.0f), 1e-4f); // 24 coins in: half an octave
    for (int i = 0; i < 100; ++i)
        fx.NextCoinPitch(100.0f);
    EXPECT_FLOAT_EQ(fx.NextCoinPitch(100.0f), 2.0f);
    fx.OnFlypackStopped();
    EXPECT_FLOAT_EQ(fx.NextCoinPitch(100.0f), 1.0f);
}

/// Keeps the pitch range of every effect it is asked to play.
struct PitchRecorder final : game::ISoundManager {
    std::vector<std::pair<float, float>> pitches;
    game::SoundInfo* PlayAudioClip(const game::AudioClipInfo& info) override {
        // Both ends of the range are kept so that a test can check they are equal, which leaves no
        // spread around a coin's note.
        pitches.emplace_back(info.minPitch, info.maxPitch);
        return nullptr;
    }
    void SetLoopState(game::LoopType) override {}
    void BackgroundSoundChange(bool) override {}
    void PlayDieSound(bool) override {}
    void ApplySoundOption() override {}
};

TEST_F(PickupParticlesTest, CoinsPlayTheirNoteThroughTheSoundManager) {
    PitchRecorder sound;
    fx.PickedupCoin(5.0f); // no sound manager yet: nothing to play through, the stairway still climbs
    fx.sound = &sound;
    fx.CoinPickup.Clip = engine::Synth::Tone("coin", 880.0f, 0.05f);
    fx.PickedupCoin(5.0f);
    fx.PickedupCoin(0.0f);
    ASSERT_EQ(sound.pitches.size(), 2u);
    // This is 14 and not 13, because the coin taken without a sound manager already used the first
    // step.
    EXPECT_NEAR(Semitones(sound.pitches[0].first), 14.0f, 1e-4f);
    EXPECT_FLOAT_EQ(sound.pitches[0].first, sound.pitches[0].second);
    EXPECT_FLOAT_EQ(sound.pitches[1].first, 1.0f);
    EXPECT_FLOAT_EQ(sound.pitches[1].second, 1.0f);
}

} // namespace

namespace {

class PowerupFlashTest : public PickupParticlesTest {
protected:
    PowerupFlashTest() {
        engine::GameObject* flash = Create("PowerUpEFX", fx.gameObject());
        renderer = flash->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(engine::MakeMaterial("Flash"));
        // Starts hidden, so a test can tell that the pickup switched it on.
        renderer->SetEnabled(false);
        fx.powerupEffect.target = &flash->transform();
        fx.powerupEffect.duration = 0.5f;
        fx.powerupEffect.scaleCurve.AddKey(0.0f, 1.0f);
        fx.powerupEffect.scaleCurve.AddKey(1.0f, 3.0f);
    }
    float Brightness() const { return renderer->sharedMaterial()->GetColor("_MainColor").x; }
    engine::MeshRenderer* renderer = nullptr;
};

TEST_F(PowerupFlashTest, ATakenPowerupFlashesGrowsFadesAndHides) {
    fx.PickedupPowerUp();
    EXPECT_TRUE(renderer->enabled());
    EXPECT_FLOAT_EQ(Brightness(), 1.0f); // starts white
    // Half of the 0.5 s duration. The bounds below are loose on purpose: they ask for values
    // clearly between start and end, not for an exact curve. The later 0.4 s makes 0.65 s in all,
    // past the end.
    StepSeconds(0.25);
    EXPECT_TRUE(renderer->enabled());
    EXPECT_GT(Brightness(), 0.1f);
    EXPECT_LT(Brightness(), 0.9f);
    const float halfway = fx.powerupEffect.target->localScale().x;
    EXPECT_GT(halfway, 1.2f);
    EXPECT_LT(halfway, 2.8f);
    StepSeconds(0.4);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FLOAT_EQ(Brightness(), 0.0f);
}

TEST_F(PowerupFlashTest, ASecondPickupRestartsTheFlashAndTheSilentOneFlashesToo) {
    fx.PickedupPowerUp();
    StepSeconds(0.4);
    // The helmet's silent pickup: the old flash is cut short and a new one plays in full.
    fx.PickedupDefaultPowerUp();
    EXPECT_FLOAT_EQ(Brightness(), 1.0f);
    // This is 0.7 s after the first flash began but 0.3 s into the second. A first flash left
    // running would have hidden the renderer at 0.5 s. The next 0.3 s carry the second past its
    // end, and no coroutine may remain.
    StepSeconds(0.3);
    EXPECT_TRUE(renderer->enabled());
    StepSeconds(0.3);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_EQ(fx.runningCoroutines(), 0u);
}

TEST_F(PickupParticlesTest, APowerupWithNoFlashObjectStillCounts) {
    // The plain fixture sets no powerupEffect.target, so the count must rise with no flash
    // coroutine left running.
    fx.PickedupPowerUp();
    EXPECT_EQ(fx.powerupsPlayed, 1);
    EXPECT_EQ(fx.runningCoroutines(), 0u);
}

} // namespace
