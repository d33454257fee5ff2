#pragma once
// The run controller: the run's lifecycle (menu, intro, running, death, revive, back to the
// menu), the forward-speed curve, the character's current state, pause and the speed-helmet
// tweens. Every frame it resumes exactly one sequence, `currentThread`.
//
// Two kinds of sequence must not be confused: `currentThread` is stepped by Update and replaced
// by assignment; background sequences (tweens, StumbleDeathSequence, SkipRevive, ...) run on the
// behaviour's runner and all stop together in Die and Revive.

#include "engine/anim/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Variable.h"
#include "engine/render/Camera.h"
#include "engine/sequence/SequenceRunner.h"
#include "game/common/PropType.h"
#include "game/run/Character.h"
#include "game/run/CharacterState.h"
#include "game/run/DieType.h"
#include "game/run/RunContracts.h"
#include "game/run/Swipe.h"
#include "game/track/CoinLinks.h"
#include "game/track/Track.h"
#include "game/track/TrackLinks.h"

#include <chrono>
#include <string>

namespace game {

class Running;
class CharacterCamera;
class Game;
class CoinPool;
class Flypack;

/// What the track reads of the run: where the character and the camera are (the pieces' fade-in,
/// the flight over a tunnel), and the piece under the character to forget on a restart.
class RunTrackCharacter final : public TrackCharacterLink {
public:
    explicit RunTrackCharacter(const Game& game) : game_(game) {}
    bool HasCharacterAndCamera() const override;
    float CharacterZ() const override;
    float CharacterY() const override;
    float CameraZ() const override;
    void ClearOnTrackPiece() override;

private:
    Character* character() const;
    const Game& game_;
};

/// The run's speeds, for the set pieces that time their clips to the runner.
class RunTrackSpeed final : public TrackSpeedLink {
public:
    explicit RunTrackSpeed(const Game& game) : game_(game) {}
    float MinSpeed() const override;
    float CurrentSpeed() const override;

private:
    const Game& game_;
};

/// What the coins read of the run: the runner and camera, the speeds and the normal jump.
class RunCoinLink final : public CoinRunLink {
public:
    explicit RunCoinLink(Game& game) : game_(game) {}
    float CharacterZ() const override;
    float CharacterY() const override;
    float CameraZ() const override;
    float CurrentSpeed() const override;
    float LevelSpeed() const override;
    float NormalJumpLength(float speed) const override;
    float NormalJumpHeight() const override;
    bool IsInFlypackMode() const override;
    engine::Event<float>& SpeedChanged() override;

private:
    Game& game_;
};

class Game : public engine::Behaviour {
public:
    /// A speed curve: from `min` to `max` over the base curve's ramp (units/s, seconds).
    struct SpeedInfo {
        float min = 150.0f;
        float max = 240.0f;
        float rampUpDuration = 200.0f;
    };
    struct SwipeInfo {
        float distanceMin = 0.1f;       ///< world units at depth 2 in front of the camera
        float doubleTapDuration = 0.3f; ///< not consulted by the touch handling
    };

    static Game* Instance();
    static bool HasLoaded;
    static engine::Event<>& OnGameStarted();
    static engine::Event<>& OnGameEnded();
    static engine::Event<>& OnMenuScreenShown();

    // ---- Instance events ----
    engine::Event<bool> OnPauseChange;
    engine::Event<> OnStageMenuSequence;
    engine::Event<> OnIntroRun;
    engine::Event<float> OnSpeedChanged;
    engine::Event<> OnTurboHeadstartInput;

    // ---- Queries ----
    Character* character() const { return character_; }
    CharacterState* characterState() const { return characterState_; }
    Running* running() const { return running_; }
    bool isPaused() const { return _paused; }
    bool IsInFlypackMode() const;
    float NormalizedGameSpeed() const { return speed.min != 0.0f ? currentSpeed / speed.min : 0.0f; }
    float GetDuration() const;
    /// Level speed t seconds into a run on `info`; the ramp length is always speed.rampUpDuration.
    float Speed(float t, const SpeedInfo& info) const;
    bool IsRunningOnTutorialTrack() const { return track && track->IsRunningOnTutorialTrack; }

    /// Sets the lens to `degrees` / Aspect() and remembers `degrees`, so a resize re-applies it.
    void SetFieldOfViewDegrees(float degrees);
    /// The lens's field of view before the aspect correction.
    float FieldOfViewDegrees() const;

    // ---- State switching ----
    void ChangeState(CharacterState* state);
    void ChangeState(CharacterState* state, engine::Sequence thread);
    void ActivateJetpack();
    void StartFlypack();
    void PickupFlypack();
    void Megaheadstart();
    /// From the running state only: the spring jump's arc (nothing while there is no spring state).
    void StartSpringJump();

    // ---- Run lifecycle ----
    void StartNewRun(bool duel = false);
    void StartTopMenu();
    void Revive();
    /// Run in the background by the revive flow.
    engine::Sequence SkipRevive();
    void Die();
    void TriggerPause(bool pauseGame, bool ad);
    void HandlePause(bool unhandlable) { _unHandlable = unhandlable; }
    void ActivateHighSpeed(const std::string& type);
    void DeactivateHighSpeed();
    void ChangeCurrentSpeed(float timeOffset) { internalStartTime -= timeOffset; }
    void LayTrackChunks();
    void UpdateMeters();

    // ---- Input ----
    /// Reads the first touch (and the desktop steering keys) and hands swipes to the state.
    void HandleControls();
    SwipeDir AnalyzeSwipe(const Swipe& s) const;
    /// Hands a recognised swipe (touch or steering key) to the current state.
    void HandleSwipe(SwipeDir dir);
    /// Raised for every swipe handed to a state.
    engine::Event<SwipeDir> OnSwipe;

    // ---- Advertisements ----
    /// The SDK's answers, heard while the controller is enabled.
    void OnAdEvent(AdEventType type, int placement);
    /// A rewarded video covers the game: a run in progress waits under it.
    void OnRewardedAdOpened();
    void OnRewardedAdFinished(int placement);
    void OnRewardedAdClosed(int placement);
    void OnAdClosed();

    // ---- Hooks from the character ----
    void OnCriticalHit(Character::CriticalHitType type);
    void OnStumble(Character::StumbleType type, Character::StumbleHorizontalHit h,
                   Character::StumbleVerticalHit v, const std::string& colliderName);

    // ---- Tunables and run state ----
    bool isDead = false;
    /// Crashes never end the run (long traversal tests, demos); each absorbed crash is counted.
    bool godMode = false;
    int godSaves = 0;
    bool ingameTouchDetection = true;
    float currentSpeed = 0.0f;
    float currentLevelSpeed = 30.0f;
    float distancePerMeter = 8.0f;
    SwipeInfo swipe;
    SpeedInfo speed;
    SpeedInfo highSpeedInfo{200.0f, 300.0f, 200.0f};
    SpeedInfo hotrodSpeedInfo{180.0f, 270.0f, 200.0f};
    float highSpeedFOV = 10.0f;
    float speedFOV = 5.0f;
    float trasitionTime = 1.0f;
    float backToCheckpointDelayTime = 0.7f;
    float backToCheckpointZoomTime = 1.0f;
    SpeedInfo currentSpeedInfo;
    SpeedInfo selectedHelmSpeedInfo;
    float selectedHelmSpeedFOV = 0.0f;
    float startTime = 0.0f;
    float internalStartTime = 0.0f;
    float waitTimeBeforeScreen = 3.0f;
    bool goingBackToCheckpoint = false;
    bool isReadyForSlideinPowerups = false;
    bool _paused = false;
    bool _unHandlable = false;
    DieType dieType = DieType::None;
    std::string startCharacterName;
    int startCharacterTheme = 0;
    std::chrono::system_clock::time_point runStartTime{};
    engine::Variable<bool> IsInGame{false};
    engine::Variable<bool> IsInTopMenu{false};

    /// The flight state (`Flypack::Instance`), taken when created; none in a scene without one.
    Flypack* flypack = nullptr;
    /// The spring-jump state, found in the scene when the controller is created.
    CharacterState* springJump = nullptr;
    /// The run's collaborators outside the run core (do-nothing ones until wired).
    RunContracts contracts;
    engine::CurrentSequence currentThread;
    SwipeDetector currentSwipe;

    // Collaborators, found when created.
    /// The scene's Track (`Track::Instance`); the controller hands it `trackCharacter`.
    Track* track = nullptr;
    CharacterCamera* characterCamera = nullptr;
    /// The game camera's lens (the character camera's Camera, else the main camera).
    engine::Camera* lens = nullptr;
    engine::Animation* characterAnimation = nullptr;
    engine::Animation* cameraAnimation = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Game"; }

private:
    engine::Sequence GameIntro();
    engine::Sequence TopMenu();
    engine::Sequence StageMenuSequence();
    engine::Sequence Intro();
    engine::Sequence SwitchToDieStateWhenGrounded();
    engine::Sequence DieSequence();
    engine::Sequence StumbleDeathSequence();
    engine::Sequence DelayGameOverScreen();
    engine::Sequence BackToCheckPointSequence();
    /// True (with a warning) while no flypack state exists to switch to.
    bool RefuseWithoutFlypack(const char* entry) const;
    /// The widest aspect the field-of-view rule divides by (3:4).
    static constexpr float kWidestFovAspect = 0.75f;
    /// Width / height as the field-of-view rule divides by it: the lens's real aspect, but never
    /// wider than kWidestFovAspect (see docs/run-core.md).
    float Aspect() const;
    engine::Vector3 ScreenToWorld(const engine::Vector3& screen) const;
    /// Seconds of a clip of the character's animation (1 s when it has no such clip).
    float CharacterClipLength(const std::string& name) const;
    void OnScreenResized();
    engine::ScopedConnection resizeLink_;
    float fovDegrees_ = 0.0f;

    friend class RunTrackCharacter;
    friend class RunCoinLink;
    Character* character_ = nullptr;
    engine::Handle<Character> characterHandle_;
    engine::Handle<CharacterCamera> cameraHandle_;
    engine::Handle<Track> trackHandle_;
    RunTrackCharacter trackCharacter_{*this};
    RunTrackSpeed trackSpeed_{*this};
    RunCoinLink coinRun_{*this};
    engine::Handle<CoinPool> coinPoolHandle_;
    CharacterState* characterState_ = nullptr;
    Running* running_ = nullptr;
    engine::ScopedConnection stumbleLink_, criticalLink_, adLink_;
};

} // namespace game
