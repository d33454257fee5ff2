#include "app/Boot.h"

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/display/Display.h"
#include "engine/platform/Report.h"
#include "game/content/BotPlayer.h"
#include "game/content/GameSounds.h"
#include "game/content/SceneParts.h"
#include "game/meta/PlayerProfileView.h"
#include "game/meta/RewardManager.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/ChestRoll.h"
#include "game/powerups/TasksManager.h"
#include "game/run/Game.h"
#include "game/run/RunContracts.h"
#include "game/startup/GameTables.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "game/startup/PublisherSdkBridge.h"
#include "game/track/Track.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace app {
namespace {
int64_t g_bootFrame = 0;
int g_loadFrames = -1;

// ---- Composition root ----
// The real implementations of the run's contracts, for the life of the process. A contract whose
// owner is not built yet keeps its do-nothing implementation (docs/run-core.md lists which issue
// fills each).

/// The SDK bridge in use may be swapped (tests, the Android bridge), so the run asks for it each time.
class CurrentPublisherSdk final : public game::IPublisherSdk {
public:
    void OnExit() override { game::PublisherSdkBridge::Current().OnExit(); }
};

/// The screen manager arrives with the main scene, so the run asks for it on each call. A popup it
/// has no screen for yet is not shown; the revive offer without its popup is declined at once, so a
/// death goes straight on to the game-over step.
class CurrentScreens final : public game::IUIScreenController {
public:
    void ShowMainMenu() override {
        if (auto* c = game::UIScreenController::Instance()) c->ShowMainMenu();
    }
    void QueuePopup(const std::string& name) override {
        auto* c = game::UIScreenController::Instance();
        if (c && c->IsKnown(name)) {
            c->QueuePopup(name);
        } else if (name == "SaveMePopup") {
            if (game::Game* g = game::Game::Instance()) g->StartCoroutine(g->SkipRevive());
        }
    }
    void GameOverTriggered() override {
        if (auto* c = game::UIScreenController::Instance()) c->GameOverTriggered();
    }
    void ResetGetBtnPressed() override {
        if (auto* c = game::UIScreenController::Instance()) c->ResetGetBtnPressed();
    }
};

/// What the missions read of the screens and the run, from the loaded scene at each call.
class MissionsHost final : public game::TasksHost {
public:
    bool IsPauseScreenOnTop() const override {
        auto* c = game::UIScreenController::Instance();
        return c && c->GetTopScreenName() == "PauseUI";
    }
    int SecondsSinceLastLaneChange() const override {
        game::Game* g = game::Game::Instance();
        if (!g || !g->character()) return 0;
        return static_cast<int>(std::floor(engine::Time::time() - g->character()->sameLaneSince()));
    }
    void QueueSuperChest(bool showNow) override {
        game::RewardManager::AddRewardToUnlock(game::CelebrationRewardOrigin::SuperChest);
        if (showNow)
            if (auto* c = game::UIScreenController::Instance()) c->QueueChest();
    }
};

/// The missions are created on first use (after the tables and the profile are in).
class CurrentTasks final : public game::ITasksManager {
public:
    explicit CurrentTasks(game::TasksHost& host) : host_(host) {}
    void PlayerDidThis(game::TaskTarget t, int m, int ignore) override { Get().PlayerDidThis(t, m, ignore); }
    void RemoveProgressForThis(game::TaskTarget t) override { Get().RemoveProgressForThis(t); }
    bool HasActiveTarget(game::TaskTarget t) const override { return Get().HasActiveTarget(t); }
    void OnChangeIsCharacterOnGround(const engine::Transform& c) override {
        Get().OnChangeIsCharacterOnGround(c);
    }
    void SetInRun(bool on) override { Get().SetInRun(on); }

private:
    game::TasksManager& Get() const {
        game::TasksManager& t = game::TasksManager::Instance();
        t.SetHost(&host_);
        return t;
    }
    game::TasksHost& host_;
};

struct Implementations {
    game::PlayerProfileView profile;
    CurrentScreens screens;
    CurrentPublisherSdk sdk;
    MissionsHost missionsHost;
    CurrentTasks tasks{missionsHost};
    game::ChestRoll chestRoll;
};

Implementations& Real() {
    static Implementations real;
    return real;
}

/// Puts the wiring into the scene before anything is loaded, so the run controller finds it
/// whenever the main scene brings it in.
void WireRunContracts() {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("RunWiring");
    game::RunContracts& c = go->AddComponent<game::RunWiring>()->contracts;
    c.profile = &Real().profile;
    c.screens = &Real().screens;
    c.sdk = &Real().sdk;
    c.tasks = &Real().tasks;
    game::RewardManager::SetChestRoller(&Real().chestRoll);
}
} // namespace

int MainSceneLoadFrames() {
    return g_loadFrames;
}

void InstallPlayModes(bool bot, bool god) {
    if (!bot && !god) return;
    // The controller arrives with the main scene a few frames in; apply the modes when it does.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.playmodes", [bot, god] {
        game::Game* g = game::Game::Instance();
        if (!g) return;
        g->godMode = god;
        if (bot) {
            engine::GameObject* go = engine::Scene::Current().CreateGameObject("Bot");
            auto* player = go->AddComponent<game::BotPlayer>();
            player->laneX = [](int lane) {
                game::Track* t = game::Track::Instance();
                // Lane offsets count from the left lane; the probe needs world x.
                return t ? t->GetPosition(t->GetTrackX(lane), 0.0f).x : (lane - 1) * 20.0f;
            };
        }
        engine::Engine::RemoveSystem("boot.playmodes");
    });
}

bool BootGame() {
    game::StartupHost::setMasterVolume = [](float v) { engine::AudioListener::SetVolume(v); };
    game::StartupHost::setTargetFrameRate = [](int fps) { engine::Display::SetFrameCap(fps); };
    // Our sounds are made in code; scene data names them, so they are in before any scene loads.
    game::GameSounds::RegisterAll();
    g_bootFrame = engine::Time::frameCount();
    g_loadFrames = -1;
    engine::Report::AddSection("startup", [] {
        nlohmann::json s = {{"mainScene", game::LoadScene::kMainScene},
                            {"mainSceneLoaded", game::LoadScene::finished}};
        if (g_loadFrames >= 0) s["mainSceneLoadFrames"] = g_loadFrames;
        return s;
    });
    WireRunContracts();
    if (!engine::SceneLoader::LoadScene("Loading")) {
        engine::Log::Error("The first scene \"Loading\" could not be read; the game cannot start");
        return false;
    }
    // Record how long the main scene took, for the report and the start-up budget.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.watch", [] {
        if (g_loadFrames < 0 && game::LoadScene::finished)
            g_loadFrames = static_cast<int>(engine::Time::frameCount() - g_bootFrame);
    });
    return true;
}

} // namespace app
