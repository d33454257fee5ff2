#include "app/Script.h"
#include "engine/core/Enum.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

// The script reader, apart from the player so the fuzz build can link it without the engine's
// input and frame loop.
namespace app {
namespace {

bool ToNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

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
    why = "unknown action \"" + verb + "\"";
    return false;
}

} // namespace

bool ParseScript(const std::string& text, const std::string& file, std::vector<ScriptAction>& out,
                 std::string& error) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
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
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return true;
}

bool LoadScript(const std::string& path, std::vector<ScriptAction>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseScript(text.str(), path, out, error);
}

} // namespace app
