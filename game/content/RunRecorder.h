#pragma once
// Keeps the record of a session's runs for the run report: each run's start and end (game seconds),
// metres and cause of death, the counts of the runner's moves, the environments entered in order and
// the pieces laid. Adds its fields to engine::Report when it wakes.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <map>
#include <string>
#include <vector>

namespace game {

class RunRecorder : public engine::Behaviour {
public:
    struct RunRecord {
        float startTime = 0.0f;
        float endTime = 0.0f;
        float meters = 0.0f;
        std::string dieType = "None";
        float deathZ = 0.0f;
        /// The piece the run was laid from (the tutorial piece for a new player).
        std::string firstPiece;
        bool ended = false;
        /// The run's scoreboard as last seen (the game-over figures once it ended).
        int score = 0, coins = 0, multiplier = 1;
        /// Deaths the run came back from.
        int revives = 0;
    };

    std::vector<RunRecord> runs;
    int jumps = 0, rolls = 0, laneChanges = 0, stumbles = 0, swipes = 0;
    /// Crashes on the tutorial track that sent the runner back to a checkpoint.
    int checkpointReturns = 0;
    std::vector<std::string> environments;
    /// Each stumble as "<StumbleType>:<collider name>" ("Side:side" for a bump at the track's edge).
    std::vector<std::string> stumbleCauses;
    /// Pieces laid, by name, over every run of the session.
    std::map<std::string, int> pieceCounts;
    /// The longest run of one piece laid back to back.
    int piecesInARow = 0;

    /// Collisions never kill (`--god`); reported so a run's figures are read for what they are.
    bool god = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "RunRecorder"; }

    /// Metres of every run so far, the running one included.
    float distanceMeters() const;

private:
    void Connect();
    void RecordScoreboard(RunRecord& r) const;
    void CountPiece(const std::string& name);
    std::vector<engine::ScopedConnection> links_;
    std::string lastPiece_;
    int sameInARow_ = 0;
    bool connected_ = false;
};

} // namespace game
