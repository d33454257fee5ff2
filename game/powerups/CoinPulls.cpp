#include "game/powerups/CoinPulls.h"

#include "engine/core/Transform.h"
#include "game/track/Coin.h"

#include <algorithm>

namespace game {

void CoinPulls::Start(Coin& coin, const engine::Vector3& to, float speed) {
    const engine::Vector3 from = coin.pivot ? coin.pivot->position() : coin.transform().position();
    pulls_.push_back(
        {engine::Handle<Coin>(&coin), from, 0.0f, glm::length(to - from) / std::max(speed, 1.0f)});
}

bool CoinPulls::StillPullable(const Pull& p) {
    const Coin* coin = p.coin.Get();
    return coin && coin->canPickup;
}

bool CoinPulls::Advance(Pull& p, float dt, const engine::Vector3& to) {
    p.elapsed += dt;
    const float t = p.duration > 0.0f ? std::min(p.elapsed / p.duration, 1.0f) : 1.0f;
    // Aimed at where the character is now: the coin curls in behind a runner that moved on
    // instead of flying to where it stood.
    const float eased = t * t * (3.0f - 2.0f * t);
    Coin* coin = p.coin.Get();
    if (coin->pivot) coin->pivot->SetPosition(p.from + (to - p.from) * eased);
    return t >= 1.0f;
}

} // namespace game
