#pragma once
// Every sound of the game, made in code at start-up from seeded generators (nothing is loaded or
// downloaded): effects, the power-up loops, the jingles and the in-game music. Each clip is
// levelled for the volume it is played at, so what the player hears is matched: effects at one
// loudness, the music 6 dB under them, and no clip reaching full scale.
//
// The clips are registered under their names (AudioClip::Register), which scene data refers to.

#include "engine/audio/AudioClip.h"
#include "engine/core/Enum.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

RW_ENUM(GameSoundKind, Effect, Loop, Jingle, Music)

struct GameSound {
    std::string name;
    GameSoundKind kind = GameSoundKind::Effect;
    /// The source volume it is meant to be played at (the middle of an effect's volume range, a
    /// loop's or jingle's own volume, the music's in-game level).
    float playVolume = 1.0f;
    std::shared_ptr<engine::AudioClip> clip;
};

class GameSounds {
public:
    /// RMS, as heard at the play volume, of every effect, loop and jingle (-22 dBFS).
    static constexpr float kEffectLevel = 0.08f;
    /// The music sits 6 dB under the effects.
    static constexpr float kMusicLevel = kEffectLevel * 0.5f;
    /// No sample above this (-1.5 dBFS), so a clip never clips and leaves room in the mix.
    static constexpr float kCeiling = 0.84f;
    /// Length of one pass of the in-game music, seconds.
    static constexpr float kMusicSeconds = 64.0f;

    /// Starts making every sound on worker threads, once per process; the earlier it is called,
    /// the more of the work hides behind loading.
    static void StartMaking();
    /// Every sound, kept for the process (the generators are seeded, so each run has the same
    /// sounds). The clips may still be pending: reading one's samples waits for them.
    static const std::vector<GameSound>& All();
    /// A fresh set, made before it returns (tests compare two makes).
    static std::vector<GameSound> Generate();
    /// Registers every clip under its name for scene data; cheap after the first call.
    static void RegisterAll();
    /// The clip registered as `name` by this bank, or nullptr.
    static std::shared_ptr<engine::AudioClip> Get(const std::string& name);

    /// RMS of the clip's samples, 0..1.
    static float Rms(const engine::AudioClip& clip);
    /// Largest magnitude of the clip's samples, 0..1.
    static float Peak(const engine::AudioClip& clip);
};

} // namespace game
