/*
 * Drives a run from the menu through intro, play, death and revival. One sequence at a time sits
 * in currentThread and Update steps it each frame, so a phase changes by replacing that sequence.
 * characterState_ names the state that receives swipes, double taps and critical hits, and is null
 * in the menu, the intro and after a death. Awake lends the track and the coin pool link objects
 * that read this controller, and OnDestroy takes them back. Outside services are reached through
 * `contracts`, which Awake must fill before anything else uses it.
 */
#include "game/run/Game.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/render/Shader.h"
#include "engine/sequence/myTween.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Flypack.h"
#include "game/run/Running.h"
#include "game/run/SpringJump.h"
#include "game/track/CoinPool.h"
#include "game/track/MovingCoin.h"

#include <algorithm>
#include <cmath>

// Sections: Instance and events / What the track reads of the run / Creation and frame step / Lifecycle
// sequences / Death / Speed and pause / Input / Advertisements

namespace game {

using engine::Time;
using engine::Mathf::Lerp;

// ---- Instance and events ----

bool Game::HasLoaded = false;

namespace {
// A static inside a function is built on first use, so it exists whatever order the static
// initialisers run in.
engine::Handle<Game>& GameCache() {
    static engine::Handle<Game> h;
    return h;
}
struct StaticEvents {
    engine::Event<> started, ended, menuShown;
};
// These events outlive any one controller, so the first call also registers a reset that drops
// their subscribers together with the cached instance.
StaticEvents& Statics() {
    static StaticEvents s;
    static const bool registered = [] {
        engine::RegisterSingletonReset([] {
            Game::HasLoaded = false;
            GameCache().Reset();
            Statics().started.Clear();
            Statics().ended.Clear();
            Statics().menuShown.Clear();
        });
        return true;
    }();
    (void)registered;
    return s;
}
// Touches the statics at load time, so the reset is registered even if no event has been asked for
// yet.
const bool kStaticsRegistered = (Statics(), true);

const bool kGameRegistered =
    engine::ComponentRegistry::Declare<Game>("Game")
        .Field("distancePerMeter", &Game::distancePerMeter)
        .Field("highSpeedFOV", &Game::highSpeedFOV)
        .Field("speedFOV", &Game::speedFOV)
        .Field("trasitionTime", &Game::trasitionTime)
        .Field("backToCheckpointDelayTime", &Game::backToCheckpointDelayTime)
        .Field("backToCheckpointZoomTime", &Game::backToCheckpointZoomTime)
        .Field("waitTimeBeforeScreen", &Game::waitTimeBeforeScreen)
        .Setter<std::vector<float>>("speed",
                                    [](Game& g, const std::vector<float>& v) {
                                        // A list of any other length is ignored and the field
                                        // keeps the value it had.
                                        if (v.size() == 3) g.speed = {v[0], v[1], v[2]};
                                    })
        .Setter<std::vector<float>>("highSpeedInfo",
                                    [](Game& g, const std::vector<float>& v) {
                                        if (v.size() == 3) g.highSpeedInfo = {v[0], v[1], v[2]};
                                    })
        .Setter<std::vector<float>>("hotrodSpeedInfo",
                                    [](Game& g, const std::vector<float>& v) {
                                        if (v.size() == 3) g.hotrodSpeedInfo = {v[0], v[1], v[2]};
                                    })
        .Setter<std::vector<float>>("swipe", [](Game& g, const std::vector<float>& v) {
            if (v.size() == 2) g.swipe = {v[0], v[1]};
        });
} // namespace

Game* Game::Instance() {
    return engine::FindSceneInstance(GameCache());
}
engine::Event<>& Game::OnGameStarted() {
    return Statics().started;
}
engine::Event<>& Game::OnGameEnded() {
    return Statics().ended;
}
engine::Event<>& Game::OnMenuScreenShown() {
    return Statics().menuShown;
}

// Update moves startTime forward on the tutorial track, so time spent there is not part of the
// result.
float Game::GetDuration() const {
    return Time::time() - startTime;
}

// Linear climb from info.min to info.max, then flat. With min 100, max 200 and a ramp of 50
// seconds, t = 25 gives 150 and t = 50 or more gives 200. The ramp length is taken from `speed`,
// not from `info`, so a helmet's curve changes the two ends but not the time between them. A ramp
// of 0 goes straight to the maximum without dividing.
float Game::Speed(float t, const SpeedInfo& info) const {
    if (t < speed.rampUpDuration) return info.min + (info.max - info.min) * t / speed.rampUpDuration;
    return info.max;
}

// ---- What the track reads of the run ----

Character* RunTrackCharacter::character() const {
    return game_.characterHandle_.Get();
}
bool RunTrackCharacter::HasCharacterAndCamera() const {
    return character() && game_.cameraHandle_.IsValid();
}
// With no character the position reads as 0, so the track can ask at any time;
// HasCharacterAndCamera tells a real 0 from a missing runner.
float RunTrackCharacter::CharacterZ() const {
    const Character* c = character();
    return c ? c->z : 0.0f;
}
float RunTrackCharacter::CharacterY() const {
    const Character* c = character();
    return c ? c->height() : 0.0f;
}
float RunTrackCharacter::CameraZ() const {
    const CharacterCamera* cam = game_.cameraHandle_.Get();
    return cam ? cam->position.z : 0.0f;
}
float RunTrackCharacter::CurrentSpeed() const {
    return game_.currentSpeed;
}
void RunTrackCharacter::ClearOnTrackPiece() {
    if (Character* c = character()) c->OnTrackPiece = nullptr;
}

// Forwards to the track's link, so coins and track get the same position and the same fallback of
// 0.
float RunCoinLink::CharacterZ() const {
    return game_.trackCharacter_.CharacterZ();
}
float RunCoinLink::CharacterY() const {
    return game_.trackCharacter_.CharacterY();
}
float RunCoinLink::CameraZ() const {
    return game_.trackCharacter_.CameraZ();
}
float RunCoinLink::CurrentSpeed() const {
    return game_.currentSpeed;
}
float RunCoinLink::LevelSpeed() const {
    return game_.currentLevelSpeed;
}
float RunCoinLink::NormalJumpLength(float speed) const {
    const Character* c = game_.characterHandle_.Get();
    return c ? c->JumpLength(speed, c->jumpHeightNormal) : 0.0f;
}
float RunCoinLink::NormalJumpHeight() const {
    const Character* c = game_.characterHandle_.Get();
    return c ? c->jumpHeightNormal : 0.0f;
}
bool RunCoinLink::IsInFlypackMode() const {
    return game_.IsInFlypackMode();
}
float RunTrackSpeed::MinSpeed() const {
    return game_.speed.min;
}

float RunTrackSpeed::CurrentSpeed() const {
    return game_.currentSpeed;
}

engine::Event<float>& RunCoinLink::SpeedChanged() {
    return game_.OnSpeedChanged;
}

// ---- Creation and frame step ----

void Game::Awake() {
    HasLoaded = true;
    resizeLink_ = engine::Screen::onResize().Connect([this](int, int) { OnScreenResized(); });
    engine::Scene& scene = engine::Scene::Current();
    // Must come before the track and the coin pool are set up: they are given pointers out of
    // `contracts`, and a later replacement would not reach them. Without a RunWiring in the scene
    // the contracts keep their defaults.
    if (const RunWiring* wiring = scene.FindObjectOfType<RunWiring>(true)) contracts = wiring->contracts;
    character_ = scene.FindObjectOfType<Character>(true);
    // The link objects read through this handle and its camera twin rather than through the raw
    // pointers beside them.
    characterHandle_ = engine::Handle<Character>(character_);
    track = Track::Instance();
    trackHandle_ = engine::Handle<Track>(track);
    if (track) {
        track->character = &trackCharacter_;
        track->speed = &trackSpeed_;
        track->spawning = contracts.spawning;
        track->sound = contracts.sound;
        // An empty answer from the profile leaves the track's own tutorial flag as it was.
        if (const std::optional<bool> done = contracts.profile->TutorialCompleted()) track->tutorial = !*done;
    }
    if (!track) engine::Log::Warning("Game: no Track in the scene; the run has no course");
    if (CoinPool* pool = CoinPool::Instance()) {
        pool->SetRun(&coinRun_);
        pool->stats = contracts.stats;
        coinPoolHandle_ = engine::Handle<CoinPool>(pool);
    }
    characterCamera = CharacterCamera::Instance();
    cameraHandle_ = engine::Handle<CharacterCamera>(characterCamera);
    if (characterCamera) {
        // The lens on the camera object is preferred; the scene's main camera is only the fallback
        // further down.
        lens = characterCamera->GetComponent<engine::Camera>();
        cameraAnimation = characterCamera->gameObject()->GetComponentInParent<engine::Animation>();
    }
    if (!lens) lens = engine::Camera::main();
    if (!lens) engine::Log::Warning("Game: no camera in the scene; swipes are not read until one exists");
    running_ = Running::Instance();
    flypack = Flypack::Instance();
    springJump = SpringJump::Instance();
    if (character_) {
        character_->Initialize();
        characterAnimation = character_->gameObject()->GetComponentInChildren<engine::Animation>(true);
        stumbleLink_ = (character_->OnStumble.Connect(
            [this](auto t, auto h, auto v, std::string n) { OnStumble(t, h, v, n); }));
        criticalLink_ =
            (character_->OnCriticalHit.Connect([this](Character::CriticalHitType t) { OnCriticalHit(t); }));
    } else {
        engine::Log::Error("Game: no Character in the scene");
    }
    if (running_) running_->Connect();
    if (track) track->tunnels = running_;
    // Time 0 is the bottom of the curve, which gives the level speed a value before the first
    // Update.
    currentLevelSpeed = Speed(0.0f, currentSpeedInfo);
}

void Game::Start() {
    if (track) track->Restart();
    currentThread.Set(GameIntro());
    // Stepping here puts the main menu up during Start instead of leaving it to the first Update.
    currentThread.Step();
}

void Game::Update() {
    const float dt = Time::deltaTime();
    if (IsRunningOnTutorialTrack()) {
        // The run clock and the speed curve stand still on the tutorial track.
        startTime += dt;
        // Moving both start times by dt keeps the elapsed time fixed: at time 10 with a start of 4
        // it is 6, and after a frame of 0.02 it is 10.02 - 4.02, still 6.
        internalStartTime += dt;
    } else {
        currentLevelSpeed = Speed(Time::time() - internalStartTime, currentSpeedInfo);
    }
    // Stepped after the level speed is worked out, so the state's loop reads this frame's value.
    currentThread.Step();
    // Skipped while no state is current, which is why TopMenu and Intro call it themselves after
    // stopping the attachments.
    if (characterState_) contracts.attachment->Update();
    contracts.stats->UpdatePowerupTimes(dt);
    if (engine::Input::backPressed()) contracts.sdk->OnExit();
}

void Game::OnDestroy() {
    // The sequences here are members that use this object, so they are dropped before the links
    // are undone.
    currentThread.Clear();
    // The track may outlive the controller when the scene is torn down.
    if (Track* t = trackHandle_.Get(); t && t->character == &trackCharacter_) t->character = nullptr;
    // Each pointer is cleared only while it is still the one this controller set; a controller
    // that has since taken over the track or the pool keeps its own.
    if (Track* t = trackHandle_.Get(); t && t->spawning == contracts.spawning) t->spawning = nullptr;
    if (Track* t = trackHandle_.Get(); t && t->speed == &trackSpeed_) t->speed = nullptr;
    if (Track* t = trackHandle_.Get(); t && t->tunnels == running_) t->tunnels = nullptr;
    if (CoinPool* p = coinPoolHandle_.Get(); p && p->run() == &coinRun_) p->SetRun(nullptr);
    if (GameCache().Get() == this) GameCache().Reset();
}

// Installs the state and a fresh loop from its Begin. A null state only stops swipes, taps and
// hits from being delivered: the sequence in currentThread stays where it is.
void Game::ChangeState(CharacterState* state) {
    characterState_ = state;
    if (state) currentThread.Set(state->Begin());
}

// For a state that is to run a given sequence instead of its own Begin.
void Game::ChangeState(CharacterState* state, engine::Sequence thread) {
    characterState_ = state;
    currentThread.Set(std::move(thread));
}

// The first test matters when the scene has no flypack: without it, a null state would equal the
// null flypack and count as flying.
bool Game::IsInFlypackMode() const {
    return characterState_ && characterState_ == flypack;
}

// Returns true when the caller must give up, which reads the opposite way round from a "can start"
// test.
bool Game::RefuseWithoutFlypack(const char* entry) const {
    if (flypack) return false;
    // Switching to a state that does not exist would leave a runner no one steers or kills.
    engine::Log::Warning("Game: ", entry, " refused: there is no flypack state");
    return true;
}

// Leaves headStart and powerType as they are, unlike StartFlypack, and does nothing during a
// flight.
void Game::ActivateJetpack() {
    if (RefuseWithoutFlypack("ActivateJetpack")) return;
    if (!IsInFlypackMode()) ChangeState(flypack);
}

// Both fields are set before the state changes because Flypack::StartFlight reads them to choose
// the speed, the timer and the coin trail. Called in mid-flight, it begins a new flight with a new
// loop.
void Game::StartFlypack() {
    if (RefuseWithoutFlypack("StartFlypack")) return;
    flypack->headStart = false;
    flypack->powerType = PropType::flypack;
    ChangeState(flypack);
}

void Game::PickupFlypack() {
    if (RefuseWithoutFlypack("PickupFlypack")) return;
    StartFlypack();
    contracts.stats->AddFlypackPickups(1);
}

// The first call starts the headstart flight. While headStart is still set, a further call only
// raises OnTurboHeadstartInput and leaves the flight alone.
void Game::Megaheadstart() {
    if (RefuseWithoutFlypack("Megaheadstart")) return;
    if (!flypack->headStart) {
        if (isDead) return;
        flypack->headStart = true;
        flypack->powerType = PropType::headstart2000;
        ChangeState(flypack);
    }
    OnTurboHeadstartInput.Invoke();
}

void Game::StartSpringJump() {
    // A spring taken mid-air from a flight or another spring would fight over the runner.
    if (!springJump || isDead || characterState_ != running_) return;
    ChangeState(springJump);
}

void Game::LayTrackChunks() {
    if (track && character_) track->LayTrackPieces(character_->z);
}

void Game::UpdateMeters() {
    // Rounds to the nearest metre, halves away from zero: with a distancePerMeter of 8, z = 100 is
    // 12.5 and gives 13.
    if (character_) contracts.stats->SetMeters(std::round(character_->z / distancePerMeter));
    // The scoring step belongs to the in-game screen's frame; until the screen drives it, the
    // run takes it right after the metres are updated.
    contracts.stats->CalculateScore();
}

float Game::Aspect() const {
    // Every field of view is degrees divided by the aspect, which frames a portrait phone of any
    // shape alike. On a wide window the same rule would narrow the vertical view until the runner
    // drops below the bottom edge, so from a 3:4 screen on, wider ones keep the 3:4 framing.
    const float a = lens ? lens->aspect() : 1.0f;
    return std::min(a, kWidestFovAspect);
}
// The inverse of SetFieldOfViewDegrees, so tweens can start from the present view in the same
// units they set. Without a lens it answers 60.
float Game::FieldOfViewDegrees() const {
    return lens ? lens->fieldOfView * Aspect() : 60.0f;
}
// Takes degrees before the aspect correction. 43 degrees on a screen of aspect 0.5 sets the lens
// to 86; on one of aspect 1.6 the aspect counts as 0.75 and the lens gets about 57.3.
void Game::SetFieldOfViewDegrees(float degrees) {
    // Remembered even without a lens, because OnScreenResized works the lens out again from it.
    // Until the first call it is not above 0 and a resize leaves the lens alone.
    fovDegrees_ = degrees;
    if (lens) lens->fieldOfView = degrees / Aspect();
}
void Game::OnScreenResized() {
    // The lens reads the new size itself; what it lacks is the field of view for the new shape.
    if (lens && fovDegrees_ > 0.0f) lens->fieldOfView = fovDegrees_ / Aspect();
}

// ---- Lifecycle sequences ----

engine::Sequence Game::GameIntro() {
    contracts.screens->ShowMainMenu();
    // Replaces the sequence that is running this very code; the wait at the end hands control back
    // so that the menu can take over.
    currentThread.Set(TopMenu());
    characterState_ = nullptr;
    co_await engine::NextFrame(); // already replaced: never resumes
}

void Game::StartTopMenu() {
    currentThread.Set(TopMenu());
    characterState_ = nullptr;
}

engine::Sequence Game::TopMenu() {
    IsInGame = false;
    IsInTopMenu = true;
    contracts.sound->SetLoopState(LoopType::ingame);
    contracts.sound->BackgroundSoundChange(true);
    contracts.sky->Init();
    engine::Shader::SetGlobalVector("_Distort", engine::Vector4(0.0f));
    contracts.characterRendering->ResetEffects();
    if (track) track->DeactivateTrackPieces();
    contracts.attachment->StopAllForMenu();
    // Game::Update does not do this without a current state, so the menu does it once, right after
    // the stop.
    contracts.attachment->Update();
    contracts.stats->ClearPowerups();
    contracts.coins->ReleaseFlypackCoins();
    // A flight replaced in mid-air never reaches Flypack::Land, where the flag is cleared after a
    // normal flight.
    if (flypack) flypack->isActive = false;
    // The staging has to be complete before the idle animation starts and the listeners hear that
    // the menu is shown.
    co_await StageMenuSequence();
    if (cameraAnimation) cameraAnimation->CrossFade("menuIdle", 0.1f);
    OnMenuScreenShown().Invoke();
    co_await engine::NextFrame();
}

engine::Sequence Game::StageMenuSequence() {
    if (character_) {
        // Stopped first, so that no coroutine of the character moves it again after it has been
        // placed below.
        character_->StopAllCoroutines();
        contracts.characterRendering->ShowBlobShadow();
        character_->transform().SetPosition({0.0f, 0.68f, 0.0f});
        // Takes the animation from the model in use now, if it has one, since CharacterClipLength
        // and the stumble play through this pointer.
        if (character_->characterModel)
            if (auto* a = character_->characterModel->GetComponent<engine::Animation>())
                characterAnimation = a;
        if (character_->characterRoot)
            character_->characterRoot->SetLocalRotation(engine::QuaternionIdentity);
    }
    contracts.menuAnimation->StartMenuIdle();
    if (characterCamera) {
        // The camera component is switched off so that its own updates do not overwrite the pose
        // set here.
        characterCamera->SetEnabled(false);
        SetFieldOfViewDegrees(43.0f);
        // Read after the character was placed, so the camera is framed on the menu position and
        // not on where the last run ended.
        const engine::Vector3 base = character_ ? character_->transform().position() : engine::Vector3(0.0f);
        characterCamera->transform().SetPosition(base +
                                                 (running_ ? running_->cameraOffset : engine::Vector3(0.0f)));
        characterCamera->transform().SetRotation(engine::Euler(21.5f, 0.0f, 0.0f));
    }
    // Flypack listens here and drops what an interrupted flight left behind: its headstart flag,
    // pickups, coins and disabled collisions.
    OnStageMenuSequence.Invoke();
    contracts.attachment->ResetHelmetForMenu();
    contracts.stats->ClearPowerups();
    contracts.stats->SetPausePowerups(false);
    // Nothing in this body waits, so this statement is what makes it a coroutine that TopMenu can
    // await.
    co_return;
}

void Game::StartNewRun(bool) {
    runStartTime = engine::WallClock::UtcNow();
    contracts.sky->Init();
    startCharacterName = contracts.profile->CurrentCharacterModelName();
    startCharacterTheme = contracts.profile->CurrentThemeIndex();
    IsInTopMenu = false;
    IsInGame = true;
    contracts.sound->SetLoopState(LoopType::start);
    contracts.sound->BackgroundSoundChange(false);
    currentThread.Set(Intro());
    // With no state, swipes and critical hits are ignored until Intro hands over to running_.
    characterState_ = nullptr;
    OnGameStarted().Invoke();
    contracts.stats->SetCharacterDayEventActivated(false);
}

engine::Sequence Game::Intro() {
    contracts.stats->Reset();
    contracts.attachment->StopAll();
    contracts.attachment->Update();
    contracts.sound->SetLoopState(LoopType::ingame);
    contracts.sound->BackgroundSoundChange(false);
    isDead = false;
    if (character_) character_->pickupParticles().ResetCoinEffectOffset();
    // A speed helmet that ended in a death leaves its curve behind (Die stops the tween that would
    // have eased it back): every run starts on the base curve.
    currentSpeedInfo.min = speed.min;
    currentSpeedInfo.max = speed.max;
    currentLevelSpeed = Speed(0.0f, currentSpeedInfo);
    // The clocks start before the intro clip, so off the tutorial track Update already climbs the
    // speed curve while it plays.
    startTime = internalStartTime = Time::time();
    if (character_) character_->Restart();
    contracts.spawning->Restart();
    if (track) {
        track->Restart();
        // Whole before the intro's first frame is drawn: the course under, behind and ahead of the
        // runner (spreading the work over frames showed sky, then bare ground, for a second).
        track->LayTrackPiecesAtOnce(0.0f);
    }
    if (cameraAnimation) {
        // The pan is sped up but not waited for; the length of the intro comes from the introRun
        // clip below.
        if (engine::AnimationState* pan = cameraAnimation->State("startPan")) pan->speed = 1.6f;
        cameraAnimation->Play("startPan");
    }
    contracts.menuAnimation->StopMenuIdle();
    OnIntroRun.Invoke();

    const float T = CharacterClipLength("introRun");
    const float f0 = FieldOfViewDegrees();
    const float f1 = running_ ? running_->cameraFOV : 60.0f;
    float factor = 0.0f;
    while (factor < 1.0f) {
        // Each frame adds its share of the clip: with T = 2 and frames of 0.02 the factor grows by
        // 0.01, about 100 frames in all. A clip of length 0 finishes in one pass.
        factor = T > 0.0f ? factor + Time::deltaTime() / T : 1.0f;
        SetFieldOfViewDegrees(Lerp(f0, f1, factor));
        co_await engine::NextFrame();
    }
    // The last step can pass 1 (0.995 + 0.01, say), so the exact end value is set once more here.
    SetFieldOfViewDegrees(f1);
    // A second reset, so that whatever the stats took in during the intro does not enter the run.
    contracts.stats->Reset();
    isReadyForSlideinPowerups = !IsRunningOnTutorialTrack();
    // Replaces this sequence, yet the lines up to the next wait still run.
    ChangeState(running_);
    contracts.screens->ResetGetBtnPressed();
    co_await engine::NextFrame(); // replaced by the running loop
}

// ---- Death ----

void Game::OnCriticalHit(Character::CriticalHitType type) {
    // No state means menu, intro or already dying, so a body that hits something more while
    // falling neither sounds nor dies again.
    if (!characterState_) return;
    contracts.sound->PlayDieSound(contracts.profile->IsGirl());
    // Only the cliff and the piece have a cause of their own. Stones, barriers and trains all
    // become Hit, which Die answers by starting the trains' autopilot.
    switch (type) {
    case Character::CriticalHitType::FallCliff:
        dieType = DieType::Fall;
        break;
    case Character::CriticalHitType::Piece:
        dieType = DieType::HitPiece;
        break;
    default:
        dieType = DieType::Hit;
        break;
    }
    // What follows is up to the state. Flypack does not override the handler, so a hit in flight
    // has no effect beyond the sound and dieType.
    characterState_->HandleCriticalHit(dieType);
}

void Game::OnStumble(Character::StumbleType, Character::StumbleHorizontalHit, Character::StumbleVerticalHit,
                     const std::string&) {
    // The character raises its stumble before marking itself, so isStumbling here means a
    // stumble was already running: the second one kills.
    if (character_ && character_->isStumbling && characterState_) StartCoroutine(StumbleDeathSequence());
}

engine::Sequence Game::StumbleDeathSequence() {
    currentSpeed = speed.min;
    co_await engine::WaitSeconds(0.2f);
    // Checked again after the wait: within those 0.2 seconds the runner may have taken off, left
    // the game or lost its state.
    if (!IsInFlypackMode() && IsInGame) {
        if (characterAnimation) characterAnimation->CrossFade("stumble", 0.2f);
        if (characterState_) {
            dieType = DieType::Stumble;
            // Goes straight to the state, because OnCriticalHit would play the die sound and has
            // no hit type that maps to Stumble.
            characterState_->HandleCriticalHit(DieType::Stumble);
        }
    }
}

// Settles a fatal hit in a fixed order: helmet, god mode, tutorial checkpoint, real death. The
// first three return before isDead is set, so the run's end is neither announced nor timed.
void Game::Die() {
    IGameStats& stats = *contracts.stats;
    ICharacterAttachmentCollection& att = *contracts.attachment;
    if (att.IsActive(AttachmentKind::helmet)) {
        // The helmet absorbs the crash and the run goes on (before god mode: the helmet's saves
        // are the game's own, not the tester's).
        att.RequestStop(AttachmentKind::helmet, StopFlag::Stop);
        // A stumble left running would make the next one fatal in OnStumble, right after the
        // helmet saved the runner.
        if (character_ && character_->isStumbling) character_->StopStumble();
        stats.RemoveHoverHelmPowerup();
        dieType = DieType::None;
        return;
    }
    if (godMode) {
        // Traversal tests and demos: the crash is counted and the run goes on.
        ++godSaves;
        engine::Log::Info("god mode: the run goes on after ", engine::EnumName(dieType));
        if (character_ && character_->isStumbling) character_->StopStumble();
        dieType = DieType::None;
        return;
    }
    if (IsRunningOnTutorialTrack()) {
        // Further hits on the way back to the checkpoint must not start a second return.
        if (!goingBackToCheckpoint) StartCoroutine(BackToCheckPointSequence());
        return;
    }
    if (att.IsActive(AttachmentKind::shield)) {
        // The shield never saves from a critical hit; it only ends.
        att.RequestStop(AttachmentKind::shield, StopFlag::Abort);
        stats.RemoveShieldPowerup();
    }
    if (character_ && character_->isStumbling) character_->StopStumble();
    // Held until Revive or the menu staging releases them.
    stats.SetPausePowerups(true);
    isDead = true;
    // A fall or a HitPiece death leaves the trains and moving coins as they are.
    if (dieType == DieType::Hit || dieType == DieType::Stumble) {
        contracts.trains->ActivateAutoPilot();
        MovingCoin::ActivateAutoPilot();
        if (dieType == DieType::Stumble) contracts.characterRendering->StumbleDeath();
    }
    // Stored before OnGameEnded is raised, so its listeners can already read the length of this
    // run.
    stats.SetDuration(Time::time() - startTime);
    OnGameEnded().Invoke();
    // Ends this object's tweens and waits, among them a speed helmet's easing. It comes after
    // OnGameEnded, so coroutines that listeners start on this object end here as well.
    StopAllCoroutines();
    currentThread.Set(SwitchToDieStateWhenGrounded());
    characterState_ = nullptr;
}

engine::Sequence Game::SwitchToDieStateWhenGrounded() {
    // The running loop is gone, so gravity has to be applied here for a runner who died in the
    // air. The height limit ends the wait for one who fell where there is no ground to land on.
    while (character_ && character_->characterController && !character_->characterController->isGrounded() &&
           character_->height() > -66.0f) {
        character_->MoveWithGravity();
        co_await engine::NextFrame();
    }
    currentThread.Set(DieSequence());
    characterState_ = nullptr;
}

engine::Sequence Game::DieSequence() {
    const float wait = Time::time() + waitTimeBeforeScreen;
    // For half a second releases are not looked at, so a finger lifted from the last swipe does
    // not count as a wish to skip.
    const float skip = Time::time() + 0.5f;
    while (Time::time() < skip)
        co_await engine::NextFrame();
    // Whole seconds, rounded down: 12.9 counts as 12. It is read after the fall and the half
    // second, so it can exceed the duration stored by Die.
    contracts.tasks->PlayerDidThis(TaskTarget::TimeDeath,
                                   static_cast<int>(std::floor(Time::time() - startTime)));
    contracts.screens->QueuePopup("SaveMePopup");
    auto released = [] {
        using engine::Input;
        if (Input::GetMouseButtonUp(0)) return true;
        if (Input::touchCount() == 0) return false;
        const engine::TouchPhase p = Input::GetTouch(0).phase;
        return p == engine::TouchPhase::Ended || p == engine::TouchPhase::Canceled;
    };
    while (Time::time() < wait && !released())
        co_await engine::NextFrame();
}

// Picks the run up where it ended: unlike Intro, it resets neither the stats, the track nor the
// clocks.
void Game::Revive() {
    if (character_ && character_->isStumbling) character_->StopStumble();
    contracts.stats->SetPausePowerups(false);
    IsInGame = true;
    // Done before the state changes, so nothing started while the runner was dead carries on into
    // the revived run.
    StopAllCoroutines();
    ChangeState(running_);
    isDead = false;
    dieType = DieType::None;
}

engine::Sequence Game::SkipRevive() {
    co_await engine::WaitSeconds(0.1f);
    currentThread.Set(TopMenu());
    characterState_ = nullptr;
    StartCoroutine(DelayGameOverScreen());
}

engine::Sequence Game::DelayGameOverScreen() {
    // The wait keeps the game over screen out of the frame in which SkipRevive switches to the
    // menu.
    co_await engine::NextFrame();
    contracts.screens->GameOverTriggered();
}

engine::Sequence Game::BackToCheckPointSequence() {
    goingBackToCheckpoint = true;
    // Without a state, no swipe or hit reaches the runner while it is being taken back.
    ChangeState(nullptr);
    co_await engine::WaitSeconds(backToCheckpointDelayTime);
    // The player may have left for the menu during the delay; then only the flag is cleared, so
    // that a later tutorial crash can start a new return.
    if (IsInGame && character_) {
        character_->SetBackToCheckPoint(backToCheckpointZoomTime);
        // Waits as long as the character was given for the move, so goingBackToCheckpoint covers
        // all of it.
        co_await engine::WaitSeconds(backToCheckpointZoomTime);
    }
    goingBackToCheckpoint = false;
}

// ---- Speed and pause ----

void Game::ActivateHighSpeed(const std::string& type) {
    // Any other name keeps the curve and view that were selected last.
    if (type == "highSpeedhelm") {
        selectedHelmSpeedInfo = highSpeedInfo;
        selectedHelmSpeedFOV = highSpeedFOV;
    } else if (type == "speedhelm") {
        selectedHelmSpeedInfo = hotrodSpeedInfo;
        selectedHelmSpeedFOV = speedFOV;
    }
    const float start = FieldOfViewDegrees();
    const float end = (running_ ? running_->cameraFOV : 60.0f) + selectedHelmSpeedFOV;
    // Slides both ends of the speed curve from the base to the helmet's: a base minimum of 110 and
    // a helmet minimum of 160 give 135 at t = 0.5. The listeners get the speed that the shifted
    // curve has at the present run time, so the change is gradual.
    engine::myTween::To(*this, trasitionTime, [this, start, end](float t) {
        currentSpeedInfo.min = Lerp(speed.min, selectedHelmSpeedInfo.min, t);
        currentSpeedInfo.max = Lerp(speed.max, selectedHelmSpeedInfo.max, t);
        OnSpeedChanged.Invoke(Speed(Time::time() - internalStartTime, currentSpeedInfo));
        SetFieldOfViewDegrees(Lerp(start, end, t));
    });
}

void Game::DeactivateHighSpeed() {
    const float start = FieldOfViewDegrees();
    const float end = running_ ? running_->cameraFOV : 60.0f;
    engine::myTween::To(*this, trasitionTime, [this, start, end](float t) {
        const bool flying = characterState_ && (characterState_ == running_ || characterState_ == flypack);
        // Outside running and flypack nothing is eased: the base curve and the normal view are set
        // at once, and listeners are told the speed at time 0.
        if (!flying) {
            currentSpeedInfo.min = speed.min;
            currentSpeedInfo.max = speed.max;
            OnSpeedChanged.Invoke(Speed(0.0f, currentSpeedInfo));
            SetFieldOfViewDegrees(end);
            return;
        }
        currentSpeedInfo.min = Lerp(selectedHelmSpeedInfo.min, speed.min, t);
        currentSpeedInfo.max = Lerp(selectedHelmSpeedInfo.max, speed.max, t);
        OnSpeedChanged.Invoke(Speed(Time::time() - internalStartTime, currentSpeedInfo));
        SetFieldOfViewDegrees(Lerp(start, end, t));
    });
}

// The two flags keep a player's pause apart from an ad's, so OnAdClosed can tell them apart, while
// the time scale is shared. Here ingameTouchDetection means that an ad is holding the game.
void Game::TriggerPause(bool pauseGame, bool ad) {
    if (ad)
        ingameTouchDetection = pauseGame;
    else
        _paused = pauseGame;
    Time::SetTimeScale(pauseGame ? 0.0f : 1.0f);
    OnPauseChange.Invoke(pauseGame);
}

// ---- Input ----

engine::Vector3 Game::ScreenToWorld(const engine::Vector3& screen) const {
    return lens ? lens->ScreenToWorldPoint(screen) : screen;
}

SwipeDir Game::AnalyzeSwipe(const Swipe& s) const {
    return SwipeDetector::Analyze(
        s, [this](const engine::Vector3& p) { return ScreenToWorld(p); }, swipe.distanceMin);
}

void Game::HandleControls() {
    using engine::Input;
    if (_paused || _unHandlable) return;
    // Keys and pad buttons by the player's bindings; the d-pad and the left stick always give the
    // four directions (the stick presses once per push). Touches are untouched.
    const ControlBindings& bind = contracts.options->Bindings();
    // One direction a frame at most, tested in the order up, down, left, right: jump and left
    // pressed together give a jump.
    SwipeDir key = SwipeDir::None;
    if (bind.Pressed(ControlAction::jump) || Input::GetPadButtonDown(engine::PadButton::DPadUp))
        key = SwipeDir::Up;
    else if (bind.Pressed(ControlAction::roll) || Input::GetPadButtonDown(engine::PadButton::DPadDown))
        key = SwipeDir::Down;
    else if (bind.Pressed(ControlAction::left) || Input::GetPadButtonDown(engine::PadButton::DPadLeft))
        key = SwipeDir::Left;
    else if (bind.Pressed(ControlAction::right) || Input::GetPadButtonDown(engine::PadButton::DPadRight))
        key = SwipeDir::Right;
    if (key != SwipeDir::None) HandleSwipe(key);
    // The helmet control, as a double tap on the glass.
    if (bind.Pressed(ControlAction::helmet) && characterState_) characterState_->HandleDoubleTap();

    // Without a lens there is no world distance to measure a swipe by.
    if (Input::touchCount() == 0 || !lens) return;
    const engine::Touch& touch = Input::GetTouch(0);
    // Cleared at the start of each touch, so a swipe made by the previous one does not spoil this
    // tap.
    if (touch.phase == engine::TouchPhase::Began) touchSwiped_ = false;
    const SwipeDir dir = currentSwipe.Update(
        touch, Time::time(), [this](const engine::Vector3& p) { return ScreenToWorld(p); },
        swipe.distanceMin);
    if (dir != SwipeDir::None) {
        touchSwiped_ = true;
        HandleSwipe(dir);
    }
    // Two taps (touches that made no swipe) within the double-tap time: the helmet control.
    if (touch.phase == engine::TouchPhase::Ended && characterState_) {
        if (touchSwiped_) {
            // A time far in the past: a swipe between two taps keeps them from pairing.
            lastTapTime_ = -1000.0f;
        } else if (Time::time() - lastTapTime_ <= swipe.doubleTapDuration) {
            // Also forgotten after a double tap, so a third quick tap starts a new pair instead of
            // triggering the helmet again. With a limit of 0.3, taps ending at 10.0, 10.2 and 10.4
            // give one double tap, at 10.2.
            lastTapTime_ = -1000.0f;
            characterState_->HandleDoubleTap();
        } else {
            lastTapTime_ = Time::time();
        }
    }
}

void Game::HandleSwipe(SwipeDir dir) {
    if (!characterState_) return;
    // Raised before the state acts, and only while there is a state to act.
    OnSwipe.Invoke(dir);
    characterState_->HandleSwipe(dir);
}

float Game::CharacterClipLength(const std::string& name) const {
    const engine::AnimationState* s = characterAnimation ? characterAnimation->State(name) : nullptr;
    // A missing clip counts as one second, so the intro still has a length to run its view change
    // over.
    return s ? s->length() : 1.0f;
}

// ---- Advertisements ----

void Game::OnEnable() {
    adLink_ = contracts.ads->OnAdEvent().Connect(
        [this](AdEventType type, int placement, const std::string&) { OnAdEvent(type, placement); });
}

void Game::OnDisable() {
    // OnEnable makes the link anew, so ad events reach the controller only while it is enabled.
    adLink_.Disconnect();
}

void Game::OnAdEvent(AdEventType type, int placement) {
    switch (type) {
    case AdEventType::RewardAdOpen:
        OnRewardedAdOpened();
        return;
    case AdEventType::RewardAdShowFinished:
        OnRewardedAdFinished(placement);
        return;
    case AdEventType::RewardAdClosed:
        OnRewardedAdClosed(placement);
        return;
    case AdEventType::AdClosed:
        OnAdClosed();
        return;
    case AdEventType::AdLoaded:
    case AdEventType::RewardAdLoaded:
        return;
    }
}

void Game::OnRewardedAdOpened() {
    // On a phone the SDK's activity covers the game and its frames stop; here the frames go on
    // under the video, so the run's clock (and the revive offer's) is held instead.
    if (IsInGame.Get()) TriggerPause(true, true);
}

void Game::OnRewardedAdFinished(int placement) {
    // Placement 2 revives the runner, 1 grants keys and 0 grants coins; another number grants
    // nothing, but the game still resumes below.
    if (placement == 2)
        contracts.saveMe->ReviveGameSuc();
    else if (placement == 1)
        contracts.freeRewards->RewardedVideoWatched(FreeRewardType::viewkeys);
    else if (placement == 0)
        contracts.freeRewards->RewardedVideoWatched(FreeRewardType::viewcoins);
    OnAdClosed();
}

void Game::OnRewardedAdClosed(int placement) {
    if (placement != 2) return;
    contracts.sound->ApplySoundOption();
    contracts.saveMe->Gameover();
}

void Game::OnAdClosed() {
    // A player's own pause outlives the ad.
    if (!_paused && ingameTouchDetection) TriggerPause(false, true);
    contracts.sound->ApplySoundOption();
}

} // namespace game
