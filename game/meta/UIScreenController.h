#pragma once
// The screen manager: a stack of full screens (the last on top), a queue of popups shown one at a
// time over them (the first is on show), and a cache of every screen loaded so far. Screens and
// popups are data files ("UI/Screens/<name>", "UI/Popups/<name>") loaded on first use and kept
// for the process. It also owns the back key and the application's pause and focus events.
//
// The run reaches it through IUIScreenController; it reaches the run through UIRunControl.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/common/IModelPresenter.h"
#include "game/common/IPlayerOptions.h"
#include "game/common/ISoundManager.h"
#include "game/common/ITasksManager.h"
#include "game/common/IUIScreenController.h"
#include "game/meta/BackBtn.h"
#include "game/meta/PurchaseHandler.h"
#include "game/meta/UIBaseScreen.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace game {

/// What the screens need of the run controller.
class UIRunControl {
public:
    virtual ~UIRunControl() = default;
    virtual bool HasRunController() const = 0;
    /// A run is on (intro, running or dying), not the menu.
    virtual bool IsInGame() const = 0;
    virtual bool IsPausedByPlayer() const = 0;
    virtual void TriggerPause(bool pause) = 0;
    virtual void StartNewRun() = 0;
    /// Back to the menu sequence (the run is abandoned).
    virtual void ReturnToTopMenu() = 0;
};

/// No run controller: every query answers no and every command does nothing.
class NullUIRunControl final : public UIRunControl {
public:
    bool HasRunController() const override { return false; }
    bool IsInGame() const override { return false; }
    bool IsPausedByPlayer() const override { return false; }
    void TriggerPause(bool) override {}
    void StartNewRun() override {}
    void ReturnToTopMenu() override {}
};

class UIScreenController : public engine::Behaviour, public IUIScreenController {
public:
    static UIScreenController* Instance();
    static bool isInstanced();

    // ---- Screens ----
    void PushScreen(const std::string& name);
    /// Replaces the top screen: pops it, then activates `name`.
    void SwitchScreen(const std::string& name);
    void BackToPrevious();
    void ShowMainMenu() override;
    /// Leaves a run for the menu: un-pauses, sends the run controller to the top menu and shows "FrontUI".
    void GoToMainMenuFromGame();

    // ---- Popups ----
    void PushPopup(const std::string& name);
    void QueuePopup(const std::string& name) override;
    void QueuePopupRightAfterCurrentActivePopup(const std::string& name);
    /// Closes the popup `screen` belongs to.
    void ClosePopup(const UIBaseScreen& screen);
    void ClosePopup(const std::string& name);
    /// Closes queued popups from the front until `stopAt` is first (all of them for "").
    void CloseActivePopups(const std::string& stopAt = {});
    bool IsPopupAlreadyQueued(const std::string& name) const;
    bool IsPopupQueueEmpty() const { return _popupQueue.empty(); }
    std::string GetCurrentPopupName() const {
        return _popupQueue.empty() ? std::string() : _popupQueue.front();
    }
    bool isShowingPopup() const { return _popupActive; }
    void SaveAndDelayPopups();
    void RequeueDelayedPopups();
    /// Makes sure the celebration popup shows (it presents the queued rewards).
    void QueueChest();

    void GameOverTriggered() override;
    void ResetGetBtnPressed() override { isGetBtnPressed = false; }

    // ---- Queries ----
    std::string GetTopScreenName() const {
        return _screenStack.empty() ? std::string() : _screenStack.back();
    }
    const std::vector<std::string>& screenStack() const { return _screenStack; }
    const std::vector<std::string>& popupQueue() const { return _popupQueue; }
    /// The loaded screen or popup of that name, or null.
    UIBaseScreen* GetScreenFromCache(const std::string& name) const;
    /// Loads it into the cache when its file exists (without showing it); null when it does not.
    UIBaseScreen* LoadScreen(const std::string& name);
    /// True when a screen or popup of that name can be shown (its file exists).
    bool IsKnown(const std::string& name) const;
    bool IsPopupName(const std::string& name) const;
    void EnableBackButton(const std::string& name, bool enable);
    /// Every screen and popup shown so far, in order (the harness report).
    const std::vector<std::string>& shownScreens() const { return shownScreens_; }
    const std::vector<std::string>& shownPopups() const { return shownPopups_; }
    bool gameIsFocused() const { return _gameIsFocused; }

    // ---- Notifications ----
    engine::Event<const std::string&> OnChangedScreen;
    static engine::Event<const std::string&>& OnNavigateToScreen();
    engine::Event<> OnPopupShown;
    engine::Event<const std::string&> OnPopupClosed;
    engine::Event<> OnLastPopupClosed;
    static engine::Event<>& OnApplicationResumed();
    /// The exit confirmation's "Exit".
    engine::Event<> OnQuitRequested;

    // ---- Wiring and tunables ----
    UIRunControl* run = nullptr;          ///< null: the shared NullUIRunControl
    ITasksManager* tasks = nullptr;       ///< the missions' run mode; null: none
    IPlayerOptions* options = nullptr;    ///< null: the defaults, changes dropped
    ISoundManager* sound = nullptr;       ///< the popups' loops (the celebration); null: silent
    IModelPresenter* models = nullptr;    ///< the shops' 3D model; null: none shown
    IUpgradePurchase* upgrades = nullptr; ///< the upgrade table's purchases; null: nothing for sale
    IModelPresenter& Models() const;
    IUpgradePurchase& Upgrades() const;
    /// Opens "NotEnoughCurencyPopup" for a price the player is `missing` coins (or keys) short of.
    void ShowNotEnoughCurrency(bool keys, int missing);
    /// Queues the unlock celebration of a character or outfit just bought and shows it.
    void ShowUnlockAnimationForCharacter(CharacterType character, int themeIndex);
    void ShowUnlockAnimationForHelmet(HelmType helmet, HelmAbility ability);
    IPlayerOptions& Options() const;
    bool LoadMenuOnStart = true;
    bool doSaveAndDelayRemainingPopups = false;
    bool ignoreLastPopupClosed = false;
    static inline bool isGetBtnPressed = false;
    // The runner's shop shows the 3D runner itself, so nothing may cover the stage.
    std::set<std::string> _screenNamesWithoutBackground{"FrontUI", "IngameUI", "PauseUI", "CharacterScreen"};

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;
    const char* TypeName() const override { return "UIScreenController"; }

    /// Runs the back key's action of `b` (the controller calls it for the topmost screen).
    void RunBackAction(const BackBtn& b, const UIBaseScreen& owner);

    ITasksManager& Tasks() const;

private:
    UIRunControl& Run() const;
    void _ActivateScreen(const std::string& name);
    void _BackToPreviousScreen();
    void ShowTop(const std::string& name);
    void _QueuePopup(const std::string& name);
    void _PushPopup(const std::string& name);
    void ActivateNextPopup();
    // By value: callers pass names held by the queue it erases from (CloseActivePopups passes the
    // front itself).
    void _RemovePopup(std::string name);
    void AddBackButtonBehavior(const std::string& name, UIBaseScreen& screen);
    void WireTargets(UIBaseScreen& screen);
    void Background(bool show);
    void Backgrounded();

    std::vector<std::string> _screenStack;
    std::vector<std::string> _popupQueue;
    std::vector<std::string> _delayedPopups;
    std::map<std::string, UIBaseScreen*> _cachedScreens;
    std::vector<engine::ScopedConnection> buttonLinks_;
    bool _popupActive = false;
    bool _gameIsFocused = true;
    bool _isApplicationResuming = false;
    bool pausePending_ = false;
    engine::GameObject* backgroundAnchor_ = nullptr;
    engine::GameObject* screenAnchor_ = nullptr;
    engine::GameObject* popupAnchor_ = nullptr;
    engine::GameObject* background_ = nullptr;
    std::vector<std::string> shownScreens_, shownPopups_;
};

} // namespace game
