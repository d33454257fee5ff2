#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "tests/game/run/RunFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace run_test {
namespace {

using testing_support::EventRecorder;

class GameTest : public RunFixture {
protected:
    /// Four straight pieces of 400: enough course for a few seconds of running.
    std::vector<TrackPiece*> Course() {
        std::vector<TrackPiece*> pieces;
        for (int i = 0; i < 4; ++i)
            pieces.push_back(CoursePiece(400.0f));
        return pieces;
    }
    /// Every laid piece has finished turning on (its per-frame fade-in runs).
    bool AllLaidPiecesOn() const {
        return std::all_of(track->activeTrackPieces.begin(), track->activeTrackPieces.end(),
                           [](const TrackPiece* p) { return p->enabled(); });
    }
};

TEST_F(GameTest, SpeedCurveRampsOverTheBaseRamp) {
    const Game::SpeedInfo info; // 150 / 240 / 200
    EXPECT_FLOAT_EQ(game->Speed(0.0f, info), 150.0f);
    EXPECT_FLOAT_EQ(game->Speed(100.0f, info), 195.0f);
    EXPECT_FLOAT_EQ(game->Speed(200.0f, info), 240.0f);
    EXPECT_FLOAT_EQ(game->Speed(500.0f, info), 240.0f);
    // The ramp length is the base curve's, whatever curve is evaluated.
    const Game::SpeedInfo other{100.0f, 300.0f, 10.0f};
    EXPECT_FLOAT_EQ(game->Speed(100.0f, other), 200.0f);
}

TEST_F(GameTest, MenuThenIntroThenRunning) {
    EXPECT_EQ(fake.screens.mainMenus, 1);
    // The menu stage: effects cleared, the shadow back, the runner idling until the intro.
    EXPECT_EQ(fake.rendering.resets, 1);
    EXPECT_EQ(fake.rendering.blobShadows, 1);
    EXPECT_EQ(fake.counters.menuIdleStarts, 1);
    EXPECT_EQ(fake.counters.menuIdleStops, 0);
    EXPECT_TRUE(game->IsInTopMenu.Get());
    EXPECT_FALSE(game->IsInGame.Get());
    EXPECT_EQ(game->characterState(), nullptr);

    EventRecorder<> started(Game::OnGameStarted());
    game->StartNewRun();
    EXPECT_TRUE(game->IsInGame.Get());
    EXPECT_FALSE(game->IsInTopMenu.Get());
    EXPECT_EQ(started.count(), 1u);
    Step(1);
    EXPECT_EQ(fake.counters.menuIdleStops, 1);
    EXPECT_EQ(game->characterState(), nullptr); // the intro has no state: touches are not read
    EXPECT_FLOAT_EQ(character->z, 0.0f);
    StepSeconds(0.5);
    Step(1);
    EXPECT_EQ(game->characterState(), running);
    EXPECT_FLOAT_EQ(lens->fieldOfView, running->cameraFOV / lens->aspect());
    StepSeconds(1.0);
    EXPECT_GT(character->z, 100.0f);
    EXPECT_NEAR(game->currentSpeed,
                game->Speed(engine::Time::time() - game->internalStartTime, game->currentSpeedInfo), 0.01f);
}

TEST_F(GameTest, TheRunFindsTheTrackAndLaysItsCourse) {
    // One Track for everyone, found through its accessor; the track reads the run through the link.
    ASSERT_EQ(game->track, Track::Instance());
    EXPECT_EQ(character->track, Track::Instance());
    ASSERT_NE(track->character, nullptr);
    EXPECT_TRUE(track->character->HasCharacterAndCamera());
    EXPECT_EQ(track->sound, &fake.sound) << "set pieces play through the run's sound manager";

    const std::vector<TrackPiece*> course = Course();
    EventRecorder<TrackPiece*, TrackPiece*> changes(character->OnChangeOnTrackPiece);
    StartRun();
    // From 0 to at least 700 ahead, end to end.
    ASSERT_GE(track->activeTrackPieces.size(), 2u);
    float end = 0.0f;
    for (const TrackPiece* p : track->activeTrackPieces) {
        EXPECT_FLOAT_EQ(p->transform().position().z, end);
        end += p->zSize;
    }
    EXPECT_GE(end, 700.0f);

    HoldSpeed(200.0f);
    StepSeconds(2.5);
    ASSERT_GT(character->z, 450.0f);
    ASSERT_LT(character->z, 800.0f);
    // The character stands on the second piece and has stepped from the first onto it; the
    // course has grown to stay 700 ahead of it.
    TrackPiece* first = track->activeTrackPieces[0];
    TrackPiece* second = track->activeTrackPieces[1];
    EXPECT_EQ(character->OnTrackPiece, second);
    ASSERT_GE(changes.count(), 2u);
    EXPECT_EQ(changes.calls[changes.count() - 2], std::make_tuple(static_cast<TrackPiece*>(nullptr), first));
    EXPECT_EQ(changes.calls.back(), std::make_tuple(first, second));
    // Laid at the start of the frame, before this frame's step forward.
    EXPECT_GE(track->trackPieceZ, character->z - game->currentSpeed * engine::Time::deltaTime() + 700.0f);
    EXPECT_FLOAT_EQ(track->character->CharacterZ(), character->z);
    EXPECT_FLOAT_EQ(track->character->CameraZ(), camera->position.z);
    EXPECT_TRUE(AllLaidPiecesOn());

    // Back in the menu nothing is left turning on and the laid pieces are put away.
    game->StartTopMenu();
    Step(1);
    EXPECT_EQ(track->pendingLayings(), 0u);
    for (const TrackPiece* p : track->activeTrackPieces)
        EXPECT_FALSE(p->enabled());

    // The next run starts from a fresh course and forgets the piece it stood on.
    game->StartNewRun();
    Step(1);
    EXPECT_EQ(character->OnTrackPiece, nullptr);
    ASSERT_FALSE(track->activeTrackPieces.empty());
    EXPECT_FLOAT_EQ(track->activeTrackPieces[0]->transform().position().z, 0.0f);
}

TEST_F(GameTest, TheTutorialTrackHoldsTheClockAndSendsACrashBackToTheLastCheckpoint) {
    track->tutorial = true;
    CoursePiece(
        800.0f,
        [](engine::GameObject& p) {
            p.GetComponent<TrackPiece>()->CheckPoints = {{1, 50.0f}, {1, 200.0f}};
        },
        PieceType::Tutorial);
    Course();
    StartRun();
    ASSERT_TRUE(game->IsRunningOnTutorialTrack());
    const float level = game->currentLevelSpeed;
    const float duration = game->GetDuration();
    StepSeconds(2.0);
    EXPECT_FLOAT_EQ(game->currentLevelSpeed, level);
    EXPECT_NEAR(game->GetDuration(), duration, 1e-3f);
    ASSERT_GT(character->z, 250.0f);

    float resumedAt = -1.0f;
    auto link = character->OnTutorialStartFromCheckPoint.Connect([&] { resumedAt = character->z; });
    character->ForceChangeTrack(1, 0.1f);
    StepSeconds(0.2);
    game->Die();
    EXPECT_FALSE(game->isDead);
    StepSeconds(game->backToCheckpointDelayTime + game->backToCheckpointZoomTime + 0.2f);
    EXPECT_NEAR(resumedAt, 200.0f, 0.5f);
    EXPECT_EQ(character->trackIndex, character->initialTrackIndex);
    EXPECT_EQ(game->characterState(), running);
}

/// (tutorial unfinished, tutorial piece has checkpoints)
class OffTheTutorialTrack : public GameTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(OffTheTutorialTrack, TheClockRuns) {
    // The tutorial piece is laid first only while the tutorial is unfinished, and one without
    // checkpoints does not make the tutorial track.
    const auto [tutorial, checkpoints] = GetParam();
    TrackPiece* tutorialPiece = CoursePiece(
        800.0f,
        [checkpoints](engine::GameObject& p) {
            if (checkpoints) p.GetComponent<TrackPiece>()->CheckPoints = {{1, 50.0f}};
        },
        PieceType::Tutorial);
    Course();
    track->tutorial = tutorial;
    StartRun();
    EXPECT_FALSE(game->IsRunningOnTutorialTrack());
    EXPECT_EQ(track->activeTrackPieces.front() == tutorialPiece, tutorial);
    const float level = game->currentLevelSpeed;
    StepSeconds(1.0);
    EXPECT_GT(game->currentLevelSpeed, level);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffTheTutorialTrack,
                         ::testing::Values(std::make_tuple(false, true), std::make_tuple(true, false)));

TEST_F(GameTest, DeathFallsThenQueuesTheReviveOffer) {
    StartRun();
    EventRecorder<> ended(Game::OnGameEnded());
    game->dieType = DieType::Hit;
    game->Die();
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->characterState(), nullptr);
    EXPECT_TRUE(fake.stats.pausePowerups);
    EXPECT_EQ(ended.count(), 1u);
    EXPECT_EQ(fake.trains.autopilots, 1);
    StepSeconds(0.4);
    EXPECT_TRUE(fake.screens.popups.empty());
    EXPECT_TRUE(fake.tasks.reports.empty());
    StepSeconds(0.2);
    EXPECT_EQ(fake.screens.popups, std::vector<std::string>{"SaveMePopup"});
    ASSERT_EQ(fake.tasks.Count(TaskTarget::TimeDeath), 1);

    game->Revive();
    EXPECT_FALSE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::None);
    Step(1);
    EXPECT_EQ(game->characterState(), running);
}

TEST_F(GameTest, HelmetAbsorbsTheCrash) {
    StartRun();
    fake.attachment.Add(AttachmentKind::helmet);
    game->Die();
    EXPECT_FALSE(game->isDead);
    EXPECT_EQ(fake.attachment[AttachmentKind::helmet].stop, StopFlag::Stop);
    EXPECT_EQ(fake.stats.helmRemovals, 1);
    EXPECT_EQ(game->characterState(), running);
}

TEST_F(GameTest, ShieldStillDiesAndAborts) {
    StartRun();
    fake.attachment.Add(AttachmentKind::shield);
    game->Die();
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(fake.attachment[AttachmentKind::shield].stop, StopFlag::Abort);
    EXPECT_EQ(fake.stats.shieldRemovals, 1);
}

TEST_F(GameTest, DieStopsBackgroundSequences) {
    StartRun();
    game->ActivateHighSpeed("highSpeedhelm");
    Step(3);
    ASSERT_GT(game->runningCoroutines(), 0u);
    const float minAtDeath = game->currentSpeedInfo.min;
    game->Die();
    EXPECT_EQ(game->runningCoroutines(), 0u);
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(game->currentSpeedInfo.min, minAtDeath);
}

TEST_F(GameTest, ASpeedHelmetThatEndsInADeathDoesNotSpeedUpTheNextRun) {
    StartRun();
    game->ActivateHighSpeed("highSpeedhelm");
    StepSeconds(1.5); // the tween has reached the helmet's curve
    ASSERT_FLOAT_EQ(game->currentSpeedInfo.max, game->highSpeedInfo.max);
    game->dieType = DieType::Hit;
    game->Die();
    game->StartCoroutine(game->SkipRevive());
    StepSeconds(0.5);
    ASSERT_TRUE(game->IsInTopMenu.Get());
    StartRun();
    EXPECT_FLOAT_EQ(game->currentSpeedInfo.min, game->speed.min);
    EXPECT_FLOAT_EQ(game->currentSpeedInfo.max, game->speed.max);
    EXPECT_NEAR(game->currentSpeed, game->speed.min, 1.0f);
}

TEST_F(GameTest, FlypackEntryPointsAreRefusedWhileThereIsNoFlypackState) {
    StartRun();
    game->flypack = nullptr; // a scene without the flight state
    int turbo = 0;
    auto link = game->OnTurboHeadstartInput.Connect([&] { ++turbo; });
    const std::vector<std::pair<const char*, void (Game::*)()>> entries = {
        {"StartFlypack", &Game::StartFlypack},
        {"PickupFlypack", &Game::PickupFlypack},
        {"ActivateJetpack", &Game::ActivateJetpack},
        {"Megaheadstart", &Game::Megaheadstart}};
    // Called through a local: GCC 12 with ASan and UBSan miscompiles `member->*pointer` on a
    // fixture member (a false misaligned-this report in `make sanitize`).
    Game* const gameHere = game;
    for (const auto& [name, entry] : entries) {
        (gameHere->*entry)();
        EXPECT_TRUE(log.Has(std::string("Game: ") + name + " refused: there is no flypack state")) << name;
        // Still the running state: steered, and killed by the next crash.
        EXPECT_EQ(game->characterState(), running) << name;
    }
    EXPECT_EQ(turbo, 0);
    EXPECT_EQ(fake.stats.flypackPickups, 0);
    game->dieType = DieType::Hit;
    game->Die();
    EXPECT_TRUE(game->isDead);
}

TEST_F(GameTest, SkipReviveShowsGameOverOneFrameAfterTheMenu) {
    Course();
    StartRun();
    game->Die();
    StepSeconds(1.0);
    ASSERT_TRUE(AllLaidPiecesOn());
    // When the game-over flow starts, the menu sequence must already have taken its first step.
    bool menuReadyAtGameOver = false;
    int gameOvers = 0;
    int64_t menuFrame = -1, overFrame = -1;
    fake.screens.onGameOver = [&] {
        ++gameOvers;
        overFrame = engine::Time::frameCount();
        menuReadyAtGameOver = game->IsInTopMenu.Get() && track->pendingLayings() == 0 &&
                              std::none_of(track->activeTrackPieces.begin(), track->activeTrackPieces.end(),
                                           [](const TrackPiece* p) { return p->enabled(); });
    };
    auto menuLink = game->IsInTopMenu.OnChange.Connect([&](const bool& v) {
        if (v) menuFrame = engine::Time::frameCount();
    });
    game->StartCoroutine(game->SkipRevive());
    StepSeconds(0.5);
    // Installed by SkipRevive in one frame, first stepped (IsInTopMenu) by the next frame's update,
    // and the game-over call comes after that step in the same frame.
    ASSERT_GE(menuFrame, 0);
    EXPECT_EQ(overFrame, menuFrame);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_TRUE(menuReadyAtGameOver);
    EXPECT_FALSE(game->IsInGame.Get());
}

TEST_F(GameTest, SecondStumbleWithinTheWindowKills) {
    StartRun();
    character->HandleStumble(Character::StumbleType::Normal, Character::StumbleHorizontalHit::Center,
                             Character::StumbleVerticalHit::Lower, "barrier");
    EXPECT_EQ(fake.rendering.stumbleEffects, 1);
    StepSeconds(1.0);
    EXPECT_FALSE(game->isDead) << "a first stumble never kills";
    EXPECT_TRUE(character->isStumbling);
    character->HandleStumble(Character::StumbleType::Normal, Character::StumbleHorizontalHit::Center,
                             Character::StumbleVerticalHit::Lower, "barrier");
    EXPECT_FLOAT_EQ(game->currentSpeed, game->speed.min);
    StepSeconds(0.15);
    EXPECT_FALSE(game->isDead);
    StepSeconds(0.1);
    EXPECT_TRUE(game->isDead);
    EXPECT_EQ(game->dieType, DieType::Stumble);
    EXPECT_EQ(fake.rendering.stumbleDeaths, 1);
}

// From the left lane: the first swipe left bumps the edge and stumbles; what the second one does.
struct EdgeBumpCase {
    const char* name;
    bool afterTheStumble; // the second swipe comes once the first stumble has worn off
    SwipeDir second;
    int stumbles; // in all
    int bumps;    // shown without a stumble
};

class EdgeBumpTest : public GameTest, public ::testing::WithParamInterface<EdgeBumpCase> {};

TEST_P(EdgeBumpTest, ASecondSwipeIntoTheSameEdgeBumpsWithoutStumbling) {
    const EdgeBumpCase& c = GetParam();
    StartRun();
    character->ForceChangeTrack(-1, 0.01f);
    Step(3);
    ASSERT_EQ(character->trackIndex, 0);
    int stumbles = 0, bumps = 0;
    auto s = character->OnStumble.Connect([&](auto, auto, auto, std::string) { ++stumbles; });
    auto b = character->OnEdgeBump.Connect([&](auto) { ++bumps; });
    running->HandleSwipe(SwipeDir::Left);
    ASSERT_EQ(stumbles, 1);
    StepSeconds(c.afterTheStumble ? character->stumbleDecayTime + 0.2 : 0.5);
    ASSERT_EQ(character->isStumbling, !c.afterTheStumble);
    running->HandleSwipe(c.second);
    StepSeconds(0.5);
    EXPECT_FALSE(game->isDead) << c.name;
    EXPECT_EQ(stumbles, c.stumbles) << c.name;
    EXPECT_EQ(bumps, c.bumps) << c.name;
    EXPECT_EQ(character->trackMovement, 0) << "the clear after a bump stays";
    // A stumble from something else while the bump's stumble runs still kills.
    character->HandleStumble(Character::StumbleType::Normal, Character::StumbleHorizontalHit::Center,
                             Character::StumbleVerticalHit::Lower, "barrier");
    StepSeconds(0.3);
    EXPECT_TRUE(game->isDead) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EdgeBumpTest,
    ::testing::Values(EdgeBumpCase{"same edge while stumbling", false, SwipeDir::Left, 1, 1},
                      EdgeBumpCase{"same edge after the stumble", true, SwipeDir::Left, 2, 0}),
    [](const auto& info) {
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST_F(GameTest, StumbleWindowEndsAfterDecay) {
    StartRun();
    character->HandleStumble(Character::StumbleType::Normal, Character::StumbleHorizontalHit::Center,
                             Character::StumbleVerticalHit::Lower, "barrier");
    // A lane change stops the character's sequences, never the stumble timer on the model.
    game->HandleControls();
    character->ChangeTrack(1, 0.2f);
    StepSeconds(5.1);
    EXPECT_FALSE(character->isStumbling);
    character->HandleStumble(Character::StumbleType::Normal, Character::StumbleHorizontalHit::Center,
                             Character::StumbleVerticalHit::Lower, "barrier");
    StepSeconds(0.5);
    EXPECT_FALSE(game->isDead);
}

TEST_F(GameTest, AdClosingDoesNotLiftThePlayersPause) {
    StartRun();
    game->TriggerPause(true, false);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    game->OnAdClosed();
    EXPECT_TRUE(game->isPaused());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    game->TriggerPause(false, false);
    // An ad that paused the game itself is lifted when it closes.
    game->TriggerPause(true, true);
    game->OnAdClosed();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(game->ingameTouchDetection);
}

TEST_F(GameTest, ARunWaitsUnderARewardedVideoAndAPlayersPauseOutlivesIt) {
    game::AdEvent& sdk = fake.adAnswers.event;
    StartRun();
    // A video over a running game holds it; watched to the end, the run goes on.
    sdk.Invoke(AdEventType::RewardAdOpen, 0, "");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    sdk.Invoke(AdEventType::RewardAdShowFinished, 0, "");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(fake.ads.freeRewards, (std::vector<FreeRewardType>{FreeRewardType::viewcoins}));
    // The player paused (the pause button also asks for an interstitial): its close keeps the pause.
    game->TriggerPause(true, false);
    sdk.Invoke(AdEventType::AdClosed, 0, "");
    EXPECT_TRUE(game->isPaused());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
    // Disabled, the controller hears nothing.
    game->TriggerPause(false, false);
    game->SetEnabled(false);
    sdk.Invoke(AdEventType::RewardAdOpen, 0, "");
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(GameTest, SwipesReachTheStateUnlessBlocked) {
    using engine::Input;
    StartRun();
    auto swipeRight = [&] {
        Input::InjectTouchDown(0, {200, 300});
        Step(1);
        Input::InjectTouchMove(0, {300, 300});
        Step(1);
        Input::InjectTouchUp(0, {300, 300});
        Step(1);
    };
    game->TriggerPause(true, false);
    swipeRight();
    game->TriggerPause(false, false);
    EXPECT_EQ(character->trackIndexTarget, 1);
    game->HandlePause(true);
    swipeRight();
    EXPECT_EQ(character->trackIndexTarget, 1);
    game->HandlePause(false);
    swipeRight();
    EXPECT_EQ(character->trackIndexTarget, 2);
    StepSeconds(0.5);

    // Keys steer on the desktop through the same gate.
    auto press = [&](engine::KeyCode k) {
        Input::InjectKey(k, true);
        Step(1);
        Input::InjectKey(k, false);
        Step(1);
    };
    game->HandlePause(true);
    press(engine::KeyCode::LeftArrow);
    EXPECT_EQ(character->trackIndexTarget, 2);
    game->HandlePause(false);
    press(engine::KeyCode::LeftArrow);
    EXPECT_EQ(character->trackIndexTarget, 1);
    StepSeconds(0.5);
    press(engine::KeyCode::LeftArrow);
    EXPECT_EQ(character->trackIndexTarget, 0);
    // Escape (the back button on Android) asks before leaving.
    press(engine::KeyCode::Escape);
    EXPECT_EQ(fake.counters.exitPrompts, 1);
}

TEST_F(GameTest, AGamepadFromSdlsQueueSteersLikeTheKeysAndTheStickOncePerPush) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    StartRun();
    auto push = [&](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Step(1);
    };
    auto button = [&](SDL_GameControllerButton b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = static_cast<Uint8>(b);
        push(e);
        e.type = SDL_CONTROLLERBUTTONUP;
        push(e);
        StepSeconds(0.5);
    };
    auto stickX = [&](float x) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = static_cast<Sint16>(x * 32767.0f);
        push(e);
    };
    button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER); // the left binding's button
    EXPECT_EQ(character->trackIndexTarget, 0);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(character->trackIndexTarget, 1);
    // Held out and pushed further: one lane.
    stickX(0.8f);
    stickX(1.0f);
    StepSeconds(0.5);
    stickX(0.9f);
    EXPECT_EQ(character->trackIndexTarget, 2);
    // Not yet back near the centre: a push the other way is not a new one.
    stickX(0.4f);
    stickX(-0.9f);
    StepSeconds(0.5);
    EXPECT_EQ(character->trackIndexTarget, 2);
    stickX(0.1f);
    stickX(-0.9f);
    EXPECT_EQ(character->trackIndexTarget, 1);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(GameTest, AReboundKeySteersAndTheOldOneNoLongerDoes) {
    struct Bound final : game::IPlayerOptions {
        bool Get(game::PlayerSwitch) const override { return false; }
        void Set(game::PlayerSwitch, bool) override {}
        float Get(game::PlayerVolume) const override { return 1.0f; }
        void Set(game::PlayerVolume, float) override {}
        const game::ControlBindings& Bindings() const override { return bindings; }
        game::ControlBindings bindings = game::ControlBindings::Defaults();
    } options;
    ASSERT_EQ(options.bindings.BindKey(game::ControlAction::left, engine::KeyCode::J),
              game::RebindResult::bound);
    game->contracts.options = &options;
    StartRun();
    auto press = [&](engine::KeyCode k) {
        engine::Input::InjectKey(k, true);
        Step(1);
        engine::Input::InjectKey(k, false);
        Step(1);
        StepSeconds(0.5);
    };
    press(engine::KeyCode::LeftArrow);
    EXPECT_EQ(character->trackIndexTarget, 1);
    press(engine::KeyCode::J);
    EXPECT_EQ(character->trackIndexTarget, 0);
}

TEST_F(GameTest, OnlyTheFirstFingerSteersAndOnceAGesture) {
    using engine::Input;
    StartRun();
    Input::InjectTouchDown(0, {200, 300});
    Step(1);
    // A second finger lands and sweeps far to the right; the first stays put.
    Input::InjectTouchDown(1, {100, 500});
    Step(1);
    Input::InjectTouchMove(1, {500, 500});
    Step(1);
    EXPECT_EQ(character->trackIndexTarget, 1);
    // The first finger swipes right, then keeps dragging: one lane, not two.
    Input::InjectTouchMove(0, {300, 300});
    Step(1);
    EXPECT_EQ(character->trackIndexTarget, 2);
    Input::InjectTouchMove(0, {450, 300});
    Step(1);
    Input::InjectTouchMove(0, {100, 300});
    Step(1);
    EXPECT_EQ(character->trackIndexTarget, 2);
    EXPECT_EQ(character->trackMovementNext, 0);
}

TEST_F(GameTest, ATouchReleaseSkipsTheWaitBeforeTheReviveOffer) {
    StartRun();
    game->dieType = DieType::Hit;
    game->Die();
    StepSeconds(0.6); // past the half second in which nothing can be skipped
    ASSERT_EQ(fake.screens.popups.size(), 1u);
    ASSERT_TRUE(game->currentThread.IsRunning());
    engine::Input::InjectTouchDown(0, {100, 100});
    Step(1);
    EXPECT_TRUE(game->currentThread.IsRunning());
    engine::Input::InjectTouchUp(0, {100, 100});
    Step(2);
    EXPECT_FALSE(game->currentThread.IsRunning());
}

} // namespace
} // namespace run_test
