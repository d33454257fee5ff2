/*
 * Derives the coin's place from the runner's distance to the anchor on each update, so it advances
 * only as the runner does, until autopilot moves it by time instead. Activation adds the object to
 * the pool's activeMovingCoins and deactivation removes it; ActivateAutoPilot walks that shared
 * list.
 */
#include "game/track/MovingCoin.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/track/CoinPool.h"

#include <algorithm>

namespace game {

namespace {
constexpr float kHiddenBelow = -200.0f;
}

void MovingCoin::Awake() {
    if (transform().childCount() > 0) {
        coin = transform().GetChild(0);
        coin->SetLocalPosition({0.0f, kHiddenBelow, 0.0f});
    } else {
        engine::Log::Warning("No coin child");
    }
    SetEnabled(false);
    // Without a TrackObject no activation is heard, and the component stays disabled as set above.
    if (gameObject()->GetComponent<TrackObject>())
        listener_.Connect(
            *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
    originePos = transform().localPosition();
}

// With speed 1, the anchor at 500 and the runner at 300, the local offset is 200; with the runner
// at 400 it is 100, and at 500 it is 0.
void MovingCoin::PlaceCoin() {
    if (!coin) return;
    const CoinPool* pool = CoinPool::Instance();
    const float characterZ = pool && pool->run() ? pool->run()->CharacterZ() : 0.0f;
    coin->SetLocalPosition({0.0f, 0.0f, speed * (transform().position().z - characterZ)});
}

void MovingCoin::OnActivate() {
    CoinPool* pool = CoinPool::Instance();
    // The search keeps a repeated activation from listing the coin twice.
    if (pool && std::find(pool->activeMovingCoins.begin(), pool->activeMovingCoins.end(), this) ==
                    pool->activeMovingCoins.end())
        pool->activeMovingCoins.push_back(this);
    SetEnabled(true);
    autoPilot = false;
    // The anchor goes back first, because PlaceCoin measures from its z.
    transform().SetLocalPosition(originePos);
    PlaceCoin();
}

void MovingCoin::OnDeactivate() {
    if (CoinPool* pool = CoinPool::Instance()) std::erase(pool->activeMovingCoins, this);
    SetEnabled(false);
}

void MovingCoin::Update() {
    if (!coin) return;
    if (!autoPilot) {
        PlaceCoin();
        return;
    }
    const CoinPool* pool = CoinPool::Instance();
    const float v = pool && pool->run() ? pool->run()->CurrentSpeed() : 0.0f;
    // Moves in world space from wherever the coin was last placed: at run speed 100, speed 1 and a
    // 0.02 second frame it goes 2 units toward lower z.
    coin->SetPosition(coin->position() -
                      engine::Vector3(0.0f, 0.0f, 1.0f) * (v * speed * engine::Time::deltaTime()));
}

// Prefers the centre of the collider's bounds, then the coin's own position, then the anchor if
// there is no coin.
float MovingCoin::CoinZ() const {
    if (!coin) return transform().position().z;
    if (const engine::Collider* c = coin->gameObject()->GetComponentInChildren<engine::Collider>())
        return c->bounds().center().z;
    return coin->position().z;
}

void MovingCoin::ActivateAutoPilot() {
    CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    const float characterZ = pool->run() ? pool->run()->CharacterZ() : 0.0f;
    // There is no lower limit, so coins already behind the runner switch as well. The flag holds
    // until the next OnActivate.
    for (MovingCoin* m : pool->activeMovingCoins)
        if (m->CoinZ() - characterZ < m->autoPilotActivationDistance) m->autoPilot = true;
}

static const bool kMovingCoinRegistered =
    engine::ComponentRegistry::Declare<MovingCoin>("MovingCoin")
        .Field("speed", &MovingCoin::speed)
        .Field("autoPilotActivationDistance", &MovingCoin::autoPilotActivationDistance);

} // namespace game
