/*
 * Turns the runner's events into sounds and times its footsteps frame by frame. Enabling the
 * component subscribes to the character and, once it exists, to the run controller. Sounds go
 * through one gate that drops empty clips and hands the rest to the sound manager in the
 * character's contracts. The stumble lookup tables must be filled before a stumble arrives, which
 * happens on waking. Footsteps come from an accumulator that runs only while the feet are on the
 * ground.
 */
#include "game/run/CharacterAudio.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/common/AudioClipInfoField.h"
#include "game/run/Game.h"
#include "game/run/Running.h"

#include <algorithm>

namespace game {

using Dir = Character::OnChangeTrackDirection;
using Stumble = Character::StumbleType;

void CharacterAudio::Awake() {
    BuildStumbleMaps();
}

// The tables hold copies of the clips, so a clip field changed later is not heard in a stumble
// until this runs again.
void CharacterAudio::BuildStumbleMaps() {
    female_ = {{Stumble::Normal, StumbleSound[0]},
               {Stumble::Bush, StumbleBushSound[0]},
               {Stumble::Side, StumbleSideSound[0]}};
    male_ = {{Stumble::Normal, StumbleSound[1]},
             {Stumble::Bush, StumbleBushSound[1]},
             {Stumble::Side, StumbleSideSound[1]}};
}

// Clearing the links first keeps a repeated enable from subscribing twice, which would double each
// sound. The character may sit on this object or on a parent.
void CharacterAudio::OnEnable() {
    links_.clear();
    character_ = GetComponent<Character>();
    if (!character_) character_ = gameObject()->GetComponentInParent<Character>();
    if (character_) {
        Character* c = character_;
        links_.push_back(
            c->OnChangeTrack.Connect([this](Dir d) { Play(d == Dir::Left ? DodgeLeft : DodgeRight); }));
        links_.push_back(c->OnStumble.Connect(
            [this](Stumble t, Character::StumbleHorizontalHit, Character::StumbleVerticalHit, std::string) {
                if (const AudioClipInfo* clip = StumbleClip(t, character_->contracts().profile->IsGirl()))
                    Play(*clip);
            }));
        links_.push_back(c->OnJump.Connect([this] { Play(JumpSound); }));
        links_.push_back(c->OnRoll.Connect([this] { Play(RollSound); }));
    }
    // Forgetting the controller makes ConnectGame subscribe again, since its link was dropped with
    // the others above.
    game_ = nullptr;
    ConnectGame();
}

// The run controller may be created after the character: look again before the first frame.
void CharacterAudio::Start() {
    ConnectGame();
}

// Called from several places, also every frame while no controller is known; the early return
// keeps it to one subscription per enable.
void CharacterAudio::ConnectGame() {
    if (game_) return;
    game_ = Game::Instance();
    if (game_) links_.push_back(game_->OnTurboHeadstartInput.Connect([this] { Play(TurboHeadstartSound); }));
}

void CharacterAudio::OnDisable() {
    links_.clear();
    game_ = nullptr;
}

// Returns null for a type without an entry. The pointer leads into the map, so it is good only
// until the tables are rebuilt.
const AudioClipInfo* CharacterAudio::StumbleClip(Stumble type, bool girl) const {
    const auto& map = girl ? female_ : male_;
    auto it = map.find(type);
    return it != map.end() ? &it->second : nullptr;
}

void CharacterAudio::PlayPowerup() {
    Play(PowerupSound);
}

void CharacterAudio::PlayPowerdown() {
    Play(PowerdownSound);
}

void CharacterAudio::Play(const AudioClipInfo& info) {
    if (!character_ || !info.Clip) return;
    character_->contracts().sound->PlayAudioClip(info);
}

// The null checks come first because the later tests read through both pointers.
bool CharacterAudio::FeetOnGround() const {
    if (!game_ || !character_ || !game_->IsInGame.Get() || game_->isDead) return false;
    // Only the running state runs on its feet (not the flight, not the intro's camera move).
    if (!game_->characterState() || game_->characterState() != game_->running()) return false;
    return character_->IsGrounded.Get() && !character_->isRolling && !character_->isJumping;
}

void CharacterAudio::Update() {
    if (!game_) ConnectGame();
    if (!FeetOnGround()) {
        // Off its feet: the first footfall comes the moment it touches down again.
        sinceStep_ = footstepInterval;
        return;
    }
    // The run clip plays at the normalised speed, so the stride quickens with the run.
    const float dt = engine::Time::deltaTime();
    if (dt <= 0.0f) return; // paused
    // The floor keeps steps coming at a near-zero speed: with an interval of 0.3, speed 0.1 gives
    // one every 3 seconds and speed 1.5 one every 0.2.
    const float speed = std::max(game_->NormalizedGameSpeed(), 0.1f);
    sinceStep_ += dt * speed;
    if (sinceStep_ < footstepInterval) return;
    // Carrying the remainder keeps the rhythm even: 0.316 against 0.3 leaves 0.016. The cap limits
    // what a long frame leaves behind, so 1.0 keeps 0.3 and causes one extra step, not a burst.
    sinceStep_ = std::min(sinceStep_ - footstepInterval, footstepInterval);
    Play(FootstepSound);
}

namespace {
// Copies at most N entries; a shorter list leaves the remaining slots as they were, and surplus
// entries are ignored.
template <size_t N> auto PairSetter(std::array<AudioClipInfo, N> CharacterAudio::*member) {
    return [member](CharacterAudio& a, const std::vector<AudioClipInfo>& v) {
        for (size_t i = 0; i < v.size() && i < N; ++i)
            (a.*member)[i] = v[i];
    };
}

const bool kCharacterAudioDeclared =
    engine::ComponentRegistry::Declare<CharacterAudio>("CharacterAudio")
        .Field("DodgeLeft", &CharacterAudio::DodgeLeft)
        .Field("DodgeRight", &CharacterAudio::DodgeRight)
        .Field("PowerupSound", &CharacterAudio::PowerupSound)
        .Field("PowerdownSound", &CharacterAudio::PowerdownSound)
        .Field("TurboHeadstartSound", &CharacterAudio::TurboHeadstartSound)
        .Field("JumpSound", &CharacterAudio::JumpSound)
        .Field("RollSound", &CharacterAudio::RollSound)
        .Field("FootstepSound", &CharacterAudio::FootstepSound)
        .Field("footstepInterval", &CharacterAudio::footstepInterval)
        .Setter<std::vector<AudioClipInfo>>("StumbleSound", PairSetter(&CharacterAudio::StumbleSound))
        .Setter<std::vector<AudioClipInfo>>("StumbleBushSound", PairSetter(&CharacterAudio::StumbleBushSound))
        .Setter<std::vector<AudioClipInfo>>("StumbleSideSound",
                                            PairSetter(&CharacterAudio::StumbleSideSound));
} // namespace

} // namespace game
