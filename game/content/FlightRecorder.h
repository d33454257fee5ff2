#pragma once
// Keeps the record of a session's flights and moving trains for the run report: each flight's kind,
// start and end (game seconds), planned and flown length and the coins taken in the air, and how many
// moving trains the runner met and how many ended a run. Each flight also names the piece it came
// down on. Adds `flights` and `movingTrains` to
// engine::Report when it starts.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>
#include <vector>

namespace game {

class FlightRecorder : public engine::Behaviour {
public:
    struct FlightRecord {
        std::string kind; ///< the PropType name: flypack or headstart2000
        float startTime = 0.0f;
        float endTime = 0.0f;
        bool ended = false;
        /// Units planned at the start (before the track's adjustment) and flown until the landing.
        float plannedLength = 0.0f, flownLength = 0.0f;
        float startZ = 0.0f;
        int coins = 0;
        int coinsAtStart = 0;
        /// The piece the runner first stood on after the landing ("" while still coming down) and
        /// whether it was alive then.
        std::string landedOn;
        bool landedAlive = false;
    };
    std::vector<FlightRecord> flights;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "FlightRecorder"; }

private:
    void Connect();
    std::vector<engine::ScopedConnection> links_;
    bool connected_ = false;
};

} // namespace game
