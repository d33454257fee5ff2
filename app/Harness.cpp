/*
 * Turns command-line options into a complete session of the game, windowed or headless, and
 * reports how it went. Options are parsed, then completed from a recording's header if the script
 * has one; the seed, frame time and directories must reach the engine through ApplyOptions before
 * a run starts. Both run functions check the profile, open a display or input, choose the ads,
 * boot, install the script, screens and play modes, and then step frames. They finish by writing
 * the recording, saving the profile and building the report, with the exit code telling what
 * failed. Between two frames the best run may be watched, which tears the game down and boots it
 * again, so nothing from the old scene may be held across that point.
 */
#include "app/Harness.h"

#include "app/AudioOut.h"
#include "app/BestRun.h"
#include "app/Boot.h"
#include "app/BuildId.h"
#include "app/Record.h"
#include "app/Screens.h"
#include "app/Script.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/display/Display.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Window.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/GameOverScreen.h"
#include "game/run/Game.h"
#include "game/startup/LoadScene.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace app {
namespace {

// The whole text has to be one finite number: strtod stops at the x of "1.5x", so the end pointer
// is not at the terminator, and "inf" and "nan" fall to isfinite. Empty text is refused first,
// since strtod would leave the end pointer at the terminator and pass it as 0.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Decimal only, and the digits must reach the end of the text: "12a", "+5" and " 5" are refused,
// while "-5" parses and is left to the caller's range check.
bool ParseInteger(const std::string& text, int64_t& out) {
    // from_chars reports overflow, where strtoll would quietly clamp to the largest value.
    const char* b = text.data();
    const char* e = b + text.size();
    const auto r = std::from_chars(b, e, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == e;
}

// Six significant digits, enough for an error message but not for reading the exact value back;
// recorded times go through FormatScriptTime instead.
std::string FormatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

} // namespace

const char* Usage() {
    return "usage: railwild [options]\n"
           "  --headless          run the frame loop without a window or audio device\n"
           "  --seed N            seed of the game's random stream (default 1)\n"
           "  --dt S              fixed frame time in seconds (default 0.016667)\n"
           "  --frames N          stop after N frames (headless; default 600)\n"
           "  --seconds S         stop after S seconds of game time (headless)\n"
           "  --report FILE       write a JSON report of the run\n"
           "  --data-dir DIR      read game data from DIR (default: the installed data folder)\n"
           "  --save-dir DIR      keep saves and preferences in DIR (default: $XDG_DATA_HOME/railwild)\n"
           "  --summary           print a one-paragraph summary of the run at the end\n"
           "  --bot               let the autopilot play (starts runs, reads the course, swipes)\n"
           "  --god               crashes never end a run (traversal tests, demos)\n"
           "  --ghost             show the ghost of the profile's best run (the setting's default is off)\n"
           "  --script FILE       play timed inputs from FILE (see docs/harness.md)\n"
           "  --record FILE       write the session's inputs to FILE as a script that plays it again\n"
           "  --screenshot FILE   render the frames offscreen (no display needed) and write the last as PNG\n"
           "  --audio-out FILE    mix the run's sound through the loopback device into a 16-bit WAV "
           "(headless)\n"
           "  --size WxH          window or screenshot size in pixels (default 540x960)\n"
           "  --screen NAME       open a screen or popup after start-up (FrontUI, IngameUI, PauseUI, ...)\n"
           "  --ads MODE          the desktop ads: fill (placeholders), nofill, offline (no network) or "
           "none\n"
           "  --validate-data     check every game table and the piece catalogue, then exit (with --report\n"
           "                      FILE: the catalogue's counts per environment and piece type as JSON)\n"
           "  --help              show this text\n";
}

// Reads from left to right, so a repeated option takes its last value. On false, `out` may already
// hold the options before the bad one and must not be used. Checks that involve two options wait
// until after the loop, so the order they were given in makes no difference.
bool ParseOptions(const std::vector<std::string>& args, HarnessOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value whatever it looks like: "--report --bot" writes a
        // report to a file called "--bot". Advancing `i` keeps the loop from reading the value
        // again as an option.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            out.headless = true;
        else if (a == "--help" || a == "-h")
            out.help = true;
        else if (a == "--seed") {
            int64_t n = 0;
            if (!value(v)) return false;
            // The range is checked in 64 bits, before the cast below: 4294967296 would otherwise
            // wrap to seed 0 without a word.
            if (!ParseInteger(v, n) || n < 0 || n > 0xFFFFFFFFll) {
                error = "--seed needs a whole number from 0 to 4294967295, got \"" + v + "\"";
                return false;
            }
            out.seed = static_cast<uint32_t>(n);
            out.seedGiven = true;
        } else if (a == "--dt") {
            double d = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, d) || d <= 0.0 || d > 1.0) {
                error = "--dt needs a frame time in seconds above 0 and at most 1, got \"" + v + "\"";
                return false;
            }
            out.dt = d;
            // Tells an explicit frame time from the default, even when the two are equal.
            // AdoptRecording needs this to find conflicts, and RunWindowed fixes its frame time
            // only when it is set.
            out.dtGiven = true;
        } else if (a == "--frames") {
            int64_t n = 0;
            if (!value(v)) return false;
            if (!ParseInteger(v, n) || n < 0 || n > kMaxFrames) {
                error = "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames) +
                        ", got \"" + v + "\"";
                return false;
            }
            out.frames = n;
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, d) || d < 0.0 || d > static_cast<double>(kMaxSeconds)) {
                error = "--seconds needs a number of seconds from 0 to " + std::to_string(kMaxSeconds) +
                        ", got \"" + v + "\"";
                return false;
            }
            out.seconds = d;
        } else if (a == "--report") {
            if (!value(out.reportPath)) return false;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--save-dir") {
            if (!value(out.saveDir)) return false;
        } else if (a == "--summary") {
            out.summary = true;
        } else if (a == "--bot") {
            out.bot = true;
        } else if (a == "--god") {
            out.god = true;
        } else if (a == "--ghost") {
            out.ghost = true;
        } else if (a == "--script") {
            if (!value(out.scriptPath)) return false;
        } else if (a == "--record") {
            if (!value(out.recordPath)) return false;
        } else if (a == "--screen") {
            if (!value(out.screen)) return false;
        } else if (a == "--ads") {
            if (!value(out.ads)) return false;
            // Checked here so a misspelt mode stops at the command line; ConfigureAds would refuse
            // it only once a run has begun. When the option is left out the string stays empty and
            // the setting decides.
            if (out.ads != "none" && out.ads != "fill" && out.ads != "nofill" && out.ads != "offline") {
                error = "--ads needs none, fill, nofill or offline, got \"" + out.ads + "\"";
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(out.screenshotPath)) return false;
        } else if (a == "--audio-out") {
            if (!value(out.audioOutPath)) return false;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!engine::ParseWindowSize(v, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels, got \"" + v + "\"";
                return false;
            }
            out.sizeGiven = true;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (out.headless && !out.screenshotPath.empty()) {
        error = "--headless never renders; use --screenshot alone to render offscreen";
        return false;
    }
    // Both are optionals, so this asks whether they were given, not whether they are nonzero:
    // "--frames 0 --seconds 5" is refused too.
    if (out.frames && out.seconds) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    // A small --dt turns a modest --seconds into more frames than a run may take.
    if (out.seconds && *out.seconds / out.dt > static_cast<double>(kMaxFrames)) {
        error = "--seconds " + FormatSeconds(*out.seconds) + " at --dt " + FormatSeconds(out.dt) +
                " is more than " + std::to_string(kMaxFrames) + " frames";
        return false;
    }
    return true;
}

// Completes the options from a recording's header so that the replay meets the conditions of the
// session. An option given with the recorded value passes and a different one is an error. It has
// to run before ApplyOptions, which hands the seed and frame time to the engine. On false some
// options may already be changed.
bool AdoptRecording(HarnessOptions& opts, std::string& error) {
    if (opts.scriptPath.empty()) return true;
    std::vector<ScriptAction> actions;
    RecordingHeader h;
    if (!LoadScript(opts.scriptPath, actions, error, &h)) return false;
    // A script without a header is a plain list of inputs and leaves the options as they are.
    if (!h.present) return true;
    const std::string where = opts.scriptPath + ": the recording was played with ";
    auto conflict = [&](const std::string& recorded, const std::string& given) {
        error = where + recorded + ", not " + given + " (leave the option out to replay it)";
        return false;
    };
    if (opts.bot) {
        error = opts.scriptPath + ": a recording plays the inputs it holds; --bot would play on top of them";
        return false;
    }
    if (h.seed) {
        // With a recorded seed of 5, "--seed 7" stops here, "--seed 5" passes, and no --seed at
        // all takes the 5.
        if (opts.seedGiven && opts.seed != *h.seed)
            return conflict("--seed " + std::to_string(*h.seed), "--seed " + std::to_string(opts.seed));
        opts.seed = *h.seed;
        opts.seedGiven = true;
    }
    if (h.dt) {
        // An exact comparison of doubles on purpose: a frame time that is only nearly the same
        // would drift away from the recorded inputs.
        if (opts.dtGiven && opts.dt != *h.dt)
            return conflict("--dt " + FormatScriptTime(*h.dt), "--dt " + FormatScriptTime(opts.dt));
        opts.dt = *h.dt;
        opts.dtGiven = true;
    }
    // Both sides are needed; a header that holds only a width or only a height does not change the
    // size.
    if (h.width && h.height) {
        const std::string recorded = std::to_string(*h.width) + "x" + std::to_string(*h.height);
        if (opts.sizeGiven && (opts.width != *h.width || opts.height != *h.height))
            return conflict("--size " + recorded,
                            "--size " + std::to_string(opts.width) + "x" + std::to_string(opts.height));
        opts.width = *h.width;
        opts.height = *h.height;
        opts.sizeGiven = true;
    }
    if (h.ads) {
        // An empty string means the option was not given, so no separate flag is needed, and the
        // same holds for the screen below.
        if (!opts.ads.empty() && opts.ads != *h.ads) return conflict("--ads " + *h.ads, "--ads " + opts.ads);
        opts.ads = *h.ads;
    }
    if (h.god) {
        // Only one direction can conflict. A missing --god cannot be told from a wish for crashes,
        // so a recording made with it simply turns it on.
        if (opts.god && !*h.god) return conflict("crashes on", "--god");
        opts.god = *h.god;
    }
    if (h.screen) {
        if (!opts.screen.empty() && opts.screen != *h.screen)
            return conflict("--screen " + *h.screen, "--screen " + opts.screen);
        opts.screen = *h.screen;
    }
    // A shorter or longer look at it is fine; by default it runs as long as the session did.
    if (h.frames && !opts.frames && !opts.seconds) opts.frames = *h.frames;
    // Only noted here. The run functions compare it with the save directory through
    // CheckRecordedProfile before they open anything.
    if (h.profile) opts.recordedProfile = *h.profile;
    if (h.clock) opts.clock = *h.clock;
    if (h.utcOffset) opts.utcOffset = *h.utcOffset;
    // A different build is a warning and not an error, since the inputs may still play the same. A
    // header without a build id is reported as "unknown".
    if (h.build.value_or("") != BuildId())
        std::fprintf(stderr,
                     "railwild: %s: the recording was played by build %s, this is build %s: the same "
                     "inputs may play differently\n",
                     opts.scriptPath.c_str(), h.build.value_or("unknown").c_str(), BuildId());
    return true;
}

namespace {
/// A recording replays only from the profile it was played from: another one lays other pieces.
bool CheckRecordedProfile(const HarnessOptions& opts) {
    // Empty when no recording is replayed, or when its header names no profile; there is nothing
    // to compare then.
    if (opts.recordedProfile.empty()) return true;
    // The digest is of the save directory as set now, so --save-dir must already have been
    // applied.
    const std::string here = SaveDigest();
    if (here == opts.recordedProfile) return true;
    std::fprintf(stderr,
                 "railwild: %s: the recording starts from %s, but the save directory holds %s; replay it "
                 "with --save-dir set to a copy of the save it was recorded from\n",
                 opts.scriptPath.c_str(),
                 opts.recordedProfile == "new" ? "a new profile"
                                               : ("the profile " + opts.recordedProfile).c_str(),
                 here == "new" ? "no profile" : ("the profile " + here).c_str());
    return false;
}

// Collects the values AdoptRecording reads back on replay. The clock fields are still missing here
// and are filled in by PinWallClock.
RecordingHeader HeaderFor(const HarnessOptions& opts, bool windowed) {
    RecordingHeader h;
    h.seed = opts.seed;
    // A windowed session without --dt has frames of varying length, and their times are noted
    // frame by frame instead. One value in the header would be wrong for it.
    if (!windowed || opts.dtGiven) h.dt = opts.dt;
    // The size is the one the engine really has, which may differ from the one asked for, so a
    // display that is used must be open before the header is built.
    h.width = engine::Screen::width();
    h.height = engine::Screen::height();
    std::string ads = opts.ads;
    // The setting is resolved now and the result recorded, so a replay on a machine with another
    // "ads" setting still gets the same ads.
    if (ads.empty()) ads = engine::Settings::GetString("ads", "fill");
    h.ads = ads;
    h.god = opts.god;
    if (!opts.screen.empty()) h.screen = opts.screen;
    h.profile = SaveDigest();
    h.build = BuildId();
    return h;
}

/// Holds the wall clock to the game's unscaled clock from a start, so a replay meets the same
/// cool-downs and the same day's word as its recording. Only for recorded and replayed sessions
/// and in a window (where the two clocks agree anyway): a headless run may outpace real time.
void PinWallClock(const HarnessOptions& opts, bool windowed, RecordingHeader& header) {
    using namespace std::chrono;
    const auto now = engine::WallClock::UtcNow();
    // Cut to whole seconds, which is what the header stores. The recording session itself starts
    // from the cut value as well, so it and its replay count from the same instant.
    int64_t start = duration_cast<seconds>(now.time_since_epoch()).count();
    int64_t offset = engine::WallClock::LocalOffsetSeconds(now);
    // Three cases: a replay starts from the recorded time, a plain headless run only notes the
    // time in the header and keeps the real clock, and the others are pinned to start from now.
    if (opts.clock) {
        start = *opts.clock;
        offset = opts.utcOffset;
    } else if (!windowed && opts.recordPath.empty()) {
        header.clock = start;
        header.utcOffset = offset;
        return;
    }
    header.clock = start;
    header.utcOffset = offset;
    // The engine clock need not be at zero here, so its present value is taken off later and the
    // pinned clock begins exactly at `start`.
    const double base = engine::Time::realtimeAsDouble();
    engine::WallClock::SetSource(
        [start, base] {
            // With a start of 1000 and a base of 2.5, an engine clock of 4.0 gives 1001.5. The sum
            // is done in double seconds and keeps the fraction between frames.
            const double s = static_cast<double>(start) + engine::Time::realtimeAsDouble() - base;
            return engine::WallClock::TimePoint(duration_cast<system_clock::duration>(duration<double>(s)));
        },
        offset);
}

// Runs with or without --record, because the best run is kept together with the script that
// replays it. The clock is pinned first, so the header is complete when it is moved into the
// recorder.
void StartRecorder(const HarnessOptions& opts, bool windowed) {
    RecordingHeader h = HeaderFor(opts, windowed);
    PinWallClock(opts, windowed, h);
    SessionRecorder::Start(std::move(h), windowed);
    SessionRecorder::SetKeepBestRun(true);
}

// Reports a failure on stderr and leaves the exit code to the caller, so the profile is still
// saved and the report still written afterwards.
bool FinishRecording(const HarnessOptions& opts) {
    std::string error;
    if (SessionRecorder::Finish(opts.recordPath, error)) return true;
    std::fprintf(stderr, "railwild: %s\n", error.c_str());
    return false;
}

// Connects the script's named button presses and power-ups to the running game; each hook's result
// goes back to the script player.
ScriptHooks HarnessHooks() {
    ScriptHooks hooks;
    hooks.press = [](const std::string& name) { return PressButton(name); };
    hooks.powerup = [](game::PropType kind) { return GivePowerup(kind); };
    return hooks;
}
} // namespace

// Hands the final options to the engine. The directories must be in place before anything reads
// game data or saves, and an empty one leaves the engine's default.
void ApplyOptions(const HarnessOptions& opts) {
    if (!opts.dataDir.empty()) engine::Resources::SetDataDir(opts.dataDir);
    if (!opts.saveDir.empty()) engine::Resources::SetSaveDir(opts.saveDir);
    engine::Random::InitState(opts.seed);
    engine::Engine::SetFixedFrameTime(opts.dt);
}

namespace {
// Start-up is timed from here: static initialisation runs just before main, so this is as close to
// the process's start as the game itself can see.
const auto kProcessStart = std::chrono::steady_clock::now();

// Picks the frames counted in the top-speed statistics. There may be no Game yet while the scenes
// load, and the tutorial track is left out because its speed says nothing about a full run.
bool AtTopSpeed() {
    const game::Game* g = game::Game::Instance();
    return g && !g->IsRunningOnTutorialTrack() && g->currentLevelSpeed >= g->currentSpeedInfo.max;
}
} // namespace

// Steps a fixed number of frames as fast as they come, 600 unless the options say otherwise, and
// times them. The time before the main scene is in is kept apart, so loading does not blur the
// frame rate of play.
engine::FrameStats RunFrames(const HarnessOptions& opts) {
    int64_t frames = 600;
    if (opts.frames) frames = *opts.frames;
    // Rounds a part frame up: 60.2 frames become 61. The small subtraction absorbs division error,
    // so 60.0000000001 stays 60 and does not gain a frame; 0 seconds gives 0 frames.
    if (opts.seconds) frames = static_cast<int64_t>(std::ceil(*opts.seconds / opts.dt - 1e-9));
    // The statistics keep a bounded subsample, so a long soak run costs no more memory than a short one.
    engine::FrameStats stats;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto loadedAt = start;
    for (int64_t i = 0; i < frames; ++i) {
        // A negative count means the main scene has not been seen yet. The test stands before the
        // frame, so the frame that completes the load still belongs to start-up and counting
        // begins with the next.
        if (stats.loadedFrames < 0 && MainSceneLoadFrames() >= 0) {
            stats.loadedFrames = 0;
            loadedAt = Clock::now();
            stats.startupWallSeconds = std::chrono::duration<double>(loadedAt - kProcessStart).count();
        }
        if (stats.loadedFrames >= 0) ++stats.loadedFrames;
        // Asked for before the last frame is drawn, so it is that frame which gets captured.
        if (i == frames - 1 && !opts.screenshotPath.empty() && engine::Display::isOpen())
            engine::Display::RequestScreenshot(opts.screenshotPath);
        const auto t0 = Clock::now();
        // A windowed recording carries the time of each of its frames.
        const double dt = ScriptPlayer::FrameSeconds(opts.dt);
        // Noted before the frame runs, with the very value the frame is given, so the recorded
        // time belongs to the inputs of the same frame.
        SessionRecorder::NoteFrameSeconds(dt);
        engine::Engine::Frame(dt);
        // Handled between frames because RunWatch destroys the scene and the singletons, which
        // must not happen while a frame is still using them.
        if (TakeWatchRequest()) RunWatch(opts, false);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const double renderMs = engine::Engine::lastRenderSeconds() * 1000.0;
        stats.frameMs.Add(ms);
        // Logic time is the frame less its rendering: 16.2 ms with 12.0 ms of rendering counts as
        // 4.2 ms. The two come from separate measurements, so a tiny negative difference is held
        // at zero.
        stats.logicMs.Add(std::max(0.0, ms - renderMs));
        if (AtTopSpeed()) stats.topSpeedLogicMs.Add(std::max(0.0, ms - renderMs));
        if (engine::Display::isOpen()) stats.renderMs.Add(renderMs);
    }
    stats.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (stats.loadedFrames >= 0)
        stats.loadedWallSeconds = std::chrono::duration<double>(Clock::now() - loadedAt).count();
    stats.frames = frames;
    stats.simulatedSeconds = engine::Time::realtimeAsDouble();
    return stats;
}

namespace {
// Returns the exit code of the closing work. The report is written before the failed load is
// looked at, so a run whose main scene did not load still leaves one behind.
int Finish(const HarnessOptions& opts, const engine::FrameStats& stats) {
    // Leaving the game is one of the points where the profile must be on disk.
    game::PlayerInfo::SaveOnQuit();
    if (opts.summary) {
        nlohmann::json report = engine::Report::Build(stats);
        std::printf("%s\n", Summarize(report).c_str());
    }
    if (!opts.reportPath.empty()) {
        nlohmann::json report = engine::Report::Build(stats);
        report["seed"] = opts.seed;
        report["dt"] = opts.dt;
        if (!engine::Report::Write(opts.reportPath, report)) {
            std::fprintf(stderr, "railwild: cannot write the report to %s\n", opts.reportPath.c_str());
            return 1;
        }
    }
    // The main scene loads while frames are running, after BootGame has already succeeded, so its
    // failure shows only in this flag.
    if (game::LoadScene::failed) {
        std::fprintf(stderr, "railwild: the main scene \"%s\" could not be loaded\n",
                     game::LoadScene::kMainScene);
        return 1;
    }
    return 0;
}
} // namespace

// Returns 0 for a good run, 1 when something could not be done and 2 when the request itself is
// wrong, such as a bad script, ads mode or save directory. RunWindowed also falls back to this
// when no window opens.
int RunHeadless(const HarnessOptions& opts) {
    if (!CheckRecordedProfile(opts)) return 2;
    if (!opts.scriptPath.empty()) {
        // A bad script stops the run before it starts, naming the line.
        std::vector<ScriptAction> actions;
        std::string error;
        if (!LoadScript(opts.scriptPath, actions, error)) {
            std::fprintf(stderr, "railwild: %s\n", error.c_str());
            return 2;
        }
        // Installed before the input step so what it injects is seen in the same frame.
        ScriptPlayer::Install(std::move(actions), HarnessHooks());
    }
    // An offscreen display takes the place of the plain input step; only one of the two is set up.
    if (!opts.screenshotPath.empty()) {
        engine::DisplayOptions d;
        d.window.offscreen = true;
        d.window.width = opts.width;
        d.window.height = opts.height;
        // No one watches these frames, so neither vsync nor a frame cap may slow them down.
        d.window.vsync = false;
        d.frameCap = 0;
        if (!engine::Display::Open(d)) {
            std::fprintf(stderr, "railwild: cannot render offscreen for --screenshot\n");
            return 1;
        }
    } else {
        engine::Input::Install();
    }
    // After the input step: it reads each frame's input once it is in.
    StartRecorder(opts, false);
    if (!opts.audioOutPath.empty() && !StartAudioCapture()) {
        std::fprintf(stderr, "railwild: no loopback audio device for --audio-out\n");
        return 1;
    }
    if (std::string adsError; !ConfigureAds(opts.ads, adsError)) {
        std::fprintf(stderr, "railwild: %s\n", adsError.c_str());
        return 2;
    }
    if (!BootGame()) return 1;
    InstallScreens(opts.screen);
    InstallPlayModes(opts.bot, opts.god);
    InstallBestRun(opts.ghost, opts.recordPath.empty());
    HarnessOptions run = opts;
    // A screenshot with no length given needs only a single frame, not the default 600. The change
    // is made on a copy, so the recording and report still see the options as given.
    if (!run.frames && !run.seconds && !run.screenshotPath.empty()) run.frames = 1;
    const engine::FrameStats stats = RunFrames(run);
    int code = FinishRecording(opts) ? 0 : 1;
    // Before the report is written: the audio section goes into it.
    if (!opts.audioOutPath.empty() && !FinishAudioCapture(opts.audioOutPath)) code = 1;
    // The larger code wins, so a good finish cannot hide a recording or audio file that failed
    // before it.
    code = std::max(code, Finish(opts, stats));
    // Asked only after the frames, since the screen is opened once start-up is over and a wrong
    // name cannot be known earlier.
    if (!ScreenRequestValid()) {
        std::fprintf(stderr, "railwild: --screen %s names no screen or popup\n", opts.screen.c_str());
        code = 2;
    }
    if (!opts.screenshotPath.empty()) {
        if (!engine::Display::screenshotDone()) {
            std::fprintf(stderr, "railwild: the screenshot %s was not written\n",
                         opts.screenshotPath.c_str());
            code = 1;
        }
        engine::Display::Close();
    }
    return code;
}

// Builds the text from the report alone, not from the game, and tolerates missing sections: a
// number that is absent or of another type reads as 0, and an absent list as empty.
std::string Summarize(const nlohmann::json& r) {
    auto num = [&](const char* key) {
        return r.contains(key) && r[key].is_number() ? r[key].get<double>() : 0.0;
    };
    char buf[1024];
    const size_t runs = r.contains("runs") && r["runs"].is_array() ? r["runs"].size() : 0;
    int deaths = 0;
    std::string causes;
    if (runs) {
        for (const auto& run : r["runs"]) {
            const std::string die = run.value("dieType", "None");
            // A run that ended without a crash carries "None" and is no death: with A, A and None
            // the text says 2 deaths and names A once.
            if (die == "None") continue;
            ++deaths;
            if (causes.find(die) == std::string::npos) causes += (causes.empty() ? "" : ", ") + die;
        }
    }
    std::string envs;
    if (r.contains("environments") && r["environments"].is_array())
        for (const auto& e : r["environments"])
            envs += (envs.empty() ? "" : " > ") + e.get<std::string>();
    // Guards the division for a run that took no measurable time; 600 frames in 2 s give 300.
    const double fps = num("wallSeconds") > 0 ? num("frames") / num("wallSeconds") : 0.0;
    // "3 power-ups met (coinmagnet 2, chest 1), 2 taken"
    auto total = [&](const char* key) {
        // Adds up the counts of an object keyed by kind, so coinmagnet 2 and chest 1 make 3.
        // Entries that are not whole numbers are passed over.
        int n = 0;
        if (r.contains(key) && r[key].is_object())
            for (const auto& [name, v] : r[key].items())
                if (v.is_number_integer()) n += v.get<int>();
        return n;
    };
    std::string kinds;
    if (r.contains("powerupsSpawned") && r["powerupsSpawned"].is_object())
        for (const auto& [name, v] : r["powerupsSpawned"].items())
            kinds += (kinds.empty() ? "" : ", ") + name + " " +
                     std::to_string(v.is_number_integer() ? v.get<int>() : 0);
    const int met = total("powerupsSpawned"), taken = total("pickups");
    char powerups[256];
    std::snprintf(powerups, sizeof powerups, " %d power-up%s met%s%s%s, %d taken.", met, met == 1 ? "" : "s",
                  kinds.empty() ? "" : " (", kinds.c_str(), kinds.empty() ? "" : ")", taken);
    // The arguments must follow the format one for one. Values from num are doubles, so even
    // counts print with %.0f, while the container sizes need %zu; the typed zero at the end keeps
    // that last argument a size_t in both branches.
    std::snprintf(
        buf, sizeof buf,
        "%.0f frames (%.1f s of game time) in %.2f s, %.0f frames per second (%.0f after start-up). %zu "
        "run%s, "
        "%.0f m in all, "
        "%d death%s%s%s%s, %.0f coins, score %.0f.%s %.0f swipes, %.0f jumps, %.0f rolls, %.0f lane changes, "
        "%.0f "
        "stumbles; "
        "%.0f pieces laid%s%s. Game logic %.3f ms per frame (median), %zu warnings or errors logged.",
        num("frames"), num("simulatedSeconds"), num("wallSeconds"), fps, num("framesPerSecondAfterStartup"),
        runs, runs == 1 ? "" : "s", num("distanceMeters"), deaths, deaths == 1 ? "" : "s",
        causes.empty() ? "" : " (", causes.c_str(), causes.empty() ? "" : ")", num("coins"), num("score"),
        powerups, num("swipes"), num("jumps"), num("rolls"), num("laneChanges"), num("stumbles"),
        num("piecesLaid"), envs.empty() ? "" : " through ", envs.c_str(),
        r.contains("logicMsPerFrame") ? r["logicMsPerFrame"].value("median", 0.0) : 0.0,
        r.contains("log") && r["log"].is_array() ? r["log"].size() : size_t{0});
    // Goes on as a string, so the save failure added below cannot be cut off by the fixed buffer.
    std::string text = buf;
    // Lost progress must not read like a good run.
    if (r.contains("saveErrors") && r["saveErrors"].is_array() && !r["saveErrors"].empty()) {
        const auto& errors = r["saveErrors"];
        // Quotes only the first failure; the number in front tells how many there were.
        text += " The profile could not be saved (" + std::to_string(errors.size()) +
                (errors.size() == 1 ? " failure" : " failures") +
                "): " + (errors[0].is_string() ? errors[0].get<std::string>() : std::string("?")) + ".";
    }
    return text;
}

// The scene goes first, so its objects can still reach the singletons while they are being
// destroyed. FreshProcess relies on the same order.
void Shutdown() {
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
}

// Runs until the player quits, or until the frame count of a scripted session is reached. Unlike
// the headless run it reads the script after booting. A failure after the display has opened must
// close it before returning.
int RunWindowed(const HarnessOptions& opts) {
    if (!CheckRecordedProfile(opts)) return 2;
    engine::DisplayOptions d;
    d.window.width = opts.width;
    d.window.height = opts.height;
    if (!engine::Display::Open(d)) {
        std::fprintf(stderr, "railwild: no window could be opened; running headless instead\n");
        // Works on a copy with headless set; RunHeadless then goes through its own checks from the
        // beginning.
        HarnessOptions headless = opts;
        headless.headless = true;
        return RunHeadless(headless);
    }
    if (std::string adsError; !ConfigureAds(opts.ads, adsError)) {
        std::fprintf(stderr, "railwild: %s\n", adsError.c_str());
        engine::Display::Close();
        return 2;
    }
    if (!BootGame()) {
        engine::Display::Close();
        return 1;
    }
    if (!opts.scriptPath.empty()) {
        std::vector<ScriptAction> actions;
        std::string error;
        if (!LoadScript(opts.scriptPath, actions, error)) {
            std::fprintf(stderr, "railwild: %s\n", error.c_str());
            engine::Display::Close();
            return 2;
        }
        // Ahead of the window's event step, so what it injects is read in the same frame.
        ScriptPlayer::Install(std::move(actions), HarnessHooks());
    }
    StartRecorder(opts, true);
    InstallScreens(opts.screen);
    InstallPlayModes(opts.bot, opts.god);
    InstallBestRun(opts.ghost, opts.recordPath.empty());
    engine::FrameStats stats;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Nothing has been paced before the first frame, so it is taken to last a sixtieth of a
    // second.
    double dt = 1.0 / 60.0;
    while (!engine::Application::quitRequested()) {
        // A fixed frame time (given, or a headless recording's) holds in the window too; the display
        // only paces. The paced times are rounded so a recording's `dt` lines are few and exact.
        if (opts.dtGiven)
            dt = opts.dt;
        else
            dt = std::max(SessionRecorder::kFrameTimeStep,
                          std::round(dt / SessionRecorder::kFrameTimeStep) * SessionRecorder::kFrameTimeStep);
        // The script's own time for this frame, if it has one, replaces the value chosen above.
        // That value is at least one step, since a very short paced frame would round to 0 and the
        // game clock would stand still.
        dt = ScriptPlayer::FrameSeconds(dt);
        SessionRecorder::NoteFrameSeconds(dt);
        engine::Engine::Frame(dt);
        ++stats.frames;
        if (TakeWatchRequest()) RunWatch(opts, true);
        // Only a scripted session ends by itself. A recording brings its own frame count through
        // AdoptRecording, so its replay stops where the session did; without a script, --frames
        // does not close the window.
        if (opts.frames && stats.frames >= *opts.frames && !opts.scriptPath.empty()) break;
        // Waits as the display requires and returns the time that the next frame will advance by.
        dt = engine::Display::PaceFrame();
    }
    stats.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    stats.simulatedSeconds = engine::Time::realtimeAsDouble();
    int code = FinishRecording(opts) ? 0 : 1;
    code = std::max(code, Finish(opts, stats));
    engine::Display::Close();
    return code;
}

namespace {
/// Leaves the scene and every singleton, then starts the clocks and the input from zero: a replay
/// and the game after it each begin as a fresh process would.
void FreshProcess(const std::string& saveDir) {
    // The old game is taken down while its own save directory is still set; the directory changes
    // only afterwards. The random seed and the ads mode are not touched here, so the caller sets
    // both before it boots again.
    Shutdown();
    ScriptPlayer::Uninstall();
    engine::Input::Reset();
    engine::Time::Reset();
    engine::WallClock::ResetSource();
    engine::Resources::SetSaveDir(saveDir);
    // Has to follow the change of directory, or the preferences would be read from the old one
    // again.
    engine::Preferences::Reload();
}
} // namespace

// Replaces the running game with a replay of the best run and then boots the player's game anew.
// Call it only between frames: the scene and singletons that existed before are gone on return. If
// there is no best run or its script does not parse, it returns before touching anything.
void RunWatch(const HarnessOptions& opts, bool windowed) {
    namespace fs = std::filesystem;
    BestRun run;
    std::vector<ScriptAction> actions;
    RecordingHeader h;
    std::string error;
    if (!LoadBestRun(run)) return;
    if (!ParseScript(run.script, BestRunPath(), actions, error, &h)) {
        engine::Log::Warning("The best run cannot be watched: ", error);
        return;
    }
    // The player's game is on disk before it goes (the game over saved it; this is for the rest).
    game::PlayerInfo::SaveOnQuit();
    // Stopped before the replay starts, so the inputs played there do not end up in the player's
    // recording.
    SessionRecorder::Stop();
    // Remembered now, because FreshProcess points the engine at the scratch folder.
    const std::string live = engine::Resources::SaveDir();
    // The replay plays on a copy of the profile the session started from, which is thrown away:
    // nothing it banks reaches the player's.
    const fs::path scratch = fs::temp_directory_path() / ("railwild-watch-" + std::to_string(::getpid()));
    std::error_code ec;
    // Clears what an earlier watch under the same process id may have left, so no foreign file
    // mixes with the copied profile. The error code overloads keep a failed file operation from
    // throwing out of the game.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    for (const auto& [name, bytes] : run.save)
        engine::WriteFileAtomic((scratch / name).string(), bytes);
    engine::Log::Info("Watching the best run (score ", run.score, ")");
    // The copied files must be written by now, since this reloads the preferences from the scratch
    // folder.
    FreshProcess(scratch.string());
    engine::Random::InitState(h.seed.value_or(1));
    HarnessOptions replay = opts;
    // Overwrites the session's own clock even when the best run has none, so a clock taken from a
    // --script recording does not carry over into the watch.
    replay.clock = h.clock;
    replay.utcOffset = h.utcOffset.value_or(0);
    replay.recordPath.clear();
    RecordingHeader unused;
    PinWallClock(replay, windowed, unused);
    std::string adsError;
    // An ads name it refuses does not stop the watch; the message is not shown.
    ConfigureAds(h.ads.value_or(""), adsError);
    bool stop = false;
    if (BootGame(true)) {
        // Not a run of the player's: no button to watch it from within, no ghost.
        game::GameOverScreen::bestRun() = nullptr;
        engine::Engine::RemoveSystem("boot.ghost");
        InstallScreens(h.screen.value_or(""));
        // The autopilot stays off even if the session uses it, since it would play on top of the
        // recorded inputs.
        InstallPlayModes(false, h.god.value_or(false));
        ScriptPlayer::Install(std::move(actions), HarnessHooks());
        // While held, window events go to this function: Escape, the Android back key, or the end
        // of a tap or click leaves the watch. It captures the local `stop` by reference, so it
        // must be taken out again before this function returns.
        if (windowed)
            engine::Display::HoldInput([&stop](const SDL_Event& e) {
                const bool back = e.type == SDL_KEYDOWN &&
                                  (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
                if (back || e.type == SDL_FINGERUP || e.type == SDL_MOUSEBUTTONUP) stop = true;
            });
        // A fallback for recordings made in a window without a fixed time, whose header holds
        // none; their frame times come from the script.
        const double fixed = h.dt.value_or(1.0 / 60.0);
        // Without a frame count in the header there is nothing to play, and the loop ends at once.
        const int64_t frames = h.frames.value_or(0);
        // What came before the run is played unseen and unpaced: the watch begins with the run.
        const double lead = std::max(0.0, run.start - 0.5);
        for (int64_t i = 0; i < frames && !stop && !engine::Application::quitRequested(); ++i) {
            const bool ahead = engine::Time::realtimeAsDouble() < lead;
            if (windowed) engine::Display::SetRenderingPaused(ahead);
            engine::Engine::Frame(ScriptPlayer::FrameSeconds(fixed));
            if (windowed && !ahead) engine::Display::PaceFrame();
        }
        if (windowed) {
            // Gives the input back to the game and drops the function that refers to `stop`.
            engine::Display::HoldInput({});
            engine::Display::SetRenderingPaused(false);
        }
    }
    engine::Log::Info(stop ? "The best run was left early" : "The best run is over");
    // Closing the window during the watch closes the game, after it is back on the player's profile.
    const bool quitting = engine::Application::quitRequested();
    // Back to the player's save directory before the scratch folder is deleted below, so nothing
    // still points into it.
    FreshProcess(live);
    // The request was read before the reset and is raised again here, so the main loop still sees
    // it.
    if (quitting) engine::Application::RequestQuit();
    fs::remove_all(scratch, ec);
    // The replay left the random stream at some other point; the game that follows starts from the
    // session's seed again.
    engine::Random::InitState(opts.seed);
    ConfigureAds(opts.ads, adsError);
    if (!BootGame()) return;
    // A screen asked for on the command line is not opened a second time.
    InstallScreens("");
    InstallPlayModes(opts.bot, opts.god);
    InstallBestRun(opts.ghost, opts.recordPath.empty());
    // Starts a new recording whose header takes the profile as it is now. What was recorded before
    // the watch belongs to a game that no longer runs and could not be continued.
    StartRecorder(opts, windowed);
}

} // namespace app
