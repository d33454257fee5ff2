#pragma once
// Timed inputs for headless runs (`--script FILE`), one per line:
//
//   0.10 start            start a run (as Space would)
//   1.50 swipe left       a finger swipe: left, right, up or down
//   3.2  key Escape       a key press (KeyCode member name)
//   4.0  tap 270 480      a tap at pixel x, y (origin top-left, like screenshots)
//   5.00 pause            pause the run
//   6.00 resume           resume it
//   7.0  press UseKeysBtn  click the button of that name on the popup on show, else the top screen
//   8.0  powerup shield    give the runner a power-up as if taken (a PropType member name)
//   9.0  button A          a gamepad button press (PadButton member name)
//   9.5  dt 0.0167        from the frame that starts at 9.5 on, frames last 0.0167 s (recordings)
//
// A recording (`--record FILE`) starts with a header line, "# railwild record seed=1 dt=... ...",
// naming the options the session was played with; a replay takes them, and refuses options that
// contradict them.
//
// Times are seconds of the unscaled clock from the start of the process, so inputs still arrive
// while the game is paused. Blank lines and lines starting with # are ignored.

#include "engine/core/Math.h"
#include "engine/platform/Input.h"
#include "game/common/PropType.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ScriptAction {
    enum class Kind { Start, Swipe, Key, Tap, Pause, Resume, Press, Powerup, Button, FrameTime };
    double time = 0.0;
    Kind kind = Kind::Start;
    engine::Vector2 direction{0.0f}; ///< swipe: screen direction, y up
    engine::KeyCode key = engine::KeyCode::None;
    engine::PadButton button = engine::PadButton::None;
    engine::Vector2 position{0.0f}; ///< tap: pixels, top-left origin as written
    int line = 0;
    std::string name; ///< press: the button's object name
    game::PropType powerup = game::PropType::_notset;
    double seconds = 0.0; ///< dt: the frame time from here on
    std::string text;     ///< the line as written, for logs
};

/// The options a recorded session was played with (the "# railwild record" header line).
struct RecordingHeader {
    bool present = false;
    std::optional<uint32_t> seed;
    std::optional<double> dt; ///< fixed frame time; a windowed session carries `dt` lines instead
    std::optional<int64_t> frames;
    std::optional<int> width, height;
    std::optional<std::string> ads;
    std::optional<bool> god;
    std::optional<std::string> screen;
    /// Digest of the save the session started from ("new" for none).
    std::optional<std::string> profile;
    /// The wall clock (UTC seconds) when the session started, and the local offset: the replay's
    /// wall clock runs from there with the game's unscaled clock, so cool-downs and the day's word
    /// come out the same.
    std::optional<int64_t> clock;
    std::optional<int64_t> utcOffset;
    /// The build that played the session (`BuildId`). Another build may play the same inputs
    /// differently, so only the same build watches a kept best run.
    std::optional<std::string> build;
};

inline constexpr const char* kRecordingMagic = "# railwild record";

/// The header line as a recording writes it.
std::string FormatRecordingHeader(const RecordingHeader& h);
/// The time or frame time as a recording writes it: exact, so a replay meets the same frames.
std::string FormatScriptTime(double seconds);

/// Parses a whole script. On the first bad line returns false with "FILE:LINE: reason".
bool ParseScript(const std::string& text, const std::string& file, std::vector<ScriptAction>& out,
                 std::string& error, RecordingHeader* header = nullptr);
/// Reads and parses a script file.
bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error,
                RecordingHeader* header = nullptr);

/// What "start", "pause" and "resume" do: the game wires these; unset, start presses Space and
/// pause / resume press Escape (the back key), as a person at the keyboard would.
struct ScriptHooks {
    std::function<void()> start;
    std::function<void()> pause;
    std::function<void()> resume;
    /// Clicks the named button where the player can see it: "" when it did, else why not (the
    /// warning's text).
    std::function<std::string(const std::string&)> press;
    /// Gives the runner a power-up; false when it cannot be given now.
    std::function<bool(game::PropType)> powerup;
};

/// Plays a script into the engine's input, one frame step at a time (a platform-phase system).
class ScriptPlayer {
public:
    static void Install(std::vector<ScriptAction> actions, ScriptHooks hooks = {});
    static void Uninstall();
    /// Actions carried out so far.
    static int played();
    /// True once every action has been carried out (and every swipe finished).
    static bool finished();
    /// The frame time of the frame about to start: the last `dt` line at or before the unscaled
    /// clock, else `fallback`.
    static double FrameSeconds(double fallback);
    /// Told of every press and powerup carried out (the recorder writes them down again).
    static void SetObserver(std::function<void(const ScriptAction&)> observer);
    /// Swipes take a few frames: finger down, two moves, finger up.
    static constexpr int kSwipeFrames = 4;
    static constexpr float kSwipeStepPixels = 90.0f;
};

} // namespace app
