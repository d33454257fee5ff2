/*
 * Pulls coins to the character and collects other pickups on touch while the suction variable is
 * armed. Arming connects and enables the wide trigger, whose entries go to CoinHit; a coin then
 * flies in CoinPulls, stepped by Update, and is reported to the collector on arrival. Awake must
 * link the variable before changes to it can reach the trigger, and Start or Connect supplies the
 * run and the collector.
 */
#include "game/powerups/LongMagnet.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/common/IPickup.h"
#include "game/powerups/MagnetRun.h"
#include "game/powerups/Pickups.h"
#include "game/track/Coin.h"

namespace game {
namespace {
/// Where a pulled coin ends: the character's chest, like a touched one.
constexpr float kLongMagnetChestHeight = 5.0f;

// Stands in a shared NullMagnetRun for a missing run, so callers can ask it questions without
// testing for null.
const MagnetRun& RunOf(const MagnetRun* run) {
    static const NullMagnetRun none;
    return run ? *run : none;
}
} // namespace

LongMagnet* LongMagnet::Instance() {
    static engine::Handle<LongMagnet> cache;
    return engine::FindSceneInstance(cache);
}

void LongMagnet::Awake() {
    suctionLink_ = longMagnetSuction.OnChange.Connect([this](bool armed) { OnSuctionChange(armed); });
}

void LongMagnet::Start() {
    // Brings the trigger in line with the variable's present state, whatever the scene data had it
    // set to.
    if (coinMagnetCollider) coinMagnetCollider->SetEnabled(longMagnetSuction.value());
    // An explicit Connect made earlier wins over the lookup in the scene.
    if (connected_) return;
    const PickupWiring* wiring = engine::Scene::Current().FindObjectOfType<PickupWiring>(true);
    Connect(wiring ? wiring->contracts.run : nullptr, gameObject()->GetComponentInParent<IPickupCollector>());
}

// The callbacks capture this object, so their connections are dropped before it goes.
void LongMagnet::OnDestroy() {
    suctionLink_ = {};
    inGameLink_ = {};
    enterLink_ = {};
}

void LongMagnet::Connect(const MagnetRun* run, IPickupCollector* collector) {
    connected_ = true;
    run_ = run;
    collector_ = collector;
    inGameLink_ = {};
    // A run starts with the magnet disarmed, whoever held it when the last one ended.
    if (engine::Variable<bool>* inGame = RunOf(run_).IsInGame())
        inGameLink_ = inGame->OnChange.Connect([this](const bool& on) {
            if (on) longMagnetSuction.Clear();
        });
}

bool LongMagnet::ShouldBeActive() const {
    const MagnetRun& run = RunOf(run_);
    return run.IsHelmetActive() && run.EquippedHelmet() == HelmType::gliderhelm;
}

// The listener is connected before the trigger is enabled and dropped after it is disabled, so no
// entry goes unheard. Coins already flying are not touched and still arrive after disarming.
void LongMagnet::OnSuctionChange(bool armed) {
    if (!coinMagnetCollider) return;
    if (armed) {
        enterLink_ = coinMagnetCollider->onTriggerEnter.Connect([this](engine::Collider& c) { CoinHit(c); });
        coinMagnetCollider->SetEnabled(true);
    } else {
        coinMagnetCollider->SetEnabled(false);
        enterLink_ = {};
    }
}

engine::Vector3 LongMagnet::Target() const {
    return transform().position() + engine::Vector3(0.0f, kLongMagnetChestHeight, 0.0f);
}

void LongMagnet::CoinHit(engine::Collider& other) {
    const MagnetRun& run = RunOf(run_);
    if (run.IsInFlypackMode()) return;
    engine::GameObject* go = other.gameObject();
    if (Coin* coin = go->GetComponent<Coin>()) {
        // A disabled collider marks a coin that is already taken or on its way, so it is not
        // pulled twice.
        if (!coin->canPickup || !other.enabled()) return;
        // Off the course at once: the character's own contact must not take it a second time.
        other.SetEnabled(false);
        // The speed is fixed when the pull starts: at 1.5 times the base speed, 200 becomes 300
        // units per second. The coin is counted on arrival, not here.
        pulls_.Start(*coin, Target(), pullSpeed * run.NormalizedGameSpeed());
        return;
    }
    // Other pickups may carry their component on a child object, so the search goes below the one
    // touched.
    if (IPickup* pickup = go->GetComponentInChildren<IPickup>()) {
        ++pulled;
        if (collector_) collector_->NotifyPickup(*pickup);
    }
}

void LongMagnet::Update() {
    if (pulls_.size() == 0) return;
    // The target is worked out afresh each frame, so coins follow the moving character instead of
    // flying to where it was.
    pulls_.Step(engine::Time::deltaTime(), Target(), [this](Coin& coin) {
        ++pulled;
        if (collector_) collector_->NotifyPickup(coin);
    });
}

static const bool kLongMagnetRegistered = engine::ComponentRegistry::Declare<LongMagnet>("LongMagnet")
                                              .Field("coinMagnetCollider", &LongMagnet::coinMagnetCollider)
                                              .Field("pullSpeed", &LongMagnet::pullSpeed);

} // namespace game
