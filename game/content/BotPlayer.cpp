#include "game/content/BotPlayer.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/run/Character.h"
#include "game/run/Game.h"
#include "game/track/Coin.h"
#include "game/track/CoinPool.h"

#include <cmath>

namespace game {
namespace {
engine::KeyCode KeyFor(SwipeDir d) {
    switch (d) {
    case SwipeDir::Up:
        return engine::KeyCode::UpArrow;
    case SwipeDir::Down:
        return engine::KeyCode::DownArrow;
    case SwipeDir::Left:
        return engine::KeyCode::LeftArrow;
    case SwipeDir::Right:
        return engine::KeyCode::RightArrow;
    default:
        return engine::KeyCode::None;
    }
}
} // namespace

LaneView BotPlayer::ProbeLane(float x, float groundY, float z) const {
    LaneView v;
    const engine::LayerMask mask = engine::LayerMask::GetMask({"Hit"});
    const float heights[3] = {footHeight, waistHeight, headHeight};
    for (float h : heights) {
        engine::RaycastHit hit;
        // Start a little behind the runner's front so an obstacle already beside it is seen too.
        const engine::Vector3 origin(x, groundY + h, z - 12.0f);
        if (!engine::Physics::Raycast(origin, {0, 0, 1}, hit, reach + 12.0f, mask,
                                      engine::QueryTriggerInteraction::Collide))
            continue;
        const engine::ColliderBounds b = hit.collider->bounds();
        // A moving train closes at twice the run speed: it is as near as half its distance.
        const float closing = hit.collider->CompareTag("HitMovingTrain") ? 0.5f : 1.0f;
        const float distance = (hit.distance - 12.0f) * closing;
        const float top = b.max.y - groundY, bottom = b.min.y - groundY;
        if (distance < 2.0f && b.max.z > z - 10.0f) {
            // Overlapping the runner's own stretch: only a wall there makes the lane unusable.
            if (top > jumpableTop && bottom < rollableBottom) v.blockedBeside = true;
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
    // The forward probe starts behind the runner, so a long train that began further back holds
    // that ray's origin inside its box and is never hit: look across as well.
    const engine::LayerMask mask = engine::LayerMask::GetMask({"Hit"});
    const float dx = toX - fromX;
    if (std::fabs(dx) < 1.0f) return false;
    const engine::Vector3 dir(dx > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f);
    for (float dz : {-6.0f, 8.0f, 24.0f}) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast({fromX, groundY + waistHeight, z + dz}, dir, hit, std::fabs(dx), mask,
                                     engine::QueryTriggerInteraction::Ignore))
            return true;
    }
    return false;
}

void BotPlayer::CountCoins(BotSituation& s, float groundY, float z) const {
    const CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    // Lent coins are few (a laid course holds some hundred): reading the pool's list is cheaper
    // than probing for them.
    for (const Coin* coin : pool->activeCoins) {
        if (!coin->canPickup) continue;
        const engine::Vector3 p = coin->transform().position();
        const float ahead = p.z - z;
        // Only coins on the surface the runner is on: arcs over barriers come with the jump.
        if (ahead < 0.0f || ahead > coinReach || std::fabs(p.y - groundY) > 4.0f) continue;
        for (int i = 0; i < s.laneCount && i < 3; ++i) {
            if (std::fabs(p.x - laneX(i)) > 5.0f) continue;
            LaneView& v = s.lanes[static_cast<size_t>(i)];
            ++v.coins;
            v.nearestCoin = std::min(v.nearestCoin, ahead);
        }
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
    for (int i = 0; i < s.laneCount && i < 3; ++i) {
        s.lanes[static_cast<size_t>(i)] = ProbeLane(laneX(i), groundY, c->z);
        // The runner's own lane never counts as blocked beside it.
        if (i == s.lane)
            s.lanes[static_cast<size_t>(i)].blockedBeside = false;
        else if (std::abs(i - s.lane) == 1 &&
                 WallBeside(c->transform().position().x, laneX(i), groundY, c->z))
            s.lanes[static_cast<size_t>(i)].blockedBeside = true;
    }
    CountCoins(s, groundY, c->z);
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
        // Back on the menu after a run: start the next one, as a player pressing Space would.
        Press(engine::KeyCode::Space);
        cooldown_ = 30;
        return;
    }
    if (!game->IsInGame.Get() || game->isDead || game->isPaused()) return;
    // Looking every other frame is plenty (at 300 units/s that is 10 units, a third of the shortest
    // reaction distance) and halves the probe's cost on long headless runs.
    if (engine::Time::frameCount() % 2 != 0) return;
    const SwipeDir d = BotBrain::Decide(Look(), tuning);
    if (d == SwipeDir::None) return;
    Press(KeyFor(d));
    cooldown_ = 2;
    ++swipes;
}

} // namespace game
