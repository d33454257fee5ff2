// The coin pool and the coin layouts: lending and returning, the slow clean-up, spinning, top-level
// lines, moving coins and the flight trail.

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/track/Coin.h"
#include "game/track/CoinJumpCurve.h"
#include "game/track/CoinLine.h"
#include "game/track/CoinPool.h"
#include "game/track/InAirCoinsManager.h"
#include "game/track/MovingCoin.h"
#include "game/track/PickupRotate.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <cmath>

namespace {

using game::Coin;
using game::CoinPool;

struct CoinsFakeRun : game::CoinRunLink {
    float z = 0, y = 0, speed = 150;
    engine::Event<float> speedChanged;
    float CharacterZ() const override { return z; }
    float CharacterY() const override { return y; }
    float CameraZ() const override { return z - 30; }
    float CurrentSpeed() const override { return speed; }
    float LevelSpeed() const override { return speed; }
    float NormalJumpLength(float v) const override { return v; } // one unit per unit/s: easy to read
    float NormalJumpHeight() const override { return 20; }
    bool IsInFlypackMode() const override { return false; }
    engine::Event<float>& SpeedChanged() override { return speedChanged; }
};

class CoinsTest : public testing_support::SceneFixture {
protected:
    CoinsTest() {
        engine::GameObject* go = Create("CoinPool");
        pool = go->AddComponent<CoinPool>();
        pool->coinTemplate = ""; // coins built in code: the look is not under test
        manager = go->AddComponent<game::CoinLineManager>();
        pool->SetRun(&run);
    }
    ~CoinsTest() override { pool->SetRun(nullptr); }

    template <class T> T* Layout(const engine::Vector3& at, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = Create("Layout", parent);
        go->transform().SetPosition(at);
        go->AddComponent<game::TrackObject>();
        return go->AddComponent<T>();
    }
    static void Activate(engine::Component* c) {
        c->gameObject()->GetComponent<game::TrackObject>()->Activate();
    }
    static void Deactivate(engine::Component* c) {
        c->gameObject()->GetComponent<game::TrackObject>()->Deactivate();
    }
    size_t ObjectsUnderPool() const { return static_cast<size_t>(pool->transform().childCount()); }

    CoinsFakeRun run;
    CoinPool* pool = nullptr;
    game::CoinLineManager* manager = nullptr;
};

TEST_F(CoinsTest, LineLendsOneCoinPerSpacingAndGivesThemBack) {
    struct Case {
        float length, spacing;
        size_t coins;
    };
    for (const Case c : {Case{100, 15, 7}, Case{0, 15, 0}, Case{15, 15, 1}, Case{100, 0, 0}}) {
        auto* line = Layout<game::CoinLine>({20, 0, 400});
        line->length = c.length;
        line->coinSpacing = c.spacing;
        Activate(line);
        ASSERT_EQ(line->activeCoins.size(), c.coins) << c.length << "/" << c.spacing;
        EXPECT_EQ(pool->NumberOfActiveCoins(), static_cast<int>(c.coins));
        for (size_t i = 0; i < line->activeCoins.size(); ++i) {
            EXPECT_EQ(line->activeCoins[i]->transform().position(), engine::Vector3(20, 0, 400 + 15.0f * i));
            EXPECT_TRUE(line->activeCoins[i]->canPickup);
        }
        Deactivate(line);
        EXPECT_TRUE(line->activeCoins.empty());
        EXPECT_EQ(pool->NumberOfActiveCoins(), 0);
        for (Coin* coin : pool->coins) {
            EXPECT_FLOAT_EQ(coin->transform().position().y, -1000.0f);
            EXPECT_FALSE(coin->canPickup);
        }
    }
    // Lending again reuses the free coins: the warm pool creates none.
    const size_t before = ObjectsUnderPool();
    auto* line = Layout<game::CoinLine>({0, 0, 0});
    Activate(line);
    EXPECT_EQ(ObjectsUnderPool(), before - 7);
    EXPECT_EQ(pool->numberOfActiveCoins_high, 7);
}

TEST_F(CoinsTest, TopLevelLineStaysHiddenUntilShownOrRemoved) {
    auto coinsShown = [](const game::CoinLine& line) {
        return std::all_of(line.activeCoins.begin(), line.activeCoins.end(),
                           [](Coin* c) { return c->pickupCollider->enabled(); });
    };
    auto* high = Layout<game::CoinLine>({0, 80, 100});
    auto* ground = Layout<game::CoinLine>({0, 0, 100});
    Activate(high);
    Activate(ground);
    ASSERT_EQ(high->activeCoins.size(), 7u);
    EXPECT_FALSE(coinsShown(*high)); // the runner is on the ground
    EXPECT_TRUE(coinsShown(*ground));
    ASSERT_EQ(manager->topLevelPlaced.size(), 1u);
    manager->ToggleLines(true);
    EXPECT_TRUE(coinsShown(*high));
    manager->ToggleLines(false);
    Deactivate(high);
    EXPECT_TRUE(manager->topLevelPlaced.empty());

    // A runner already up there sees the line as soon as it is laid.
    run.y = 90;
    Activate(high);
    EXPECT_TRUE(coinsShown(*high));
    manager->ClearTopLevelLines();
    EXPECT_TRUE(manager->topLevelPlaced.empty());
    EXPECT_TRUE(high->activeCoins.empty());
    EXPECT_EQ(pool->NumberOfActiveCoins(), 7); // only the ground line's coins are still out
}

TEST_F(CoinsTest, CleanupTrimsFiveFreeCoinsEveryFiveSeconds) {
    Step(); // the first pass runs when the pool is enabled, on an empty pool
    std::vector<Coin*> lent;
    for (int i = 0; i < 10; ++i)
        lent.push_back(pool->GetCoin());
    pool->Put(lent);
    ASSERT_EQ(pool->coins.size(), 10u);
    StepSeconds(4.9);
    EXPECT_EQ(pool->coins.size(), 10u);
    StepSeconds(0.2);
    EXPECT_EQ(pool->coins.size(), 5u);
    EXPECT_EQ(ObjectsUnderPool(), 5u); // destroyed, not just forgotten
    // With fewer free coins than a pass takes, all go.
    pool->coins.resize(3);
    pool->CleanupOnce();
    EXPECT_TRUE(pool->coins.empty());
}

TEST_F(CoinsTest, SpinningStopsFiftyUnitsBehindTheRunner) {
    auto* spot = Layout<game::CoinPlaceholder>({0, 0, 100});
    Activate(spot);
    ASSERT_NE(spot->coin, nullptr);
    auto* spinner = spot->coin->GetComponent<game::PickupRotate>();
    ASSERT_EQ(pool->ActiveRotatingPickups().size(), 1u);
    run.z = 149;
    // Spinning is for drawn frames: a stand-in for the renderer's step says frames are drawn.
    engine::Engine::SetSystem(engine::FramePhase::Render, "render", [] {});
    Step(7);
    EXPECT_TRUE(spinner->enabled());
    // The clock's turn plus the wave's: 0.9 degrees per unit of z.
    const float degrees = engine::Time::time() * spinner->speed + spinner->rotatePhase * 100.0f;
    const engine::Quaternion want = engine::Euler(0.0f, degrees, 0.0f);
    EXPECT_NEAR(std::fabs(glm::dot(spinner->target->localRotation(), want)), 1.0f, 1e-5f) << degrees;
    run.z = 151;
    Step();
    EXPECT_FALSE(spinner->enabled());
    EXPECT_TRUE(pool->ActiveRotatingPickups().empty());
    // Recycled and laid again, it spins again.
    Deactivate(spot);
    EXPECT_EQ(spot->coin, nullptr);
    Activate(spot);
    EXPECT_EQ(pool->ActiveRotatingPickups().size(), 1u);
}

TEST_F(CoinsTest, MovingCoinMeetsTheRunnerAtItsAnchor) {
    auto* moving = Layout<game::MovingCoin>({0, 0, 300});
    auto* spot = Layout<game::CoinPlaceholder>({0, 0, 300}, moving->gameObject());
    moving->Awake(); // the spot was added after the moving coin woke: take it as its child now
    Activate(spot);
    Activate(moving);
    Coin* coin = spot->coin;
    ASSERT_NE(coin, nullptr);
    EXPECT_FLOAT_EQ(coin->transform().position().z, 600.0f); // 300 further ahead than its anchor
    for (float z : {100.0f, 250.0f, 300.0f}) {
        run.z = z;
        Step();
        EXPECT_NEAR(coin->transform().position().z, 600.0f - z, 0.01f) << z;
    }
}

TEST_F(CoinsTest, AutopilotTakesOnlyMovingCoinsCloserThan200) {
    std::vector<game::MovingCoin*> coins;
    for (float anchor : {90.0f, 110.0f}) { // the coins fly at 180 and 220
        auto* moving = Layout<game::MovingCoin>({0, 0, anchor});
        auto* spot = Layout<game::CoinPlaceholder>({0, 0, anchor}, moving->gameObject());
        moving->Awake();
        Activate(spot);
        Activate(moving);
        coins.push_back(moving);
    }
    game::MovingCoin::ActivateAutoPilot();
    EXPECT_TRUE(coins[0]->autoPilot);
    EXPECT_FALSE(coins[1]->autoPilot);
    // On autopilot it keeps flying at the run's speed although the runner stands still.
    const float before = coins[0]->coin->position().z;
    Step(6);
    EXPECT_NEAR(coins[0]->coin->position().z, before - 150.0f * 6 / 60, 0.01f);
}

TEST_F(CoinsTest, FlightTrailLaysOneCoinAFrameAndNoneForLengthZero) {
    auto* trail = Create("Flypack")->AddComponent<game::InAirCoinsManager>();
    trail->Spawn(1000, 0, 100);
    Step(3);
    EXPECT_TRUE(trail->coins.empty());
    trail->Spawn(1000, 90, 100);
    EXPECT_EQ(trail->coins.size(), 1u); // the first coin at once
    Step(5);
    ASSERT_EQ(trail->coins.size(), 3u); // 1000, 1030, 1060
    EXPECT_FLOAT_EQ(trail->coins[2]->transform().position().z, 1060.0f);
    EXPECT_FLOAT_EQ(trail->coins[2]->transform().position().y, 100.0f);
    trail->ReleaseCoins();
    EXPECT_EQ(pool->NumberOfActiveCoins(), 0);
}

TEST_F(CoinsTest, JumpArcFollowsTheJumpAndStretchesWithTheSpeed) {
    auto* arc = Layout<game::CoinJumpCurve>({0, 0, 500});
    arc->curveOffset = 0.5f; // the top over the object
    Activate(arc);
    // A jump of 150 at 150 units/s: coins every 15 from take-off at 425 up to landing.
    ASSERT_EQ(arc->coins.size(), 10u);
    EXPECT_EQ(arc->coins[0]->transform().position(), engine::Vector3(0, 0, 425));
    EXPECT_NEAR(arc->coins[5]->transform().position().y, 20.0f, 0.01f); // the top, over the object
    run.speedChanged.Invoke(300.0f);
    EXPECT_FLOAT_EQ(arc->coins.front()->transform().position().z, 350.0f);
    EXPECT_FLOAT_EQ(arc->coins.back()->transform().position().z, 650.0f);

    Activate(arc); // laid twice without a recycle
    EXPECT_TRUE(log.Contains("CoinJumpCurve has been activate twice. "));
    Deactivate(arc);
    Deactivate(arc); // a restart after the recycle finds nothing left
    EXPECT_EQ(arc->activation, 0);
    EXPECT_EQ(pool->NumberOfActiveCoins(), 0);
}

TEST_F(CoinsTest, ACoinIsCountedOnceAndHidden) {
    auto* spot = Layout<game::CoinPlaceholder>({0, 0, 100});
    Activate(spot);
    std::vector<Coin*> picked;
    engine::ScopedConnection link = pool->OnCoinPickedUp.Connect([&](Coin& c) { picked.push_back(&c); });
    struct Flashes final : game::IPickupParticles {
        int coins = 0;
        void PickedupCoin(float) override { ++coins; }
        void PickedupPowerUp() override {}
        void PickedupDefaultPowerUp() override {}
        void ResetCoinEffectOffset() override {}
    } effects;
    spot->coin->NotifyPickup(effects);
    spot->coin->NotifyPickup(effects); // the same contact reported twice
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(effects.coins, 1);
    EXPECT_EQ(picked[0], spot->coin);
    EXPECT_EQ(pool->coinsPickedUp, 1);
    EXPECT_FALSE(spot->coin->canPickup);
}

} // namespace
