#include "app/BestRun.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/content/Ghost.h"
#include "game/powerups/GameOverScreen.h"
#include "game/run/Game.h"
#include "game/startup/GameOptions.h"

#include <filesystem>
#include <memory>

namespace app {
namespace {

std::vector<game::GhostSample> ToGhostPath(const std::vector<PathSample>& path) {
    std::vector<game::GhostSample> out;
    out.reserve(path.size());
    for (const PathSample& p : path)
        out.push_back({p.time, p.position});
    return out;
}

class Keeper final : public game::IBestRunReplay {
public:
    bool canWatch = true;
    bool requested = false;
    bool HasBestRun() const override {
        std::error_code ec;
        return canWatch && std::filesystem::is_regular_file(BestRunPath(), ec);
    }
    void WatchBestRun() override { requested = true; }
};

Keeper& K() {
    static Keeper k;
    return k;
}

} // namespace

void InstallBestRun(bool ghostForced, bool canWatch) {
    K().canWatch = canWatch;
    K().requested = false;
    game::GameOverScreen::bestRun() = &K();
    // The ghost joins the runner when the main scene brings it in.
    static engine::Handle<game::Ghost> ghost;
    ghost = {};
    SessionRecorder::SetBestRunListener([](const BestRun& run) {
        if (game::Ghost* g = ghost.Get()) g->path = ToGhostPath(run.path);
    });
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.ghost", [ghostForced] {
        game::Game* g = game::Game::Instance();
        if (!g || !g->character()) return;
        engine::Engine::RemoveSystem("boot.ghost");
        auto* go = engine::Scene::Current().CreateGameObject("Ghost");
        game::Ghost* gh = go->AddComponent<game::Ghost>();
        gh->wanted = [ghostForced] { return ghostForced || game::GameOptions::ghost(); };
        BestRun run;
        if (LoadBestRun(run)) gh->path = ToGhostPath(run.path);
        ghost = engine::Handle<game::Ghost>(gh);
    });
}

bool TakeWatchRequest() {
    const bool r = K().requested;
    K().requested = false;
    return r;
}

} // namespace app
