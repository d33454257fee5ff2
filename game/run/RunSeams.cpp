/*
 * Holds the state behind the run's attachments, counters and recorded service calls. Counters,
 * attachments and the call event share one heap object, built on first use and deleted by the
 * singleton reset, so a reference from an accessor must not be kept across a reset. Stopping takes
 * two steps: a request marks the active attachments, and the next update ends them.
 */
#include "game/run/RunSeams.h"

#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"

#include <algorithm>
#include <cmath>

namespace game {

// ---- Run services ----

void RunAttachments::Update() {
    ++updates;
    for (RunAttachment* a : {&helmet, &shield})
        if (a->isActive && a->stop != RunStopFlag::None) a->isActive = false;
}

void RunAttachments::StopAll() {
    for (RunAttachment* a : {&helmet, &shield})
        if (a->isActive) a->stop = RunStopFlag::Stop;
}

void RunStats::Reset() {
    // Saved first, because the assignment below puts every field back to its default, this count
    // included.
    const int r = resets + 1;
    *this = RunStats{};
    resets = r;
}

int RunServices::helmetsOwned = 0;
bool RunServices::isGetBtnPressed = false;
bool RunServices::soundOption = true;
float RunServices::audioVolume = 1.0f;
std::string RunServices::currentCharacterModel = "runner";
int RunServices::currentTheme = 0;
bool RunServices::femaleCharacter = false;

namespace {
struct ServiceState {
    RunStats stats;
    RunAttachments attachments;
    engine::Event<const std::string&> onCall;
};
ServiceState*& State() {
    static ServiceState* s = nullptr;
    return s;
}
ServiceState& S() {
    if (!State()) {
        State() = new ServiceState();
        // A function-local static runs its initialiser once per process, so the state can be
        // rebuilt after each reset without registering a second callback.
        static const bool registered = [] {
            engine::RegisterSingletonReset([] {
                delete State();
                State() = nullptr;
                RunServices::helmetsOwned = 0;
                RunServices::isGetBtnPressed = false;
                RunServices::soundOption = true;
                RunServices::audioVolume = 1.0f;
                RunServices::femaleCharacter = false;
            });
            return true;
        }();
        (void)registered;
    }
    return *State();
}
} // namespace

RunStats& RunServices::stats() {
    return S().stats;
}
RunAttachments& RunServices::attachments() {
    return S().attachments;
}
engine::Event<const std::string&>& RunServices::OnCall() {
    return S().onCall;
}
void RunServices::Call(const std::string& what) {
    S().onCall.Invoke(what);
}

} // namespace game
