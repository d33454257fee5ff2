#pragma once
// Command line of the railwild executable and the headless frame loop.

#include "engine/platform/Report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The longest run the harness takes, in frames (about 190 days of game time at 60 per second);
/// --seconds is held to the same count through --dt.
inline constexpr int64_t kMaxFrames = 1'000'000'000;
inline constexpr int64_t kMaxSeconds = 10'000'000;

struct HarnessOptions {
    bool headless = false;
    bool help = false;
    uint32_t seed = 1;
    bool seedGiven = false;
    double dt = 1.0 / 60.0;
    bool dtGiven = false;
    bool sizeGiven = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string reportPath;
    std::string dataDir;
    std::string saveDir;
    std::string screenshotPath;
    std::string audioOutPath;
    std::string scriptPath;
    std::string recordPath; ///< --record: write the session's inputs as a script
    /// A recording's header: the profile it must start from ("new" for none).
    std::string recordedProfile;
    /// A recording's wall clock at its start (UTC seconds) and local offset.
    std::optional<int64_t> clock;
    int64_t utcOffset = 0;
    std::string screen; ///< --screen: a screen or popup to open after start-up
    std::string ads;    ///< --ads: none, fill, nofill or offline (empty: the setting)
    bool bot = false;
    bool god = false;
    bool summary = false;
    bool ghost = false; ///< --ghost: show the best run's ghost whatever the setting says
    int width = 540;
    int height = 960;
};

/// Parses argv; on a bad option returns false with a message naming it.
bool ParseOptions(const std::vector<std::string>& args, HarnessOptions& out, std::string& error);
const char* Usage();

/// With a recorded script: takes the options its header names where none were given, and refuses
/// given ones that contradict it. Also reads the script, so a bad line stops the run before it
/// starts. False, with `error`, on either.
bool AdoptRecording(HarnessOptions& opts, std::string& error);

/// Applies the options that shape the process (directories, seed, frame time).
void ApplyOptions(const HarnessOptions& opts);

/// Steps frames of opts.dt until the frame or second limit; default 600 frames.
engine::FrameStats RunFrames(const HarnessOptions& opts);

/// The whole headless run: apply, run, write the report. Returns the process exit code.
/// With a screenshot path the frames are rendered offscreen and the last one is written as PNG.
int RunHeadless(const HarnessOptions& opts);

/// The windowed game: frames paced to the display until the window is closed. Falls back to a
/// headless run when no window can be opened.
int RunWindowed(const HarnessOptions& opts);

/// Plays the profile's best run in place of the player's game (the game-over button asks for it),
/// with the player's input held: in a window Escape, a tap or a click ends it early. The player's
/// profile is left as it was; the game then starts again at the menu.
void RunWatch(const HarnessOptions& opts, bool windowed);

/// One paragraph for a person: what the run report says (`--summary`).
std::string Summarize(const nlohmann::json& report);

/// Destroys the scene and every singleton in order (end of main).
void Shutdown();

} // namespace app
