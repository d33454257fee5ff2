#include "app/Script.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

// ---- Player ----

struct Gesture {
    engine::Vector2 origin{0.0f};
    engine::Vector2 direction{0.0f};
    int step = 0;
    int64_t finger = 0;
};

struct PlayerState {
    std::vector<ScriptAction> actions;
    ScriptHooks hooks;
    size_t next = 0;
    int played = 0;
    std::vector<Gesture> gestures;
    std::vector<engine::KeyCode> keysToRelease;
    std::vector<engine::PadButton> buttonsToRelease;
    int64_t nextFinger = 1000;
};

PlayerState& P() {
    static PlayerState p;
    return p;
}

void PressKey(engine::KeyCode k) {
    engine::Input::InjectKey(k, true);
    P().keysToRelease.push_back(k);
}

void Carry(const ScriptAction& a) {
    PlayerState& p = P();
    switch (a.kind) {
    case ScriptAction::Kind::Start:
        if (p.hooks.start)
            p.hooks.start();
        else
            PressKey(engine::KeyCode::Space);
        break;
    case ScriptAction::Kind::Pause:
        if (p.hooks.pause)
            p.hooks.pause();
        else
            PressKey(engine::KeyCode::Escape);
        break;
    case ScriptAction::Kind::Resume:
        if (p.hooks.resume)
            p.hooks.resume();
        else
            PressKey(engine::KeyCode::Escape);
        break;
    case ScriptAction::Kind::Key:
        PressKey(a.key);
        break;
    case ScriptAction::Kind::Button:
        engine::Input::InjectPadButton(a.button, true);
        p.buttonsToRelease.push_back(a.button);
        break;
    case ScriptAction::Kind::Press:
        if (!p.hooks.press || !p.hooks.press(a.name))
            engine::Log::Warning("script line ", a.line, ": no button \"", a.name, "\" on screen");
        break;
    case ScriptAction::Kind::Powerup:
        if (!p.hooks.powerup || !p.hooks.powerup(a.powerup))
            engine::Log::Warning("script line ", a.line, ": the power-up ", engine::EnumName(a.powerup),
                                 " was not given");
        break;
    case ScriptAction::Kind::Tap: {
        const engine::Vector2 pos(a.position.x, static_cast<float>(engine::Screen::height()) - a.position.y);
        const int64_t f = p.nextFinger++;
        engine::Input::InjectTouchDown(f, pos);
        engine::Input::InjectTouchUp(f, pos);
        break;
    }
    case ScriptAction::Kind::Swipe: {
        Gesture g;
        g.origin = {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
        g.direction = a.direction;
        g.finger = p.nextFinger++;
        p.gestures.push_back(g);
        break;
    }
    }
    ++p.played;
    engine::Log::Info("script line ", a.line, ": ", a.text);
}

void Step() {
    PlayerState& p = P();
    // Keys pressed last frame are let go now, so each press is one key-down.
    for (engine::KeyCode k : p.keysToRelease)
        engine::Input::InjectKey(k, false);
    p.keysToRelease.clear();
    for (engine::PadButton b : p.buttonsToRelease)
        engine::Input::InjectPadButton(b, false);
    p.buttonsToRelease.clear();
    for (Gesture& g : p.gestures) {
        const engine::Vector2 at = g.origin + g.direction * (ScriptPlayer::kSwipeStepPixels * g.step);
        if (g.step == 0)
            engine::Input::InjectTouchDown(g.finger, at);
        else if (g.step < ScriptPlayer::kSwipeFrames - 1)
            engine::Input::InjectTouchMove(g.finger, at);
        else
            engine::Input::InjectTouchUp(g.finger, at);
        ++g.step;
    }
    std::erase_if(p.gestures, [](const Gesture& g) { return g.step >= ScriptPlayer::kSwipeFrames; });
    // The clock is read before this frame advances it: an action at t is carried out in the first
    // frame that starts at or after t.
    const double now = engine::Time::realtimeAsDouble();
    while (p.next < p.actions.size() && p.actions[p.next].time <= now + 1e-9)
        Carry(p.actions[p.next++]);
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

void ScriptPlayer::Install(std::vector<ScriptAction> actions, ScriptHooks hooks) {
    PlayerState& p = P();
    p = PlayerState{};
    p.actions = std::move(actions);
    p.hooks = std::move(hooks);
    engine::Engine::SetSystem(engine::FramePhase::PlatformEvents, "script", [] { Step(); });
}

void ScriptPlayer::Uninstall() {
    engine::Engine::RemoveSystem("script");
    P() = PlayerState{};
}

int ScriptPlayer::played() {
    return P().played;
}

} // namespace app
