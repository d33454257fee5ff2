/*
 * Turns the character's events into counter calls on the stats interface. Update tries each frame
 * until both the character and the run controller exist, connects once and then disables the
 * component. The links then do the work until OnDestroy drops them. The handlers share one flag,
 * which keeps a train from being counted both in the air and at the landing.
 */
#include "game/run/CharacterStats.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/common/IGameStats.h"
#include "game/run/Character.h"
#include "game/run/Game.h"

namespace game {
namespace {
// T::None leaves the switch and yields StatsCrash::None, which the OnCriticalHit handler takes as
// "do not count".
StatsCrash CrashKind(Character::CriticalHitType t) {
    using T = Character::CriticalHitType;
    switch (t) {
    case T::Piece:
        return StatsCrash::Piece;
    case T::Stone:
        return StatsCrash::Stone;
    case T::Train:
        return StatsCrash::Train;
    case T::Barrier:
        return StatsCrash::Barrier;
    case T::MovingTrain:
        return StatsCrash::MovingTrain;
    case T::FallCliff:
        return StatsCrash::FallCliff;
    case T::None:
        break;
    }
    return StatsCrash::None;
}
} // namespace

void CharacterStats::Update() {
    if (!connected_) {
        Character* character = GetComponent<Character>();
        Game* game = Game::Instance();
        // Without a controller the run's contracts are the do-nothing ones: nothing to count into yet.
        if (!character || !game) return;
        Connect(*character, *game->contracts.stats);
    }
    SetEnabled(false);
}

void CharacterStats::OnDestroy() {
    links_.clear();
}

void CharacterStats::Connect(Character& c, IGameStats& stats) {
    // Dropping the old links first keeps a second call from counting each move twice.
    links_.clear();
    trainPassedInAir_ = false;
    connected_ = true;
    // The handlers keep this raw pointer, so `stats` must outlive the links.
    IGameStats* s = &stats;
    links_.push_back(
        c.OnChangeTrack.Connect([s](Character::OnChangeTrackDirection) { s->CountTrackChange(); }));
    links_.push_back(c.OnJump.Connect([s] { s->CountJump(); }));
    // The lane is read when the roll happens, through the reference to the character.
    links_.push_back(c.OnRoll.Connect([s, &c] { s->CountRoll(c.trackIndex); }));
    // One train jumped is seen twice: leaving its pass trigger in the air and, at the landing, by
    // the probe under the jump. The landing counts only a train no trigger counted on the way.
    links_.push_back(c.OnJumpOverTrain.Connect([this, s] {
        // Relies on OnJumpOverTrain being raised before OnLanding: with the flag already cleared,
        // the same train would count again.
        if (!trainPassedInAir_) s->CountJumpOverTrain();
    }));
    links_.push_back(c.OnLanding.Connect([this](engine::Transform*) { trainPassedInAir_ = false; }));
    links_.push_back(c.OnJumpOverStone.Connect([s] { s->CountJumpOverStone(); }));
    links_.push_back(c.OnPassedObstacle.Connect([this, s](Character::ObstacleType t) {
        using O = Character::ObstacleType;
        switch (t) {
        case O::JumpTrain:
            s->CountJumpOverTrain();
            // Two triggers passed in one jump count two trains, and the landing probe then adds
            // none.
            trainPassedInAir_ = true;
            break;
        case O::JumpStone:
            s->CountJumpOverStone();
            break;
        case O::RollBarrier:
            s->CountDodgeBarrier();
            break;
        case O::JumpBarrier:
            s->CountJumpBarrier();
            break;
        case O::None:
            break;
        }
    }));
    links_.push_back(c.OnCriticalHit.Connect([s](Character::CriticalHitType t) {
        if (const StatsCrash k = CrashKind(t); k != StatsCrash::None) s->CountCrash(k);
    }));
    links_.push_back(c.OnStumble.Connect([s](Character::StumbleType, Character::StumbleHorizontalHit,
                                             Character::StumbleVerticalHit,
                                             const std::string& collider) { s->CountStumble(collider); }));
}

static const bool kCharacterStatsRegistered =
    engine::ComponentRegistry::Declare<CharacterStats>("CharacterStats");

} // namespace game
