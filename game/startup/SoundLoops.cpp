/*
 * Plays the long sounds and controls the level of the music beneath them. Loops and jingles get
 * their source from Source(), which refreshes its clip, repeat flag and volume before each play. A
 * jingle also starts the music's fader as a coroutine on its own object. IngameLoop sets up its
 * source itself and keeps it sounding between runs, switching only the filter and level. Its
 * musicVolume is shared state: Play(), Stop() and the fader all write it, and
 * UpdateBackgroundMusic() scales it by the player's option.
 */
#include "game/startup/SoundLoops.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioClipField.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "game/startup/GameOptions.h"
#include "game/startup/Settings.h"
#include "game/startup/SoundManager.h"

namespace game {

// ---- Every loop ----

engine::AudioSource* SoundLoop::Source() {
    if (!source) {
        source = gameObject()->GetComponent<engine::AudioSource>();
        if (!source) {
            source = gameObject()->AddComponent<engine::AudioSource>();
            source->playOnAwake = false;
        }
        // Set only when the source is first found or made, whereas the lines below run on every
        // call.
        source->spatialBlend = 0.5f;
    }
    source->clip = clip;
    source->loop = repeats();
    // For example, a loop volume of 0.4 with the effects option at 0.5 gives 0.2.
    source->volume = volume * EffectsVolume();
    return source;
}

void SoundLoop::Awake() {
    Source();
}

void SoundLoop::Stop() {
    // Uses the field, not Source(), so stopping a loop that never had a source creates none.
    if (source && source->isPlaying()) source->Stop();
}

float SoundLoop::EffectsVolume() const {
    return GameOptions::effectsVolume();
}

void ContinuousLoop::Play() {
    engine::AudioSource* s = Source();
    if (!s->clip) return;
    // A new pitch is drawn for each play; without a manager there is no random stream, and the
    // clip keeps its natural pitch.
    s->pitch = manager ? manager->random().Range(minPitch, maxPitch) : 1.0f;
    s->Play();
    if (manager) manager->NotePlayed(s->clip->name());
}

void Jingle::Play() {
    engine::AudioSource* s = Source();
    if (s->clip) {
        s->Play();
        if (manager) manager->NotePlayed(s->clip->name());
    }
    // A jingle played again restarts its ducking rather than running two at once.
    StopAllCoroutines();
    // Runs even when the jingle has no clip, so the music still dips. With the unlock sound's 3 s
    // pause and 4 s rise, and the default 0.5 s fall, that takes about 7.5 s.
    if (manager && manager->ingame) StartCoroutine(manager->ingame->MusicFader(fadeUpTime, pauseTime));
}

// ---- The music ----

void IngameLoop::Awake() {
    backgroundMusic = gameObject()->GetComponent<engine::AudioSource>();
    if (!backgroundMusic) {
        backgroundMusic = gameObject()->AddComponent<engine::AudioSource>();
        backgroundMusic->playOnAwake = false;
    }
    // Shares the source with the base class, whose Source() is not used here: it would scale the
    // music by the effects volume.
    source = backgroundMusic;
    lowPass = gameObject()->GetComponent<engine::AudioLowPassFilter>();
    if (!lowPass) lowPass = gameObject()->AddComponent<engine::AudioLowPassFilter>();
    // The music starts in the menu: muffled until the first run.
    lowPass->cutoffFrequency = menuCutoff;
    lowPass->SetEnabled(true);
    backgroundMusic->clip = bgclip ? bgclip : clip;
    musicVolume = ingameMusicVolume;
    UpdateBackgroundMusic();
    backgroundMusic->loop = true;
    backgroundMusic->playOnAwake = true;
    backgroundMusic->spatialBlend = 0.5f;
    // Skipped if the source is already sounding, so the music is not started twice.
    if (backgroundMusic->clip && !backgroundMusic->isPlaying()) backgroundMusic->Play();
    Settings::ApplySoundOption();
}

void IngameLoop::UpdateBackgroundMusic() {
    if (backgroundMusic) backgroundMusic->volume = musicVolume * GameOptions::musicVolume();
}

void IngameLoop::Play() {
    // The first run keeps the music that has been playing since Awake() and merely lifts the
    // muffling; later runs call Play() on the source again.
    if (hasPlayedIntro) {
        if (backgroundMusic && backgroundMusic->clip) backgroundMusic->Play();
    } else {
        hasPlayedIntro = true;
    }
    if (lowPass) lowPass->SetEnabled(false);
    musicVolume = ingameMusicVolume;
    UpdateBackgroundMusic();
}

void IngameLoop::Stop() {
    // Before the first run the menu music is already what it should be.
    if (!hasPlayedIntro) return;
    // The source itself keeps playing; only its filter and level change.
    if (lowPass) lowPass->SetEnabled(true);
    musicVolume = menuMusicVolume;
    UpdateBackgroundMusic();
}

engine::Sequence IngameLoop::MusicFader(float fadeupTime, float pauseTime) {
    // Starts from the present level, so a jingle replayed in mid-fade continues from there without
    // a jump.
    const float start = musicVolume;
    float f = 0.0f;
    while (f < 1.0f) {
        musicVolume = engine::Mathf::SmoothStep(start, 0.0f, f);
        UpdateBackgroundMusic();
        // The lower bound avoids dividing by zero: a fade time of 0 simply finishes after one
        // frame. With 0.5 s and frames of 0.125 s, f steps by 0.25 and the loop runs four times.
        f += engine::Time::deltaTime() / std::max(fadeDownTime, 1e-4f);
        co_await engine::NextFrame();
    }
    // The loop ends before drawing f = 1 (its last pass above used 0.75), so silence is set
    // explicitly.
    musicVolume = 0.0f;
    UpdateBackgroundMusic();
    co_await engine::WaitSeconds(pauseTime);
    f = 0.0f;
    while (f < 1.0f) {
        f += engine::Time::deltaTime() / std::max(fadeupTime, 1e-4f);
        // Rises to the in-game level, whatever level the fall began at.
        musicVolume = engine::Mathf::SmoothStep(0.0f, ingameMusicVolume, f);
        UpdateBackgroundMusic();
        co_await engine::NextFrame();
    }
    musicVolume = ingameMusicVolume;
    UpdateBackgroundMusic();
}

// ---- Scene data ----

namespace {
// The strings are the field names given to the registry, separate from the C++ member names.
template <class T> void DeclareContinuous(const char* name) {
    engine::ComponentRegistry::Declare<T>(name)
        .Field("clip", &T::clip)
        .Field("volume", &T::volume)
        .Field("minPitch", &T::minPitch)
        .Field("maxPitch", &T::maxPitch);
}
template <class T> void DeclareJingle(const char* name) {
    engine::ComponentRegistry::Declare<T>(name)
        .Field("clip", &T::clip)
        .Field("volume", &T::volume)
        .Field("pauseTime", &T::pauseTime)
        .Field("fadeUpTime", &T::fadeUpTime);
}
const bool kSoundLoopsDeclared = [] {
    DeclareContinuous<FlybackLoop>("FlybackLoop");
    DeclareContinuous<MagnetLoop>("MagnetLoop");
    DeclareContinuous<ShieldLoop>("ShieldLoop");
    DeclareContinuous<TramcarLoop>("TramcarLoop");
    DeclareJingle<StartSound>("StartSound");
    DeclareJingle<ReviveLoop>("ReviveLoop");
    DeclareJingle<UnlockSound>("UnlockSound");
    DeclareJingle<ChestOpenSound>("ChestOpenSound");
    DeclareJingle<ChestShowSound>("ChestShowSound");
    // Only tunable values are declared; musicVolume and hasPlayedIntro are running state that
    // Awake() and Play() set.
    engine::ComponentRegistry::Declare<IngameLoop>("IngameLoop")
        .Field("bgclip", &IngameLoop::bgclip)
        .Field("menuMusicVolume", &IngameLoop::menuMusicVolume)
        .Field("ingameMusicVolume", &IngameLoop::ingameMusicVolume)
        .Field("fadeDownTime", &IngameLoop::fadeDownTime)
        .Field("menuCutoff", &IngameLoop::menuCutoff);
    return true;
}();
} // namespace

} // namespace game
