/*
 * Connects the menus and HUD to the running game and answers to the harness. InstallScreens
 * registers report sections and HUD callbacks at once, then leaves a per-frame step that waits for
 * the screen controller and the Game, hands the controller its dependencies and, if a screen was
 * asked for, leaves a second step to open it. Small file-scope adapters pass calls on to whichever
 * Game is current. An unknown request clears the flag behind ScreenRequestValid, and PressButton
 * clicks a visible button for a script.
 */
#include "app/Screens.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Report.h"
#include "game/content/UIModelController.h"
#include "game/content/UiIcons.h"
#include "game/meta/IngameScreen.h"
#include "game/meta/MenuScreens.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/RunStartOffer.h"
#include "game/powerups/SaveMePopup.h"
#include "game/powerups/TasksManager.h"
#include "game/powerups/UpgradePurchase.h"
#include "game/powerups/Upgrades.h"
#include "game/run/Game.h"
#include "game/startup/Settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace app {
namespace {

/// The run controller as the screens see it.
class GameRunControl final : public game::UIRunControl {
public:
    // Each call looks the instance up afresh rather than keeping a pointer, so the adapter follows
    // a changed Game; with none, queries answer false and commands do nothing.
    bool HasRunController() const override { return game::Game::Instance() != nullptr; }
    bool IsInGame() const override {
        const game::Game* g = game::Game::Instance();
        return g && g->IsInGame.Get();
    }
    bool IsPausedByPlayer() const override {
        const game::Game* g = game::Game::Instance();
        return g && g->isPaused();
    }
    void TriggerPause(bool pause) override {
        if (game::Game* g = game::Game::Instance()) g->TriggerPause(pause, false);
    }
    void StartNewRun() override {
        if (game::Game* g = game::Game::Instance()) g->StartNewRun();
    }
    void ReturnToTopMenu() override {
        if (game::Game* g = game::Game::Instance()) g->StartTopMenu();
    }
};

GameRunControl g_run;

/// The run-start offer's view of the run controller of the loaded scene.
class GameRunStart final : public game::RunStartHost {
public:
    // Reading the flag consumes it: the first call after the game raises it returns true and
    // lowers it, and later calls return false until it is raised again, so one signal is acted on
    // once.
    bool TakeSlideinReady() override {
        game::Game* g = game::Game::Instance();
        if (!g || !g->isReadyForSlideinPowerups) return false;
        g->isReadyForSlideinPowerups = false;
        return true;
    }
    bool IsInGame() const override {
        const game::Game* g = game::Game::Instance();
        return g && g->IsInGame.Get();
    }
    bool IsInFlight() const override {
        const game::Game* g = game::Game::Instance();
        return g && g->IsInFlypackMode();
    }
    void Megaheadstart() override {
        if (game::Game* g = game::Game::Instance()) g->Megaheadstart();
    }
    // Returns a reference, so there must be an object even without a Game or its tasks; the static
    // null manager fills in and outlives the call.
    game::ITasksManager& Tasks() override {
        static game::NullTasksManager none;
        game::Game* g = game::Game::Instance();
        return g && g->contracts.tasks ? *g->contracts.tasks : none;
    }
};
GameRunStart g_runStart;
bool g_valid = true;
game::PlayerOptions g_options;
game::UIModelController g_models;

/// The sample the harness queues for "CelebrationPopup[/variant]": a chest rolled as a player's
/// would be, or a fixed prize that shows one branch of the choreography.
bool QueueCelebrationSample(const std::string& variant) {
    using O = game::CelebrationRewardOrigin;
    using T = game::CelebrationRewardType;
    // Starting values for the fixed prizes: a chest with coins. The branches change only what
    // differs, so "jackpot" sets just the amount, while "symbol" also swaps the type and names a
    // character.
    game::CelebrationReward r;
    r.origin = O::Chest;
    r.rewardType = T::coins;
    if (variant.empty() || variant == "chest") {
        game::RewardManager::AddRewardToUnlock(O::Chest);
        return true;
    } else if (variant == "jackpot") {
        r.amount = 150000;
    } else if (variant == "mega") {
        r.origin = O::SuperChest;
        r.amount = 400000;
    } else if (variant == "symbol") {
        r.rewardType = T::symbol;
        r.characterType = game::CharacterType::gobbo;
        r.amount = 5;
    } else if (variant == "keys") {
        r.rewardType = T::keys;
        r.amount = 3;
    } else if (variant == "unlock") {
        r.origin = O::CharacterUnlock;
        r.rewardType = T::character;
        r.characterType = game::CharacterType::bodan;
    } else {
        return false;
    }
    game::RewardManager::AddRewardToUnlock(r, true);
    return true;
}

void OpenForHarness(game::UIScreenController& c, const std::string& request) {
    if (request.empty() || request == "FrontUI") return;
    const size_t slash = request.find('/');
    // Without a slash, find gives npos and substr takes the whole string. "CelebrationPopup/keys"
    // splits into "CelebrationPopup" and "keys"; plain "PauseUI" leaves the variant empty. Only
    // CelebrationPopup makes use of the variant.
    const std::string name = request.substr(0, slash);
    const std::string variant = slash == std::string::npos ? std::string() : request.substr(slash + 1);
    if (name == "CelebrationPopup" && c.IsKnown(name)) {
        if (!QueueCelebrationSample(variant)) {
            engine::Log::Error("--screen: no celebration sample named \"", variant, "\"");
            g_valid = false;
            return;
        }
        c.QueueChest();
        return;
    }
    if (!c.IsKnown(name)) {
        engine::Log::Error("--screen: no screen or popup named \"", name, "\"");
        g_valid = false;
        return;
    }
    // Both need a run in progress, so the run is started before the screen goes up. PauseUI is
    // pushed second and so lies over IngameUI.
    if (name == "IngameUI" || name == "PauseUI") {
        g_run.StartNewRun();
        c.PushScreen("IngameUI");
        if (name == "PauseUI") c.PushScreen("PauseUI");
    } else if (c.IsPopupName(name)) {
        c.QueuePopup(name);
    } else {
        c.PushScreen(name);
    }
}

} // namespace

// Searches the popup on show, then the top screen, and clicks the first active button with that
// name. An empty result means it clicked; other text is the reason it did not.
std::string PressButton(const std::string& name) {
    const std::string none = "no button \"" + name + "\" on screen";
    game::UIScreenController* c = game::UIScreenController::Instance();
    if (!c) return none;
    std::vector<std::string> where;
    if (!c->GetCurrentPopupName().empty()) where.push_back(c->GetCurrentPopupName());
    where.push_back(c->GetTopScreenName());
    for (const std::string& n : where) {
        game::UIBaseScreen* s = n.empty() ? nullptr : c->GetScreenFromCache(n);
        // A popup that is not in the cache or is hidden is passed over, and the search goes on to
        // the top screen.
        if (!s || !s->gameObject()->activeInHierarchy()) continue;
        for (engine::UIButton* b : s->gameObject()->GetComponentsInChildren<engine::UIButton>()) {
            if (b->gameObject()->name != name || !b->gameObject()->activeInHierarchy()) continue;
            // A finger on a greyed button does nothing either; say so rather than "no button".
            if (!b->interactable) return "the button \"" + name + "\" shows disabled now";
            b->Click();
            return "";
        }
        // Only the popup on show takes touches while it is up.
        if (n == c->GetCurrentPopupName()) return none;
    }
    return none;
}

bool ScreenRequestValid() {
    return g_valid;
}

void InstallScreens(const std::string& screen) {
    // True until proved otherwise: the name can only be checked once the controller exists, so the
    // flag says little before the opening step has run.
    g_valid = true;
    // The sections look up the controller and profile when called, not now, since neither need
    // exist yet; without them they give empty lists or zeros.
    engine::Report::AddSection("screens", [] {
        nlohmann::json j = nlohmann::json::array();
        if (auto* c = game::UIScreenController::Instance())
            for (const auto& n : c->shownScreens())
                j.push_back(n);
        return j;
    });
    engine::Report::AddSection("popups", [] {
        nlohmann::json j = nlohmann::json::array();
        if (auto* c = game::UIScreenController::Instance())
            for (const auto& n : c->shownPopups())
                j.push_back(n);
        return j;
    });
    engine::Report::AddSection("missions", [] {
        nlohmann::json current = nlohmann::json::array();
        if (!game::TasksManager::Exists()) return nlohmann::json{{"current", current}, {"setsCompleted", 0}};
        game::TasksManager& t = game::TasksManager::Instance();
        for (const game::TaskInfo& i : t.GetTaskInfo())
            current.push_back({{"target", engine::EnumName(i.tmpl.taskTarget)},
                               {"type", engine::EnumName(i.task.type)},
                               {"progress", i.progress},
                               {"goal", i.task.aim}});
        // One less than the profile's sum, so a sum of 4 reports 3; without a profile it is 0.
        const int done = game::PlayerInfo::Exists() ? game::PlayerInfo::Instance().taskCompletedSum() - 1 : 0;
        return nlohmann::json{{"current", current}, {"set", t.currentTaskSet()}, {"setsCompleted", done}};
    });
    engine::Report::AddSection("revives", [] {
        const auto* c = game::UIScreenController::Instance();
        // The cache lookup gives a base screen, so the cast is needed to reach the counters. A
        // popup that is not cached, or is of another type, gives null and both counts read 0.
        const auto* p =
            c ? dynamic_cast<const game::SaveMePopup*>(c->GetScreenFromCache("SaveMePopup")) : nullptr;
        return nlohmann::json{{"keys", p ? p->keyRevives : 0}, {"video", p ? p->videoRevives : 0}};
    });
    engine::Report::AddSection("gameOvers", [] {
        const auto* c = game::UIScreenController::Instance();
        return c ? std::count(c->shownScreens().begin(), c->shownScreens().end(), "GameoverUI") : 0;
    });
    engine::Report::AddSection("bestScore", [] {
        return game::PlayerInfo::Exists() ? game::PlayerInfo::Instance().highestScore() : 0;
    });
    // Filling this shared struct is what wires the HUD. The callbacks fetch the profile on each
    // call; without one the multiplier is a neutral 1 and double score is off.
    game::HudSources& hud = game::IngameScreen::sources();
    hud.scoreMultiplier = [] {
        return game::PlayerInfo::Exists() ? game::PlayerInfo::Instance().scoreMultiplier() : 1;
    };
    hud.doubleScore = [] { return game::PlayerInfo::Exists() && game::PlayerInfo::Instance().doubleScore(); };
    hud.stats = &game::GameStats::Instance();
    hud.scoreBonusActive = [] {
        const game::GameStats& s = game::GameStats::Instance();
        return s.scoreBoosterActivated() || s.characterDayEventActivated();
    };
    hud.powerups = [](std::vector<game::HudPowerup>& out) {
        // Appends to `out` without clearing it, so the caller decides what it starts with. Null
        // entries are skipped, a missing profile gives duration 0, and a type with no upgrade
        // keeps the default icon.
        for (const auto& p : game::GameStats::Instance().GetActivePowerups()) {
            if (!p) continue;
            game::HudPowerup h;
            h.type = p->type;
            h.timeLeft = p->timeLeft;
            h.duration =
                game::PlayerInfo::Exists() ? game::PlayerInfo::Instance().GetPowerupDuration(p->type) : 0.0f;
            if (const game::Upgrade* u = game::Upgrades::Find(p->type)) h.icon = u->iconName;
            out.push_back(h);
        }
    };
    game::UiIcons::Install();
    game::RunStartOffer::SetHost(&g_runStart);
    // The controller arrives with the main scene; wire it before its first Start.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.screens", [screen] {
        // Runs at the end of each frame and returns without wiring until both objects exist,
        // because the tasks and sound pointers below come from the Game.
        game::UIScreenController* c = game::UIScreenController::Instance();
        if (!c || !game::Game::Instance()) return;
        c->run = &g_run;
        c->tasks = game::Game::Instance()->contracts.tasks;
        c->sound = game::Game::Instance()->contracts.sound;
        // A set left with all three missions done (by an older build) moves on before the menu shows it.
        game::TasksManager::Instance().EnsureValidTaskSet();
        c->options = &g_options;
        c->models = &g_models;
        // The upgrade shop's purchases report to the same missions as the run.
        static game::UpgradePurchase upgrades(nullptr, game::Game::Instance()->contracts.tasks);
        // Static, so the object is still there after this step is removed; the controller is given
        // only its address.
        c->upgrades = &upgrades;
        engine::Engine::RemoveSystem("boot.screens");
        if (!screen.empty()) {
            // One frame later, once the menu is up, as a player would get there.
            engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.screen.open", [screen] {
                game::UIScreenController* ctl = game::UIScreenController::Instance();
                // An empty top screen name means the menu is not up yet, so the step stays
                // installed and looks again next frame.
                if (!ctl || ctl->GetTopScreenName().empty()) return;
                engine::Engine::RemoveSystem("boot.screen.open");
                OpenForHarness(*ctl, screen);
            });
        }
    });
}

} // namespace app
