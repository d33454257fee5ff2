/*
 * Plays a parsed script into the engine's input, frame by frame. Install splits the lines into
 * actions and frame times and puts StepScript ahead of the step that reads input. StepScript
 * releases last frame's keys and buttons, moves running swipes on, then carries out the actions
 * now due. FrameSeconds walks the frame times with its own cursor. They all share the one
 * PlayerState behind P().
 */
#include "app/Script.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace app {
namespace {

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
    // Counts up for each tap and swipe, so overlapping gestures do not share a finger id.
    int64_t nextFinger = 1000;
    /// The `dt` lines, in time order, apart from the actions.
    std::vector<ScriptAction> frameTimes;
    size_t nextFrameTime = 0;
    double frameSeconds = 0.0;
    std::function<void(const ScriptAction&)> observer;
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
    case ScriptAction::Kind::Press: {
        // A refused press, like a refused power-up, only logs a warning: it still counts as played
        // and still reaches the observer.
        const std::string why =
            p.hooks.press ? p.hooks.press(a.name) : "no button \"" + a.name + "\" on screen";
        if (!why.empty()) engine::Log::Warning("script line ", a.line, ": ", why);
        break;
    }
    case ScriptAction::Kind::Powerup:
        if (!p.hooks.powerup || !p.hooks.powerup(a.powerup))
            engine::Log::Warning("script line ", a.line, ": the power-up ", engine::EnumName(a.powerup),
                                 " was not given");
        break;
    case ScriptAction::Kind::FrameTime:
        return; // read by FrameSeconds before the frame, never carried
    case ScriptAction::Kind::Tap: {
        // Scripts measure y from the top, the input from the bottom: on a screen 800 high, y 480
        // becomes 320.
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
        // Only queued here. StepScript has already moved the gestures on this frame, so the finger
        // goes down in the next one.
        p.gestures.push_back(g);
        break;
    }
    }
    ++p.played;
    if (p.observer && (a.kind == ScriptAction::Kind::Press || a.kind == ScriptAction::Kind::Powerup))
        p.observer(a);
    engine::Log::Info("script line ", a.line, ": ", a.text);
}

void StepScript() {
    PlayerState& p = P();
    // Keys pressed last frame are let go now, so each press is one key-down.
    for (engine::KeyCode k : p.keysToRelease)
        engine::Input::InjectKey(k, false);
    p.keysToRelease.clear();
    for (engine::PadButton b : p.buttonsToRelease)
        engine::Input::InjectPadButton(b, false);
    p.buttonsToRelease.clear();
    for (Gesture& g : p.gestures) {
        // A swipe right on a screen 540 wide goes down at x 270, moves to 360 and 450, and lifts
        // at 540, one step a frame.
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
    // Stops at the first action not yet due, so the list must be in time order; several due ones
    // run in the same frame. The 1e-9 absorbs rounding when the clock should equal the written
    // time.
    while (p.next < p.actions.size() && p.actions[p.next].time <= now + 1e-9)
        Carry(p.actions[p.next++]);
}

} // namespace

void ScriptPlayer::Install(std::vector<ScriptAction> actions, ScriptHooks hooks) {
    PlayerState& p = P();
    // The observer survives the reset, so it can be set before or after a script is installed.
    auto observer = std::move(p.observer);
    p = PlayerState{};
    p.observer = std::move(observer);
    // Order is kept within both lists. With frame times apart, finished() does not wait for them.
    for (ScriptAction& a : actions)
        (a.kind == ScriptAction::Kind::FrameTime ? p.frameTimes : p.actions).push_back(std::move(a));
    p.hooks = std::move(hooks);
    // Ahead of the step that reads the input (the window's, or the headless one), so what it
    // injects is read in the same frame.
    const char* input = engine::Engine::HasSystem("platform.events") ? "platform.events" : "input";
    engine::Engine::SetSystemBefore(engine::FramePhase::PlatformEvents, "script", input,
                                    [] { StepScript(); });
}

void ScriptPlayer::Uninstall() {
    engine::Engine::RemoveSystem("script");
    // Unlike Install, this drops the observer too.
    P() = PlayerState{};
}

int ScriptPlayer::played() {
    return P().played;
}

bool ScriptPlayer::finished() {
    const PlayerState& p = P();
    // Carrying out the last action is not enough: a swipe still moving or a key still down needs
    // further frames.
    return p.next >= p.actions.size() && p.gestures.empty() && p.keysToRelease.empty();
}

double ScriptPlayer::FrameSeconds(double fallback) {
    PlayerState& p = P();
    const double now = engine::Time::realtimeAsDouble();
    // Catches up to the last line due. With 0.0167 from 1.0 and 0.02 from 2.0, a clock at 1.5
    // gives 0.0167, and one before 1.0 gives the fallback.
    while (p.nextFrameTime < p.frameTimes.size() && p.frameTimes[p.nextFrameTime].time <= now + 1e-9)
        p.frameSeconds = p.frameTimes[p.nextFrameTime++].seconds;
    return p.frameSeconds > 0.0 ? p.frameSeconds : fallback;
}

void ScriptPlayer::SetObserver(std::function<void(const ScriptAction&)> observer) {
    P().observer = std::move(observer);
}

} // namespace app
