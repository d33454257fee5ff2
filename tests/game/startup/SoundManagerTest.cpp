/*
 * Tests SoundManager on a small scene made by MakeManager: the pool of one-shot sources, the
 * choice of the background loop, and the volume options. SetLoopState picks the loop in
 * currentSound and BackgroundSoundChange then acts on it, so tests call them in that order. Time
 * moves through Step and StepSeconds. SoundDuckingTest also captures the output of a loopback
 * device and compares its loudness.
 */
#include "game/startup/SoundManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "game/startup/GameOptions.h"
#include "game/startup/Settings.h"
#include "support/SceneFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace game {
namespace {

class SoundManagerTest : public testing_support::SceneFixture {
protected:
    // In-memory preferences keep the options set by these tests out of stored settings, and are in
    // place before a manager exists.
    SoundManagerTest() { GameOptions::SetPreferenceSource(std::make_shared<MemoryPreferences>()); }

    /// A manager with the music and the unlock jingle as children, built like scene data (fields
    /// set before anything wakes).
    SoundManager* MakeManager(float musicAmplitude = 0.5f) {
        // The children have to be parented and given their clips before FinishConstruction wakes
        // them. No line here sets m->ingame: the manager has it once construction is finished.
        scene().BeginConstruction();
        engine::GameObject* root = Create("SoundManager");
        auto* m = root->AddComponent<SoundManager>();
        auto* music = Create("Ingame", root)->AddComponent<IngameLoop>();
        music->bgclip = engine::Synth::Tone("music", 400.0f, 2.0f, musicAmplitude);
        auto* unlock = Create("Unlock", root)->AddComponent<UnlockSound>();
        unlock->clip = engine::Synth::Tone("unlock", 1000.0f, 0.2f, 0.01f);
        scene().FinishConstruction(root);
        return m;
    }
    static std::shared_ptr<engine::AudioClip> Clip(const std::string& name, float seconds = 1.0f) {
        return engine::Synth::Tone(name, 440.0f, seconds, 0.1f);
    }
    static AudioClipInfo Info(std::shared_ptr<engine::AudioClip> clip) {
        AudioClipInfo i;
        i.Clip = std::move(clip);
        return i;
    }
};

TEST_F(SoundManagerTest, SixClipsInOneFrameCutOffTheFirstOfFiveSources) {
    SoundManager* m = MakeManager();
    ASSERT_EQ(m->_soundList.size(), 5u);
    std::vector<SoundInfo*> used;
    // There is no Step between the calls, so no source gets time to become free again and the
    // sixth clip has to take over the first one.
    for (int i = 0; i < 6; ++i)
        used.push_back(m->PlayAudioClip(Info(Clip("clip" + std::to_string(i)))));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(used[i], m->_soundList[i]) << i;
    EXPECT_EQ(used[5], m->_soundList[0]);
    EXPECT_EQ(m->_soundList[0]->_name, "clip5");
    EXPECT_EQ(m->_soundList[0]->gameObject()->name, "clip5");
    EXPECT_TRUE(m->_soundList[0]->audioSource->isPlaying());
    for (SoundInfo* s : m->_soundList)
        EXPECT_FALSE(s->available);
    // Free again once the clip has sounded at its drawn pitch (down to 0.8: 1.25 s) and 0.1 s more.
    StepSeconds(1.2);
    EXPECT_FALSE(m->_soundList[1]->available);
    // Brings the total to 1.4 s, past the longest case of 1.25 + 0.1 = 1.35 s.
    StepSeconds(0.2);
    for (SoundInfo* s : m->_soundList)
        EXPECT_TRUE(s->available);
}

TEST_F(SoundManagerTest, TheSameClipReplayedReusesItsSourceWithoutReloading) {
    SoundManager* m = MakeManager();
    const auto coin = Clip("coin", 0.2f);
    AudioClipInfo info = Info(coin);
    // A fixed pitch of 1 makes the clip last 0.2 s, so with the extra 0.1 s its source is free
    // again well within the 0.5 s stepped below.
    info.minPitch = info.maxPitch = 1.0f;
    SoundInfo* first = m->PlayAudioClip(info);
    m->PlayAudioClip(Info(Clip("other", 0.2f)));
    StepSeconds(0.5);
    ASSERT_TRUE(first->available);
    // Free never-used sources remain, yet the source already holding the clip is taken.
    EXPECT_EQ(m->PlayAudioClip(info), first);
    EXPECT_EQ(first->audioSource->clip, coin);
    EXPECT_TRUE(first->audioSource->isPlaying());

    // No clip: nothing plays.
    EXPECT_EQ(m->PlayAudioClip(AudioClipInfo{}), nullptr);
}

TEST_F(SoundManagerTest, ALoopTheSceneDidNotProvideDoesNothing) {
    SoundManager* m = MakeManager();
    m->SetLoopState(LoopType::ingame);
    EXPECT_EQ(m->currentSound, m->ingame);
    m->SetLoopState(LoopType::none);
    EXPECT_EQ(m->currentSound, m->ingame);
    // The scene has no shield loop, so the current sound becomes null, unlike with none, which
    // kept the last one. Both calls after it must cope with that null and leave the in-game loop
    // alone.
    m->SetLoopState(LoopType::shield);
    EXPECT_EQ(m->currentSound, nullptr);
    m->BackgroundSoundChange(false);
    m->BackgroundSoundChange(true);
    EXPECT_FALSE(m->ingame->hasPlayedIntro);
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItself) {
    SoundManager* first = MakeManager();
    engine::GameObject* second = Create("Second");
    second->AddComponent<SoundManager>();
    Step();
    EXPECT_EQ(SoundManager::Instance(), first);
    EXPECT_EQ(scene().Find("Second"), nullptr);
}

TEST_F(SoundManagerTest, ReturningToTheMenuBeforeAnyRunLeavesTheMusicAlone) {
    SoundManager* m = MakeManager();
    IngameLoop* music = m->ingame;
    // Set apart from the in-game level of 0.3, so the checks can tell which level applies: still
    // 0.3 before a run has begun, 0.1 after one.
    music->menuMusicVolume = 0.1f;
    ASSERT_TRUE(music->backgroundMusic->isPlaying());
    EXPECT_TRUE(music->lowPass->enabled()); // the menu starts muffled
    m->SetLoopState(LoopType::ingame);
    m->BackgroundSoundChange(true);
    EXPECT_FLOAT_EQ(music->backgroundMusic->volume, 0.3f);
    EXPECT_TRUE(music->lowPass->enabled());

    m->BackgroundSoundChange(false); // a run's intro: clear, in-game level
    EXPECT_FALSE(music->lowPass->enabled());
    m->BackgroundSoundChange(true); // back to the menu
    EXPECT_TRUE(music->lowPass->enabled());
    EXPECT_FLOAT_EQ(music->backgroundMusic->volume, 0.1f);
    EXPECT_TRUE(music->backgroundMusic->isPlaying());
}

class SoundDuckingTest : public SoundManagerTest {
protected:
    void SetUp() override {
        if (!engine::AudioSystem::Instance().OpenLoopback(48000, 1)) GTEST_SKIP() << "no loopback device";
    }
    // Root mean square of what is captured during the given time: the capture is emptied first, so
    // only these seconds count. It steps the scene, so a recording also uses up time in a fade. No
    // samples gives 0.
    float RecordRms(double seconds) {
        engine::AudioSystem& sys = engine::AudioSystem::Instance();
        sys.ClearCapture();
        StepSeconds(seconds);
        const auto& s = sys.capture();
        double sum = 0;
        for (float x : s)
            sum += static_cast<double>(x) * x;
        return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
    }
};

TEST_F(SoundDuckingTest, AJingleDucksTheMusicDownHoldsItSilentAndBringsItBack) {
    SoundManager* m = MakeManager();
    IngameLoop* music = m->ingame;
    m->SetLoopState(LoopType::ingame);
    m->BackgroundSoundChange(false);
    const float before = RecordRms(0.3);
    ASSERT_GT(before, 0.05f);

    // Counted from here, the recording ends at 3.35 s, still within the pause; 3.65 s is in the
    // fade-up and 5.35 s near its middle, where SmoothStep(0.5) = 0.5 gives 0.5 * 0.3 = 0.15. The
    // fade-down is over by 0.55 s, so 3 s and 4 s more end by 7.55 s, before the level check at
    // 7.65 s.
    m->SetLoopState(LoopType::unlock); // pause 3 s, fade-up 4 s
    m->BackgroundSoundChange(false);
    StepSeconds(0.25);
    EXPECT_GT(music->musicVolume, 0.05f);
    EXPECT_LT(music->musicVolume, 0.25f);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(music->musicVolume, 0.0f);
    // Silent for the pause (the jingle itself is 20 ms, far below the music).
    EXPECT_LT(RecordRms(2.8), before * 0.01f);
    StepSeconds(0.3);
    EXPECT_GT(music->musicVolume, 0.0f);
    StepSeconds(1.7); // half way up: SmoothStep at 0.5
    EXPECT_NEAR(music->musicVolume, 0.15f, 0.03f);
    StepSeconds(2.3);
    EXPECT_FLOAT_EQ(music->musicVolume, 0.3f);
    EXPECT_NEAR(RecordRms(0.3), before, before * 0.05f);
}

TEST_F(SoundDuckingTest, MusicAndEffectsVolumesActSeparatelyAndOnWhatIsAlreadySounding) {
    SoundManager* m = MakeManager();
    const float music = RecordRms(0.3);
    ASSERT_GT(music, 0.05f);
    Settings::SetMusicVolume(0.0f);
    const float effectOnly = [&] {
        // Three seconds of tone outlast both recordings made with it, so the later drop comes from
        // the volume option and not from the clip ending.
        AudioClipInfo effect = Info(engine::Synth::Tone("rumble", 300.0f, 3.0f, 0.5f));
        effect.minVolume = effect.maxVolume = 1.0f;
        m->PlayAudioClip(effect);
        return RecordRms(0.3);
    }();
    EXPECT_GT(effectOnly, 0.05f) << "the music option leaves the effects alone";
    // Turned down while it sounds: the effect goes quiet, the music stays off.
    Settings::SetEffectsVolume(0.0f);
    // The new volume is given a frame to reach the sources before the recording starts.
    Step();
    EXPECT_LT(RecordRms(0.3), effectOnly * 0.01f);
    // The music comes back at its own level with the effects still off.
    Settings::SetMusicVolume(1.0f);
    Step();
    EXPECT_NEAR(RecordRms(0.3), music, music * 0.05f);
}

TEST_F(SoundManagerTest, TheSoundOptionSwitchesTheListenerAndIsStored) {
    auto prefs = std::make_shared<MemoryPreferences>();
    GameOptions::SetPreferenceSource(prefs);
    Settings::SetOptionSound(false);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_EQ(prefs->GetInt("OPTION_SOUND"), 0);
    Settings::SetOptionSound(true);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_EQ(prefs->GetInt("OPTION_SOUND"), 1);
    Settings::SetOptionReminder(true);
    EXPECT_EQ(prefs->GetInt("OPTION_REMINDER_WITH_DEFAULT_OFF"), 1);

    // The music volume option scales the music on the manager's next frame.
    SoundManager* m = MakeManager();
    // Half of the in-game level: 0.5 * 0.3 = 0.15.
    Settings::SetMusicVolume(0.5f);
    Step();
    EXPECT_FLOAT_EQ(m->ingame->backgroundMusic->volume, 0.15f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("OPTION_MUSIC_VOLUME").value_or(-1.0f), 0.5f);
}

} // namespace
} // namespace game
