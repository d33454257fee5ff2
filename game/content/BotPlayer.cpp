#include "game/content/BotPlayer.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/powerups/Pickups.h"
#include "game/run/Character.h"
#include "game/run/Game.h"
#include "game/track/Coin.h"
#include "game/track/CoinPool.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {
// The keys the player has bound, so a profile with its own bindings is played the same way.
engine::KeyCode KeyFor(SwipeDir d, const ControlBindings& bind) {
    switch (d) {
    case SwipeDir::Up:
        return bind.Key(ControlAction::jump);
    case SwipeDir::Down:
        return bind.Key(ControlAction::roll);
    case SwipeDir::Left:
        return bind.Key(ControlAction::left);
    case SwipeDir::Right:
        return bind.Key(ControlAction::right);
    default:
        return engine::KeyCode::None;
    }
}
} // namespace

LaneView BotPlayer::ProbeLane(float x, float groundY, float z, float reach) const {
    LaneView v;
    const engine::LayerMask mask = engine::LayerMask::GetMask({"Hit"});
    // From a little behind the runner's front, so an obstacle already beside it is seen too, and
    // from foot to head height: what stands below the feet is the surface it runs on.
    found_.clear();
    engine::Physics::OverlapBounds({x - laneHalfWidth, groundY + footHeight, z - 12.0f},
                                   {x + laneHalfWidth, groundY + headHeight, z + reach}, found_, mask,
                                   engine::QueryTriggerInteraction::Collide);
    for (const engine::Collider* c : found_) {
        const engine::ColliderBounds b = c->bounds();
        // A moving train closes at twice the run speed: it is as near as half its distance.
        const float closing = c->CompareTag("HitMovingTrain") ? 0.5f : 1.0f;
        const float distance = (b.min.z - z) * closing;
        const float top = b.max.y - groundY, bottom = b.min.y - groundY;
        if (distance < 2.0f) {
            // Overlapping the runner's own stretch: only a wall there makes the lane unusable.
            if (b.max.z > z - 10.0f && top > jumpableTop && bottom < rollableBottom) v.blockedBeside = true;
            continue;
        }
        if (bottom >= rollableBottom)
            v.high = std::min(v.high, distance);
        else if (top <= jumpableTop)
            v.low = std::min(v.low, distance);
        else
            v.wall = std::min(v.wall, distance);
    }
    return v;
}

bool BotPlayer::WallBeside(float fromX, float toX, float groundY, float z) const {
    // A long train that began behind the runner is beside it, not ahead: look across as well.
    const engine::LayerMask mask = engine::LayerMask::GetMask({"Hit"});
    if (std::fabs(toX - fromX) < 1.0f) return false;
    const float y = groundY + waistHeight;
    found_.clear();
    return engine::Physics::OverlapBounds({std::min(fromX, toX), y - 0.5f, z - 6.0f},
                                          {std::max(fromX, toX), y + 0.5f, z + 24.0f}, found_, mask,
                                          engine::QueryTriggerInteraction::Ignore) > 0;
}

void BotPlayer::CountCoins(BotSituation& s, float groundY, float z) const {
    const CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    // Lent coins are few (a laid course holds some hundred): reading the pool's list is cheaper
    // than probing for them.
    const int lanes = std::min(s.laneCount, 3);
    float lanesX[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < lanes; ++i)
        lanesX[i] = laneX(i);
    for (const Coin* coin : pool->activeCoins) {
        if (!coin->canPickup) continue;
        const engine::Vector3 p = coin->transform().position();
        const float ahead = p.z - z;
        // Only coins on the surface the runner is on: arcs over barriers come with the jump.
        if (ahead < 0.0f || ahead > coinReach || std::fabs(p.y - groundY) > 4.0f) continue;
        for (int i = 0; i < lanes; ++i) {
            if (std::fabs(p.x - lanesX[i]) > 5.0f) continue;
            LaneView& v = s.lanes[static_cast<size_t>(i)];
            ++v.coins;
            v.nearestCoin = std::min(v.nearestCoin, ahead);
        }
    }
}

void BotPlayer::CountPowerups(BotSituation& s, float groundY, float z) const {
    // Power-ups lie among the coins and walkable surfaces of the default layer: one look across
    // the lanes every fourth look (eight frames, some 25 units at top speed) is plenty for things
    // that stand still, and keeps the sorting of that crowd off most frames.
    if (--powerupLookIn_ <= 0) {
        powerupLookIn_ = 4;
        powerupCount_ = 0;
        found_.clear();
        const float left = std::min(laneX(0), laneX(s.laneCount - 1)) - 5.0f;
        const float right = std::max(laneX(0), laneX(s.laneCount - 1)) + 5.0f;
        engine::Physics::OverlapBounds(
            {left, groundY + 1.0f, z}, {right, groundY + headHeight, z + coinReach}, found_,
            engine::LayerMask::GetMask({"Default"}), engine::QueryTriggerInteraction::Collide);
        for (const engine::Collider* c : found_) {
            if (powerupCount_ >= static_cast<int>(powerups_.size())) break;
            const PowerupPickup* p = c->gameObject()->GetComponent<PowerupPickup>();
            if (!p || !p->canPickup) continue;
            const engine::Vector3 at = c->transform().position();
            for (int i = 0; i < s.laneCount && i < 3; ++i)
                if (std::fabs(at.x - laneX(i)) <= 5.0f)
                    powerups_[static_cast<size_t>(powerupCount_++)] = {i, at.z};
        }
    }
    for (int k = 0; k < powerupCount_; ++k) {
        const SeenPowerup& p = powerups_[static_cast<size_t>(k)];
        const float ahead = p.z - z;
        if (ahead > 0.0f && ahead <= coinReach) ++s.lanes[static_cast<size_t>(p.lane)].powerups;
    }
}

BotSituation BotPlayer::Look() const {
    BotSituation s;
    Game* game = Game::Instance();
    Character* c = game ? game->character() : nullptr;
    if (!c || !laneX) return s;
    s.lane = c->trackIndex;
    s.changingLane = c->trackMovement != 0;
    s.grounded = c->IsGrounded.Get();
    s.rolling = c->isRolling;
    s.speed = game->currentSpeed;
    const float groundY = c->lastGroundedY;
    const float reach = std::max(minimumReach, s.speed * reachSeconds);
    for (int i = 0; i < s.laneCount && i < 3; ++i) {
        s.lanes[static_cast<size_t>(i)] = ProbeLane(laneX(i), groundY, c->z, reach);
        // The runner's own lane never counts as blocked beside it.
        if (i == s.lane)
            s.lanes[static_cast<size_t>(i)].blockedBeside = false;
        else if (std::abs(i - s.lane) == 1 &&
                 WallBeside(c->transform().position().x, laneX(i), groundY, c->z))
            s.lanes[static_cast<size_t>(i)].blockedBeside = true;
    }
    CountCoins(s, groundY, c->z);
    CountPowerups(s, groundY, c->z);
    return s;
}

void BotPlayer::Press(engine::KeyCode key) {
    engine::Input::InjectKey(key, true);
    held_ = key;
}

void BotPlayer::Update() {
    // Release last frame's key first, so every decision is a single key-down.
    if (held_ != engine::KeyCode::None) {
        engine::Input::InjectKey(held_, false);
        held_ = engine::KeyCode::None;
    }
    // An injected key reaches the game one frame later; wait until the runner has acted on it
    // before looking again, or the same obstacle would be answered twice.
    if (cooldown_ > 0) {
        --cooldown_;
        return;
    }
    Game* game = Game::Instance();
    if (!game) return;
    if (game->IsInTopMenu.Get()) {
        // Back on the menu after a run: start the next one, as a player pressing the confirm key would.
        Press(game->contracts.options->Bindings().Key(ControlAction::confirm));
        cooldown_ = 30;
        return;
    }
    if (!game->IsInGame.Get() || game->isDead || game->isPaused()) return;
    // Looking every other frame is plenty (at 300 units/s that is 10 units, a third of the shortest
    // reaction distance) and halves the probe's cost on long headless runs.
    if (engine::Time::frameCount() % 2 != 0) return;
    const SwipeDir d = BotBrain::Decide(Look(), tuning);
    if (d == SwipeDir::None) return;
    Press(KeyFor(d, game->contracts.options->Bindings()));
    cooldown_ = 2;
    ++swipes;
}

} // namespace game
