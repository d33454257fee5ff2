#pragma once
// The run report written by `railwild --report FILE`: one JSON object. The harness fills the frame
// statistics; rooms of the game add their own sections through AddSection, so the writer stays here.

#include "engine/platform/StridedSamples.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

struct FrameStats {
    int64_t frames = 0;
    double simulatedSeconds = 0.0;
    double wallSeconds = 0.0;
    /// The frames after start-up (the main scene in) and their wall time: the simulation's own
    /// speed, which a short run's start-up would otherwise swamp. Negative frames: never loaded.
    int64_t loadedFrames = -1;
    double loadedWallSeconds = 0.0;
    StridedSamples<double> frameMs;  ///< wall time of each frame
    StridedSamples<double> logicMs;  ///< the same without rendering
    StridedSamples<double> renderMs; ///< rendering alone (frames that rendered)
    /// Logic time of the frames run at the speed curve's top (what the logic budget is about).
    StridedSamples<double> topSpeedLogicMs;
    /// Wall time from the process's start to the main scene being in (negative: never loaded).
    double startupWallSeconds = -1.0;
};

class Report {
public:
    /// A field of the report filled by `fill` when the report is built (replaces one of the same name).
    static void AddSection(const std::string& name, std::function<nlohmann::json()> fill);
    static void RemoveSection(const std::string& name);
    /// Builds the whole report: frames, simulatedSeconds, wallSeconds, frameTimeMs and logicMsPerFrame
    /// {median, p99, max} (and renderMsPerFrame when frames were rendered, logicMsPerFrameAtTopSpeed
    /// when frames ran at top speed), startupMs once the main scene is in, peakRssMb,
    /// every section, and log (each recorded warning and error as {level, text}).
    static nlohmann::json Build(const FrameStats& stats);
    /// Writes the report; false (after logging) when the file cannot be written.
    static bool Write(const std::string& path, const nlohmann::json& report);
    /// {median, p99, max} of a list of samples (0s when empty).
    static nlohmann::json Summary(std::vector<double> samples);
    /// The same over a bounded subsample; the maximum is the exact one.
    static nlohmann::json Summary(const StridedSamples<double>& samples);
};

} // namespace engine
