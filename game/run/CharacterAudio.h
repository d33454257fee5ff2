#pragma once
// The character's own sounds, played through the sound manager: the dodge of a lane change, the
// stumble cry of the right voice for the stumble, the turbo headstart, jumps and rolls, and the
// footsteps, which follow the run animation (two footfalls per stride, the stride quickening with
// the run's speed) while the runner is on its feet.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/common/AudioClipInfo.h"
#include "game/run/Character.h"

#include <array>
#include <map>
#include <vector>

namespace game {

class Game;

class CharacterAudio : public engine::Behaviour {
public:
    AudioClipInfo DodgeLeft, DodgeRight, PowerupSound, PowerdownSound, TurboHeadstartSound;
    /// [0] for female characters, [1] for male ones.
    std::array<AudioClipInfo, 2> StumbleSound, StumbleBushSound, StumbleSideSound;
    AudioClipInfo JumpSound, RollSound, FootstepSound;
    /// Seconds between footfalls at the run's minimum speed: half a cycle of the run clip, which
    /// plays at the normalised speed.
    float footstepInterval = 0.3f;

    /// The stumble clip for the character's voice (filled when the object is created).
    const AudioClipInfo* StumbleClip(Character::StumbleType type, bool girl) const;
    /// The score booster was used at the start of a run.
    void PlayPowerup();
    void PlayPowerdown();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    const char* TypeName() const override { return "CharacterAudio"; }

private:
    void BuildStumbleMaps();
    void ConnectGame();
    void Play(const AudioClipInfo& info);
    bool FeetOnGround() const;
    Character* character_ = nullptr;
    Game* game_ = nullptr;
    std::map<Character::StumbleType, AudioClipInfo> female_, male_;
    float sinceStep_ = 0.0f;
    std::vector<engine::ScopedConnection> links_;
};

} // namespace game
