#include "app/Harness.h"

#include "app/AudioOut.h"
#include "app/Boot.h"
#include "app/Screens.h"
#include "app/Script.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/display/Display.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "game/meta/PlayerInfo.h"
#include "game/run/Game.h"
#include "game/startup/LoadScene.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace app {
namespace {

bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool ParseInteger(const std::string& text, int64_t& out) {
    // from_chars reports overflow, where strtoll would quietly clamp to the largest value.
    const char* b = text.data();
    const char* e = b + text.size();
    const auto r = std::from_chars(b, e, out);
    return !text.empty() && r.ec == std::errc() && r.ptr == e;
}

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
           "  --script FILE       play timed inputs from FILE (headless; see docs/harness.md)\n"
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

bool ParseOptions(const std::vector<std::string>& args, HarnessOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--script") {
            if (!value(out.scriptPath)) return false;
        } else if (a == "--screen") {
            if (!value(out.screen)) return false;
        } else if (a == "--ads") {
            if (!value(out.ads)) return false;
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
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (out.headless && !out.screenshotPath.empty()) {
        error = "--headless never renders; use --screenshot alone to render offscreen";
        return false;
    }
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

bool AtTopSpeed() {
    const game::Game* g = game::Game::Instance();
    return g && !g->IsRunningOnTutorialTrack() && g->currentLevelSpeed >= g->currentSpeedInfo.max;
}
} // namespace

engine::FrameStats RunFrames(const HarnessOptions& opts) {
    int64_t frames = 600;
    if (opts.frames) frames = *opts.frames;
    if (opts.seconds) frames = static_cast<int64_t>(std::ceil(*opts.seconds / opts.dt - 1e-9));
    // The statistics keep a bounded subsample, so a long soak run costs no more memory than a short one.
    engine::FrameStats stats;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto loadedAt = start;
    for (int64_t i = 0; i < frames; ++i) {
        if (stats.loadedFrames < 0 && MainSceneLoadFrames() >= 0) {
            stats.loadedFrames = 0;
            loadedAt = Clock::now();
            stats.startupWallSeconds = std::chrono::duration<double>(loadedAt - kProcessStart).count();
        }
        if (stats.loadedFrames >= 0) ++stats.loadedFrames;
        if (i == frames - 1 && !opts.screenshotPath.empty() && engine::Display::isOpen())
            engine::Display::RequestScreenshot(opts.screenshotPath);
        const auto t0 = Clock::now();
        engine::Engine::Frame(opts.dt);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        const double renderMs = engine::Engine::lastRenderSeconds() * 1000.0;
        stats.frameMs.Add(ms);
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
    if (game::LoadScene::failed) {
        std::fprintf(stderr, "railwild: the main scene \"%s\" could not be loaded\n",
                     game::LoadScene::kMainScene);
        return 1;
    }
    return 0;
}
} // namespace

int RunHeadless(const HarnessOptions& opts) {
    if (!opts.scriptPath.empty()) {
        // A bad script stops the run before it starts, naming the line.
        std::vector<ScriptAction> actions;
        std::string error;
        if (!LoadScript(opts.scriptPath, actions, error)) {
            std::fprintf(stderr, "railwild: %s\n", error.c_str());
            return 2;
        }
        // Installed before the input step so what it injects is seen in the same frame.
        ScriptHooks hooks;
        hooks.press = [](const std::string& name) { return PressButton(name); };
        hooks.powerup = [](game::PropType kind) { return GivePowerup(kind); };
        ScriptPlayer::Install(std::move(actions), std::move(hooks));
    }
    if (!opts.screenshotPath.empty()) {
        engine::DisplayOptions d;
        d.window.offscreen = true;
        d.window.width = opts.width;
        d.window.height = opts.height;
        d.window.vsync = false;
        d.frameCap = 0;
        if (!engine::Display::Open(d)) {
            std::fprintf(stderr, "railwild: cannot render offscreen for --screenshot\n");
            return 1;
        }
    } else {
        engine::Input::Install();
    }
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
    HarnessOptions run = opts;
    if (!run.frames && !run.seconds && !run.screenshotPath.empty()) run.frames = 1;
    const engine::FrameStats stats = RunFrames(run);
    int code = 0;
    // Before the report is written: the audio section goes into it.
    if (!opts.audioOutPath.empty() && !FinishAudioCapture(opts.audioOutPath)) code = 1;
    code = std::max(code, Finish(opts, stats));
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
            if (die == "None") continue;
            ++deaths;
            if (causes.find(die) == std::string::npos) causes += (causes.empty() ? "" : ", ") + die;
        }
    }
    std::string envs;
    if (r.contains("environments") && r["environments"].is_array())
        for (const auto& e : r["environments"])
            envs += (envs.empty() ? "" : " > ") + e.get<std::string>();
    const double fps = num("wallSeconds") > 0 ? num("frames") / num("wallSeconds") : 0.0;
    // "3 power-ups met (coinmagnet 2, chest 1), 2 taken"
    auto total = [&](const char* key) {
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
    std::string text = buf;
    // Lost progress must not read like a good run.
    if (r.contains("saveErrors") && r["saveErrors"].is_array() && !r["saveErrors"].empty()) {
        const auto& errors = r["saveErrors"];
        text += " The profile could not be saved (" + std::to_string(errors.size()) +
                (errors.size() == 1 ? " failure" : " failures") +
                "): " + (errors[0].is_string() ? errors[0].get<std::string>() : std::string("?")) + ".";
    }
    return text;
}

void Shutdown() {
    engine::Scene::ResetCurrent();
    engine::ResetSingletons();
}

int RunWindowed(const HarnessOptions& opts) {
    engine::DisplayOptions d;
    d.window.width = opts.width;
    d.window.height = opts.height;
    if (!engine::Display::Open(d)) {
        std::fprintf(stderr, "railwild: no window could be opened; running headless instead\n");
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
    InstallScreens(opts.screen);
    InstallPlayModes(opts.bot, opts.god);
    engine::FrameStats stats;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    double dt = 1.0 / 60.0;
    while (!engine::Application::quitRequested()) {
        engine::Engine::Frame(dt);
        ++stats.frames;
        dt = engine::Display::PaceFrame();
    }
    stats.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    stats.simulatedSeconds = engine::Time::realtimeAsDouble();
    const int code = Finish(opts, stats);
    engine::Display::Close();
    return code;
}

} // namespace app
