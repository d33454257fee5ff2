#include "app/Boot.h"

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Display.h"
#include "engine/core/Engine.h"
#include "engine/platform/Report.h"
#include "game/startup/GameTables.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"

namespace app {
namespace {
int64_t g_bootFrame = 0;
int g_loadFrames = -1;
} // namespace

int MainSceneLoadFrames() { return g_loadFrames; }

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
    // The start-up object has loaded the tables during that load; the profile reads them from now on.
    game::GameTables::Install();
    // Record how long the main scene took, for the report and the start-up budget.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.watch", [] {
        if (g_loadFrames < 0 && game::LoadScene::finished)
            g_loadFrames = static_cast<int>(engine::Time::frameCount() - g_bootFrame);
    });
    return true;
}

} // namespace app
