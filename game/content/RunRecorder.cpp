/*
 * Gathers statistics of play for the report: one record per run, plus counters that carry on
 * across runs. Connect hooks handlers to the game, character, track and revive events; they bump
 * counters or work on runs.back(), the latest run. Update refreshes that run's metres and
 * scoreboard values while it is open, and retries Connect until a character exists. Start
 * registers the report sections as closures that read their values when called, so a report taken
 * in mid-run shows current figures.
 */
#include "game/content/RunRecorder.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/platform/Report.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/UISliderInController.h"
#include "game/powerups/Revive.h"
#include "game/run/Character.h"
#include "game/run/Game.h"
#include "game/track/CoinPool.h"
#include "game/track/Track.h"
#include "game/track/TrackPiece.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace game {
namespace {
constexpr float kUnitsPerMeter = 8.0f;
const char* const kSections[] = {"distanceMeters", "runs",     "swipes",       "jumps",       "rolls",
                                 "laneChanges",    "stumbles", "environments", "piecesLaid",  "god",
                                 "stumbleCauses",  "coins",    "pieceCounts",  "piecesInARow"};
} // namespace

// Sums the finished runs and the open one. A revived run counts once, because its metres are
// overwritten rather than added to: runs of 50 and 30 metres give 80.
float RunRecorder::distanceMeters() const {
    float m = 0.0f;
    for (const RunRecord& r : runs)
        m += r.meters;
    return m;
}

// Also finds the longest streak of one name. For a, a, b following some other piece, sameInARow_
// goes 1, 2, 1, while piecesInARow keeps the 2 unless it was already higher.
void RunRecorder::CountPiece(const std::string& name) {
    ++pieceCounts[name];
    sameInARow_ = name == lastPiece_ ? sameInARow_ + 1 : 1;
    if (name != lastPiece_) lastPiece_ = name;
    piecesInARow = std::max(piecesInARow, sameInARow_);
}

void RunRecorder::Connect() {
    Game* game = Game::Instance();
    // Leaves without setting connected_, so Update tries again on its next call. Past this point
    // the handlers must be hooked up only once, or each event would count twice.
    if (!game || !game->character()) return;
    connected_ = true;
    if (Track* track = Track::Instance())
        links_.push_back(
            track->OnPieceLaid.Connect([this](TrackPiece& p) { CountPiece(p.gameObject()->name); }));
    Character* c = game->character();
    links_.push_back(game->OnSwipe.Connect([this](SwipeDir) { ++swipes; }));
    links_.push_back(c->OnJump.Connect([this] { ++jumps; }));
    links_.push_back(c->OnTutorialMoveBackToCheckPoint.Connect([this](float) { ++checkpointReturns; }));
    links_.push_back(c->OnRoll.Connect([this] { ++rolls; }));
    links_.push_back(c->OnChangeTrack.Connect([this](Character::OnChangeTrackDirection) { ++laneChanges; }));
    links_.push_back(c->OnStumble.Connect([this](Character::StumbleType type, Character::StumbleHorizontalHit,
                                                 Character::StumbleVerticalHit, std::string collider) {
        ++stumbles;
        // The list stops growing at 1000 entries, while stumbles goes on counting.
        if (stumbleCauses.size() < 1000) stumbleCauses.push_back(engine::EnumName(type) + ":" + collider);
    }));
    // The new record becomes runs.back(), which the later handlers and Update write to.
    links_.push_back(Game::OnGameStarted().Connect([this] {
        RunRecord r;
        r.startTime = engine::Time::time();
        runs.push_back(r);
    }));
    // The intro raises this right after it has laid the run's first pieces.
    links_.push_back(game->OnIntroRun.Connect([this] {
        Track* track = Track::Instance();
        if (runs.empty() || !track || track->activeTrackPieces.empty()) return;
        runs.back().firstPiece = track->activeTrackPieces.front()->gameObject()->name;
    }));
    links_.push_back(Game::OnGameEnded().Connect([this, game, c] {
        // A second end without a revive in between is ignored, so the first death's figures stand.
        if (runs.empty() || runs.back().ended) return;
        RunRecord& r = runs.back();
        r.ended = true;
        r.endTime = engine::Time::time();
        r.dieType = engine::EnumName(game->dieType);
        r.deathZ = c->z;
        // A death at z = 400 gives 50 metres.
        r.meters = c->z / kUnitsPerMeter;
        RecordScoreboard(r);
    }));
    // A revive takes the same run on: it is open again until its next death.
    if (Revive* revive = Revive::Instance())
        links_.push_back(revive->onRevive.Connect([this] {
            if (runs.empty() || !runs.back().ended) return;
            RunRecord& r = runs.back();
            // endTime and deathZ keep the old death's values, but the report reads neither while
            // ended is false.
            r.ended = false;
            r.dieType = "None";
            ++r.revives;
        }));
}

// Const because it writes to the record passed in, not through the recorder. Without a game the
// record keeps its last values.
void RunRecorder::RecordScoreboard(RunRecord& r) const {
    const Game* game = Game::Instance();
    if (!game) return;
    r.score = game->contracts.stats->GetScore();
    r.coins = game->contracts.stats->GetCoins();
    r.multiplier = game->contracts.stats->GetScoreMultiplier();
}

// The sections are added even when Connect finds no character yet; the event counters then stay
// put until Update connects.
void RunRecorder::Start() {
    Connect();
    engine::Report::AddSection("distanceMeters", [this] { return distanceMeters(); });
    engine::Report::AddSection("runs", [this] {
        // Starting from array() makes a report without runs show an empty list instead of null.
        nlohmann::json list = nlohmann::json::array();
        for (const RunRecord& r : runs) {
            list.push_back({{"startTime", r.startTime},
                            {"endTime", r.ended ? r.endTime : engine::Time::time()},
                            {"meters", r.meters},
                            {"dieType", r.dieType},
                            {"firstPiece", r.firstPiece},
                            {"score", r.score},
                            {"coins", r.coins},
                            {"multiplier", r.multiplier},
                            {"revives", r.revives},
                            {"deathZ", r.ended ? nlohmann::json(r.deathZ) : nlohmann::json(nullptr)}});
        }
        return list;
    });
    engine::Report::AddSection("swipes", [this] { return swipes; });
    engine::Report::AddSection("jumps", [this] { return jumps; });
    engine::Report::AddSection("rolls", [this] { return rolls; });
    engine::Report::AddSection("laneChanges", [this] { return laneChanges; });
    engine::Report::AddSection("stumbles", [this] { return stumbles; });
    engine::Report::AddSection("environments", [this] { return environments; });
    engine::Report::AddSection("stumbleCauses", [this] { return stumbleCauses; });
    engine::Report::AddSection("piecesLaid", [] {
        Track* t = Track::Instance();
        return t ? t->piecesLaid : 0;
    });
    // Counted where coins are collected, so every run of the process is in it.
    engine::Report::AddSection("coins", [] {
        const CoinPool* pool = CoinPool::Instance();
        return pool ? pool->coinsPickedUp : 0;
    });
    engine::Report::AddSection("pieceCounts", [this] {
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [name, n] : pieceCounts)
            counts[name] = n;
        return counts;
    });
    engine::Report::AddSection("piecesInARow", [this] { return piecesInARow; });
    // Exists is tested first, so Instance is not called when there is no player info.
    engine::Report::AddSection("tutorial", [this] {
        const UISliderInController* banners = UISliderInController::Instance();
        return nlohmann::json{
            {"completed", PlayerInfo::Exists() && PlayerInfo::Instance().tutorialCompleted()},
            {"checkpointReturns", checkpointReturns},
            {"bannersShown", banners ? banners->shown() : 0}};
    });
    engine::Report::AddSection("god", [this] {
        Game* g = Game::Instance();
        return nlohmann::json{{"on", god || (g && g->godMode)}, {"crashesAbsorbed", g ? g->godSaves : 0}};
    });
}

void RunRecorder::Update() {
    if (!connected_) Connect();
    Game* game = Game::Instance();
    Character* c = game ? game->character() : nullptr;
    if (!c) return;
    // Every run starts from z = 0 (the intro restarts the course), so the metres are z / 8 as shown.
    if (!runs.empty() && !runs.back().ended && game->IsInGame.Get()) {
        runs.back().meters = c->z / kUnitsPerMeter;
        RecordScoreboard(runs.back());
    }
    // The environment under the runner: the laid piece that spans its z.
    Track* track = Track::Instance();
    if (!track || !game->IsInGame.Get()) return;
    // The first piece that spans z decides. Its environment is added only when it differs from the
    // last entry, so A, A, B, A is kept as A, B, A and a return to an earlier environment still
    // shows.
    for (TrackPiece* p : track->activeTrackPieces) {
        if (!p || !p->CheckIfOnTrackPiece(c->z)) continue;
        const std::string env = engine::EnumName(p->envType);
        if (environments.empty() || environments.back() != env) environments.push_back(env);
        break;
    }
}

void RunRecorder::OnDestroy() {
    for (const char* s : kSections)
        engine::Report::RemoveSection(s);
    // The handlers capture this, so their links are dropped while the recorder still exists.
    links_.clear();
}

namespace {
// Initialising this constant runs the declaration during static initialisation, so no other code
// has to call it.
const bool kRunRecorderRegistered =
    engine::ComponentRegistry::Declare<RunRecorder>("RunRecorder").Field("god", &RunRecorder::god);
}

} // namespace game
