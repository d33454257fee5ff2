#include "app/BestRun.h"

#include "app/BuildId.h"
#include "app/Record.h"
#include "app/Script.h"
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

/// Whether the kept run was played by this build: another build (an update, or one from before
/// recordings carried their build) may play the same inputs into another run, and a watch that
/// crashes where the player did not would show them a run they never had. Its ghost, drawn from the
/// recorded positions, stays.
bool PlayedByThisBuild(const BestRun& run) {
    const std::string header = run.script.substr(0, run.script.find('\n'));
    std::vector<ScriptAction> none;
    std::string error;
    RecordingHeader h;
    return ParseScript(header, BestRunPath(), none, error, &h) && h.build == std::string(BuildId());
}

class Keeper final : public game::IBestRunReplay {
public:
    bool canWatch = true;
    bool watchable = false; ///< the kept run is this build's
    bool requested = false;
    bool HasBestRun() const override {
        std::error_code ec;
        return canWatch && watchable && std::filesystem::is_regular_file(BestRunPath(), ec);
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
    {
        BestRun kept;
        K().watchable = LoadBestRun(kept) && PlayedByThisBuild(kept);
    }
    game::GameOverScreen::bestRun() = &K();
    // The ghost joins the runner when the main scene brings it in.
    static engine::Handle<game::Ghost> ghost;
    ghost = {};
    SessionRecorder::SetBestRunListener([](const BestRun& run) {
        K().watchable = true; // recorded by this session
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
