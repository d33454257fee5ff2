#include "game/track/CoinPool.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "game/common/Parking.h"
#include "game/track/Coin.h"
#include "game/track/CoinJumpCurve.h"
#include "game/track/PickupRotate.h"
#include "game/track/Track.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
constexpr float kDefaultAheadAlpha = 600.0f;

// A coin built in code when the template cannot be read: the same parts, without a look.
engine::GameObject* BuildBareCoin(engine::Scene& scene, engine::Transform* parent) {
    engine::GameObject* go = scene.CreateGameObject("Coin", parent);
    scene.CreateGameObject("Pivot", &go->transform())->transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
    auto* sphere = go->AddComponent<engine::SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetCenter({0.0f, 5.0f, 0.0f});
    sphere->SetRadius(4.0f);
    go->AddComponent<TrackObject>();
    go->AddComponent<Coin>();
    auto* rotate = go->AddComponent<PickupRotate>();
    rotate->target = go->transform().GetChild(0);
    return go;
}
} // namespace

CoinPool* CoinPool::Instance() {
    static engine::Handle<CoinPool> cache;
    return engine::FindSceneInstance(cache);
}

void CoinPool::Awake() {
    coins.clear();
    activeCoins.clear();
    // Coins placed under the pool in the scene start out free.
    for (engine::Transform* child : transform().children())
        if (child->gameObject()->GetComponent<TrackObject>())
            if (Coin* c = child->gameObject()->GetComponent<Coin>()) coins.push_back(c);
    // Room for a long flight's trail and a full course of lines without growing mid-run.
    coins.reserve(512);
    activeCoins.reserve(512);
    activeRotatePickups.reserve(512);
    activeMovingCoins.reserve(64);
    laidArcs.reserve(64);
}

void CoinPool::SetRun(CoinRunLink* link) {
    speedLink_.Disconnect();
    run_ = link;
    // The arcs hear the speed through the pool, so none of them holds a link into the run
    // controller that could outlive it.
    if (run_)
        speedLink_ = run_->SpeedChanged().Connect([this](float speed) {
            for (size_t i = 0; i < laidArcs.size(); ++i)
                laidArcs[i]->PositionCoins(speed);
        });
}

void CoinPool::OnEnable() {
    StartCoroutine(Cleanup());
}

void CoinPool::OnDestroy() {
    // The coins go with the scene; nothing must reach back into the lists while they do.
    coins.clear();
    activeCoins.clear();
    activeRotatePickups.clear();
    activeMovingCoins.clear();
    laidArcs.clear();
    speedLink_.Disconnect();
    run_ = nullptr;
}

// ---- Lending ----

Coin* CoinPool::CreateCoin() {
    engine::Scene& scene = gameObject()->scene();
    const engine::Vector3 at = spawnPoint + spawnSpacing * static_cast<float>(coins.size());
    scene.BeginConstruction();
    engine::GameObject* go = nullptr;
    if (!warnedTemplate_ && !coinTemplate.empty() && engine::Prefab::Load(coinTemplate))
        go = engine::Instantiate(coinTemplate, &transform());
    if (!go) {
        // An empty template asks for coins built in code (tools, tests); a bad one is a data fault.
        if (!warnedTemplate_ && !coinTemplate.empty())
            engine::Log::Warning("CoinPool: the coin template \"", coinTemplate,
                                 "\" cannot be read; coins are built without their look");
        warnedTemplate_ = true;
        go = BuildBareCoin(scene, &transform());
    }
    if (dressCoin) dressCoin(*go);
    go->transform().SetPosition(at);
    go->transform().SetRotation(engine::QuaternionIdentity);
    scene.FinishConstruction(go);
    Coin* coin = go->GetComponent<Coin>();
    if (!coin) {
        // A template without the pickup: give it one so the lender still gets a working coin.
        coin = go->AddComponent<Coin>();
    }
    return coin;
}

Coin* CoinPool::GetCoin() {
    Coin* coin = nullptr;
    if (!coins.empty()) {
        coin = coins.front();
        coins.erase(coins.begin());
    } else {
        coin = CreateCoin();
    }
    if (!coin->gameObject()->activeSelf()) coin->gameObject()->SetActive(true);
    coin->passed_ = false;
    coin->poolIndex_ = static_cast<int>(activeCoins.size());
    activeCoins.push_back(coin);
    ++numberOfActiveCoins;
    numberOfActiveCoins_high = std::max(numberOfActiveCoins_high, numberOfActiveCoins);
    return coin;
}

void CoinPool::Put(Coin* coin) {
    if (!coin) return;
    engine::Transform& t = coin->transform();
    t.SetParent(&transform(), true);
    engine::Vector3 p = t.position();
    p.y = kParkedY;
    t.SetPosition(p);
    coins.push_back(coin);
    const int i = coin->poolIndex_;
    if (i >= 0 && i < static_cast<int>(activeCoins.size()) && activeCoins[static_cast<size_t>(i)] == coin) {
        // Swap with the last lent coin: a piece returning thirty coins must not shift the list thirty times.
        Coin* last = activeCoins.back();
        activeCoins[static_cast<size_t>(i)] = last;
        last->poolIndex_ = i;
        activeCoins.pop_back();
        --numberOfActiveCoins;
    }
    coin->poolIndex_ = -1;
}

void CoinPool::Put(std::vector<Coin*>& list) {
    for (Coin* c : list)
        Put(c);
}

void CoinPool::CoinPickedUp(Coin& coin) {
    ++coinsPickedUp;
    if (stats) stats->PickedUpCoin();
    OnCoinPickedUp.Invoke(coin);
}

// ---- Clean-up ----

void CoinPool::CleanupOnce() {
    const int n = static_cast<int>(coins.size());
    const int k = std::min(n, numDeletedPerCleanup);
    engine::Scene& scene = gameObject()->scene();
    for (int i = n - 1; i >= std::max(0, n - k - 1); --i) {
        Coin* c = coins[static_cast<size_t>(i)];
        coins.erase(coins.begin() + i);
        scene.Destroy(c->gameObject());
    }
}

engine::Sequence CoinPool::Cleanup() {
    while (enabled()) {
        CleanupOnce();
        co_await engine::WaitSeconds(cleanupIntervalInSeconds);
    }
}

// ---- Spinning and fade-in ----

void CoinPool::AddRotate(PickupRotate& p) {
    if (p.poolIndex_ >= 0) return;
    p.poolIndex_ = static_cast<int>(activeRotatePickups.size());
    activeRotatePickups.push_back(&p);
}

void CoinPool::RemoveRotate(PickupRotate& p) {
    const int i = p.poolIndex_;
    if (i < 0 || i >= static_cast<int>(activeRotatePickups.size()) ||
        activeRotatePickups[static_cast<size_t>(i)] != &p) {
        p.poolIndex_ = -1;
        return;
    }
    PickupRotate* last = activeRotatePickups.back();
    activeRotatePickups[static_cast<size_t>(i)] = last;
    last->poolIndex_ = i;
    activeRotatePickups.pop_back();
    // After the swap: when it was the last one, the swap just gave it its old place back.
    p.poolIndex_ = -1;
}

float CoinPool::aheadAlpha() const {
    const Track* t = track_.Get();
    return t ? t->aheadAlpha : kDefaultAheadAlpha;
}

void CoinPool::Update() {
    if (!track_.IsValid()) track_ = engine::Handle<Track>(Track::Instance());
    const float characterZ = run_ ? run_->CharacterZ() : 0.0f;
    const float cameraZ = run_ ? run_->CameraZ() : 0.0f;
    const float now = engine::Time::time();
    // The spin is only ever seen: where no frame is drawn (headless runs, bots, tools) it is left
    // out. Each spinner is set from the clock and its own z alone, so a drawn frame shows what it
    // would have shown had every frame before it spun too.
    const bool drawn = engine::Engine::HasSystem("render");
    // Backwards: a spinner that stops swaps the last one into its place, which was already visited.
    // The clock's half turn is worked out once per speed (all coins share one).
    float turnSpeed = std::numeric_limits<float>::quiet_NaN(), turnCos = 1.0f, turnSin = 0.0f;
    for (size_t i = activeRotatePickups.size(); i-- > 0;) {
        PickupRotate* p = activeRotatePickups[i];
        if (p->z + stopRotateBehind < characterZ) {
            p->SetEnabled(false);
            continue;
        }
        if (!drawn) continue;
        if (p->speed != turnSpeed) {
            turnSpeed = p->speed;
            const float half = 0.5f * engine::Mathf::Deg2Rad * now * turnSpeed;
            turnCos = std::cos(half);
            turnSin = std::sin(half);
        }
        p->SpinFrom(turnCos, turnSin);
    }
    const float alpha = aheadAlpha();
    for (Coin* c : activeCoins) {
        if (c->passed_) continue;
        const float z = c->transform().position().z;
        if (!c->hasChanged && (characterZ >= z || z - cameraZ <= alpha)) c->ChangeMats();
        // Left behind with the spinning: nothing can reach it any more (the magnets pull from
        // around the runner), so its collider leaves the physics step until it is lent again.
        if (z + stopRotateBehind < characterZ) {
            c->passed_ = true;
            if (c->pickupCollider) c->pickupCollider->SetEnabled(false);
        }
    }
}

static const bool kCoinPoolRegistered =
    engine::ComponentRegistry::Declare<CoinPool>("CoinPool")
        .Field("coinTemplate", &CoinPool::coinTemplate)
        .Field("numDeletedPerCleanup", &CoinPool::numDeletedPerCleanup)
        .Field("cleanupIntervalInSeconds", &CoinPool::cleanupIntervalInSeconds)
        .Field("spawnPoint", &CoinPool::spawnPoint)
        .Field("spawnSpacing", &CoinPool::spawnSpacing)
        .Field("stopRotateBehind", &CoinPool::stopRotateBehind);

} // namespace game
