/*
 * Pulls coins to the character while the magnet is active. The magnet's armed event switches the
 * trigger, the trigger reports coins to CoinHit, and CoinHit hands them to the pull list that
 * Update advances each frame. A coin is counted and passed to the collector on arrival, not when
 * it is caught. Start does the wiring unless Connect has already been given a magnet.
 */
#include "game/powerups/CoinMagnetCollider.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/common/IPickup.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/MagnetRun.h"
#include "game/powerups/Pickups.h"
#include "game/powerups/PowerupAttachments.h"
#include "game/track/Coin.h"

namespace game {
namespace {
/// Where a pulled coin ends: the character's chest, like a touched one.
constexpr float kMagnetChestHeight = 5.0f;
} // namespace

void CoinMagnetCollider::Awake() {
    trigger_ = GetComponent<engine::Collider>();
    if (trigger_) {
        // The trigger stays off until the magnet is armed, so coins passing earlier raise no
        // contact.
        trigger_->SetEnabled(false);
        enterLink_ = trigger_->onTriggerEnter.Connect([this](engine::Collider& c) { CoinHit(c); });
    }
}

void CoinMagnetCollider::Start() {
    // A magnet connected by hand before Start is kept; the scene's wiring would otherwise replace
    // it.
    if (magnet_) return;
    const PickupWiring* wiring = engine::Scene::Current().FindObjectOfType<PickupWiring>(true);
    if (!wiring || !wiring->contracts.coinMagnet) return;
    Connect(wiring->contracts.coinMagnet, gameObject()->GetComponentInParent<IPickupCollector>(),
            wiring->contracts.stats ? wiring->contracts.stats : &GameStats::Instance(),
            wiring->contracts.run);
}

void CoinMagnetCollider::OnDestroy() {
    // Both callbacks capture this object, so they must be disconnected before it goes away.
    armedLink_ = {};
    enterLink_ = {};
}

void CoinMagnetCollider::Connect(CoinMagnet* magnet, IPickupCollector* collector, GameStats* stats,
                                 const MagnetRun* run) {
    magnet_ = magnet;
    collector_ = collector;
    stats_ = stats;
    run_ = run;
    // The old link goes first, so a former magnet can no longer switch this trigger.
    armedLink_ = {};
    if (magnet_) {
        armedLink_ = magnet_->OnArmedChanged.Connect([this](bool armed) { SetArmed(armed); });
        // The event reports only changes, so a magnet that is already running has to be picked up
        // here.
        SetArmed(magnet_->isActive);
    }
}

void CoinMagnetCollider::SetArmed(bool armed) {
    if (trigger_) trigger_->SetEnabled(armed);
}

engine::Vector3 CoinMagnetCollider::Target() const {
    return transform().position() + engine::Vector3(0.0f, kMagnetChestHeight, 0.0f);
}

void CoinMagnetCollider::CoinHit(engine::Collider& other) {
    if (!magnet_ || !magnet_->isActive) return;
    Coin* coin = other.gameObject()->GetComponent<Coin>();
    // The enabled test also stops a second pull: a coin already caught has its pickup collider
    // off.
    if (!coin || !coin->canPickup || !coin->pickupCollider || !coin->pickupCollider->enabled()) return;
    // Off the course at once: the character's own contact must not take it a second time.
    coin->pickupCollider->SetEnabled(false);
    // At top speed the reach sweeps past coins faster, so they must fly in as much faster.
    const float speedFactor = run_ ? run_->NormalizedGameSpeed() : 1.0f;
    // The factor sets the flight time once, at the start. A pull speed of 100 at factor 1.5 is 150
    // units per second, so a coin 30 units away takes 0.2 seconds.
    pulls_.Start(*coin, Target(), magnet_->pullSpeed * speedFactor);
}

void CoinMagnetCollider::Update() {
    // Whether the magnet is still active is not asked here, so coins already in flight arrive
    // after it runs out.
    if (pulls_.size() == 0) return;
    // The target is worked out anew each frame, so the coins follow a moving character.
    pulls_.Step(engine::Time::deltaTime(), Target(), [this](Coin& coin) {
        if (stats_) stats_->SetCoinsCoinMagnet(stats_->coinsCoinMagnet + 1);
        if (collector_) collector_->NotifyPickup(coin);
    });
}

static const bool kCoinMagnetColliderRegistered =
    engine::ComponentRegistry::Declare<CoinMagnetCollider>("CoinMagnetCollider");

} // namespace game
