#include "game/run/RunSeams.h"

#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"

#include <algorithm>
#include <cmath>

namespace game {

// ---- Track ----

bool RunTrackPiece::CheckIfOnTrackPiece(float z) const {
    const float z0 = transform().position().z;
    return z >= z0 && z < z0 + length;
}

int RunTrackPiece::NextCheckpoint(float z) const {
    const float z0 = transform().position().z;
    for (size_t i = 0; i < checkpointZ.size(); ++i)
        if (checkpointZ[i] + z0 >= z) return static_cast<int>(i);
    return checkpointZ.empty() ? -1 : static_cast<int>(checkpointZ.size()) - 1;
}

int RunTrackPiece::LastCheckpoint(float z) const {
    const float z0 = transform().position().z;
    int found = checkpointZ.empty() ? -1 : 0;
    for (size_t i = 0; i < checkpointZ.size(); ++i)
        if (checkpointZ[i] + z0 <= z) found = static_cast<int>(i);
    return found;
}

float RunTrack::GetLastCheckPoint(float z) const {
    float best = 0.0f;
    for (float c : checkpoints)
        if (c < z) best = std::max(best, c);
    return best;
}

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
