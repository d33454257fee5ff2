/*
 * Borrows coins from the CoinPool for two power-ups and records each one in the manager's coins
 * list, which is what ReturnCoins later hands back. The flypack's Spawn first builds the whole
 * path as a curve of x over z, then a coroutine samples it while laying coins, so the curve must
 * stay untouched until the trail is done or stopped. Spring-jump rows are placed at once and need
 * no coroutine.
 */
#include "game/track/InAirCoinsManager.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/track/Coin.h"
#include "game/track/CoinPool.h"
#include "game/track/Track.h"

#include <algorithm>

namespace game {

namespace {
// Lanes 20 apart from x = -20 when the scene has no track (the track's own default geometry).
engine::Vector3 TrackPosition(const Track* track, float x, float z) {
    return track ? track->GetPosition(x, z) : engine::Vector3(x - 20.0f, 0.0f, z);
}

// The position comes before Activate because activation handlers may read it, as PickupRotate
// takes its z there.
void PlaceCoin(Coin* coin, const engine::Vector3& at) {
    coin->transform().SetPosition(at);
    if (TrackObject* t = coin->trackObject()) t->Activate();
}
} // namespace

void ReturnCoins(std::vector<Coin*>& coins) {
    // Deactivated first, so a coin back in the pool is neither collectable nor spinning.
    for (Coin* c : coins)
        if (TrackObject* t = c->trackObject()) t->Deactivate();
    // The pool needs the filled list, so clearing comes after Put. With no pool the coins are just
    // deactivated and dropped from the list.
    if (CoinPool* pool = CoinPool::Instance()) pool->Put(coins);
    coins.clear();
}

// ---- Flypack trail ----

void InAirCoinsManager::Awake() {
    coins.reserve(256);
}

// Each round adds a flat stretch and a drift. With both lengths at 60, startZ 0 and length 200,
// the rounds start at 0 and 120 and the last key lies at 240, so the curve reaches past the end of
// the trail.
void InAirCoinsManager::Spawn(float startZ, float length, float height) {
    curve.Clear();
    const Track* track = Track::Instance();
    const int lanes = track ? track->numberOfTracks : 3;
    auto laneX = [&](int lane) { return track ? track->GetTrackX(lane) : 20.0f * static_cast<float>(lane); };
    if (startZ + length > startZ) {
        int lane = 1;
        float z = startZ;
        do {
            curve.AddKey(z, laneX(lane));
            curve.AddKey(z + stayInTrackDistance, laneX(lane));
            const int r = engine::Random::Range(-1, 2);
            // An outward step from an edge lane is clamped and holds that lane: lane 0 with -1
            // stays 0.
            lane = std::clamp(lane + r, 0, lanes - 1);
            curve.AddKey(z + stayInTrackDistance + characterChangeTrackLength, laneX(lane));
            z += characterChangeTrackLength + stayInTrackDistance;
        } while (z < startZ + length);
    }
    StartCoroutine(SpawnCoins(startZ, length, height));
}

// With a spacing of 30 and a length of 200 from z 0, coins land at 0, 30 and so on to 180, seven
// coins over as many frames. The pool and track are looked up again after each wait, since either
// may have changed between frames.
engine::Sequence InAirCoinsManager::SpawnCoins(float startZ, float length, float height) {
    // A spacing of 0 or less would lay coins forever.
    if (coinDistance <= 0.0f) co_return;
    for (float z = startZ; z < startZ + length; z += coinDistance) {
        CoinPool* pool = CoinPool::Instance();
        if (!pool) co_return;
        Coin* coin = pool->GetCoin();
        PlaceCoin(coin,
                  TrackPosition(Track::Instance(), curve.Evaluate(z), z) + engine::Vector3(0, 1, 0) * height);
        // Recorded before the wait, so a release between two frames also returns this coin.
        coins.push_back(coin);
        co_await engine::NextFrame();
    }
}

void InAirCoinsManager::ReleaseCoins() {
    // Must come first: a coroutine still running would go on adding coins after the list was
    // emptied.
    StopAllCoroutines();
    ReturnCoins(coins);
}

// ---- Spring-jump rows ----

void SpringJumpCoinsManager::Awake() {
    coins.reserve(64);
}

// Rows add up in coins until ReleaseCoins; placing a new row does not return the earlier ones.
void SpringJumpCoinsManager::placeRow(float z, float height) {
    CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    const Track* track = Track::Instance();
    for (float x : {0.0f, 20.0f, 40.0f}) {
        Coin* coin = pool->GetCoin();
        PlaceCoin(coin, TrackPosition(track, x, z) + engine::Vector3(0, 1, 0) * height);
        coins.push_back(coin);
    }
}

void SpringJumpCoinsManager::ReleaseCoins() {
    ReturnCoins(coins);
}

static const bool kInAirCoinsManagerRegistered = [] {
    engine::ComponentRegistry::Declare<InAirCoinsManager>("InAirCoinsManager")
        .Field("stayInTrackDistance", &InAirCoinsManager::stayInTrackDistance)
        .Field("coinDistance", &InAirCoinsManager::coinDistance)
        .Field("characterChangeTrackLength", &InAirCoinsManager::characterChangeTrackLength);
    engine::ComponentRegistry::Declare<SpringJumpCoinsManager>("SpringJumpCoinsManager");
    return true;
}();

} // namespace game
