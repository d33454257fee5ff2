/*
 * Lays pooled coins along a parabola matching the runner's normal jump, or a single coin at a
 * spot. Activation borrows coins from CoinPool, places them and activates their TrackObjects;
 * deactivation does the reverse, deactivating them before they go back. While an arc is laid it is
 * also listed in the pool's laidArcs, through which a speed change reaches PositionCoins. Without
 * a pool, activation lays nothing.
 */
#include "game/track/CoinJumpCurve.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/track/Coin.h"
#include "game/track/CoinPool.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// Used without a run (tools, tests that lay pieces on their own): the run's defaults.
constexpr float kDefaultLevelSpeed = 150.0f;
constexpr float kDefaultJumpHeight = 20.0f;
constexpr float kDefaultGravity = 200.0f;

float JumpLength(const CoinRunLink* run, float speed) {
    if (run) return run->NormalJumpLength(speed);
    // Air time is twice the take-off speed over gravity, and the take-off speed is sqrt(2 x height
    // x gravity). With the defaults that is sqrt(8000), about 89.4, so 0.89 s in the air and a
    // length of about 134 at speed 150.
    return 2.0f * speed * std::sqrt(2.0f * kDefaultJumpHeight * kDefaultGravity) / kDefaultGravity;
}
} // namespace

// ---- CoinJumpCurve ----

void CoinJumpCurve::Awake() {
    Preload();
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
}

float CoinJumpCurve::LevelSpeed() const {
    const CoinPool* pool = CoinPool::Instance();
    return pool && pool->run() ? pool->run()->LevelSpeed() : kDefaultLevelSpeed;
}

engine::Vector3 CoinJumpCurve::CurvePoint(float r, float speed) const {
    const CoinPool* pool = CoinPool::Instance();
    const CoinRunLink* run = pool ? pool->run() : nullptr;
    const float L = JumpLength(run, speed);
    const float h = run ? run->NormalJumpHeight() : kDefaultJumpHeight;
    const engine::Transform& t = transform();
    // The height factor 4r(1 - r) is 0 at both ends and 1 in the middle: with a jump height of 20,
    // ratio 0.25 gives 15 and 0.5 gives 20. Only the forward part depends on speed, so a faster
    // run stretches the arc without raising it.
    return t.position() + t.forward() * (L * (r - curveOffset)) + t.up() * (4.0f * r * (1.0f - r) * h);
}

engine::Vector3 CoinJumpCurve::CalcJumpCurve(float r) const {
    return CurvePoint(r, LevelSpeed());
}

void CoinJumpCurve::OnActivate() {
    CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    if (activation == 1)
        engine::Log::Warning("CoinJumpCurve has been activate twice. ", gameObject()->FullName());
    ++activation;
    const float speed = LevelSpeed();
    const float L = JumpLength(pool->run(), speed);
    if (L > 0.0f && coinSpacing > 0.0f) {
        // The end is excluded. A length of 134 with spacing 15 and ratios 0 to 1 gives nine coins,
        // at 0, 15 and so on up to 120.
        for (float d = L * beginRatio; d < L * endRatio; d += coinSpacing) {
            Coin* coin = pool->GetCoin();
            coin->transform().SetParent(&transform(), true);
            coin->transform().SetPosition(CurvePoint(d / L, speed));
            if (TrackObject* t = coin->trackObject()) t->Activate();
            coins.push_back(coin);
        }
    }
    // Listed once even if activated again, so a speed change does not place the same coins twice.
    if (std::find(pool->laidArcs.begin(), pool->laidArcs.end(), this) == pool->laidArcs.end())
        pool->laidArcs.push_back(this);
}

void CoinJumpCurve::PositionCoins(float forSpeed) {
    const size_t n = coins.size();
    if (n == 0) return;
    // A single coin has no spread: it sits at the top of the arc.
    if (n == 1) {
        coins[0]->transform().SetPosition(CurvePoint(0.5f, forSpeed));
        return;
    }
    // Dividing by n - 1 puts the first coin at take-off and the last at landing: three coins get
    // ratios 0, 0.5 and 1. With one coin this would be 0 / 0, hence the case above.
    for (size_t i = 0; i < n; ++i)
        coins[i]->transform().SetPosition(
            CurvePoint(static_cast<float>(i) / static_cast<float>(n - 1), forSpeed));
}

void CoinJumpCurve::OnDeactivate() {
    CoinPool* pool = CoinPool::Instance();
    if (pool) std::erase(pool->laidArcs, this);
    // Recycling and a restart may both deactivate a laid piece: the second finds nothing to return.
    if (activation == 0 && coins.empty()) return;
    for (Coin* c : coins)
        if (TrackObject* t = c->trackObject()) t->Deactivate();
    if (activation > 0) --activation;
    if (pool) pool->Put(coins);
    // Put leaves the list as it is, so it must be emptied here or the next deactivation would
    // return the same coins again.
    coins.clear();
}

void CoinJumpCurve::OnDestroy() {
    // The pool keeps plain pointers to laid arcs, so one destroyed while laid must leave the list
    // before the next speed change.
    if (CoinPool* pool = CoinPool::Instance()) std::erase(pool->laidArcs, this);
}

// ---- CoinPlaceholder ----

void CoinPlaceholder::Awake() {
    listener_.Connect(
        *gameObject(), [this] { OnActivate(); }, [this] { OnDeactivate(); });
}

void CoinPlaceholder::OnActivate() {
    CoinPool* pool = CoinPool::Instance();
    if (!pool) return;
    // Laid twice without a recycle in between: keep the coin it holds rather than leak it.
    if (!coin) coin = pool->GetCoin();
    coin->transform().SetParent(&transform(), true);
    coin->transform().SetPosition(transform().position());
    if (TrackObject* t = coin->trackObject()) t->Activate();
}

void CoinPlaceholder::OnDeactivate() {
    if (!coin) return;
    if (TrackObject* t = coin->trackObject()) t->Deactivate();
    if (CoinPool* pool = CoinPool::Instance()) pool->Put(coin);
    // Forgotten once returned, so a second deactivation stops at the check above instead of giving
    // the coin back twice.
    coin = nullptr;
}

static const bool kCoinJumpCurveRegistered = [] {
    engine::ComponentRegistry::Declare<CoinJumpCurve>("CoinJumpCurve")
        .Field("curveOffset", &CoinJumpCurve::curveOffset)
        .Field("coinSpacing", &CoinJumpCurve::coinSpacing)
        .Field("beginRatio", &CoinJumpCurve::beginRatio)
        .Field("endRatio", &CoinJumpCurve::endRatio);
    engine::ComponentRegistry::Declare<CoinPlaceholder>("CoinPlaceholder");
    return true;
}();

} // namespace game
