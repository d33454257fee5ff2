#include "game/powerups/CoinMagnetCollider.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/common/IPickup.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/Pickups.h"
#include "game/powerups/PowerupAttachments.h"
#include "game/track/Coin.h"

#include <algorithm>

namespace game {
namespace {
/// Where a pulled coin ends: the character's chest, like a touched one.
constexpr float kChestHeight = 5.0f;
} // namespace

void CoinMagnetCollider::Awake() {
    trigger_ = GetComponent<engine::Collider>();
    pulls_.reserve(32);
    if (trigger_) {
        trigger_->SetEnabled(false);
        enterLink_ = trigger_->onTriggerEnter.Connect([this](engine::Collider& c) { CoinHit(c); });
    }
}

void CoinMagnetCollider::Start() {
    if (magnet_) return;
    const PickupWiring* wiring = engine::Scene::Current().FindObjectOfType<PickupWiring>(true);
    if (!wiring || !wiring->contracts.coinMagnet) return;
    Connect(wiring->contracts.coinMagnet, gameObject()->GetComponentInParent<IPickupCollector>(),
            wiring->contracts.stats ? wiring->contracts.stats : &GameStats::Instance());
}

void CoinMagnetCollider::OnDestroy() {
    armedLink_ = {};
    enterLink_ = {};
}

void CoinMagnetCollider::Connect(CoinMagnet* magnet, IPickupCollector* collector, GameStats* stats) {
    magnet_ = magnet;
    collector_ = collector;
    stats_ = stats;
    armedLink_ = {};
    if (magnet_) {
        armedLink_ = magnet_->OnArmedChanged.Connect([this](bool armed) { SetArmed(armed); });
        SetArmed(magnet_->isActive);
    }
}

void CoinMagnetCollider::SetArmed(bool armed) {
    if (trigger_) trigger_->SetEnabled(armed);
}

void CoinMagnetCollider::CoinHit(engine::Collider& other) {
    if (!magnet_ || !magnet_->isActive) return;
    Coin* coin = other.gameObject()->GetComponent<Coin>();
    if (!coin || !coin->canPickup || !coin->pickupCollider || !coin->pickupCollider->enabled()) return;
    // Off the course at once: the character's own contact must not take it a second time.
    coin->pickupCollider->SetEnabled(false);
    const engine::Vector3 from = coin->pivot ? coin->pivot->position() : coin->transform().position();
    const engine::Vector3 to = transform().position() + engine::Vector3(0.0f, kChestHeight, 0.0f);
    const float speed = std::max(magnet_->pullSpeed * speedFactor, 1.0f);
    pulls_.push_back({engine::Handle<Coin>(coin), from, 0.0f, glm::length(to - from) / speed});
}

void CoinMagnetCollider::Update() {
    if (pulls_.empty()) return;
    const float dt = engine::Time::deltaTime();
    const engine::Vector3 to = transform().position() + engine::Vector3(0.0f, kChestHeight, 0.0f);
    for (size_t i = 0; i < pulls_.size();) {
        Pull& p = pulls_[i];
        Coin* coin = p.coin.Get();
        // A coin whose piece was recycled under it has been given back: drop the pull.
        if (!coin || !coin->canPickup) {
            pulls_.erase(pulls_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        p.elapsed += dt;
        const float t = p.duration > 0.0f ? std::min(p.elapsed / p.duration, 1.0f) : 1.0f;
        // Eased in and out, and aimed at where the character is now: the coin curls in behind a
        // runner that moved on instead of flying to where it stood.
        const float eased = t * t * (3.0f - 2.0f * t);
        if (coin->pivot) coin->pivot->SetPosition(p.from + (to - p.from) * eased);
        if (t < 1.0f) {
            ++i;
            continue;
        }
        pulls_.erase(pulls_.begin() + static_cast<std::ptrdiff_t>(i));
        if (stats_) stats_->SetCoinsCoinMagnet(stats_->coinsCoinMagnet + 1);
        if (collector_) collector_->NotifyPickup(*coin);
    }
}

static const bool kRegistered = engine::ComponentRegistry::Declare<CoinMagnetCollider>("CoinMagnetCollider");

} // namespace game
