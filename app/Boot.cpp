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
#include "game/run/Game.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "game/track/Track.h"

namespace app {
namespace {
int64_t g_bootFrame = 0;
int g_loadFrames = -1;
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
    g_bootFrame = engine::Time::frameCount();
    g_loadFrames = -1;
    engine::Report::AddSection("startup", [] {
        nlohmann::json s = {{"mainScene", game::LoadScene::kMainScene},
                            {"mainSceneLoaded", game::LoadScene::finished}};
        if (g_loadFrames >= 0) s["mainSceneLoadFrames"] = g_loadFrames;
        return s;
    });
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
