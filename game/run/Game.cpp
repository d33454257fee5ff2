#include "game/run/Game.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/sequence/myTween.h"
#include "game/run/CharacterCamera.h"
#include "game/run/Running.h"
#include "game/track/CoinPool.h"
#include "game/track/MovingCoin.h"

#include <cmath>

// Sections: Instance and events / What the track reads of the run / Creation and frame step / Lifecycle
// sequences / Death / Speed and pause / Input / Advertisements

namespace game {

using engine::Time;
using engine::Mathf::Lerp;

// ---- Instance and events ----

bool Game::HasLoaded = false;

namespace {
engine::Handle<Game>& Cache() {
    static engine::Handle<Game> h;
    return h;
}
struct StaticEvents {
    engine::Event<> started, ended, menuShown;
};
StaticEvents& Statics() {
    static StaticEvents s;
    static const bool registered = [] {
        engine::RegisterSingletonReset([] {
            Game::HasLoaded = false;
            Cache().Reset();
            Statics().started.Clear();
            Statics().ended.Clear();
            Statics().menuShown.Clear();
        });
        return true;
    }();
    (void)registered;
    return s;
}
const bool kStaticsRegistered = (Statics(), true);

const bool kRegistered = engine::ComponentRegistry::Declare<Game>("Game")
                             .Field("distancePerMeter", &Game::distancePerMeter)
                             .Field("highSpeedFOV", &Game::highSpeedFOV)
                             .Field("speedFOV", &Game::speedFOV)
                             .Field("trasitionTime", &Game::trasitionTime)
                             .Field("backToCheckpointDelayTime", &Game::backToCheckpointDelayTime)
                             .Field("backToCheckpointZoomTime", &Game::backToCheckpointZoomTime)
                             .Field("waitTimeBeforeScreen", &Game::waitTimeBeforeScreen)
                             .Setter<std::vector<float>>("speed",
                                                         [](Game& g, const std::vector<float>& v) {
                                                             if (v.size() == 3) g.speed = {v[0], v[1], v[2]};
                                                         })
                             .Setter<std::vector<float>>("highSpeedInfo",
                                                         [](Game& g, const std::vector<float>& v) {
                                                             if (v.size() == 3)
                                                                 g.highSpeedInfo = {v[0], v[1], v[2]};
                                                         })
                             .Setter<std::vector<float>>("hotrodSpeedInfo",
                                                         [](Game& g, const std::vector<float>& v) {
                                                             if (v.size() == 3)
                                                                 g.hotrodSpeedInfo = {v[0], v[1], v[2]};
                                                         })
                             .Setter<std::vector<float>>("swipe", [](Game& g, const std::vector<float>& v) {
                                 if (v.size() == 2) g.swipe = {v[0], v[1]};
                             });
} // namespace

Game* Game::Instance() {
    return engine::FindSceneInstance(Cache());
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

float Game::GetDuration() const {
    return Time::time() - startTime;
}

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
void RunTrackCharacter::ClearOnTrackPiece() {
    if (Character* c = character()) c->OnTrackPiece = nullptr;
}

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
engine::Event<float>& RunCoinLink::SpeedChanged() {
    return game_.OnSpeedChanged;
}

// ---- Creation and frame step ----

void Game::Awake() {
    HasLoaded = true;
    engine::Scene& scene = engine::Scene::Current();
    character_ = scene.FindObjectOfType<Character>(true);
    characterHandle_ = engine::Handle<Character>(character_);
    track = Track::Instance();
    trackHandle_ = engine::Handle<Track>(track);
    if (track)
        track->character = &trackCharacter_;
    else
        engine::Log::Warning("Game: no Track in the scene; the run has no course");
    if (CoinPool* pool = CoinPool::Instance()) {
        pool->SetRun(&coinRun_);
        coinPoolHandle_ = engine::Handle<CoinPool>(pool);
    }
    characterCamera = CharacterCamera::Instance();
    cameraHandle_ = engine::Handle<CharacterCamera>(characterCamera);
    if (characterCamera) {
        lens = characterCamera->GetComponent<engine::Camera>();
        cameraAnimation = characterCamera->gameObject()->GetComponentInParent<engine::Animation>();
    }
    if (!lens) lens = engine::Camera::main();
    if (!lens) engine::Log::Warning("Game: no camera in the scene; swipes are not read until one exists");
    running_ = Running::Instance();
    if (character_) {
        character_->Initialize();
        characterAnimation = character_->gameObject()->GetComponentInChildren<engine::Animation>(true);
        stumbleLink_ =
            Link(character_, character_->OnStumble.Connect(
                                 [this](auto t, auto h, auto v, std::string n) { OnStumble(t, h, v, n); }));
        criticalLink_ = Link(character_, character_->OnCriticalHit.Connect(
                                             [this](Character::CriticalHitType t) { OnCriticalHit(t); }));
    } else {
        engine::Log::Error("Game: no Character in the scene");
    }
    if (running_) running_->Connect();
    currentLevelSpeed = Speed(0.0f, currentSpeedInfo);
}

void Game::Start() {
    if (track) track->Restart();
    currentThread.Set(GameIntro());
    currentThread.Step();
}

void Game::Update() {
    const float dt = Time::deltaTime();
    if (IsRunningOnTutorialTrack()) {
        // The run clock and the speed curve stand still on the tutorial track.
        startTime += dt;
        internalStartTime += dt;
    } else {
        currentLevelSpeed = Speed(Time::time() - internalStartTime, currentSpeedInfo);
    }
    currentThread.Step();
    if (characterState_) RunServices::attachments().Update();
    RunServices::stats().UpdatePowerupTimes(dt);
    if (engine::Input::backPressed()) RunServices::Call("ExitPrompt");
}

void Game::OnDestroy() {
    currentThread.Clear();
    // The track may outlive the controller when the scene is torn down.
    if (Track* t = trackHandle_.Get(); t && t->character == &trackCharacter_) t->character = nullptr;
    if (CoinPool* p = coinPoolHandle_.Get(); p && p->run() == &coinRun_) p->SetRun(nullptr);
    if (Cache().Get() == this) Cache().Reset();
}

void Game::ChangeState(CharacterState* state) {
    characterState_ = state;
    if (state) currentThread.Set(state->Begin());
}

void Game::ChangeState(CharacterState* state, engine::Sequence thread) {
    characterState_ = state;
    currentThread.Set(std::move(thread));
}

bool Game::RefuseWithoutFlypack(const char* entry) const {
    if (flypack.state) return false;
    // Switching to a state that does not exist would leave a runner no one steers or kills.
    engine::Log::Warning("Game: ", entry, " refused: there is no flypack state");
    return true;
}

void Game::ActivateJetpack() {
    if (RefuseWithoutFlypack("ActivateJetpack")) return;
    if (!IsInFlypackMode()) ChangeState(flypack.state);
}

void Game::StartFlypack() {
    if (RefuseWithoutFlypack("StartFlypack")) return;
    flypack.headStart = false;
    flypack.powerType = PropType::flypack;
    ChangeState(flypack.state);
}

void Game::PickupFlypack() {
    if (RefuseWithoutFlypack("PickupFlypack")) return;
    StartFlypack();
    ++RunServices::stats().flypackPickups;
}

void Game::Megaheadstart() {
    if (RefuseWithoutFlypack("Megaheadstart")) return;
    if (!flypack.headStart) {
        if (isDead) return;
        flypack.headStart = true;
        flypack.powerType = PropType::headstart2000;
        ChangeState(flypack.state);
    }
    OnTurboHeadstartInput.Invoke();
}

void Game::LayTrackChunks() {
    if (track && character_) track->LayTrackPieces(character_->z);
}

void Game::UpdateMeters() {
    if (character_)
        RunServices::stats().meters = static_cast<int>(std::lround(character_->z / distancePerMeter));
}

float Game::FieldOfView() const {
    return lens ? lens->fieldOfView : 60.0f;
}
void Game::SetFieldOfView(float f) {
    if (lens) lens->fieldOfView = f;
}

// ---- Lifecycle sequences ----

engine::Sequence Game::GameIntro() {
    RunServices::Call("ShowMainMenu");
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
    RunServices::Call("Loop ingame");
    RunServices::Call("Background 1");
    RunServices::Call("Sky Reinit");
    RunServices::Call("Shader _Distort zero");
    RunServices::Call("CharacterRendering ResetEffects");
    if (track) track->DeactivateTrackPieces();
    RunServices::attachments().StopAllForMenu();
    RunServices::attachments().Update();
    RunServices::stats().ClearPowerups();
    RunServices::Call("Coins ReleaseFlypackCoins");
    flypack.isActive = false;
    co_await StageMenuSequence();
    if (cameraAnimation) cameraAnimation->CrossFade("menuIdle", 0.1f);
    OnMenuScreenShown().Invoke();
    co_await engine::NextFrame();
}

engine::Sequence Game::StageMenuSequence() {
    if (character_) {
        character_->StopAllCoroutines();
        RunServices::Call("BlobShadow Show");
        character_->transform().SetPosition({0.0f, 0.68f, 0.0f});
        if (character_->characterModel)
            if (auto* a = character_->characterModel->GetComponent<engine::Animation>())
                characterAnimation = a;
        if (character_->characterRoot)
            character_->characterRoot->SetLocalRotation(engine::QuaternionIdentity);
    }
    RunServices::Call("MenuIdle Start");
    if (characterCamera) {
        characterCamera->SetEnabled(false);
        SetFieldOfView(43.0f / Aspect());
        const engine::Vector3 base = character_ ? character_->transform().position() : engine::Vector3(0.0f);
        characterCamera->transform().SetPosition(base +
                                                 (running_ ? running_->cameraOffset : engine::Vector3(0.0f)));
        characterCamera->transform().SetRotation(engine::Euler(21.5f, 0.0f, 0.0f));
    }
    OnStageMenuSequence.Invoke();
    RunAttachment& helmet = RunServices::attachments().helmet;
    helmet.isActive = false;
    helmet.isInCooldown = false;
    helmet.isAllowed = true;
    RunServices::stats().ClearPowerups();
    RunServices::stats().pausePowerups = false;
    co_return;
}

void Game::StartNewRun(bool) {
    runStartTime = engine::WallClock::UtcNow();
    RunServices::Call("Sky Reinit");
    startCharacterName = RunServices::currentCharacterModel;
    startCharacterTheme = RunServices::currentTheme;
    IsInTopMenu = false;
    IsInGame = true;
    RunServices::Call("Loop start");
    RunServices::Call("Background 0");
    currentThread.Set(Intro());
    characterState_ = nullptr;
    OnGameStarted().Invoke();
    RunServices::stats().characterDay = false;
}

engine::Sequence Game::Intro() {
    RunStats& stats = RunServices::stats();
    stats.Reset();
    RunServices::attachments().StopAll();
    RunServices::attachments().Update();
    RunServices::Call("Loop ingame");
    RunServices::Call("Background 0");
    isDead = false;
    RunServices::Call("CoinEffect ResetOffset");
    // A speed helmet that ended in a death leaves its curve behind (Die stops the tween that would
    // have eased it back): every run starts on the base curve.
    currentSpeedInfo.min = speed.min;
    currentSpeedInfo.max = speed.max;
    currentLevelSpeed = Speed(0.0f, currentSpeedInfo);
    startTime = internalStartTime = Time::time();
    if (character_) character_->Restart();
    RunServices::Call("Spawn Restart");
    if (track) {
        track->Restart();
        // Whole before the intro's first frame is drawn: the course under, behind and ahead of the
        // runner (spreading the work over frames showed sky, then bare ground, for a second).
        track->LayTrackPiecesAtOnce(0.0f);
    }
    if (cameraAnimation) {
        if (engine::AnimationState* pan = cameraAnimation->State("startPan")) pan->speed = 1.6f;
        cameraAnimation->Play("startPan");
    }
    RunServices::Call("MenuIdle Stop");
    OnIntroRun.Invoke();

    const float T = CharacterClipLength("introRun");
    const float f0 = FieldOfView();
    const float f1 = (running_ ? running_->cameraFOV : 60.0f) / Aspect();
    float factor = 0.0f;
    while (factor < 1.0f) {
        factor = T > 0.0f ? factor + Time::deltaTime() / T : 1.0f;
        SetFieldOfView(Lerp(f0, f1, factor));
        co_await engine::NextFrame();
    }
    SetFieldOfView(f1);
    stats.Reset();
    isReadyForSlideinPowerups = !IsRunningOnTutorialTrack();
    ChangeState(running_);
    RunServices::isGetBtnPressed = false;
    co_await engine::NextFrame(); // replaced by the running loop
}

// ---- Death ----

void Game::OnCriticalHit(Character::CriticalHitType type) {
    if (!characterState_) return;
    RunServices::Call(RunServices::femaleCharacter ? "DieSound 0" : "DieSound 1");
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
    if (!IsInFlypackMode() && IsInGame) {
        if (characterAnimation) characterAnimation->CrossFade("stumble", 0.2f);
        if (characterState_) {
            dieType = DieType::Stumble;
            characterState_->HandleCriticalHit(DieType::Stumble);
        }
    }
}

void Game::Die() {
    if (godMode) {
        // Traversal tests and demos: the crash is counted and the run goes on.
        ++godSaves;
        engine::Log::Info("god mode: the run goes on after ", engine::EnumName(dieType));
        if (character_ && character_->isStumbling) character_->StopStumble();
        dieType = DieType::None;
        return;
    }
    RunStats& stats = RunServices::stats();
    RunAttachments& att = RunServices::attachments();
    if (att.helmet.isActive) {
        // The helmet absorbs the crash and the run goes on.
        att.helmet.stop = RunStopFlag::Stop;
        if (character_ && character_->isStumbling) character_->StopStumble();
        stats.RemoveHoverHelmPowerup();
        return;
    }
    if (IsRunningOnTutorialTrack()) {
        if (!goingBackToCheckpoint) StartCoroutine(BackToCheckPointSequence());
        return;
    }
    if (att.shield.isActive) {
        // The shield never saves from a critical hit; it only ends.
        att.shield.stop = RunStopFlag::Abort;
        stats.RemoveShieldPowerup();
    }
    if (character_ && character_->isStumbling) character_->StopStumble();
    stats.pausePowerups = true;
    isDead = true;
    if (dieType == DieType::Hit || dieType == DieType::Stumble) {
        RunServices::Call("Trains Autopilot");
        MovingCoin::ActivateAutoPilot();
        if (dieType == DieType::Stumble) RunServices::Call("CharacterRendering StumbleDeath");
    }
    stats.duration = Time::time() - startTime;
    OnGameEnded().Invoke();
    StopAllCoroutines();
    currentThread.Set(SwitchToDieStateWhenGrounded());
    characterState_ = nullptr;
}

engine::Sequence Game::SwitchToDieStateWhenGrounded() {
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
    const float skip = Time::time() + 0.5f;
    while (Time::time() < skip)
        co_await engine::NextFrame();
    RunServices::Call("Mission TimeDeath " +
                      std::to_string(static_cast<int>(std::floor(Time::time() - startTime))));
    RunServices::Call("QueuePopup SaveMePopup");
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

void Game::Revive() {
    if (character_ && character_->isStumbling) character_->StopStumble();
    RunServices::stats().pausePowerups = false;
    IsInGame = true;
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
    co_await engine::NextFrame();
    RunServices::Call("GameOverTriggered");
}

engine::Sequence Game::BackToCheckPointSequence() {
    goingBackToCheckpoint = true;
    ChangeState(nullptr);
    co_await engine::WaitSeconds(backToCheckpointDelayTime);
    if (IsInGame && character_) {
        character_->SetBackToCheckPoint(backToCheckpointZoomTime);
        co_await engine::WaitSeconds(backToCheckpointZoomTime);
    }
    goingBackToCheckpoint = false;
}

// ---- Speed and pause ----

void Game::ActivateHighSpeed(const std::string& type) {
    if (type == "highSpeedhelm") {
        selectedHelmSpeedInfo = highSpeedInfo;
        selectedHelmSpeedFOV = highSpeedFOV;
    } else if (type == "speedhelm") {
        selectedHelmSpeedInfo = hotrodSpeedInfo;
        selectedHelmSpeedFOV = speedFOV;
    }
    const float start = FieldOfView();
    const float end = ((running_ ? running_->cameraFOV : 60.0f) + selectedHelmSpeedFOV) / Aspect();
    engine::myTween::To(*this, trasitionTime, [this, start, end](float t) {
        currentSpeedInfo.min = Lerp(speed.min, selectedHelmSpeedInfo.min, t);
        currentSpeedInfo.max = Lerp(speed.max, selectedHelmSpeedInfo.max, t);
        OnSpeedChanged.Invoke(Speed(Time::time() - internalStartTime, currentSpeedInfo));
        SetFieldOfView(Lerp(start, end, t));
    });
}

void Game::DeactivateHighSpeed() {
    const float start = FieldOfView();
    const float end = (running_ ? running_->cameraFOV : 60.0f) / Aspect();
    engine::myTween::To(*this, trasitionTime, [this, start, end](float t) {
        const bool flying =
            characterState_ && (characterState_ == running_ || characterState_ == flypack.state);
        if (!flying) {
            currentSpeedInfo.min = speed.min;
            currentSpeedInfo.max = speed.max;
            OnSpeedChanged.Invoke(Speed(0.0f, currentSpeedInfo));
            SetFieldOfView(end);
            return;
        }
        currentSpeedInfo.min = Lerp(selectedHelmSpeedInfo.min, speed.min, t);
        currentSpeedInfo.max = Lerp(selectedHelmSpeedInfo.max, speed.max, t);
        OnSpeedChanged.Invoke(Speed(Time::time() - internalStartTime, currentSpeedInfo));
        SetFieldOfView(Lerp(start, end, t));
    });
}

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
    using engine::KeyCode;
    if (_paused || _unHandlable) return;
    // Desktop convenience: arrows and WASD give the four directions, touches are untouched.
    SwipeDir key = SwipeDir::None;
    if (Input::GetKeyDown(KeyCode::UpArrow) || Input::GetKeyDown(KeyCode::W))
        key = SwipeDir::Up;
    else if (Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::S))
        key = SwipeDir::Down;
    else if (Input::GetKeyDown(KeyCode::LeftArrow) || Input::GetKeyDown(KeyCode::A))
        key = SwipeDir::Left;
    else if (Input::GetKeyDown(KeyCode::RightArrow) || Input::GetKeyDown(KeyCode::D))
        key = SwipeDir::Right;
    if (key != SwipeDir::None) HandleSwipe(key);

    // Without a lens there is no world distance to measure a swipe by.
    if (Input::touchCount() == 0 || !lens) return;
    const SwipeDir dir = currentSwipe.Update(
        Input::GetTouch(0), Time::time(), [this](const engine::Vector3& p) { return ScreenToWorld(p); },
        swipe.distanceMin);
    if (dir != SwipeDir::None) HandleSwipe(dir);
}

void Game::HandleSwipe(SwipeDir dir) {
    if (!characterState_) return;
    OnSwipe.Invoke(dir);
    characterState_->HandleSwipe(dir);
}

float Game::CharacterClipLength(const std::string& name) const {
    const engine::AnimationState* s = characterAnimation ? characterAnimation->State(name) : nullptr;
    return s ? s->length() : 1.0f;
}

// ---- Advertisements ----

void Game::OnRewardedAdFinished(int placement) {
    if (placement == 2)
        RunServices::Call("SaveMe ReviveGameSuc");
    else if (placement == 1)
        RunServices::Call("FreeReward 4");
    else if (placement == 0)
        RunServices::Call("FreeReward 3");
    OnAdClosed();
}

void Game::OnRewardedAdClosed(int placement) {
    if (placement != 2) return;
    RunServices::audioVolume = RunServices::soundOption ? 1.0f : 0.0f;
    RunServices::Call("SaveMe Gameover");
}

void Game::OnAdClosed() {
    // A player's own pause outlives the ad.
    if (!_paused && ingameTouchDetection) TriggerPause(false, true);
    RunServices::audioVolume = RunServices::soundOption ? 1.0f : 0.0f;
}

} // namespace game
