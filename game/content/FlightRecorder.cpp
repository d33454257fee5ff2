/*
 * Logs each flight from its start event to the first piece the runner stands on, and publishes the
 * log as report sections. The flypack's start event opens a record and its stop event closes it.
 * Update then polls the character to fill in the landing, because the runner may still be falling
 * when the flight stops. All three steps work on the last entry of `flights`.
 */
#include "game/content/FlightRecorder.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/platform/Report.h"
#include "game/powerups/GameStats.h"
#include "game/run/Flypack.h"
#include "game/run/Game.h"
#include "game/track/MovingTrain.h"

#include <nlohmann/json.hpp>

namespace game {

// Start calls this and Update repeats it until flypack, game and character all exist. Nothing is
// linked before that point, so the retries never subscribe twice.
void FlightRecorder::Connect() {
    Flypack* flypack = Flypack::Instance();
    Game* game = Game::Instance();
    if (!flypack || !game || !game->character()) return;
    connected_ = true;
    Character* c = game->character();
    links_.push_back(flypack->OnStart.Connect([this, flypack, c](bool) {
        FlightRecord r;
        r.kind = engine::EnumName(flypack->powerType);
        r.startTime = engine::Time::time();
        r.startZ = c->z;
        r.coinsAtStart = GameStats::Instance().allCoinsInFlypack();
        // Past 1000 flights a start is dropped. The stop that follows then finds the last record
        // already ended and leaves it alone.
        if (flights.size() < 1000) flights.push_back(r);
    }));
    // Raised on the landing, while the flight's coin count is still the run's.
    links_.push_back(flypack->OnStop.Connect([this, flypack, c] {
        if (flights.empty() || flights.back().ended) return;
        FlightRecord& r = flights.back();
        r.ended = true;
        // The plan is made in the flight's first step, after its start event.
        r.plannedLength = flypack->plannedLength;
        r.endTime = engine::Time::time();
        r.flownLength = c->z - r.startZ;
        // The counter is a running total, so the flight's share is a difference: 40 at the start
        // and 65 at the landing give 25.
        r.coins = GameStats::Instance().allCoinsInFlypack() - r.coinsAtStart;
    }));
}

void FlightRecorder::Start() {
    Connect();
    // The callback captures `this`, which is why OnDestroy has to remove the section.
    engine::Report::AddSection("flights", [this] {
        nlohmann::json list = nlohmann::json::array();
        for (const FlightRecord& r : flights)
            list.push_back({{"kind", r.kind},
                            {"startTime", r.startTime},
                            {"endTime", r.ended ? nlohmann::json(r.endTime) : nlohmann::json(nullptr)},
                            {"plannedLength", r.plannedLength},
                            {"flownLength", r.flownLength},
                            {"coins", r.coins},
                            {"landedOn", r.landedOn},
                            {"landedAlive", r.landedAlive}});
        return list;
    });
    engine::Report::AddSection("movingTrains", [] {
        const MovingTrains& t = MovingTrains::Instance();
        return nlohmann::json{{"met", t.met}, {"hit", t.hit}};
    });
}

void FlightRecorder::Update() {
    if (!connected_) Connect();
    // Only a finished flight without a landing piece needs work, so each record is filled in once.
    if (flights.empty() || !flights.back().ended || !flights.back().landedOn.empty()) return;
    Game* game = Game::Instance();
    Character* c = game ? game->character() : nullptr;
    // Being grounded isn't enough: without a track piece there is no name to record, so the check
    // is repeated next frame.
    if (!c || !c->IsGrounded.Get() || !c->OnTrackPiece) return;
    flights.back().landedOn = c->OnTrackPiece->gameObject()->name;
    flights.back().landedAlive = !game->isDead;
}

void FlightRecorder::OnDestroy() {
    engine::Report::RemoveSection("flights");
    engine::Report::RemoveSection("movingTrains");
    links_.clear();
}

namespace {
// The comma operator drops the declaration's result and yields true, giving the static constant a
// value.
const bool kFlightRecorderRegistered =
    (engine::ComponentRegistry::Declare<FlightRecorder>("FlightRecorder"), true);
}

} // namespace game
