/*
 * Follows a flight from its pickup or headstart to the landing: planned length, rise, coin trail,
 * steering, tunnel ceiling and bonus pickups. The fixture's constructor stocks the course and
 * creates the coin components before a test starts its run. Tests then request a flight through
 * game, step at least one frame so that it begins, and read the outcome from flypack, character,
 * airCoins and the fakes. However a flight ends, by landing or by leaving for the menu, collisions
 * must be back on and the trail's coins returned.
 */
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/common/IPickup.h"
#include "game/content/PieceArt.h"
#include "game/powerups/Pickups.h"
#include "game/track/Coin.h"
#include "game/track/CoinPool.h"
#include "game/track/InAirCoinsManager.h"
#include "game/track/TrackObject.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>
#include <set>

namespace run_test {
namespace {

using testing_support::EventRecorder;

class FlypackTest : public RunFixture {
protected:
    // The setup sits in the constructor so that the pieces and coin components exist before
    // StartRun, which the tests call themselves.
    FlypackTest() {
        engine::GameObject* coins = Create("CoinPool");
        pool = coins->AddComponent<CoinPool>();
        pool->coinTemplate = ""; // coins built in code: their look is not under test
        airCoins = coins->AddComponent<InAirCoinsManager>();
        // Straights to start on, flight pieces for the longest flight below, two landings.
        for (int i = 0; i < 4; ++i)
            CoursePiece(400.0f);
        for (int i = 0; i < 6; ++i)
            CoursePiece(1000.0f, {}, PieceType::Jetpack);
        for (int i = 0; i < 2; ++i)
            CoursePiece(300.0f, {}, PieceType::JetpackLanding);
        // The 400 is the flight speed and the 0.5 the landSpeed that the headstart test checks.
        fake.flight.headstart = {4.0f, 400.0f, 0.5f};
    }
    // Gives the first landing piece among the active ones, or null while none is laid, so a caller
    // has to check the result before using it.
    TrackPiece* LaidLanding() const {
        for (TrackPiece* p : track->activeTrackPieces)
            if (p->pieceType == PieceType::JetpackLanding) return p;
        return nullptr;
    }
    /// Steps until the flight has handed back to the running state (at most `seconds`).
    void FlyToLanding(float seconds) {
        // Time is counted at 60 steps a second, so 10 seconds allow 600 frames; the loop ends
        // early once the state changes.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) && game->characterState() == flypack; ++i)
            Step(1);
        // A failed ASSERT returns from this helper alone; the calling test carries on with its own
        // checks.
        ASSERT_EQ(game->characterState(), running);
    }

    CoinPool* pool = nullptr;
    // Its coins list holds the trail while it is in the air, which is how the tests see whether a
    // flight has cleaned up.
    InAirCoinsManager* airCoins = nullptr;
};

TEST_F(FlypackTest, ATenSecondFlypackAtLevelSpeedTwentyPlansFourHundredSixtyUnits) {
    StartRun();
    HoldSpeed(20.0f);
    Step(1);
    // Read before the pickup, since the flight distance is measured from where the character was
    // when it asked for the flight.
    const float z0 = character->z;
    game->PickupFlypack();
    Step(1);
    ASSERT_TRUE(game->IsInFlypackMode());
    // Ten seconds at 40 make 400 units, and another 1.5 s at 40 make 60: 460 in all. The same 1.5
    // s is taken off again in extendedFlyDuration.
    EXPECT_FLOAT_EQ(flypack->plannedLength, 10.0f * 40.0f + 40.0f * 1.5f);
    EXPECT_FLOAT_EQ(flypack->flypackSpeed, 40.0f);
    EXPECT_FLOAT_EQ(game->currentSpeed, 40.0f);
    // The track lays the flight's pieces and a landing; the flight ends short of the landing.
    TrackPiece* landing = LaidLanding();
    ASSERT_NE(landing, nullptr);
    // The gap kept before the landing is 50 units at the minimum speed and scales with the level
    // speed of 20, not with the flight's 40.
    const float kept = 50.0f * 20.0f / game->speed.min;
    EXPECT_NEAR(flypack->flypackDistance, landing->transform().position().z - z0 - kept, 0.5f);
    // The duration follows the distance to the landing actually laid, not the plan. A distance of
    // 460 would give 460 / 40 - 1.5 = 10 s.
    EXPECT_NEAR(flypack->extendedFlyDuration, flypack->flypackDistance / 40.0f - 1.5f, 1e-4f);
    // Counted once as a flypack pickup, the timer registered, the ground-only attachments paused.
    EXPECT_EQ(fake.stats.flypackPickups, 1);
    EXPECT_EQ(fake.flight.started, std::vector<PropType>{PropType::flypack});
    EXPECT_EQ(fake.attachment.flightPauses, 1);
}

TEST_F(FlypackTest, AFlightRisesCruisesOverItsCoinsAndLandsOnTheLandingPiece) {
    // Shortens the flight from ten seconds to two; it has to be set before the pickup, when the
    // length is planned.
    fake.flight.flypackTime = 2.0f;
    StartRun();
    EventRecorder<bool> started(flypack->OnStart);
    EventRecorder<> stopped(flypack->OnStop);
    const float z0 = character->z;
    game->PickupFlypack();
    Step(1);
    ASSERT_EQ(started.count(), 1u);
    EXPECT_FALSE(std::get<0>(started.calls[0]));
    // Up in the rise with the trigger capsule off and the mover ignoring everything.
    EXPECT_FALSE(character->characterColliderTrigger->enabled());
    EXPECT_FALSE(mover->detectCollisions);
    // Just past the 1.5 s rise, so the character should be level at 95 with its trigger capsule on
    // again, ready to collect the coins at that height.
    StepSeconds(1.6);
    EXPECT_NEAR(character->height(), 95.0f, 0.01f);
    EXPECT_TRUE(character->characterColliderTrigger->enabled());
    EXPECT_FALSE(airCoins->coins.empty()) << "the coin trail is laid in the air";
    for (const Coin* c : airCoins->coins)
        EXPECT_NEAR(c->transform().position().y, 95.0f, 0.01f);
    // The trail starts past the rise and the coin offset.
    EXPECT_NEAR(airCoins->coins.front()->transform().position().z, z0 + flypack->flyAheadDistance + 200.0f,
                flypack->flypackSpeed / 60.0f + 0.01f);

    FlyToLanding(10.0f);
    EXPECT_EQ(stopped.count(), 1u);
    EXPECT_FALSE(flypack->isActive);
    EXPECT_TRUE(mover->detectCollisions);
    EXPECT_TRUE(airCoins->coins.empty()) << "the trail's coins go back to the pool on landing";
    EXPECT_EQ(fake.attachment.flightResumes, 1);
    // The flight hands back to running in mid-air. A fall of 95 units from rest at gravity 200
    // takes sqrt(2 * 95 / 200), about 0.97 s, so two seconds leave time to settle.
    StepSeconds(2.0);
    EXPECT_FALSE(game->isDead);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(character->height(), 0.0f, 1.0f);
    ASSERT_NE(character->OnTrackPiece, nullptr);
    EXPECT_EQ(character->OnTrackPiece->pieceType, PieceType::JetpackLanding);
    EXPECT_NEAR(game->FieldOfViewDegrees(), running->cameraFOV, 0.01f);
}

TEST_F(FlypackTest, LeavingForTheMenuInMidAirLeavesNothingOfTheFlightToTheNextRun) {
    StartRun();
    game->PickupFlypack();
    StepSeconds(2.0);
    ASSERT_TRUE(game->IsInFlypackMode());
    // Makes sure there is a trail to clear; otherwise the empty check after the menu would prove
    // nothing.
    ASSERT_FALSE(airCoins->coins.empty());
    // This way out skips the landing, so the cleanup cannot depend on reaching it.
    game->StartTopMenu();
    Step(2);
    EXPECT_FALSE(flypack->isActive);
    EXPECT_TRUE(mover->detectCollisions);
    EXPECT_TRUE(airCoins->coins.empty());
    // A second run on the same objects: a mover still ignoring collisions or a height left over
    // from the flight would show up in the checks below.
    StartRun();
    StepSeconds(1.0);
    EXPECT_TRUE(mover->isGrounded());
    EXPECT_NEAR(character->height(), 0.0f, 1.0f);
    EXPECT_FALSE(game->isDead);
}

TEST_F(FlypackTest, RisingInATunnelBreaksTheCeilingOnce) {
    StartRun();
    // The flag is set by hand, so no tunnel piece has to be laid.
    character->isInsideMetrotube = true;
    game->PickupFlypack();
    Step(1);
    EXPECT_EQ(flypack->ceilingBreaks, 0) << "not yet above the ceiling's height";
    while (character->height() <= flypack->hitCeilingZPosition)
        Step(1);
    // The loop stops on the first frame above the threshold; one more step lets the flight react
    // to that height.
    Step(1);
    EXPECT_EQ(flypack->ceilingBreaks, 1);
    EXPECT_FALSE(character->isInsideMetrotube);
    // The break cleared the flag, so raising it again shows that the flight itself remembers
    // having broken a ceiling.
    character->isInsideMetrotube = true; // a second tunnel below the same flight
    Step(10);
    EXPECT_EQ(flypack->ceilingBreaks, 1);
}

TEST_F(FlypackTest, AHeadstartFliesFasterWithAWiderViewNoCoinsAndLandsFurtherUpTheRamp) {
    StartRun();
    int turbo = 0;
    auto link = game->OnTurboHeadstartInput.Connect([&] { ++turbo; });
    game->Megaheadstart();
    Step(1);
    ASSERT_TRUE(game->IsInFlypackMode());
    EXPECT_TRUE(flypack->headStart);
    EXPECT_EQ(flypack->powerType, PropType::headstart2000);
    EXPECT_FLOAT_EQ(flypack->flypackSpeed, 400.0f);
    // The plan is 1000 + 600 = 1600 units, with the same 1.5 s allowance as a flight from a
    // pickup.
    EXPECT_FLOAT_EQ(flypack->plannedLength, 2.5f * 400.0f + 400.0f * 1.5f);
    EXPECT_EQ(fake.stats.flypackPickups, 0) << "a bought headstart is no pickup";
    EXPECT_EQ(turbo, 1);

    // A second press only raises the input event: the flight is not started again.
    const float start = flypack->startTime;
    // An unchanged startTime is the proof that the running flight was left alone, while the turbo
    // count still goes up.
    game->Megaheadstart();
    Step(1);
    EXPECT_EQ(turbo, 2);
    EXPECT_FLOAT_EQ(flypack->startTime, start);

    StepSeconds(2.0);
    EXPECT_TRUE(airCoins->coins.empty()) << "a headstart has no coin trail";
    EXPECT_NEAR(game->FieldOfViewDegrees(), running->cameraFOV + flypack->megaHeadstartFOV, 0.01f);
    // Read before the landing, which moves internalStartTime back: an earlier start means a point
    // further along the speed ramp.
    const float rampStart = game->internalStartTime;
    FlyToLanding(10.0f);
    // Landing with landSpeed 0.5 moves the ramp on by half its length.
    EXPECT_NEAR(rampStart - game->internalStartTime, 0.5f * game->speed.rampUpDuration, 1e-3f);
    EXPECT_FALSE(flypack->headStart);
    // The view narrows over time after the landing, so it is compared once that has had 1.5 s to
    // finish.
    StepSeconds(1.5);
    EXPECT_NEAR(game->FieldOfViewDegrees(), running->cameraFOV, 0.01f);
    EXPECT_FALSE(game->isDead);
}

TEST_F(FlypackTest, InFlightOnlyLeftAndRightSteerAndALaneChangeAtFortyLastsASecondAndAHalf) {
    StartRun();
    HoldSpeed(20.0f);
    game->PickupFlypack();
    // Waits out the 1.5 s rise, so that any later change in height could come only from the
    // swipes.
    StepSeconds(1.6);
    ASSERT_TRUE(game->IsInFlypackMode());
    const float y = character->height();
    game->HandleSwipe(SwipeDir::Up);
    game->HandleSwipe(SwipeDir::Down);
    Step(5);
    EXPECT_FALSE(character->isJumping);
    EXPECT_FALSE(character->isRolling);
    EXPECT_FLOAT_EQ(character->height(), y);

    const int lane = character->trackIndex;
    game->HandleSwipe(SwipeDir::Right);
    int frames = 0;
    // The count runs until trackIndex reports the new lane; the limit of 600 frames keeps a change
    // that does not finish from hanging the test.
    while (character->trackIndex == lane && frames < 600) {
        Step(1);
        ++frames;
    }
    EXPECT_EQ(character->trackIndex, lane + 1);
    // A second and a half is 90 frames, and two frames either way are accepted.
    EXPECT_NEAR(frames / 60.0f, 1.5f, 2.0f / 60.0f);
}

TEST_F(FlypackTest, OnlyAHeadstartShowsItsBonusPickupsOneDifferentPickupPerLane) {
    // Three groups of three pickups, as the scene's template makes them.
    std::vector<std::vector<int>> activated(3, std::vector<int>(3, 0));
    // Declared after activated, so it is destroyed first and the handlers go before the counters
    // they write to.
    std::vector<engine::ScopedConnection> links;
    flypack->pickupLists.clear();
    for (int g = 0; g < 3; ++g) {
        engine::GameObject* group = Create("Bonus" + std::to_string(g));
        std::vector<TrackObject*> list;
        for (int k = 0; k < 3; ++k) {
            TrackObject* o = Create("Pickup", group)->AddComponent<TrackObject>();
            // The indices are captured by value because the loop variables are gone by the time a
            // pickup is activated; the counters are shared by reference.
            links.push_back(o->OnActivate.Connect([&activated, g, k] { ++activated[g][k]; }));
            list.push_back(o);
        }
        flypack->TurboHeadstartPickups[g] = group;
        flypack->pickupLists.push_back(list);
    }
    flypack->ResetPickups();
    flypack->headStart = false;
    // Without a headstart, placing must leave the groups hidden.
    flypack->PlacePickups(1000.0f);
    for (engine::GameObject* group : flypack->TurboHeadstartPickups)
        EXPECT_FALSE(group->activeSelf());

    // A single round could satisfy the one-per-lane rule by chance, so the placement is repeated
    // with the counters cleared before each round.
    for (int round = 0; round < 20; ++round) {
        for (auto& a : activated)
            std::fill(a.begin(), a.end(), 0);
        flypack->headStart = true;
        flypack->PlacePickups(1000.0f);
        std::set<int> indices;
        for (int g = 0; g < 3; ++g) {
            engine::GameObject* group = flypack->TurboHeadstartPickups[g];
            EXPECT_TRUE(group->activeSelf());
            // The groups stand 30 units short of the position passed in: 1000 - 30 = 970.
            EXPECT_NEAR(group->transform().position().z, 970.0f, 1e-3f);
            EXPECT_NEAR(group->transform().position().y, flypack->flyHeight - 5.0f, 1e-3f);
            // Groups 0, 1 and 2 land at x -20, 0 and 20, one for each lane.
            EXPECT_NEAR(group->transform().position().x, 20.0f * g - 20.0f, 1e-3f);
            int shown = 0;
            for (int k = 0; k < 3; ++k)
                if (activated[g][k]) {
                    ++shown;
                    indices.insert(k);
                }
            EXPECT_EQ(shown, 1);
        }
        // The set drops repeats, so three entries from three groups mean that no two lanes showed
        // the same index.
        EXPECT_EQ(indices.size(), 3u) << "each lane offers a different pickup";
    }
}

TEST_F(FlypackTest, TheShippedTemplateMakesThreeDressedGroupsOfThreeDifferentPickups) {
    // Clears the groups already held, so the checks below see just what the template produces.
    flypack->pickupLists.clear();
    flypack->TurboHeadstartPickups = {};
    flypack->TurboHeadstartPickupTemplate = "Prefabs/HeadstartBonus";
    // The art room wakes after the flight state's Start: no groups are made without their look,
    // and they are made when the dresser arrives.
    flypack->dressPickups = nullptr;
    // Called by hand to replay the case where the state starts while no dresser is known.
    flypack->Start();
    EXPECT_EQ(flypack->TurboHeadstartPickups[0], nullptr) << "made before their look arrived";
    // Handing over the dresser is what triggers the delayed creation; Start is not called a second
    // time.
    flypack->SetPickupDresser(&PieceArt::DressPickupGroup);
    ASSERT_EQ(flypack->pickupLists.size(), 3u);
    for (size_t g = 0; g < 3; ++g) {
        engine::GameObject* group = flypack->TurboHeadstartPickups[g];
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->activeSelf()) << "hidden until a headstart lays its landing";
        ASSERT_EQ(flypack->pickupLists[g].size(), 3u);
        std::set<std::string> kinds;
        for (TrackObject* o : flypack->pickupLists[g]) {
            // Pickups are told apart by object name, so three distinct names are needed for the
            // set to reach three.
            kinds.insert(o->gameObject()->name);
            EXPECT_NE(o->gameObject()->GetComponent<IPickup>(), nullptr) << o->gameObject()->name;
            engine::Transform* model = o->transform().Find("Model");
            ASSERT_NE(model, nullptr);
            EXPECT_NE(model->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr)
                << o->gameObject()->name << " has no look";
        }
        EXPECT_EQ(kinds.size(), 3u);
    }
    flypack->headStart = true;
    // Created groups must also work with placement: they become visible and stand at 2000 - 30 =
    // 1970.
    flypack->PlacePickups(2000.0f);
    for (engine::GameObject* group : flypack->TurboHeadstartPickups) {
        EXPECT_TRUE(group->activeSelf());
        EXPECT_NEAR(group->transform().position().z, 1970.0f, 1e-3f);
    }
}

} // namespace
} // namespace run_test
