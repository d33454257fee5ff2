/*
 * Keeps a list of named steps for each phase and runs them, together with the current scene's own
 * passes, in the fixed order set by Frame. Registration, removal and the phase walk share one
 * static state, whose depth tells whether a walk is under way. During a walk, removal only flags a
 * system and the walk skips it; the list is cleaned up once the outermost walk ends.
 */
#include "engine/core/Engine.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace engine {
namespace {
struct System {
    std::string name;
    std::function<void()> step;
    bool removed = false;
};
// Must match the number of FramePhase members, whose values index the lists.
constexpr size_t kPhases = 6;
struct EngineState {
    std::array<std::vector<std::unique_ptr<System>>, kPhases> systems;
    int phase = -1;
    int depth = 0;
};
// Built on first use, so a system can be registered even during static initialization.
EngineState& EngineS() {
    static EngineState s;
    return s;
}
void RunPhase(FramePhase p) {
    EngineState& s = EngineS();
    s.phase = static_cast<int>(p);
    auto& list = s.systems[static_cast<size_t>(p)];
    ++s.depth;
    // By index, and removals only flagged: a step may add or remove systems, itself included.
    // Systems are held by pointer so one added during the walk never moves a running one.
    for (size_t i = 0; i < list.size(); ++i) {
        System* sys = list[i].get();
        if (!sys->removed) sys->step();
    }
    // Cleans only this phase's list. A system flagged in another phase stays there, skipped, until
    // that phase has had its own walk.
    if (--s.depth == 0) std::erase_if(list, [](const std::unique_ptr<System>& sys) { return sys->removed; });
}
} // namespace

void Engine::SetSystem(FramePhase phase, const std::string& name, std::function<void()> step) {
    // Searches all phases, so a name belongs to one phase at a time, and registering it again puts
    // it at the end of the list.
    RemoveSystem(name);
    EngineS().systems[static_cast<size_t>(phase)].push_back(
        std::make_unique<System>(System{name, std::move(step)}));
}

void Engine::SetSystemBefore(FramePhase phase, const std::string& name, const std::string& before,
                             std::function<void()> step) {
    RemoveSystem(name);
    auto& list = EngineS().systems[static_cast<size_t>(phase)];
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<System>& s) {
        return s->name == before && !s->removed;
    });
    // Inserting moves the pointers, never the systems, so a phase walk by index stays valid only
    // between frames: refuse to reorder a phase that is running.
    if (EngineS().depth > 0) it = list.end();
    list.insert(it, std::make_unique<System>(System{name, std::move(step)}));
}

void Engine::RemoveSystem(const std::string& name) {
    EngineState& st = EngineS();
    for (auto& list : st.systems) {
        // The system being removed may be the one now running, and erasing it would destroy its
        // callable in mid-call.
        if (st.depth > 0) {
            for (auto& sys : list)
                if (sys->name == name) sys->removed = true;
        } else {
            std::erase_if(list, [&](const std::unique_ptr<System>& s) { return s->name == name; });
        }
    }
}

bool Engine::HasSystem(const std::string& name) {
    for (auto& list : EngineS().systems)
        for (auto& s : list)
            if (s->name == name && !s->removed) return true;
    return false;
}

bool Engine::InPhase(FramePhase phase) {
    return EngineS().phase == static_cast<int>(phase);
}

void Engine::Frame(double frameSeconds) {
    Scene& scene = Scene::Current();
    RunPhase(FramePhase::PlatformEvents);
    Time::BeginFrame(frameSeconds);
    RunPhase(FramePhase::Physics);
    // RunPhase leaves its phase set. Without this reset, InPhase(Physics) would still be true
    // during the scene's updates.
    EngineS().phase = -1;
    scene.RunUpdates();
    scene.RunSequences();
    RunPhase(FramePhase::Animation);
    EngineS().phase = -1;
    scene.RunLateUpdates();
    const auto renderStart = std::chrono::steady_clock::now();
    RunPhase(FramePhase::Render);
    lastRenderSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - renderStart).count();
    RunPhase(FramePhase::Audio);
    EngineS().phase = -1;
    // Comes after Render and Audio, so both phases run before this frame's deferred destroys.
    scene.ProcessDestroys();
    RunPhase(FramePhase::EndOfFrame);
    EngineS().phase = -1;
}

void Engine::ResetForTests() {
    // Erases outright instead of flagging, so call it between frames, not from a step.
    for (auto& list : EngineS().systems)
        list.clear();
    Time::Reset();
    fixedFrameTime_ = 1.0 / 60.0;
}

} // namespace engine
