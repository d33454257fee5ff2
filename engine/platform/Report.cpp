/*
 * Gathers a run's measurements into one JSON object and writes it to a file. Build enters the
 * frame figures first, then the result of each registered section, then the log, so a later part
 * replaces an earlier one under the same key. Sections live in one table for the whole process and
 * are called only when Build runs.
 */
#include "engine/platform/Report.h"

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

namespace engine {
namespace {
// A function-local static is created on first use, so a section can be registered even during
// another file's static initialisation.
std::map<std::string, std::function<nlohmann::json()>>& Sections() {
    static std::map<std::string, std::function<nlohmann::json()>> sections;
    return sections;
}
double Round3(double v) {
    return std::round(v * 1000.0) / 1000.0;
}
} // namespace

void Report::AddSection(const std::string& name, std::function<nlohmann::json()> fill) {
    Sections()[name] = std::move(fill);
}

void Report::RemoveSection(const std::string& name) {
    Sections().erase(name);
}

nlohmann::json Report::Summary(std::vector<double> samples) {
    nlohmann::json out = {{"median", 0.0}, {"p99", 0.0}, {"max", 0.0}};
    if (samples.empty()) return out;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        // Nearest rank: 200 samples give ceil(198) - 1 = index 197, and 10 give ceil(9.9) - 1 = 9,
        // the largest. The early return for an empty list keeps the subtraction from wrapping
        // below zero.
        const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(samples.size()))) - 1;
        return samples[std::min(i, samples.size() - 1)];
    };
    const size_t n = samples.size();
    // An even count averages the middle pair: 1, 2, 3, 10 gives 2.5.
    const double median = n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
    out["median"] = Round3(median);
    out["p99"] = Round3(at(0.99));
    out["max"] = Round3(samples.back());
    return out;
}

nlohmann::json Report::Summary(const StridedSamples<double>& samples) {
    nlohmann::json out = Summary(samples.values());
    // Thinning may have dropped the largest sample, so the separately tracked maximum replaces the
    // one found among the kept values.
    if (!samples.empty()) out["max"] = Round3(samples.max());
    return out;
}

nlohmann::json Report::Build(const FrameStats& stats) {
    nlohmann::json r = nlohmann::json::object();
    r["frames"] = stats.frames;
    r["simulatedSeconds"] = Round3(stats.simulatedSeconds);
    r["wallSeconds"] = Round3(stats.wallSeconds);
    // The key is left out when nothing was timed after start-up, which also avoids dividing by
    // zero. 600 frames in 7.5 seconds give 80.
    if (stats.loadedFrames > 0 && stats.loadedWallSeconds > 0.0)
        r["framesPerSecondAfterStartup"] =
            std::round(static_cast<double>(stats.loadedFrames) / stats.loadedWallSeconds);
    r["frameTimeMs"] = Summary(stats.frameMs);
    r["logicMsPerFrame"] = Summary(stats.logicMs);
    if (!stats.renderMs.empty()) r["renderMsPerFrame"] = Summary(stats.renderMs);
    if (!stats.topSpeedLogicMs.empty()) r["logicMsPerFrameAtTopSpeed"] = Summary(stats.topSpeedLogicMs);
    if (stats.startupWallSeconds >= 0.0) r["startupMs"] = Round3(stats.startupWallSeconds * 1000.0);
    // The memory budget is of the whole process, its peak so far (Linux and Android give KiB).
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        r["peakRssMb"] = Round3(static_cast<double>(usage.ru_maxrss) / 1024.0);
    // Runs before the log is copied, so warnings logged by a section still reach this report. A
    // fill must not remove its own section, as that would invalidate this loop's iterator.
    for (const auto& [name, fill] : Sections())
        r[name] = fill();
    nlohmann::json log = nlohmann::json::array();
    for (const auto& e : Log::Recorded())
        log.push_back({{"level", LogLevelName(e.level)}, {"text", e.text}});
    r["log"] = std::move(log);
    if (Log::DroppedRecords() > 0) r["logDropped"] = Log::DroppedRecords();
    return r;
}

bool Report::Write(const std::string& path, const nlohmann::json& report) {
    // Invalid UTF-8 in a quoted log line must not make the whole report unwritable.
    const std::string text = report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return WriteFileAtomic(path, text);
}

} // namespace engine
