/*
 * Checks what happens when a laid pickup is touched: attachments start, stats and task progress
 * rise, and a second touch is refused until the track object is activated again. The fixture puts
 * fakes and real counters into one wiring component, and the pickups reach them from there, so a
 * test calls NotifyPickup or NotifyTake and then reads those objects. Further tests follow a coin
 * pulled in by the magnet, the car waiting at a stop, the daily letter, and the box that shows one
 * drawn pickup.
 */
#include "game/powerups/Pickups.h"

#include "StatsFakes.h"
#include "engine/physics/SphereCollider.h"
#include "game/powerups/CoinMagnetCollider.h"
#include "game/powerups/PickupParticles.h"
#include "game/powerups/PowerupAttachments.h"
#include "game/powerups/SpringBonusBox.h"
#include "game/powerups/Tramcar.h"
#include "game/track/Coin.h"
#include "support/RecordingContracts.h"
#include "support/SceneFixture.h"

using game::AttachmentKind;
using game::PropType;

namespace {

// C++ destroys a derived class's members before it runs the base class's destructor. Left to
// SceneFixture, the pickups would outlive stats, tally, run and the rest, so the world is reset in
// this class's own destructor body, while those members still exist.
class PickupsTest : public testing_support::SceneFixture {
protected:
    PickupsTest() {
        stats.SetProfile(&profile);
        stats.SetTasks(&tasks);
        engine::GameObject* wiring = Create("PickupWiring");
        game::PickupContracts& c = wiring->AddComponent<game::PickupWiring>()->contracts;
        c.attachments = &fake.attachment;
        c.stats = &stats;
        c.tally = &tally;
        // One object fills both contracts: it says whether the runner is flying and it receives
        // the power-up to give.
        c.run = &run;
        c.powerups = &run;
        c.tramcar = &tramcar;
    }
    // The pickups tell the fakes below as they are destroyed: the scene goes while they live.
    ~PickupsTest() override { testing_support::ResetWorld(); }
    /// A pickup of kind T, laid (its track object activated) and collectable.
    template <class T> T* Laid(const char* name) {
        // Activation comes after the component is added, so the pickup is there to receive it. At
        // that moment the object still has its initial position, because the caller can place it
        // only afterwards; a test that depends on the place has to activate the pickup again.
        engine::GameObject* go = Create(name);
        auto* p = go->AddComponent<T>();
        game::TrackObject::FindOrAdd(*go)->Activate();
        return p;
    }
    game::GameStats stats;
    testing_support::FakeStatsProfile profile;
    testing_support::RecordingTasks tasks;
    testing_support::RecordingContracts fake;
    game::PickupTally tally;
    game::NullPickupParticles particles;
    struct Run final : game::MagnetRun, game::IPowerupGiver {
        bool IsInFlypackMode() const override { return flying; }
        float NormalizedGameSpeed() const override { return 1.0f; }
        bool IsHelmetActive() const override { return false; }
        game::HelmType EquippedHelmet() const override { return game::HelmType::normal; }
        engine::Variable<bool>* IsInGame() const override { return nullptr; }
        bool GivePowerup(PropType t) override {
            // The comparison adds 1 for springJump and 0 for another kind.
            springs += t == PropType::springJump;
            return true;
        }
        bool flying = false;
        int springs = 0;
    } run;
    struct CarModel final : game::TramcarModel {
        void ShowAt(const engine::Vector3& p) override { shownAt.push_back(p); }
        void Hide() override { ++hides; }
        std::vector<engine::Vector3> shownAt;
        int hides = 0;
    } carModel;
    // Members are built in order of declaration, so rides and carModel have to stand above the
    // tramcar that is built from them.
    game::RideContracts rides;
    game::Tramcar tramcar{rides, carModel};
};

TEST_F(PickupsTest, APickupTouchedTwiceAppliesOnceUntilItIsLaidAgain) {
    auto* magnet = Laid<game::CoinMagnetPickup>("Magnet");
    ASSERT_TRUE(magnet->canPickup);
    magnet->NotifyPickup(particles);
    magnet->NotifyPickup(particles);
    // Two touches, one effect: the attachment, the stat, the task report and the tally must all
    // stand at 1.
    EXPECT_EQ(fake.attachment.adds, 1);
    EXPECT_TRUE(fake.attachment[AttachmentKind::coinMagnet].active);
    EXPECT_EQ(stats.coinMagnetsPickups, 1);
    EXPECT_EQ(tasks.Count(game::TaskTarget::Magnets), 1);
    EXPECT_EQ(tally.taken[PropType::coinmagnet], 1);

    // Recycled and laid again with its piece: collectable once more.
    auto* track = game::TrackObject::FindOrAdd(*magnet->gameObject());
    track->Deactivate();
    track->Activate();
    magnet->NotifyPickup(particles);
    EXPECT_EQ(fake.attachment.adds, 2);
}

TEST_F(PickupsTest, ShieldAndSuperShoesStartTheirAttachmentsAndCount) {
    Laid<game::ShieldPickup>("Shield")->NotifyPickup(particles);
    Laid<game::SuperShoesPickup>("Shoes")->NotifyPickup(particles);
    EXPECT_TRUE(fake.attachment[AttachmentKind::shield].active);
    EXPECT_TRUE(fake.attachment[AttachmentKind::supershoes].active);
    EXPECT_EQ(stats.shieldPickups, 1);
    EXPECT_EQ(stats.superShoesPickups, 1);
}

TEST_F(PickupsTest, ASpringBoxTouchedInFlightStaysOnTheCourseAndStartsTheSpringAfter) {
    auto* box = Laid<game::SpringJumpPickup>("Spring");
    run.flying = true;
    // The refusal in flight must come before the box is marked as taken. Otherwise canPickup would
    // be false and the touch after landing could not start the spring.
    box->NotifyPickup(particles);
    EXPECT_TRUE(box->canPickup);
    EXPECT_EQ(run.springs, 0);
    run.flying = false;
    box->NotifyPickup(particles);
    EXPECT_FALSE(box->canPickup);
    EXPECT_EQ(run.springs, 1);
}

TEST_F(PickupsTest, ASecondTramcarStopEndsTheRideAndStartsNoOther) {
    auto* first = Laid<game::TramcarPickup>("StopA");
    first->NotifyTake();
    EXPECT_TRUE(fake.attachment[AttachmentKind::tramcar].active);
    EXPECT_EQ(fake.attachment.adds, 1);
    first->NotifyTake(); // the same contact again: taken once
    EXPECT_EQ(first->takes, 1);

    auto* second = Laid<game::TramcarPickup>("StopB");
    second->NotifyTake();
    // With a ride active, a stop sets the stop flag on the running attachment instead of adding
    // another, so adds keeps the 1 from the first stop.
    EXPECT_EQ(fake.attachment[AttachmentKind::tramcar].stop, game::StopFlag::Stop);
    EXPECT_EQ(fake.attachment.adds, 1);
}

TEST_F(PickupsTest, TheCarWaitsAtAStopLaidWithNoRideRunning) {
    Laid<game::TramcarPickup>("StopA")->transform().SetPosition({20.0f, 0.0f, 300.0f});
    // Laying happened before the position was set: lay it again where it stands.
    auto* stop = scene().Find("StopA")->GetComponent<game::TramcarPickup>();
    stop->OnActivate();
    // One showing came from Laid, before the stop was moved, and one from this OnActivate at z =
    // 300, which makes two.
    EXPECT_EQ(carModel.shownAt.size(), 2u);
    EXPECT_FLOAT_EQ(carModel.shownAt.back().z, 300.0f);
    // Setting the flag by hand stands for a ride in progress. StopB is laid during it and shows no
    // car, so the waiting car still belongs to StopA.
    fake.attachment[AttachmentKind::tramcar].active = true;
    auto* later = Laid<game::TramcarPickup>("StopB");
    EXPECT_EQ(carModel.shownAt.size(), 2u); // riding: the car is under the runner
    fake.attachment[AttachmentKind::tramcar].active = false;

    // Passed by and recycled: the car goes with its stop, not with another one.
    game::TrackObject::FindOrAdd(*later->gameObject())->Deactivate();
    EXPECT_EQ(carModel.hides, 0);
    EXPECT_TRUE(tramcar.IsWaiting());
    game::TrackObject::FindOrAdd(*stop->gameObject())->Deactivate();
    EXPECT_EQ(carModel.hides, 1);
    EXPECT_FALSE(tramcar.IsWaiting());
}

TEST_F(PickupsTest, AChestScoresAsAPickupAndCounts) {
    profile.raw = 3;
    Laid<game::ChestPickup>("Chest")->NotifyPickup(particles);
    EXPECT_EQ(stats.chestPickups, 1);
    EXPECT_EQ(stats.GetScore(), 90); // 30 x multiplier 3
}

/// Records what the magnet handed over; collects it like the character does.
struct PickupsCollector final : game::IPickupCollector {
    void NotifyPickup(game::IPickup& p) override {
        ++collected;
        p.NotifyPickup(particles);
    }
    game::NullPickupParticles particles;
    int collected = 0;
};

TEST_F(PickupsTest, AMagnetPulledCoinFliesInAndIsCollectedOnce) {
    game::CoinMagnet magnet{stats};
    profile.durations[PropType::coinmagnet] = 10.0f;
    engine::GameObject* reach = Create("CoinMagnet");
    reach->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    auto* field = reach->AddComponent<game::CoinMagnetCollider>();
    PickupsCollector collector;
    field->Connect(&magnet, &collector, &stats);
    magnet.pullSpeed = 100.0f;
    // The sequence is stepped by hand just once, so the magnet stays armed for the rest of the
    // test while the scene's own steps move the coin.
    engine::Sequence running = magnet.Run();
    running.Step(); // registered and armed

    engine::GameObject* coinGo = Create("Coin");
    coinGo->transform().SetPosition({0.0f, 0.0f, 100.0f});
    Create("Pivot", coinGo)->transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
    coinGo->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    auto* coin = coinGo->AddComponent<game::Coin>();
    game::TrackObject::FindOrAdd(*coinGo)->Activate();

    // The coin must be activated before this contact, as a pickup that is not laid cannot be
    // collected. The hit turns its collider off, and the repeat must not start a second flight.
    field->CoinHit(*coin->pickupCollider);
    field->CoinHit(*coin->pickupCollider); // a second report of the same contact
    EXPECT_EQ(field->Pulling(), 1);
    EXPECT_FALSE(coin->pickupCollider->enabled());

    Step(30); // half a second of the one-second flight
    const float halfway = coin->pivot->position().z;
    // About 100 units at 100 per second puts the pivot near z = 50 by now. The wide bounds ask
    // that it is well on its way, neither still at the start nor already there.
    EXPECT_GT(halfway, 5.0f);
    EXPECT_LT(halfway, 95.0f);
    EXPECT_EQ(collector.collected, 0);

    // Seventy steps in all are about 1.17 s, past the one-second flight. The coin then counts once
    // in the collector, once on itself and once in the magnet's coin stat.
    Step(40);
    EXPECT_EQ(collector.collected, 1);
    EXPECT_EQ(coin->taken, 1);
    EXPECT_EQ(stats.coinsCoinMagnet, 1);
    EXPECT_EQ(field->Pulling(), 0);
}

} // namespace

namespace {

struct WordProfile final : game::PickupProfile {
    void AddSaveGemToUnlock() override {}
    void QueueChestReward() override {}
    char16_t GetNewDailyLetter() const override { return next; }
    void PickedupLetter(char16_t) override {}
    char16_t next = u'K';
};

} // namespace

TEST_F(PickupsTest, TheFirstLetterLaidShowsTheWordsNextLetter) {
    WordProfile word;
    engine::Scene::Current().FindObjectOfType<game::PickupWiring>()->contracts.profile = &word;
    auto* letter = Laid<game::DailyLetterPickup>("Letter");
    // Nothing has been taken yet, and still the letter is there to be seen.
    EXPECT_EQ(letter->Letter(), u'K');
}

// ---- The spring jump's bonus box ----

TEST(SpringBonusBoxWeights, AKindWithNoSpawnWeightIsNeverDrawn) {
    const std::vector<game::SpringBonusBox::WeightEntry> weights = {
        {"Magnet", PropType::coinmagnet}, {"Shield", PropType::shield}, {"Missing", PropType::flypack}};
    // The resulting numbers are positions in this list of names, repeated by weight. Magnet is at
    // index 1 and weighs 3, which gives 1, 1, 1. Shield is at index 0 but weighs 0, and Missing
    // has no position at all.
    const auto list = game::SpringBonusBox::BuildWeightedList(
        weights, {"Shield", "Magnet"}, [](PropType t) { return t == PropType::coinmagnet ? 3 : 0; });
    EXPECT_EQ(list, (std::vector<int>{1, 1, 1}));
}

TEST_F(PickupsTest, TheSpringBoxShowsOnlyTheDrawnPickupAndOnlyThatOneCanBeTaken) {
    auto* box = Create("SpringBonusBox")->AddComponent<game::SpringBonusBox>();
    box->bonusBoxTemplate = "Prefabs/SpringBonusBox";
    box->weightList = {{"shield", PropType::shield}, {"magnetBooster", PropType::coinmagnet}};
    // Only the shield has weight: every draw must show it.
    box->probability = [](PropType t) { return t == PropType::shield ? 5 : 0; };
    // The scene loads over frames: the look comes through the wiring, which is there before it.
    int dressed = 0;
    // The callback must be set before the Step below, because the box is made and dressed when the
    // component starts.
    scene().FindObjectOfType<game::PickupWiring>(true)->contracts.dressPickups = [&](engine::GameObject&) {
        ++dressed;
    };
    Step(); // Start makes the box
    EXPECT_EQ(dressed, 1);
    ASSERT_NE(box->box, nullptr);
    EXPECT_FALSE(box->box->activeSelf());
    // Until it is placed, the box is inactive and parked at y = -200.
    EXPECT_EQ(box->box->transform().position(), engine::Vector3(0.0f, -200.0f, 0.0f));
    ASSERT_EQ(box->list.size(), 7u) << "one real pickup per kind";

    game::PowerupPickup* shield = nullptr;
    for (game::PowerupPickup* p : box->list)
        if (p->Type() == PropType::shield) shield = p;
    ASSERT_NE(shield, nullptr);
    // Two rounds, because what one draw leaves behind could spoil the next: Clear has to switch
    // the pickups back on and make them collectable before the second Place.
    for (int spring = 0; spring < 2; ++spring) {
        box->Place({20.0f, 0.0f, 900.0f});
        EXPECT_TRUE(box->box->activeSelf());
        for (game::PowerupPickup* p : box->list) {
            SCOPED_TRACE(p->gameObject()->name);
            const bool chosen = p == shield;
            EXPECT_EQ(p->gameObject()->activeInHierarchy(), chosen);
            EXPECT_EQ(p->canPickup, chosen);
            ASSERT_NE(p->pickupCollider, nullptr);
            EXPECT_EQ(p->pickupCollider->isActiveAndEnabled(), chosen) << "an unchosen trigger is off";
            // The touch goes to all seven pickups, not just the shield, so the counters below also
            // show that the hidden ones refuse it.
            p->NotifyPickup(particles);
        }
        EXPECT_EQ(stats.shieldPickups, spring + 1);
        EXPECT_EQ(stats.coinMagnetsPickups + stats.chestPickups + stats.superShoesPickups, 0);
        box->Clear();
        EXPECT_FALSE(box->box->activeSelf());
        // The check uses activeSelf because the box itself is off after Clear, and a child of an
        // inactive parent is inactive in the hierarchy whatever its own flag says.
        for (game::PowerupPickup* p : box->list)
            EXPECT_TRUE(p->gameObject()->activeSelf() && p->canPickup) << p->gameObject()->name;
    }
    // Both totals run across the rounds: the shield was laid twice and taken twice, and Clear must
    // not reset them.
    EXPECT_EQ(box->laid["shield"], 2);
    EXPECT_EQ(box->Taken()["shield"], 2);
}

TEST_F(PickupsTest, ARecycledPickupsTriggerIsOffUntilItIsLaidAgain) {
    auto* magnet = Laid<game::CoinMagnetPickup>("Magnet");
    auto* trigger = magnet->gameObject()->AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    // The trigger is added after Laid, so it is given to the pickup by hand before the track
    // object is deactivated.
    magnet->pickupCollider = trigger;
    auto* track = game::TrackObject::FindOrAdd(*magnet->gameObject());
    track->Deactivate();
    EXPECT_FALSE(trigger->enabled());
    // Calling NotifyPickup directly goes past the disabled trigger and checks that the recycled
    // pickup itself refuses too.
    magnet->NotifyPickup(particles);
    EXPECT_EQ(fake.attachment.adds, 0);
    track->Activate();
    EXPECT_TRUE(trigger->enabled());
}
