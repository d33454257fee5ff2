/*
 * Turns script text into a time-ordered list of actions, and reads and writes the header line that
 * carries a recording's session options. LoadScript hands a file's text to ParseScript, which
 * splits each line into words and passes header fields to ParseHeaderField and action lines to
 * ParseLine. Both helpers report failure through a reason string. ParseScript puts the file and
 * line number before it and empties the list, so a failed parse never leaves half a script behind.
 */
#include "app/Script.h"
#include "engine/core/Enum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// The script reader, apart from the player so the fuzz build can link it without the engine's
// input and frame loop.
namespace app {
namespace {

// The whole word must be a number: strtod stops at the first character it cannot use, so "1.5s"
// leaves end on the "s" and fails. The finite test refuses "nan", "inf" and overflow such as
// "1e999". A failed call may still have written to out.
bool ToNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Needs at least one word in w, which ParseScript ensures by skipping blank lines. On failure the
// action may be half filled, and the caller drops it.
bool ParseLine(const std::vector<std::string>& w, ScriptAction& a, std::string& why) {
    double t = 0.0;
    if (!ToNumber(w[0], t) || t < 0.0) {
        why = "expected a time in seconds first, got \"" + w[0] + "\"";
        return false;
    }
    a.time = t;
    if (w.size() < 2) {
        why = "missing an action after the time";
        return false;
    }
    const std::string& verb = w[1];
    // Counts the arguments after the time and the verb, so "1.5 tap 10 20" has four words and
    // passes arity(2). Each verb calls this before it touches w[2] or w[3], and surplus words fail
    // as well as missing ones.
    auto arity = [&](size_t n) {
        if (w.size() == n + 2) return true;
        why = "\"" + verb + "\" takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
        return false;
    };
    if (verb == "start" || verb == "pause" || verb == "resume") {
        if (!arity(0)) return false;
        a.kind = verb == "start"   ? ScriptAction::Kind::Start
                 : verb == "pause" ? ScriptAction::Kind::Pause
                                   : ScriptAction::Kind::Resume;
        return true;
    }
    if (verb == "swipe") {
        if (!arity(1)) return false;
        a.kind = ScriptAction::Kind::Swipe;
        const std::string& d = w[2];
        if (d == "left")
            a.direction = {-1, 0};
        else if (d == "right")
            a.direction = {1, 0};
        else if (d == "up")
            a.direction = {0, 1};
        else if (d == "down")
            a.direction = {0, -1};
        else {
            why = "swipe needs left, right, up or down, got \"" + d + "\"";
            return false;
        }
        return true;
    }
    if (verb == "key") {
        if (!arity(1)) return false;
        a.kind = ScriptAction::Kind::Key;
        const auto k = engine::EnumParse<engine::KeyCode>(w[2]);
        // None and Count are refused even if their names parse, since neither stands for a key
        // that can be pressed.
        if (!k || *k == engine::KeyCode::None || *k == engine::KeyCode::Count) {
            why = "unknown key \"" + w[2] + "\"";
            return false;
        }
        a.key = *k;
        return true;
    }
    if (verb == "button") {
        if (!arity(1)) return false;
        a.kind = ScriptAction::Kind::Button;
        const auto b = engine::EnumParse<engine::PadButton>(w[2]);
        if (!b || *b == engine::PadButton::None || *b == engine::PadButton::Count) {
            why = "unknown gamepad button \"" + w[2] + "\"";
            return false;
        }
        a.button = *b;
        return true;
    }
    if (verb == "tap") {
        if (!arity(2)) return false;
        a.kind = ScriptAction::Kind::Tap;
        double x = 0, y = 0;
        // Zero is allowed, but there is no upper bound here because the parser does not know the
        // window's size.
        if (!ToNumber(w[2], x) || !ToNumber(w[3], y) || x < 0 || y < 0) {
            why = "tap needs two pixel coordinates, got \"" + w[2] + " " + w[3] + "\"";
            return false;
        }
        a.position = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }
    if (verb == "press") {
        if (!arity(1)) return false;
        a.kind = ScriptAction::Kind::Press;
        a.name = w[2];
        return true;
    }
    if (verb == "powerup") {
        if (!arity(1)) return false;
        a.kind = ScriptAction::Kind::Powerup;
        const auto k = engine::EnumParse<game::PropType>(w[2]);
        if (!k || *k == game::PropType::_notset) {
            why = "unknown power-up \"" + w[2] + "\"";
            return false;
        }
        a.powerup = *k;
        return true;
    }
    if (verb == "dt") {
        if (!arity(1)) return false;
        a.kind = ScriptAction::Kind::FrameTime;
        // The value is parsed straight into the action, then held to the range above 0 up to and
        // including 1, the same limits as the header's dt.
        if (!ToNumber(w[2], a.seconds) || a.seconds <= 0.0 || a.seconds > 1.0) {
            why = "dt needs a frame time in seconds above 0 and at most 1, got \"" + w[2] + "\"";
            return false;
        }
        return true;
    }
    why = "unknown action \"" + verb + "\"";
    return false;
}

bool ParseHeaderField(const std::string& word, RecordingHeader& h, std::string& why) {
    // Splits at the first equals sign, so a value may contain more of them: "screen=a=b" gives the
    // value "a=b". A key given twice keeps its last value.
    const size_t eq = word.find('=');
    if (eq == std::string::npos) {
        why = "expected key=value in the recording header, got \"" + word + "\"";
        return false;
    }
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    double n = 0.0;
    auto bad = [&](const char* what) {
        why = "the recording header's " + key + " needs " + what + ", got \"" + value + "\"";
        return false;
    };
    if (key == "seed") {
        // The range is checked before the cast, because converting a double that does not fit the
        // integer type is undefined. 4294967295 is the largest uint32_t, and the floor test turns
        // away fractions such as 1.5.
        if (!ToNumber(value, n) || n < 0 || n > 4294967295.0 || n != std::floor(n))
            return bad("a whole number");
        h.seed = static_cast<uint32_t>(n);
    } else if (key == "dt") {
        if (!ToNumber(value, n) || n <= 0.0 || n > 1.0) return bad("a frame time in seconds");
        h.dt = n;
    } else if (key == "frames") {
        // The limit lies below 2^53, so each whole number up to it is held exactly by the double
        // it passes through.
        if (!ToNumber(value, n) || n < 0 || n != std::floor(n) || n > 1e15) return bad("a whole number");
        h.frames = static_cast<int64_t>(n);
    } else if (key == "size") {
        int wpx = 0, hpx = 0;
        char x = 0, rest = 0;
        // The trailing %c catches leftovers: "1280x720" converts three items and passes, while
        // "1280x720p" converts four and fails.
        if (std::sscanf(value.c_str(), "%d%c%d%c", &wpx, &x, &hpx, &rest) != 3 || x != 'x' || wpx <= 0 ||
            hpx <= 0)
            return bad("WIDTHxHEIGHT");
        h.width = wpx;
        h.height = hpx;
    } else if (key == "ads") {
        if (value != "none" && value != "fill" && value != "nofill" && value != "offline")
            return bad("none, fill, nofill or offline");
        h.ads = value;
    } else if (key == "god") {
        if (value != "0" && value != "1") return bad("0 or 1");
        h.god = value == "1";
    } else if (key == "screen") {
        h.screen = value;
    } else if (key == "clock" || key == "utcOffset") {
        // Negative values are accepted here, unlike for seed and frames, so an offset of -3600 is
        // valid.
        if (!ToNumber(value, n) || n != std::floor(n) || std::fabs(n) > 1e12)
            return bad("a whole number of seconds");
        (key == "clock" ? h.clock : h.utcOffset) = static_cast<int64_t>(n);
    } else if (key == "build") {
        const bool plain = !value.empty() && value.size() <= 64 &&
                           value.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ.-_") == std::string::npos;
        if (!plain) return bad("a build id");
        h.build = value;
    } else if (key == "profile") {
        if (value.empty()) return bad("a digest or \"new\"");
        h.profile = value;
    } else {
        why = "unknown field \"" + key + "\" in the recording header";
        return false;
    }
    return true;
}

} // namespace

std::string FormatScriptTime(double seconds) {
    char buf[40];
    // Seventeen significant digits are enough for any double to read back as the same value, so
    // 0.1 is written as 0.10000000000000001. The longest such text is well under 40 characters.
    std::snprintf(buf, sizeof buf, "%.17g", seconds);
    return buf;
}

std::string FormatRecordingHeader(const RecordingHeader& h) {
    std::string out = kRecordingMagic;
    // These tests ask whether a field is set, not what it holds: a seed of 0 or god set to false
    // is still written. Unset fields are left out.
    if (h.seed) out += " seed=" + std::to_string(*h.seed);
    if (h.dt) out += " dt=" + FormatScriptTime(*h.dt);
    if (h.frames) out += " frames=" + std::to_string(*h.frames);
    // The size is one field in the text, so it is written only when both halves are known.
    if (h.width && h.height) out += " size=" + std::to_string(*h.width) + "x" + std::to_string(*h.height);
    if (h.ads) out += " ads=" + *h.ads;
    if (h.god) out += std::string(" god=") + (*h.god ? "1" : "0");
    if (h.screen && !h.screen->empty()) out += " screen=" + *h.screen;
    if (h.profile) out += " profile=" + *h.profile;
    if (h.clock) out += " clock=" + std::to_string(*h.clock);
    if (h.utcOffset) out += " utcOffset=" + std::to_string(*h.utcOffset);
    if (h.build) out += " build=" + *h.build;
    return out;
}

bool ParseScript(const std::string& text, const std::string& file, std::vector<ScriptAction>& out,
                 std::string& error, RecordingHeader* header) {
    out.clear();
    if (header) *header = RecordingHeader{};
    const std::string magic = kRecordingMagic;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Files are read in binary mode, so a CRLF line still ends in a carriage return. It must
        // go before the header test, which compares the line's length, and before the line is
        // stored as the action's text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        // rfind with position 0 tests only the start of the line. The magic must then end the line
        // or be followed by a space, so a longer word that merely begins with it does not count.
        if (line.rfind(magic, 0) == 0 && (line.size() == magic.size() || line[magic.size()] == ' ')) {
            // Older players read it as a comment; ours holds the session to the recorded options.
            RecordingHeader h;
            h.present = true;
            std::string why;
            // Fields begin at the fourth word, so the magic has to stay three words long. Each
            // header line fills a fresh header, so a later one replaces an earlier one entirely.
            // Its fields are checked even when the caller passes no header.
            for (size_t i = 3; i < w.size(); ++i)
                if (!ParseHeaderField(w[i], h, why)) {
                    error = file + ":" + std::to_string(number) + ": " + why;
                    out.clear();
                    return false;
                }
            if (header) *header = h;
            continue;
        }
        // Words read with >> are never empty, so the first character exists once w has an entry.
        if (w.empty() || w[0][0] == '#') continue;
        ScriptAction a;
        std::string why;
        if (!ParseLine(w, a, why)) {
            error = file + ":" + std::to_string(number) + ": " + why;
            out.clear();
            return false;
        }
        a.line = number;
        a.text = line;
        out.push_back(std::move(a));
    }
    // Lines may be written in any order. The stable sort keeps file order among equal times:
    // actions at 2, 1 and 2 seconds come out as the second, the first, then the third. The stored
    // line number still points to the source line.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error,
                RecordingHeader* header) {
    std::ifstream in(path, std::ios::binary);
    // When the file cannot be opened, out and header keep what they held, since only ParseScript
    // resets them.
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives empty text, which parses as a script with no actions and succeeds.
    return ParseScript(text.str(), path, out, error, header);
}

} // namespace app
