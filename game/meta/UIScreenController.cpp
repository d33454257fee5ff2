/*
 * Moves the player between screens and popups, each loaded once from its resource file and then
 * cached. Screens form a stack whose last name is the visible one; popups form a queue whose first
 * name is the visible one, and the back key goes to a popup before a screen. Navigation ends in
 * ShowTop or ActivateNextPopup, which show the object and tell the listeners. Awake has to run
 * before anything is loaded, because it makes the anchors that loaded objects hang from.
 */
#include "game/meta/UIScreenController.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/ui/UIWidget.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/ShopScreens.h"

#include <algorithm>

namespace game {
namespace {
constexpr const char* kScreens = "UI/Screens/";
constexpr const char* kPopups = "UI/Popups/";
constexpr const char* kCelebrationPopup = "CelebrationPopup";
constexpr const char* kGameover = "GameoverUI";
// Roots draw in depth order: the shared background, then screens, then popups, each popup above
// the one it covers.
constexpr int kBackgroundDepth = -10;
constexpr int kPopupDepth = 100;

// Loads the text just to learn whether the resource exists, so the resource folders themselves
// decide which names are screens and which are popups.
bool HasResource(const std::string& path) {
    return engine::Resources::LoadText(path).has_value();
}
UIScreenController* g_screenController = nullptr;
} // namespace

// Looks the controller up in the scene when Awake has not set the pointer yet. OnDestroy clears
// it, so the next call searches again.
UIScreenController* UIScreenController::Instance() {
    if (!g_screenController)
        g_screenController = engine::Scene::Current().FindObjectOfType<UIScreenController>(true);
    return g_screenController;
}

bool UIScreenController::isInstanced() {
    return Instance() != nullptr;
}

// A function-local static is made on first use and does not belong to a controller, so listeners
// can connect before one exists and stay connected after it is gone.
engine::Event<const std::string&>& UIScreenController::OnNavigateToScreen() {
    static engine::Event<const std::string&> e;
    return e;
}

engine::Event<>& UIScreenController::OnApplicationResumed() {
    static engine::Event<> e;
    return e;
}

// Falls back to a null object while nothing is plugged in, so callers use the result without a
// check. The four accessors below work the same way.
UIRunControl& UIScreenController::Run() const {
    static NullUIRunControl none;
    return run ? *run : none;
}

ITasksManager& UIScreenController::Tasks() const {
    static NullTasksManager none;
    return tasks ? *tasks : none;
}

IModelPresenter& UIScreenController::Models() const {
    static NullModelPresenter none;
    return models ? *models : none;
}

IUpgradePurchase& UIScreenController::Upgrades() const {
    static NullUpgradePurchase none;
    return upgrades ? *upgrades : none;
}

IPlayerOptions& UIScreenController::Options() const {
    static NullPlayerOptions none;
    return options ? *options : none;
}

void UIScreenController::Awake() {
    g_screenController = this;
    auto anchor = [this](const char* n) {
        return engine::Scene::Current().CreateGameObject(n, &gameObject()->transform());
    };
    backgroundAnchor_ = anchor("BackgroundAnchor");
    screenAnchor_ = anchor("ScreenAnchor");
    popupAnchor_ = anchor("PopupAnchor");
}

void UIScreenController::OnDestroy() {
    if (g_screenController == this) g_screenController = nullptr;
}

void UIScreenController::Start() {
    // A screen pushed before Start stays up instead of being covered by the main menu.
    if (LoadMenuOnStart && _screenStack.empty()) ShowMainMenu();
}

// ---- Loading ----

bool UIScreenController::IsPopupName(const std::string& name) const {
    return HasResource(kPopups + name);
}

bool UIScreenController::IsKnown(const std::string& name) const {
    // The cache is asked first, which spares loading a file's text for a screen that is already
    // there.
    return _cachedScreens.count(name) || HasResource(kScreens + name) || HasResource(kPopups + name);
}

UIBaseScreen* UIScreenController::GetScreenFromCache(const std::string& name) const {
    auto it = _cachedScreens.find(name);
    return it == _cachedScreens.end() ? nullptr : it->second;
}

// Returns the cached screen or builds it: instantiate, hide, set name and controller, cache, wire,
// then Init. The order matters, since Init and the wiring read the name and the controller. Null
// means that the name has no file or could not be instantiated. A name found in both folders loads
// as a popup.
UIBaseScreen* UIScreenController::LoadScreen(const std::string& name) {
    if (UIBaseScreen* s = GetScreenFromCache(name)) return s;
    const bool popup = IsPopupName(name);
    if (!popup && !HasResource(kScreens + name)) return nullptr; // cannot be shown; nothing else to say
    engine::GameObject* go = engine::Instantiate((popup ? kPopups : kScreens) + name,
                                                 &(popup ? popupAnchor_ : screenAnchor_)->transform());
    if (!go) return nullptr;
    // Loading alone shows nothing; the object stays hidden until Show.
    go->SetActive(false);
    UIBaseScreen* screen = go->GetComponent<UIBaseScreen>();
    // A file whose root has no screen class of its own still gets the common show and hide
    // behaviour.
    if (!screen) screen = go->AddComponent<UIBaseScreen>();
    screen->screenName_ = name;
    screen->controller_ = this;
    // Cached before the wiring and Init, so that a lookup of the same name from there finds this
    // screen instead of building a second one.
    _cachedScreens[name] = screen;
    WireTargets(*screen);
    AddBackButtonBehavior(name, *screen);
    screen->Init();
    screen->InitFooter();
    return screen;
}

void UIScreenController::WireTargets(UIBaseScreen& screen) {
    for (engine::UIButton* b : screen.TargetButtons()) {
        const std::string target = b->target;
        if (target == "back") {
            buttonLinks_.push_back(b->onClick.Connect([this] { BackToPrevious(); }));
        } else if (target == "close") {
            // Holding the screen by reference is fine as long as screens are not destroyed once
            // loaded.
            buttonLinks_.push_back(b->onClick.Connect([this, &screen] { ClosePopup(screen); }));
        } else if (IsKnown(target)) {
            // Decided once while wiring, so a click does not load the resource text again.
            const bool popup = IsPopupName(target);
            buttonLinks_.push_back(b->onClick.Connect([this, target, popup] {
                // The pause button is an ad point: the player has stopped anyway.
                if (target == "PauseUI") {
                    KrellSdk& sdk = KrellSdk::Instance();
                    sdk.ShowAd(sdk.M_CUSTOM);
                }
                if (popup)
                    QueuePopup(target);
                else
                    PushScreen(target);
            }));
        } else {
            // A screen of a later feature: no dead button on screen until it exists.
            engine::Log::Info("screen ", screen.screenName(), ": button for ", target,
                              " hidden (no such screen yet)");
            b->gameObject()->SetActive(false);
        }
    }
}

void UIScreenController::AddBackButtonBehavior(const std::string& name, UIBaseScreen& screen) {
    // A BackBtn already on the object wins over the defaults below.
    if (screen.GetComponent<BackBtn>()) return;
    BackBtn* b = screen.gameObject()->AddComponent<BackBtn>();
    // The fixed names are tested before the popup check: "SaveMePopup" would otherwise get the
    // plain ClosePopup action if its file lies among the popups.
    if (name == "FrontUI") {
        b->action = ScreenChangeType::ExitGame;
    } else if (name == "SaveMePopup") {
        b->action = ScreenChangeType::SaveMePopup;
    } else if (name == "IngameUI") {
        b->action = ScreenChangeType::PushScreen;
        b->ScreenNameToOpen = "PauseUI";
    } else if (IsPopupName(name)) {
        b->action = ScreenChangeType::ClosePopup;
    } else {
        b->action = ScreenChangeType::BackToPrevious; // "PauseUI" goes back to the run
    }
}

void UIScreenController::Background(bool show) {
    // The shared background is made the first time a screen needs it; hiding it before then
    // creates nothing.
    if (!background_ && show) {
        background_ =
            engine::Instantiate(std::string(kScreens) + "NotebookPanel", &backgroundAnchor_->transform());
        if (background_)
            if (auto* w = background_->GetComponent<engine::UIWidget>()) w->depth = kBackgroundDepth;
    }
    if (background_) background_->SetActive(show);
}

// ---- Screens ----

void UIScreenController::PushScreen(const std::string& name) {
    _ActivateScreen(name);
}

// Replaces the top of the stack instead of adding to it: with A and B stacked, switching to C
// leaves A and C. The name is checked first so that an unknown one does not cost the player the
// current screen.
void UIScreenController::SwitchScreen(const std::string& name) {
    if (!IsKnown(name)) return;
    if (!_screenStack.empty()) {
        if (UIBaseScreen* top = GetScreenFromCache(_screenStack.back())) top->Hide();
        _screenStack.pop_back();
    }
    _ActivateScreen(name);
}

void UIScreenController::ShowMainMenu() {
    _ActivateScreen("FrontUI");
}

void UIScreenController::GoToMainMenuFromGame() {
    if (Run().HasRunController()) {
        Tasks().SetInRun(false);
        Run().ReturnToTopMenu();
        Run().TriggerPause(false);
    }
    // Needed with or without a run, because Backgrounded may have set the scale to 0.
    engine::Time::SetTimeScale(1.0f);
    _ActivateScreen("FrontUI");
}

// Either goes back down to a screen already in the stack or loads and pushes a new one.
void UIScreenController::_ActivateScreen(const std::string& name) {
    UIBaseScreen* cached = GetScreenFromCache(name);
    auto at = std::find(_screenStack.rbegin(), _screenStack.rend(), name);
    if (cached && at != _screenStack.rend()) {
        // Already lower in the stack: go back down to it instead of pushing it twice.
        const size_t keep = static_cast<size_t>(_screenStack.rend() - at);
        while (_screenStack.size() > keep) {
            if (UIBaseScreen* s = GetScreenFromCache(_screenStack.back())) s->Hide();
            _screenStack.pop_back();
        }
    } else {
        // Loaded before the current top is hidden, so a name that cannot be loaded leaves the
        // player where they were.
        UIBaseScreen* screen = LoadScreen(name);
        if (!screen) return;
        if (!_screenStack.empty())
            if (UIBaseScreen* top = GetScreenFromCache(_screenStack.back())) top->Hide();
        _screenStack.push_back(name);
    }
    ShowTop(name);
}

// Common end of a push, a switch and a step back. Listeners are told after Show, so they find the
// screen already active.
void UIScreenController::ShowTop(const std::string& name) {
    UIBaseScreen* screen = GetScreenFromCache(name);
    if (!screen) return;
    Background(!_screenNamesWithoutBackground.count(name));
    engine::Log::Info("Screen: ", name);
    screen->Show();
    shownScreens_.push_back(name);
    OnChangedScreen.Invoke(name);
    OnNavigateToScreen().Invoke(name);
}

void UIScreenController::BackToPrevious() {
    _BackToPreviousScreen();
}

void UIScreenController::_BackToPreviousScreen() {
    // The last screen stays, since popping it would leave nothing to show and back() below needs
    // an entry.
    if (_screenStack.size() <= 1) {
        engine::Log::Error("Tried to remove the only screen in the stack. You dun goofed.");
        return;
    }
    if (UIBaseScreen* top = GetScreenFromCache(_screenStack.back())) top->Hide();
    _screenStack.pop_back();
    ShowTop(_screenStack.back());
}

// ---- Popups ----

void UIScreenController::QueuePopup(const std::string& name) {
    _QueuePopup(name);
}

void UIScreenController::PushPopup(const std::string& name) {
    _PushPopup(name);
}

// Joins the end of the queue and is shown at once only when no popup is active.
void UIScreenController::_QueuePopup(const std::string& name) {
    if (!LoadScreen(name)) return;
    _popupQueue.push_back(name);
    if (!_popupActive) ActivateNextPopup();
}

// Goes in front of the popup on display. With A showing, pushing B makes the queue B, A: A loses
// focus and is hidden, and closing B brings A back.
void UIScreenController::_PushPopup(const std::string& name) {
    if (!LoadScreen(name)) return;
    _popupQueue.insert(_popupQueue.begin(), name);
    ActivateNextPopup();
}

// Takes second place without disturbing the popup on display: A, C becomes A, B, C. An empty queue
// has no second place, so the popup is queued the normal way.
void UIScreenController::QueuePopupRightAfterCurrentActivePopup(const std::string& name) {
    if (!LoadScreen(name)) return;
    if (_popupQueue.empty()) {
        _QueuePopup(name);
        return;
    }
    _popupQueue.insert(_popupQueue.begin() + 1, name);
}

// Makes the display match the queue: the first entry is shown and any other one still active is
// hidden.
void UIScreenController::ActivateNextPopup() {
    if (_popupQueue.empty()) {
        _popupActive = false;
        return;
    }
    OnPopupShown.Invoke();
    for (size_t i = 1; i < _popupQueue.size(); ++i)
        if (UIBaseScreen* s = GetScreenFromCache(_popupQueue[i]); s && s->isActive()) {
            s->LooseFocus();
            s->Hide();
        }
    UIBaseScreen* first = LoadScreen(_popupQueue.front());
    if (!first) return;
    // Above every popup shown before it.
    if (auto* w = first->GetComponent<engine::UIWidget>())
        w->depth = kPopupDepth + static_cast<int>(shownPopups_.size());
    _popupActive = true;
    engine::Log::Info("Popup: ", _popupQueue.front());
    first->Show();
    first->GainFocus();
    // Appended after the depth was read, so the first popup gets 100 and the next 101. The list
    // counts showings, not open popups, so a reopened popup also moves up.
    shownPopups_.push_back(_popupQueue.front());
}

void UIScreenController::ClosePopup(const UIBaseScreen& screen) {
    _RemovePopup(screen.screenName());
}

void UIScreenController::ClosePopup(const std::string& name) {
    _RemovePopup(name);
}

// Takes the name by value because CloseActivePopups passes the queue's own front element, which
// the erase below would pull away from a reference.
void UIScreenController::_RemovePopup(std::string name) {
    auto it = std::find(_popupQueue.begin(), _popupQueue.end(), name);
    if (it == _popupQueue.end()) return;
    // Worked out before the erase, which invalidates the iterator.
    const bool wasShown = it == _popupQueue.begin();
    _popupQueue.erase(it);
    if (UIBaseScreen* s = GetScreenFromCache(name)) s->Hide();
    OnPopupClosed.Invoke(name);
    // With the last popup gone, the screen underneath is what the player sees again, so its name
    // is announced.
    if (_popupQueue.empty() && !_screenStack.empty()) OnChangedScreen.Invoke(_screenStack.back());
    // Runs before the next popup is activated: with B and C left, C is set aside and B is the one
    // shown.
    if (doSaveAndDelayRemainingPopups) SaveAndDelayPopups();
    if (wasShown) {
        _popupActive = false;
        // Closing a popup that was still waiting skips this, as the visible one has not changed.
        ActivateNextPopup();
    }
    // The queue is looked at again because listeners called above may have queued another popup.
    if (_popupQueue.empty() && !ignoreLastPopupClosed) OnLastPopupClosed.Invoke();
}

// Closes from the front until stopAt is first; if stopAt is not queued, the queue is emptied. Each
// step activates the next popup, so those in between are shown and hidden again with their events.
void UIScreenController::CloseActivePopups(const std::string& stopAt) {
    while (!_popupQueue.empty() && _popupQueue.front() != stopAt)
        _RemovePopup(_popupQueue.front());
}

bool UIScreenController::IsPopupAlreadyQueued(const std::string& name) const {
    return std::find(_popupQueue.begin(), _popupQueue.end(), name) != _popupQueue.end();
}

// Keeps the first entry and moves the rest, in order, behind those already delayed: A, B, C leaves
// A in the queue.
void UIScreenController::SaveAndDelayPopups() {
    if (_popupQueue.size() <= 1) return;
    _delayedPopups.insert(_delayedPopups.end(), _popupQueue.begin() + 1, _popupQueue.end());
    _popupQueue.resize(1);
}

void UIScreenController::RequeueDelayedPopups() {
    std::vector<std::string> delayed;
    // Emptied before requeueing, so that popups delayed by a listener meanwhile go into a fresh
    // list and not into the one being walked.
    delayed.swap(_delayedPopups);
    for (const auto& n : delayed)
        _QueuePopup(n);
}

void UIScreenController::QueueChest() {
    // Once queued it shows every waiting reward; a second one would celebrate nothing.
    if (IsPopupAlreadyQueued(kCelebrationPopup)) return;
    // A popup already on display is not covered; the celebration waits behind it.
    if (_popupQueue.empty())
        _PushPopup(kCelebrationPopup);
    else
        _QueuePopup(kCelebrationPopup);
}

void UIScreenController::ShowNotEnoughCurrency(bool keys, int missing) {
    // The amounts are set before queueing, which may show the popup at once. The cast gives null
    // when the popup is not there or has another class, and Set is then skipped.
    if (auto* p = dynamic_cast<NotEnoughCurencyPopup*>(LoadScreen("NotEnoughCurencyPopup")))
        p->Set(keys, missing);
    QueuePopup("NotEnoughCurencyPopup");
}

void UIScreenController::ShowUnlockAnimationForCharacter(CharacterType character, int themeIndex) {
    CelebrationReward r;
    r.origin = CelebrationRewardOrigin::CharacterUnlock;
    r.rewardType = CelebrationRewardType::character;
    r.characterType = character;
    r.characterThemeIndex = themeIndex;
    // Added before QueueChest, which may show the celebration straight away. If that popup is
    // already queued, the reward just joins those waiting.
    RewardManager::AddRewardToUnlock(r, true);
    QueueChest();
}

void UIScreenController::ShowUnlockAnimationForHelmet(HelmType helmet, HelmAbility ability) {
    CelebrationReward r;
    r.origin = CelebrationRewardOrigin::HelmetUnlock;
    r.rewardType = CelebrationRewardType::specialHelm;
    r.helmType = helmet;
    r.helmPower = ability;
    RewardManager::AddRewardToUnlock(r, true);
    QueueChest();
}

void UIScreenController::GameOverTriggered() {
    // A second trigger while the game-over screen is up must not complete the run twice.
    if (GetTopScreenName() == kGameover) return;
    PlayerInfo::Instance().RunCompleted();
    Tasks().SetInRun(false);
    if (IsKnown(kGameover))
        PushScreen(kGameover);
    else
        ShowMainMenu();
}

void UIScreenController::EnableBackButton(const std::string& name, bool enable) {
    // Reaches loaded screens only; for a name not in the cache the call does nothing.
    if (UIBaseScreen* s = GetScreenFromCache(name))
        if (BackBtn* b = s->GetComponent<BackBtn>()) b->SetEnabled(enable);
}

// ---- Back key ----

void UIScreenController::Update() {
    if (!Options().Bindings().BackPressed()) return;
    // The celebration does not close on the back key.
    if (GetCurrentPopupName() == kCelebrationPopup) return;
    UIBaseScreen* owner = nullptr;
    if (!_popupQueue.empty())
        owner = GetScreenFromCache(_popupQueue.front());
    else if (!_screenStack.empty())
        owner = GetScreenFromCache(_screenStack.back());
    // An object that is hidden, or has a hidden parent, does not react to the key.
    if (!owner || !owner->gameObject()->activeInHierarchy()) return;
    if (BackBtn* b = owner->GetComponent<BackBtn>(); b && b->enabled()) RunBackAction(*b, *owner);
}

void UIScreenController::RunBackAction(const BackBtn& b, const UIBaseScreen& owner) {
    switch (b.action) {
    case ScreenChangeType::PushScreen:
        PushScreen(b.ScreenNameToOpen);
        break;
    case ScreenChangeType::SwitchScreen:
        SwitchScreen(b.ScreenNameToOpen);
        break;
    case ScreenChangeType::BackToPrevious:
        BackToPrevious();
        break;
    case ScreenChangeType::QueuePopup:
        QueuePopup(b.ScreenNameToOpen);
        break;
    case ScreenChangeType::SaveMePopup:
        // Declining the revive ends the run, which only the popup knows how to do.
        if (UIBaseScreen* s = GetScreenFromCache(owner.screenName()); s && s->HandleBackKey()) break;
        ClosePopup(owner);
        break;
    case ScreenChangeType::ClosePopup:
        // A popup whose closing means something (a reward, a run to start) closes itself.
        if (UIBaseScreen* s = GetScreenFromCache(owner.screenName()); s && s->HandleBackKey()) break;
        ClosePopup(owner);
        break;
    case ScreenChangeType::NotEnoughCurrency:
        ClosePopup(owner);
        break;
    case ScreenChangeType::ExitGame:
        // Pushed, not queued, so the exit question comes up in front at once.
        PushPopup("EXITPopup");
        break;
    }
}

// ---- Pause and focus ----

void UIScreenController::Backgrounded() {
    if (PlayerInfo::Exists()) PlayerInfo::Instance().SaveIfDirty();
    _isApplicationResuming = true;
    if (GetTopScreenName() == "IngameUI" && Run().IsInGame()) {
        // Time stops here, while the pause screen itself waits for LateUpdate.
        engine::Time::SetTimeScale(0.0f);
        pausePending_ = true;
    }
}

void UIScreenController::OnApplicationPause(bool paused) {
    if (paused) Backgrounded();
}

void UIScreenController::OnApplicationFocus(bool focused) {
    _gameIsFocused = focused;
    if (!focused) Backgrounded();
}

void UIScreenController::LateUpdate() {
    if (pausePending_) {
        pausePending_ = false;
        // Asked again because the top screen may have changed since the flag was set.
        if (GetTopScreenName() == "IngameUI") PushScreen("PauseUI");
    }
    // Reports the resume once per trip to the background, and only when focus is back and the
    // pause is over, whichever ends last.
    if (_isApplicationResuming && _gameIsFocused && !engine::Application::isPaused()) {
        _isApplicationResuming = false;
        OnApplicationResumed().Invoke();
    }
}

namespace {
// Declares the component during static initialisation, so that scene data can name it and set
// LoadMenuOnStart.
const bool kUIScreenControllerRegistered = [] {
    engine::ComponentRegistry::Declare<UIScreenController>("UIScreenController")
        .Field("LoadMenuOnStart", &UIScreenController::LoadMenuOnStart);
    return true;
}();
} // namespace

} // namespace game
