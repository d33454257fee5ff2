#pragma once
// What the player did in a session, written as a script that plays it again: `--record FILE`, and
// the profile's best run, kept in the save directory for the ghost and "Watch best run".
//
// It listens at the level the script speaks, not to raw window events: keys pressed, taps, the
// swipes the run recognised, and the script's own presses and power-ups. Each line is timed so
// that the replayed input reaches the game in the frame the original did (a script swipe is
// recognised two frames after its line, a tap is released one frame after it), and a windowed
// session, whose frames vary, writes its frame times as `dt` lines.

#include "app/Script.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace app {

/// The save files (name, bytes) of a profile, to start a replay from the same one.
using SaveSnapshot = std::vector<std::pair<std::string, std::string>>;
/// The profile's files in the save directory.
SaveSnapshot ReadSave();
/// Digest of a profile's files ("new" when there are none): a recording only replays from the
/// profile it was played from.
std::string SaveDigest(const SaveSnapshot& save);
std::string SaveDigest();

/// Where the runner was, `time` seconds of game time into the run.
struct PathSample {
    float time = 0.0f;
    engine::Vector3 position{0.0f};
};

/// The profile's best run: the session up to it, as a script, with what it needs besides.
struct BestRun {
    int score = 0;
    /// The unscaled clock when the run started, in the session's time.
    double start = 0.0;
    std::string script; ///< the session's recording, header first
    std::vector<PathSample> path;
    SaveSnapshot save; ///< the profile the session started from
};
/// The file of the best run in the save directory.
std::string BestRunPath();
std::string FormatBestRun(const BestRun& run);
bool ParseBestRun(const std::string& text, BestRun& out, std::string& error);
/// Reads the save directory's best run; false when there is none or it cannot be read (logged).
bool LoadBestRun(BestRun& out);

class SessionRecorder {
public:
    /// Starts listening; `header` holds the options that shape the session. Install it after the
    /// input steps, so it reads each frame's input once it is in.
    static void Start(RecordingHeader header, bool windowed);
    /// With it on, a run that beats the profile's best replaces the best run in the save
    /// directory (off while a best run is watched: that one is not the player's).
    static void SetKeepBestRun(bool on);
    /// Told of each best run kept (the ghost takes its path).
    static void SetBestRunListener(std::function<void(const BestRun&)> listener);
    /// The harness tells it each frame's time before running the frame (windowed sessions write
    /// them down).
    static void NoteFrameSeconds(double seconds);
    static bool recording();
    /// The recording so far, with its header (`frames` is the session's frame count).
    static std::string Text(int64_t frames);
    /// Frames since Start.
    static int64_t frames();
    /// Stops listening and, with a path, writes the file (atomically); false, with `error`, when it
    /// cannot.
    static bool Finish(const std::string& path, std::string& error);
    static void Stop();

    /// Samples of the runner's path, in seconds of game time.
    static constexpr float kPathStep = 0.1f;
    /// Frame times in a recorded window are rounded to this step, so the file is short and
    /// a replay meets exactly the same clock.
    static constexpr double kFrameTimeStep = 1e-4;
};

} // namespace app
