#include "app/Record.h"

#include "engine/assets/Resources.h"
#include "engine/core/Digest.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "game/common/ControlBindings.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/GameStats.h"
#include "game/run/Character.h"
#include "game/run/Game.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace app {
namespace {

struct RecordedLine {
    double time = 0.0;
    std::string text;
};

struct RecorderState {
    bool on = false;
    bool windowed = false;
    RecordingHeader header;
    std::vector<RecordedLine> lines;
    /// Starts of the last few frames: a line is timed a frame or two before what it caused.
    std::array<double, 4> frameStarts{}; ///< newest last; a ring kept in place, so no frame allocates
    size_t framesSeen = 0;
    double lastFrameSeconds = -1.0;
    /// Fingers down, by id: whether the run read a swipe from it, and where it went down.
    struct Finger {
        bool swiped = false;
        engine::Vector2 down{0.0f};
        double lineTime = 0.0; ///< when a script gesture would have had to start to go down with it
    };
    std::map<int, Finger> fingers;
    /// Steering keys seen this frame: the run reads them before the first touch.
    int keySwipesThisFrame = 0;
    int swipesThisFrame = 0;
    engine::Handle<game::Game> game;
    engine::ScopedConnection swipeLink;
    engine::ScopedConnection runStartLink;
    int64_t startFrame = 0;
    // The run going on: its path so far.
    bool keepBestRun = false;
    bool inRun = false;
    double runStart = 0.0;
    float nextSample = 0.0f;
    std::vector<PathSample> path;
    int lastBest = -1;
    SaveSnapshot startSave;
    double runStartReal = 0.0;
};

std::function<void(const BestRun&)>& BestRunListener() {
    static std::function<void(const BestRun&)> l;
    return l;
}

/// A finger that went this far without a swipe the run read is written as a swipe all the same.
constexpr float kUnreadSwipePixels = 60.0f;

RecorderState& Recorder() {
    static RecorderState r;
    return r;
}

double FramesAgo(size_t n) {
    const RecorderState& r = Recorder();
    if (r.framesSeen == 0) return 0.0;
    n = std::min({n, r.framesSeen - 1, r.frameStarts.size() - 1});
    return r.frameStarts[r.frameStarts.size() - 1 - n];
}

void AddLine(double time, std::string text) {
    Recorder().lines.push_back({time, std::move(text)});
}

std::string PixelText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(std::max(0.0f, v)));
    return buf;
}

/// A steering key or button went down this frame (by the player's bindings, or the d-pad).
bool SteeredByKeyOrButton(const game::Game& g) {
    using engine::PadButton;
    const game::ControlBindings& bind = g.contracts.options->Bindings();
    for (game::ControlAction a : {game::ControlAction::jump, game::ControlAction::roll,
                                  game::ControlAction::left, game::ControlAction::right})
        if (bind.Pressed(a)) return true;
    for (PadButton b : {PadButton::DPadUp, PadButton::DPadDown, PadButton::DPadLeft, PadButton::DPadRight})
        if (engine::Input::GetPadButtonDown(b)) return true;
    return false;
}

void RecordSwipe(game::SwipeDir dir) {
    RecorderState& r = Recorder();
    // The run takes at most one steering key or button a frame, before the touch: that one is
    // written down as the key or button itself.
    if (r.keySwipesThisFrame > 0 && r.swipesThisFrame++ == 0) return;
    if (engine::Input::touchCount() == 0) return;
    auto it = r.fingers.find(engine::Input::GetTouch(0).fingerId);
    if (it != r.fingers.end()) it->second.swiped = true;
    // A script swipe goes down the frame after its line and is read on its first move.
    AddLine(FramesAgo(2), std::string("swipe ") + (dir == game::SwipeDir::Left    ? "left"
                                                   : dir == game::SwipeDir::Right ? "right"
                                                   : dir == game::SwipeDir::Up    ? "up"
                                                                                  : "down"));
}

void SamplePath() {
    RecorderState& r = Recorder();
    game::Game* g = r.game.Get();
    if (!r.inRun || !g || !g->character()) return;
    const float t = static_cast<float>(engine::Time::timeAsDouble() - r.runStart);
    if (t + 1e-4f < r.nextSample) return;
    // The model, not the body: it is what the player saw (lowered in a roll, lifted in a jump).
    const game::Character* c = g->character();
    r.path.push_back(
        {t, c->characterModel ? c->characterModel->transform().position() : c->transform().position()});
    r.nextSample += SessionRecorder::kPathStep;
}

/// A run just banked a score above the profile's best: its session replaces the best run.
void KeepBestRun(int64_t framesSoFar) {
    RecorderState& r = Recorder();
    BestRun run;
    run.score = r.lastBest;
    run.start = r.runStartReal;
    run.path = r.path;
    run.save = r.startSave;
    run.script = SessionRecorder::Text(framesSoFar);
    BestRun old;
    // A best run of a higher score stays (a profile reset from the leaderboard may lower the best).
    if (std::ifstream(BestRunPath()) && LoadBestRun(old) && old.score >= run.score) return;
    if (!engine::WriteFileAtomic(BestRunPath(), FormatBestRun(run)))
        engine::Log::Warning("The best run could not be kept in ", BestRunPath());
    else if (BestRunListener())
        BestRunListener()(run);
}

void WatchBest() {
    RecorderState& r = Recorder();
    if (!r.keepBestRun || !game::PlayerInfo::Exists()) return;
    const int best = game::PlayerInfo::Instance().highestScore();
    if (r.lastBest < 0) {
        r.lastBest = best; // the profile's best when it came in
        return;
    }
    if (best <= r.lastBest) {
        r.lastBest = best;
        return;
    }
    r.lastBest = best;
    // Only a best this session's run made: the leaderboard may also raise it.
    game::GameStats& stats = game::GameStats::Instance();
    if (stats.GetScore() + stats.CoinToScoreConversion(stats.GetCoins()) != best) return;
    KeepBestRun(engine::Time::frameCount() - r.startFrame);
}

void RecordStep() {
    RecorderState& r = Recorder();
    const double now = engine::Time::realtimeAsDouble();
    WatchBest();
    std::rotate(r.frameStarts.begin(), r.frameStarts.begin() + 1, r.frameStarts.end());
    r.frameStarts.back() = now;
    ++r.framesSeen;
    // The run controller comes with the main scene; follow whichever one is loaded.
    game::Game* g = game::Game::Instance();
    if (g != r.game.Get()) {
        r.game = engine::Handle<game::Game>(g);
        r.swipeLink =
            g ? g->OnSwipe.Connect([](game::SwipeDir d) { RecordSwipe(d); }) : engine::ScopedConnection{};
    }
    SamplePath();
    if (r.inRun && g && !g->IsInGame.Get()) r.inRun = false;
    r.keySwipesThisFrame = g && SteeredByKeyOrButton(*g) ? 1 : 0;
    r.swipesThisFrame = 0;
    using engine::KeyCode;
    if (engine::Input::anyKeyDown())
        for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
            const auto key = static_cast<KeyCode>(k);
            if (engine::Input::GetKeyDown(key)) AddLine(now, std::string("key ") + engine::EnumName(key));
        }
    using engine::PadButton;
    for (int b = 1; b < static_cast<int>(PadButton::Count); ++b) {
        const auto button = static_cast<PadButton>(b);
        if (engine::Input::GetPadButtonDown(button))
            AddLine(now, std::string("button ") + engine::EnumName(button));
    }
    const float height = static_cast<float>(engine::Screen::height());
    for (int i = 0; i < engine::Input::rawTouchCount(); ++i) {
        const engine::Touch& t = engine::Input::GetRawTouch(i);
        if (t.phase == engine::TouchPhase::Began) {
            r.fingers[t.fingerId] = {false, t.position, FramesAgo(1)};
        } else if (t.phase == engine::TouchPhase::Ended) {
            auto it = r.fingers.find(t.fingerId);
            // A finger that made no swipe the run read was a tap (on a button or the glass), or a
            // swipe where none is read (the intro, the menus). A script tap is released the frame
            // after its line, and goes down where the finger went down: a button takes the press
            // there.
            if (it != r.fingers.end() && !it->second.swiped) {
                const engine::Vector2 d = t.position - it->second.down;
                if (std::max(std::fabs(d.x), std::fabs(d.y)) >= kUnreadSwipePixels)
                    AddLine(it->second.lineTime, std::string("swipe ") + (std::fabs(d.x) >= std::fabs(d.y)
                                                                              ? (d.x < 0 ? "left" : "right")
                                                                              : (d.y < 0 ? "down" : "up")));
                else
                    AddLine(FramesAgo(1), "tap " + PixelText(it->second.down.x) + " " +
                                              PixelText(height - it->second.down.y));
            }
            if (it != r.fingers.end()) r.fingers.erase(it);
        } else if (t.phase == engine::TouchPhase::Canceled) {
            r.fingers.erase(t.fingerId);
        }
    }
}

} // namespace

void SessionRecorder::Start(RecordingHeader header, bool windowed) {
    RecorderState& r = Recorder();
    r = RecorderState{};
    r.on = true;
    r.windowed = windowed;
    r.header = std::move(header);
    r.header.present = true;
    // A fixed frame time is in the header; a line only when a frame differs from it.
    r.lastFrameSeconds = r.header.dt.value_or(-1.0);
    r.startFrame = engine::Time::frameCount();
    r.startSave = ReadSave();
    r.header.profile = SaveDigest(r.startSave);
    r.runStartLink = game::Game::OnGameStarted().Connect([] {
        RecorderState& s = Recorder();
        s.inRun = true;
        s.runStart = engine::Time::timeAsDouble();
        s.runStartReal = engine::Time::realtimeAsDouble();
        s.nextSample = 0.0f;
        s.path.clear();
    });
    engine::Engine::SetSystem(engine::FramePhase::PlatformEvents, "record", [] { RecordStep(); });
    ScriptPlayer::SetObserver([](const ScriptAction& a) {
        const double now = engine::Time::realtimeAsDouble();
        if (a.kind == ScriptAction::Kind::Press) AddLine(now, "press " + a.name);
        if (a.kind == ScriptAction::Kind::Powerup)
            AddLine(now, std::string("powerup ") + engine::EnumName(a.powerup));
    });
}

void SessionRecorder::SetKeepBestRun(bool on) {
    Recorder().keepBestRun = on;
    Recorder().lastBest = -1;
}

void SessionRecorder::SetBestRunListener(std::function<void(const BestRun&)> listener) {
    BestRunListener() = std::move(listener);
}

int64_t SessionRecorder::frames() {
    return engine::Time::frameCount() - Recorder().startFrame;
}

void SessionRecorder::NoteFrameSeconds(double seconds) {
    RecorderState& r = Recorder();
    if (!r.on || seconds == r.lastFrameSeconds) return;
    r.lastFrameSeconds = seconds;
    AddLine(engine::Time::realtimeAsDouble(), "dt " + FormatScriptTime(seconds));
}

bool SessionRecorder::recording() {
    return Recorder().on;
}

std::string SessionRecorder::Text(int64_t frames) {
    RecorderState& r = Recorder();
    RecordingHeader h = r.header;
    h.frames = frames;
    std::vector<RecordedLine> lines = r.lines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RecordedLine& a, const RecordedLine& b) { return a.time < b.time; });
    std::string out = FormatRecordingHeader(h) + "\n";
    for (const RecordedLine& l : lines)
        out += FormatScriptTime(l.time) + " " + l.text + "\n";
    return out;
}

void SessionRecorder::Stop() {
    engine::Engine::RemoveSystem("record");
    ScriptPlayer::SetObserver({});
    Recorder() = RecorderState{};
}

bool SessionRecorder::Finish(const std::string& path, std::string& error) {
    const std::string text = Text(frames());
    Stop();
    if (path.empty()) return true;
    if (!engine::WriteFileAtomic(path, text)) {
        error = "cannot write the recording to " + path;
        return false;
    }
    return true;
}

SaveSnapshot ReadSave() {
    namespace fs = std::filesystem;
    std::error_code ec;
    SaveSnapshot out;
    for (const auto& e : fs::directory_iterator(engine::Resources::SaveDir(), ec)) {
        std::string name = e.path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower.rfind("playerdata", 0) != 0 || !e.is_regular_file(ec)) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.emplace_back(name, text.str());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string SaveDigest(const SaveSnapshot& save) {
    if (save.empty()) return "new";
    std::string bytes;
    for (const auto& [name, data] : save)
        bytes += name + '\n' + std::to_string(data.size()) + '\n' + data;
    return engine::Sha1Hex(bytes).substr(0, 16);
}

std::string SaveDigest() {
    return SaveDigest(ReadSave());
}

namespace {
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(const std::string& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        for (int k = 18; k >= 0; k -= 6)
            out += kBase64[(v >> k) & 63];
    }
    if (i + 1 == in.size()) {
        const uint32_t v = uint8_t(in[i]) << 16;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool FromBase64(const std::string& in, std::string& out) {
    out.clear();
    uint32_t v = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        const char* at = std::strchr(kBase64, c);
        if (!at || c == '\0') return false;
        v = (v << 6) | static_cast<uint32_t>(at - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return true;
}
} // namespace

std::string BestRunPath() {
    return engine::Resources::SaveDir() + "/bestrun.txt";
}

// The best run is a script like any recording; what only the game reads rides in comments, so
// `--script bestrun.txt` plays it too (from a copy of the save it names).
std::string FormatBestRun(const BestRun& run) {
    std::string out;
    const size_t nl = run.script.find('\n');
    const std::string header = run.script.substr(0, nl);
    out += header + "\n";
    out += "# best score=" + std::to_string(run.score) + " start=" + FormatScriptTime(run.start) + "\n";
    for (const auto& [name, bytes] : run.save)
        out += "# save " + name + " " + ToBase64(bytes) + "\n";
    char buf[96];
    for (const PathSample& p : run.path) {
        std::snprintf(buf, sizeof buf, "# path %.3f %.3f %.3f %.3f\n", static_cast<double>(p.time),
                      static_cast<double>(p.position.x), static_cast<double>(p.position.y),
                      static_cast<double>(p.position.z));
        out += buf;
    }
    if (nl != std::string::npos) out += run.script.substr(nl + 1);
    return out;
}

bool ParseBestRun(const std::string& text, BestRun& out, std::string& error) {
    out = BestRun{};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool scored = false;
    while (std::getline(in, line)) {
        ++number;
        auto bad = [&](const char* why) {
            error = BestRunPath() + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (line.rfind("# best score=", 0) == 0) {
            char* end = nullptr;
            const long v = std::strtol(line.c_str() + 13, &end, 10);
            if (!end || v < 0 || v > 2147483647L) return bad("a bad best score");
            if (std::strncmp(end, " start=", 7) == 0) {
                out.start = std::strtod(end + 7, &end);
                if (!std::isfinite(out.start) || out.start < 0.0) return bad("a bad start time");
            }
            if (*end != '\0') return bad("a bad best score line");
            out.score = static_cast<int>(v);
            scored = true;
        } else if (line.rfind("# save ", 0) == 0) {
            std::istringstream w(line.substr(7));
            std::string name, data, bytes;
            w >> name >> data;
            // Only profile files, and never a path: the name is joined to a folder of ours.
            if (name.rfind("playerdata", 0) != 0 || name.find_first_of("/\\") != std::string::npos ||
                !FromBase64(data, bytes))
                return bad("a bad saved profile");
            out.save.emplace_back(name, bytes);
        } else if (line.rfind("# path ", 0) == 0) {
            PathSample p;
            if (std::sscanf(line.c_str() + 7, "%f %f %f %f", &p.time, &p.position.x, &p.position.y,
                            &p.position.z) != 4)
                return bad("a bad path sample");
            out.path.push_back(p);
        } else {
            out.script += line + "\n";
        }
    }
    if (!scored) {
        error = BestRunPath() + ": no best score";
        return false;
    }
    // The script part must play: checked here, so a damaged file is not watched.
    std::vector<ScriptAction> actions;
    RecordingHeader h;
    if (!ParseScript(out.script, BestRunPath(), actions, error, &h)) return false;
    if (!h.present) {
        error = BestRunPath() + ": not a recording";
        return false;
    }
    return true;
}

bool LoadBestRun(BestRun& out) {
    std::ifstream in(BestRunPath(), std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (ParseBestRun(text.str(), out, error)) return true;
    engine::Log::Warning("The best run cannot be read: ", error);
    return false;
}

} // namespace app
