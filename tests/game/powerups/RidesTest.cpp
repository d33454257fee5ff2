// The worn rides (helmet, shield, tramcar, super shoes) on the real collection and scoreboard,
// with a recording run and profile.

#include "StatsFakes.h"
#include "engine/core/Variable.h"
#include "game/powerups/CharacterAttachmentCollection.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/Helmet.h"
#include "game/powerups/Shield.h"
#include "game/powerups/SuperShoes.h"
#include "game/powerups/Tramcar.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <map>

using game::AttachmentKind;
using game::HelmAbility;
using game::HelmType;
using game::PropType;
using game::StopFlag;

namespace {

// Stands in for the run and records what the rides do to it. Its `flying` flag is separate from
// `statsRun.flying`: the tramcar's flight test sets this one, while the shield and shoes tests
// stop the timers through the other.
struct RidesFakeRun final : game::RideRun {
    void StopStumble() override { ++stumblesStopped; }
    bool IsCharacterInAir() const override { return inAir; }
    float CharacterZ() const override { return z; }
    bool IsInRunningState() const override { return true; }
    bool IsInFlypackMode() const override { return flying; }
    // Moves are held per owner rather than as one flag, so an owner that lets go takes back only
    // its own hold. The first use of a move creates its entry in the map.
    void SetMove(game::RideMove m, const void* owner, bool on) override {
        auto& v = moves[m];
        if (on)
            v.Add(owner);
        else
            v.Remove(owner);
    }
    void SetSqueezed(const void* owner, bool on) override {
        if (on)
            squeezed.Add(owner);
        else
            squeezed.Remove(owner);
    }
    // Starts and stops go into one list, a stop as "off", so a test can read the order of events
    // and see from the last entry whether the speed-up has ended.
    void ActivateHighSpeed(const std::string& type) override { speedTweens.push_back(type); }
    void DeactivateHighSpeed() override { speedTweens.push_back("off"); }
    // Each pair is the start position and the length of the cleared stretch, not a start and an
    // end.
    void LayEmptyPieces(float from, float distance) override { cleared.push_back({from, distance}); }
    // The requested argument is ignored. The lane changes only after the sequence has waited one
    // frame, which is why the tramcar test runs a second Frame() before it looks at `lane`.
    engine::Sequence MoveToCentreLane(float) override { return CentreLane(); }
    void SetCanJump(bool can) override { canJump = can; }
    void Jump() override { ++jumps; }
    void HoldInput(bool held) override { inputHeld = held; }
    float CurrentSpeed() const override { return 200.0f; }
    void SetLook(game::RideLook look, bool shown) override { looks[look] = shown; }

    engine::Sequence CentreLane() {
        co_await engine::NextFrame();
        lane = 1;
    }
    // Not const because operator[] adds a missing move; a move that no ride has touched reads as a
    // fresh VariableBool.
    bool on(game::RideMove m) { return moves[m].value(); }

    int stumblesStopped = 0, jumps = 0, lane = 0;
    bool inAir = false, flying = false, canJump = true, inputHeld = false;
    float z = 0.0f;
    std::map<game::RideMove, engine::VariableBool> moves;
    engine::VariableBool squeezed;
    std::vector<std::string> speedTweens;
    std::vector<std::pair<float, float>> cleared;
    std::map<game::RideLook, bool> looks;
};

// A helmet stock without a lower bound: UseHelmet() subtracts one each time, so the stock shows
// exactly how many helmets were spent.
struct FakeHelmets final : game::HelmetProfile {
    int HelmetsInStock() const override { return stock; }
    void UseHelmet() override { --stock; }
    HelmType CurrentHelmet() const override { return current; }
    // Ignores the helmet type. Index 0 answers with `set0` and every other index with `set1`.
    bool IsCustomSetEquipped(HelmType, int k) const override { return k == 0 ? set0 : set1; }
    int stock = 3;
    HelmType current = HelmType::springo;
    bool set0 = false, set1 = false;
};

// Counts holders the way the real switch must: the glider and the super shoes can both hold the
// magnet, and it stays armed until neither does.
struct Magnet final : game::LongMagnetSwitch {
    void Activate(const void* o) override { holds.Add(o); }
    void Deactivate(const void* o) override { holds.Remove(o); }
    bool IsArmed() const override { return holds.value(); }
    engine::VariableBool holds;
};

struct Sounds final : game::ISoundManager {
    void SetLoopState(game::LoopType) override {}
    void BackgroundSoundChange(bool) override {}
    // No clip really plays, so the caller gets a null SoundInfo.
    game::SoundInfo* PlayAudioClip(const game::AudioClipInfo&) override {
        ++played;
        return nullptr;
    }
    void PlayDieSound(bool) override {}
    void ApplySoundOption() override {}
    int played = 0;
};

// Wires the real stats, collection and rides to the fakes above. Members are built in declaration
// order, so the stats, contracts and fakes have to stay above the rides that take them as
// constructor arguments.
class RidesTest : public testing_support::SceneFixture {
protected:
    RidesTest() {
        stats.SetProfile(&profile);
        stats.SetTasks(&tasks);
        stats.SetRun(&statsRun);
        stats.SetAttachments(&collection);
        // The rides were already constructed with `contracts` when these pointers are filled in,
        // so a ride's constructor cannot use the run, the tasks or the log; they are there from
        // the first Frame() on.
        contracts.run = &run;
        contracts.tasks = &tasks;
        contracts.longMagnet = &magnet;
        contracts.sound = &sounds;
        contracts.log = &rideLog;
        collection.Set(AttachmentKind::helmet, &helmet);
        collection.Set(AttachmentKind::shield, &shield);
        collection.Set(AttachmentKind::tramcar, &tramcar);
        collection.Set(AttachmentKind::supershoes, &shoes);
        // Two seconds are eight frames of 0.25 s. The tramcar has no entry because its ride ends
        // by distance.
        for (PropType t : {PropType::helmet, PropType::shield, PropType::supershoes})
            profile.durations[t] = 2.0f;
        // The stats announce the end of the cool-down and the helmet clears its own state in
        // answer. The link is the last member, so it is destroyed first, before the helmet its
        // lambda uses.
        cooldownLink = stats.OnHelmetCooldownOver.Connect([this] { helmet.CooldownOver(); });
        // springo: plain, then Jumper (first theme), then DoubleJump (second theme).
        helmet.SetSelection({{HelmType::springo,
                              "springoModel",
                              {{HelmAbility::None}, {HelmAbility::Jumper}, {HelmAbility::DoubleJump}}}});
    }
    /// One frame as the run drives it: the attachments, then the timers.
    void Frame(float dt = 0.25f, int n = 1) {
        // The order matters for the arithmetic in the tests: a ride that starts in Update() loses
        // its first `dt` in the same frame, so 1.75 s of 2 s are left after one Frame().
        for (int i = 0; i < n; ++i) {
            collection.Update();
            stats.UpdatePowerupTimes(dt);
        }
    }
    /// The custom sets of the equipped helmet for one case.
    void Sets(std::vector<game::HelmetCustomSet> sets) {
        // The selection is replaced by this single entry. It is springo because that is the helmet
        // FakeHelmets reports as current.
        helmet.SetSelection({{HelmType::springo, "m", std::move(sets)}});
    }

    game::GameStats stats;
    testing_support::FakeStatsProfile profile;
    testing_support::RecordingTasks tasks;
    testing_support::FakeStatsRun statsRun;
    RidesFakeRun run;
    FakeHelmets helmets;
    Magnet magnet;
    Sounds sounds;
    game::RideLog rideLog;
    game::RideContracts contracts;
    game::CharacterAttachmentCollection collection;
    game::Helmet helmet{stats, contracts, helmets};
    game::Shield shield{stats, contracts};
    game::NullTramcarModel carModel;
    game::Tramcar tramcar{contracts, carModel};
    game::SuperShoes shoes{stats, contracts};
    engine::ScopedConnection cooldownLink;
};

// ---- Helmet ----

TEST_F(RidesTest, AHelmetRideRunsItsTimeSpendsOneHelmetAndCoolsDownBeforeTheNext) {
    ASSERT_TRUE(helmet.CanStart());
    collection.Add(AttachmentKind::helmet);
    // The ride begins here, not in Add(): this frame spends the helmet, reports the task and
    // switches the looks on.
    Frame();
    EXPECT_TRUE(helmet.isActive);
    EXPECT_EQ(helmets.stock, 2);
    EXPECT_EQ(tasks.Count(game::TaskTarget::Helmet), 1);
    EXPECT_TRUE(run.looks[game::RideLook::helmet]);
    EXPECT_TRUE(run.looks[game::RideLook::board]);
    EXPECT_FALSE(helmet.CanStart()); // riding
    // Nine frames are 2.25 s, with the first frame 2.5 s, which leaves room after the 2 s for the
    // update that notices the empty timer and ends the ride.
    Frame(0.25f, 9);
    EXPECT_FALSE(collection.IsActive(AttachmentKind::helmet));
    EXPECT_TRUE(helmet.isInCooldown);
    EXPECT_FALSE(helmet.CanStart());
    EXPECT_EQ(tasks.Count(game::TaskTarget::HelmetExpire), 1);
    EXPECT_FALSE(run.looks[game::RideLook::helmet]);
    ASSERT_EQ(rideLog.rides.size(), 1u);
    EXPECT_EQ(rideLog.rides[0].endedBy, "time");
    // The entry stays as the cool-down until 5 s past its end, then the helmet is ready again.
    EXPECT_TRUE(stats.IsPowerupActive(PropType::helmet));
    // Another 5.25 s bring the total to 7.75 s, beyond the 2 s ride plus the 5 s cool-down.
    Frame(0.25f, 21);
    EXPECT_FALSE(stats.IsPowerupActive(PropType::helmet));
    EXPECT_TRUE(helmet.CanStart());

    // A ride added while cooling down (from anywhere) takes nothing from the stock.
    collection.Add(AttachmentKind::helmet);
    Frame();
    collection.Add(AttachmentKind::helmet);
    Frame(0.25f, 10);
    // The flag is set by hand so the next ride meets a cool-down whatever the frames above left
    // behind. The stock is read just before that ride, so earlier spending does not enter the
    // comparison.
    helmet.isInCooldown = true;
    const int stock = helmets.stock;
    collection.Add(AttachmentKind::helmet);
    Frame();
    EXPECT_EQ(helmets.stock, stock);
}

TEST_F(RidesTest, TheHelmetControlNeedsAHelmetInStock) {
    helmets.stock = 0;
    EXPECT_FALSE(helmet.CanStart());
    // With stock available again, the second refusal can only come from `isAllowed`.
    helmets.stock = 1;
    helmet.isAllowed = false; // the tutorial holds it
    EXPECT_FALSE(helmet.CanStart());
}

TEST_F(RidesTest, AnAbsorbedCrashEndsTheRideClearsTheCourseAheadAndStartsTheCooldown) {
    // A position other than zero shows that clearing starts at the runner and not at the start of
    // the course.
    run.z = 400.0f;
    collection.Add(AttachmentKind::helmet);
    Frame();
    // What the run controller does with a crash while the helmet rides.
    collection.RequestStop(AttachmentKind::helmet, StopFlag::Stop);
    // The stop request tells the helmet why it ends, and this call deals with its timer entry in
    // the stats. Both come before the frame in which the ride is expected to end.
    stats.RemoveHoverHelmPowerup();
    Frame();
    EXPECT_FALSE(helmet.isActive);
    EXPECT_TRUE(helmet.isInCooldown);
    ASSERT_EQ(run.cleared.size(), 1u);
    EXPECT_FLOAT_EQ(run.cleared[0].first, 400.0f);
    EXPECT_FLOAT_EQ(run.cleared[0].second, helmet.RemoveObstaclesDistance);
    EXPECT_EQ(rideLog.absorbed["helmet"], 1);
    EXPECT_EQ(rideLog.rides[0].endedBy, "crash");
    // HelmetExpire belongs to a ride that used up its time; an absorbed crash must not report it.
    EXPECT_EQ(tasks.Count(game::TaskTarget::HelmetExpire), 0);
    // 0.25 s of it has gone with the crash's own frame.
    Frame(0.25f, 18);
    EXPECT_TRUE(stats.IsPowerupActive(PropType::helmet));
    // 0.25 s + 18 x 0.25 s = 4.75 s, so the entry was still there above. This frame makes it
    // exactly 5 s, and reaching the limit is enough to remove it. Steps of 0.25 add up without
    // rounding, so the check can be this tight.
    Frame(0.25f, 1);
    EXPECT_FALSE(stats.IsPowerupActive(PropType::helmet));
    EXPECT_TRUE(helmet.isAllowed);
}

TEST_F(RidesTest, ARunsEndIsToldApartFromAnAbort) {
    collection.Add(AttachmentKind::helmet);
    Frame();
    // StopAll() is how the run's end reaches the rides, and the log has to name it differently
    // from a single ride's Abort below.
    collection.StopAll();
    Frame();
    ASSERT_EQ(rideLog.rides.size(), 1u);
    EXPECT_EQ(rideLog.rides[0].endedBy, "runEnd");
    // Puts the helmet back to its menu state so the second ride does not inherit the end of the
    // first. The log is not cleared, so that ride is entry 1.
    helmet.ResetForMenu();
    collection.Add(AttachmentKind::helmet);
    Frame();
    collection.RequestStop(AttachmentKind::helmet, StopFlag::Abort);
    Frame();
    EXPECT_EQ(rideLog.rides[1].endedBy, "abort");
}

// With one set, that set applies whatever is worn. With more, set 0 is the plain helmet, set 1
// joins when `set0` is on and set 2 when `set1` is on. A false last field in set 1 means it
// replaces the model, and then set 0 drops out: {Vanity, Jumper replacing, Speed} with both themes
// gives Jumper and Speed.
TEST_F(RidesTest, CustomSetsApplyAsTheEquippedThemesSay) {
    using S = game::HelmetCustomSet;
    struct Case {
        const char* name;
        std::vector<S> sets;
        bool set0, set1;
        // Compared as a sequence, so the order of the abilities counts as well.
        std::vector<HelmAbility> expected;
    };
    const std::vector<Case> cases = {
        {"one set always applies", {{HelmAbility::Glider}}, true, true, {HelmAbility::Glider}},
        {"no theme worn: the plain set",
         {{HelmAbility::Vanity}, {HelmAbility::Jumper}},
         false,
         false,
         {HelmAbility::Vanity}},
        {"first theme on the plain helmet",
         {{HelmAbility::Vanity}, {HelmAbility::Jumper}},
         true,
         false,
         {HelmAbility::Vanity, HelmAbility::Jumper}},
        {"first theme replaces the model",
         {{HelmAbility::Vanity}, S{HelmAbility::Jumper, "", "", "", false}, {HelmAbility::Speed}},
         true,
         false,
         {HelmAbility::Jumper}},
        {"both themes, the first replacing the model",
         {{HelmAbility::Vanity}, S{HelmAbility::Jumper, "", "", "", false}, {HelmAbility::Speed}},
         true,
         true,
         {HelmAbility::Jumper, HelmAbility::Speed}},
        {"sets past the third never apply",
         {{HelmAbility::None}, {HelmAbility::Jumper}, {HelmAbility::Glider}, {HelmAbility::Teleport}},
         true,
         true,
         {HelmAbility::None, HelmAbility::Jumper, HelmAbility::Glider}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sets(c.sets);
        helmets.set0 = c.set0;
        helmets.set1 = c.set1;
        // SetupAbilitys() does two things: it returns the abilities chosen and applies them to the
        // run. The reset after it keeps one case's effects out of the next.
        EXPECT_EQ(helmet.SetupAbilitys(), c.expected);
        helmet.ResetAbilitys();
    }
}

TEST_F(RidesTest, AbilitiesChangeTheRunnerAndAreUndoneExceptVanity) {
    Sets({{HelmAbility::Vanity}, {HelmAbility::Glider}, {HelmAbility::HighSpeed}});
    // Both themes on top of the plain set bring in all three sets, so one ride shows Vanity,
    // Glider and HighSpeed together.
    helmets.set0 = helmets.set1 = true;
    collection.Add(AttachmentKind::helmet);
    Frame();
    EXPECT_TRUE(helmet.IsVanity());
    EXPECT_TRUE(run.on(game::RideMove::glide));
    // The magnet comes with Glider; no super shoes are worn here.
    EXPECT_TRUE(magnet.IsArmed());
    EXPECT_EQ(run.speedTweens, std::vector<std::string>{"highSpeedhelm"});
    // Together with the first frame this is 2.5 s, so the 2 s ride has ended by itself and its
    // abilities have been undone.
    Frame(0.25f, 9);
    EXPECT_FALSE(run.on(game::RideMove::glide));
    EXPECT_FALSE(magnet.IsArmed());
    EXPECT_EQ(run.speedTweens.back(), "off");
    EXPECT_FALSE(helmet.IsGlider());
    // Vanity is the exception: its flag is still set after the ride, while Glider's is gone.
    EXPECT_TRUE(helmet.IsVanity());

    // Lowrider is tried without a ride, calling setup and reset directly, since only the squeeze
    // and its release matter here.
    Sets({{HelmAbility::Lowrider}});
    helmet.SetupAbilitys();
    EXPECT_TRUE(run.squeezed.value());
    helmet.ResetAbilitys();
    EXPECT_FALSE(run.squeezed.value());
}

// Glider and super shoes hold the same magnet under different owners. Each half ends one of them
// and expects the other's hold to remain. The four frames add up to 1 s, so neither 2 s timer can
// end a ride and blur the result.
TEST_F(RidesTest, TheGliderMagnetOutlivesSuperShoesAndTheShoesOutliveTheRide) {
    Sets({{HelmAbility::Glider}});
    collection.Add(AttachmentKind::helmet);
    collection.Add(AttachmentKind::supershoes);
    Frame();
    shoes.stop = StopFlag::Abort;
    Frame();
    EXPECT_TRUE(magnet.IsArmed()); // the glider still rides
    // Now the other way round: the shoes are put on again before the helmet is stopped.
    collection.Add(AttachmentKind::supershoes);
    Frame();
    collection.RequestStop(AttachmentKind::helmet, StopFlag::Stop);
    Frame();
    EXPECT_TRUE(magnet.IsArmed()); // the shoes still run
}

TEST_F(RidesTest, AShieldWaitsWhileTheHelmetRidesAndACrashEndsOnlyTheHelmet) {
    collection.Add(AttachmentKind::shield);
    collection.Add(AttachmentKind::helmet);
    Frame();
    // Taken after the first frame, when both are worn, so whatever that frame did to the shield's
    // time is already included.
    const float left = shield.powerup->timeLeft;
    // One second passes for the helmet, which still has 0.75 s of its 2 s left, while the shield's
    // time must not move.
    Frame(0.25f, 4);
    EXPECT_FLOAT_EQ(shield.powerup->timeLeft, left);
    collection.RequestStop(AttachmentKind::helmet, StopFlag::Stop);
    Frame();
    EXPECT_TRUE(shield.isActive);
    EXPECT_FALSE(helmet.isActive);
    // One more frame without the helmet lets the shield's timer run again.
    Frame();
    EXPECT_LT(shield.powerup->timeLeft, left);
}

// ---- Shield ----

TEST_F(RidesTest, AShieldShowsItselfAndBreaksOnAHitButNotOnADeath) {
    collection.Add(AttachmentKind::shield);
    Frame();
    EXPECT_TRUE(shield.IsActive());
    EXPECT_TRUE(run.looks[game::RideLook::shield]);
    // Stop stands for a hit: the shield breaks and the log counts an absorbed crash. Abort further
    // down takes the shield off without either.
    collection.RequestStop(AttachmentKind::shield, StopFlag::Stop);
    Frame();
    EXPECT_FALSE(shield.IsActive());
    EXPECT_FALSE(run.looks[game::RideLook::shield]);
    EXPECT_EQ(shield.breaks, 1);
    EXPECT_EQ(rideLog.absorbed["shield"], 1);
    // The hit also uses up the time left. About 1.75 s remained, and the entry must not keep the
    // broken shield going.
    EXPECT_LE(shield.powerup->timeLeft, 0.0f);

    collection.Add(AttachmentKind::shield);
    Frame();
    collection.RequestStop(AttachmentKind::shield, StopFlag::Abort);
    Frame();
    EXPECT_FALSE(shield.IsActive());
    // `breaks` keeps counting across rides, so 1 here is still the hit from the first half.
    EXPECT_EQ(shield.breaks, 1);
}

TEST_F(RidesTest, AShieldRunsOutWithItsTimerAndPausesInFlight) {
    collection.Add(AttachmentKind::shield);
    Frame();
    // A pause has two sides: the stats learn of the flight through this flag and the attachments
    // through the collection's call. The test sets and clears both together.
    statsRun.flying = true;
    collection.PauseInFlypackMode();
    // Five seconds, well over the 2 s duration, so an unpaused timer would have run out.
    Frame(0.25f, 20);
    EXPECT_TRUE(shield.IsActive());
    statsRun.flying = false;
    collection.ResumeAfterFlypack();
    // 0.25 s before the flight and 2.25 s after it pass the 2 s. Running out is not a hit, so
    // `breaks` stays at 0.
    Frame(0.25f, 9);
    EXPECT_FALSE(shield.IsActive());
    EXPECT_EQ(shield.breaks, 0);
}

// ---- Tramcar ----

TEST_F(RidesTest, TheTramcarTakesTheRunnerToTheCentreHoldsInputAndLetsGoAtTheEnd) {
    collection.Add(AttachmentKind::tramcar);
    Frame();
    EXPECT_TRUE(tramcar.IsActive());
    EXPECT_TRUE(run.inputHeld);
    EXPECT_FALSE(run.canJump);
    EXPECT_TRUE(run.looks[game::RideLook::tramcar]);
    // The move to the centre lane waits one frame, so it is complete only now.
    Frame();
    EXPECT_EQ(run.lane, 1);
    // The ride began at position 0, so this is one unit past its end.
    run.z = tramcar.rideDistance + 1.0f;
    Frame();
    EXPECT_FALSE(tramcar.IsActive());
    EXPECT_FALSE(run.inputHeld);
    EXPECT_TRUE(run.canJump);
    EXPECT_EQ(run.jumps, 1); // off the car with a hop
    EXPECT_FALSE(run.looks[game::RideLook::tramcar]);
    ASSERT_EQ(rideLog.rides.size(), 1u);
    EXPECT_EQ(rideLog.rides[0].kind, "tramcar");
    // A ride that covers its distance is logged as "time", the same word the helmet uses when its
    // timer runs out.
    EXPECT_EQ(rideLog.rides[0].endedBy, "time");
}

TEST_F(RidesTest, TheTramcarRideIsLoggedWithHowItEnded) {
    // A second stop ends the ride where the car arrives; the run's end and a flight cut it.
    const struct {
        const char* name;
        StopFlag stop;
        bool byRunEnd;
        const char* endedBy;
    } cases[] = {{"second stop", StopFlag::Stop, false, "time"},
                 {"run end", StopFlag::Abort, true, "runEnd"},
                 {"flight", StopFlag::Abort, false, "abort"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rideLog.rides.clear();
        collection.Add(AttachmentKind::tramcar);
        tramcar.stoppedByRunEnd = false;
        Frame(0.25f, 2);
        // The flags are set on the tramcar itself rather than through the collection, so each case
        // controls exactly what the ride sees.
        tramcar.stop = c.stop;
        tramcar.stoppedByRunEnd = c.byRunEnd;
        Frame();
        EXPECT_FALSE(tramcar.IsActive());
        ASSERT_EQ(rideLog.rides.size(), 1u);
        EXPECT_EQ(rideLog.rides[0].kind, "tramcar");
        EXPECT_EQ(rideLog.rides[0].endedBy, c.endedBy);
        EXPECT_GE(rideLog.rides[0].endTime, 0.0f);
        // The tramcar is shared by all cases, so the stop must be cleared before the next ride is
        // added.
        tramcar.stop = StopFlag::None;
    }
}

TEST_F(RidesTest, AFlightEndsTheTramcarRideAtOnceWithAbort) {
    // Connected before the ride starts, so an exit sent too early would be counted too.
    testing_support::EventRecorder<> exits(tramcar.OnExitTramcar);
    collection.Add(AttachmentKind::tramcar);
    Frame(0.25f, 2);
    // The tramcar sees the flight through the run and sets its own Abort; nobody requests a stop
    // here.
    run.flying = true;
    Frame();
    EXPECT_FALSE(collection.IsActive(AttachmentKind::tramcar));
    EXPECT_EQ(tramcar.stop, StopFlag::Abort);
    // The hop belongs to a normal arrival. A flight takes the runner over at once, but the held
    // input must still be released.
    EXPECT_EQ(run.jumps, 0);
    EXPECT_FALSE(run.inputHeld);
    EXPECT_EQ(exits.count(), 1u);
}

// ---- Super shoes ----

TEST_F(RidesTest, SuperShoesJumpHigherAndSoundThePowerDownOnlyWhenTheyRunOut) {
    collection.Add(AttachmentKind::supershoes);
    Frame();
    EXPECT_TRUE(run.on(game::RideMove::highJump));
    EXPECT_TRUE(run.looks[game::RideLook::shoes]);
    // Taken off early, the shoes must undo the high jump but stay silent.
    collection.RequestStop(AttachmentKind::supershoes, StopFlag::Abort);
    Frame();
    EXPECT_FALSE(run.on(game::RideMove::highJump));
    EXPECT_EQ(shoes.powerDownsPlayed, 0);
    collection.Add(AttachmentKind::supershoes);
    Frame();
    // Their time stands still in the air, like the other protections'.
    statsRun.flying = true;
    collection.PauseInFlypackMode();
    Frame(0.25f, 20);
    statsRun.flying = false;
    collection.ResumeAfterFlypack();
    EXPECT_TRUE(shoes.isActive);
    // Time used is 0.25 s before the flight and 2.25 s after it, so the shoes run out here, and
    // only this end plays the sound.
    Frame(0.25f, 9);
    EXPECT_FALSE(shoes.isActive);
    EXPECT_EQ(shoes.powerDownsPlayed, 1);
}

} // namespace
