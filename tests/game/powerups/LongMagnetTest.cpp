/*
 * Checks how a long-reach magnet is armed and disarmed, what its trigger takes, and how a coin
 * travels to the collector. The fixture wires the magnet to a fake run and a counting collector,
 * so a test changes the run's fields and then reads the magnet's state, the collector's count and
 * the stats. Contacts are fed in by hand, through the reach's trigger event or CoinHit, rather
 * than by moving bodies together. A chest is handed over within that call, while a coin needs Step
 * to fly in first.
 */
#include "game/powerups/LongMagnet.h"

#include "StatsFakes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/powerups/MagnetRun.h"
#include "game/powerups/Pickups.h"
#include "game/track/Coin.h"
#include "support/RecordingContracts.h"
#include "support/SceneFixture.h"

namespace {

struct FakeMagnetRun final : game::MagnetRun {
    bool IsInFlypackMode() const override { return flying; }
    float NormalizedGameSpeed() const override { return speed; }
    bool IsHelmetActive() const override { return helmet; }
    game::HelmType EquippedHelmet() const override { return equipped; }
    engine::Variable<bool>* IsInGame() const override { return &inGame; }
    bool flying = false;
    float speed = 1.0f;
    bool helmet = false;
    game::HelmType equipped = game::HelmType::normal;
    // Mutable because the const IsInGame hands out a pointer through which the variable can be
    // changed. It starts false, so a test that sets it to true makes a real change.
    mutable engine::Variable<bool> inGame{false};
};

/// Collects what the magnet hands over, like the character does.
struct LongMagnetCollector final : game::IPickupCollector {
    // Counts first, then lets the pickup apply its own effect, so a test can tell what the magnet
    // handed over from what the pickup did with it, such as raising stats.chestPickups.
    void NotifyPickup(game::IPickup& p) override {
        ++collected;
        p.NotifyPickup(particles);
    }
    game::NullPickupParticles particles;
    int collected = 0;
};

class LongMagnetTest : public testing_support::SceneFixture {
protected:
    LongMagnetTest() {
        stats.SetProfile(&profile);
        stats.SetTasks(&tasks);
        game::PickupContracts& c = Create("PickupWiring")->AddComponent<game::PickupWiring>()->contracts;
        c.attachments = &fake.attachment;
        c.stats = &stats;
        engine::GameObject* character = Create("Character");
        magnet = character->AddComponent<game::LongMagnet>();
        engine::GameObject* reach = Create("LongMagnet", character);
        // The collider must be set before the Step below, because starting the magnet is what
        // leaves this reach switched off.
        magnet->coinMagnetCollider = reach->AddComponent<engine::BoxCollider>();
        magnet->coinMagnetCollider->SetIsTrigger(true);
        magnet->Connect(&run, &collector);
        Step(); // started: the reach is off until armed
    }
    // The pivot child and the trigger are in place before the Coin component is added, and the
    // tests read coin->pivot and coin->pickupCollider without assigning them. The pivot sits 5
    // above the root, so with z = 100 it starts at (0, 5, 100).
    game::Coin* LaidCoin(float z) {
        engine::GameObject* go = Create("Coin");
        go->transform().SetPosition({0.0f, 0.0f, z});
        Create("Pivot", go)->transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
        go->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        auto* coin = go->AddComponent<game::Coin>();
        game::TrackObject::FindOrAdd(*go)->Activate();
        return coin;
    }
    game::ChestPickup* LaidChest() {
        engine::GameObject* go = Create("Chest");
        go->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        auto* chest = go->AddComponent<game::ChestPickup>();
        game::TrackObject::FindOrAdd(*go)->Activate();
        return chest;
    }

    game::GameStats stats;
    testing_support::FakeStatsProfile profile;
    testing_support::RecordingTasks tasks;
    testing_support::RecordingContracts fake;
    FakeMagnetRun run;
    LongMagnetCollector collector;
    game::LongMagnet* magnet = nullptr;
};

TEST_F(LongMagnetTest, OneOwnerArmsForBothPowerUpsAndOneDeactivationDisarms) {
    EXPECT_FALSE(magnet->coinMagnetCollider->enabled());
    // Activate sets a state and does not count holds. With a count, two calls less one Deactivate
    // would leave one hold and the reach still on.
    magnet->Activate(); // super shoes
    magnet->Activate(); // the glider helmet: the same owner, no second hold
    EXPECT_TRUE(magnet->longMagnetSuction.value());
    EXPECT_TRUE(magnet->coinMagnetCollider->enabled());
    magnet->Deactivate();
    EXPECT_FALSE(magnet->longMagnetSuction.value());
    EXPECT_FALSE(magnet->coinMagnetCollider->enabled());
}

TEST_F(LongMagnetTest, ShouldBeActiveOnlyWhileTheGliderHelmetIsRidden) {
    const struct {
        bool helmet;
        game::HelmType equipped;
        bool expected;
    } cases[] = {
        {true, game::HelmType::gliderhelm, true},
        {false, game::HelmType::gliderhelm, false},
        {true, game::HelmType::speedhelm, false},
    };
    for (const auto& c : cases) {
        run.helmet = c.helmet;
        run.equipped = c.equipped;
        EXPECT_EQ(magnet->ShouldBeActive(), c.expected) << static_cast<int>(c.equipped);
    }
}

TEST_F(LongMagnetTest, EnteringARunDisarms) {
    magnet->Activate();
    // No Deactivate call here: the change of the in-game variable alone must clear both the
    // suction and the collider.
    run.inGame = true;
    EXPECT_FALSE(magnet->longMagnetSuction.value());
    EXPECT_FALSE(magnet->coinMagnetCollider->enabled());
}

TEST_F(LongMagnetTest, AChestInReachIsCollectedAtOnceButNothingInFlight) {
    magnet->Activate();
    game::ChestPickup* chest = LaidChest();
    run.flying = true;
    // A refusal in flight must leave the chest untouched. Its canPickup stays true, so the same
    // contact is accepted once flying is false.
    magnet->coinMagnetCollider->onTriggerEnter.Invoke(*chest->pickupCollider);
    EXPECT_EQ(collector.collected, 0);
    EXPECT_TRUE(chest->canPickup);

    run.flying = false;
    magnet->coinMagnetCollider->onTriggerEnter.Invoke(*chest->pickupCollider);
    EXPECT_EQ(collector.collected, 1);
    EXPECT_EQ(stats.chestPickups, 1);
}

TEST_F(LongMagnetTest, ADisarmedReachNoLongerTakesWhatEntersIt) {
    magnet->Activate();
    magnet->Deactivate();
    game::ChestPickup* chest = LaidChest();
    // Invoking the event directly goes past the disabled collider, so the handler itself has to
    // refuse. The chest is freshly laid, which leaves the disarmed magnet as the reason for the
    // zero.
    magnet->coinMagnetCollider->onTriggerEnter.Invoke(*chest->pickupCollider);
    EXPECT_EQ(collector.collected, 0);
}

TEST_F(LongMagnetTest, ACoinFliesInFasterAtAHigherRunSpeed) {
    magnet->Activate();
    run.speed = 2.0f; // 200 x 2 = 400 units per second over about 100 units: a quarter second
    game::Coin* coin = LaidCoin(100.0f);
    magnet->CoinHit(*coin->pickupCollider);
    magnet->CoinHit(*coin->pickupCollider); // the same contact reported again
    // The first hit switches the coin's collider off and starts its flight. The repeated report
    // must add no second flight, or the coin would be collected twice.
    EXPECT_EQ(magnet->Pulling(), 1);
    EXPECT_FALSE(coin->pickupCollider->enabled());
    // Twelve steps cover about 400 x 0.2 = 80 of the 100 units. The six after them bring the time
    // to 0.3 s, past the quarter second; at speed 1 the flight would last about 0.5 s and still be
    // going.
    Step(12); // 0.2 s: still flying
    EXPECT_EQ(collector.collected, 0);
    EXPECT_LT(coin->pivot->position().z, 100.0f);
    Step(6);
    EXPECT_EQ(collector.collected, 1);
    EXPECT_EQ(coin->taken, 1);
    EXPECT_EQ(magnet->Pulling(), 0);
}

} // namespace
