#include "game/run/RunSeams.h"

#include "engine/core/Scene.h"
#include "engine/core/Singletons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

// ---- Camera lens ----

engine::Vector3 RunLens::ScreenToWorldPoint(const engine::Vector3& screen) const {
    const float nx = pixelWidth > 0.0f ? screen.x / pixelWidth * 2.0f - 1.0f : 0.0f;
    const float ny = pixelHeight > 0.0f ? screen.y / pixelHeight * 2.0f - 1.0f : 0.0f;
    const float halfH = screen.z * std::tan(fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
    const float halfW = halfH * aspect();
    const engine::Transform& t = transform();
    return t.position() + t.rotation() * engine::Vector3(nx * halfW, ny * halfH, screen.z);
}

engine::Vector3 RunLens::Project(const RunLens* lens, const engine::Vector3& screen) {
    if (lens) return lens->ScreenToWorldPoint(screen);
    const float halfH = screen.z * std::tan(30.0f * engine::Mathf::Deg2Rad);
    return {(screen.x / 540.0f * 2.0f - 1.0f) * halfH * (540.0f / 960.0f),
            (screen.y / 960.0f * 2.0f - 1.0f) * halfH, screen.z};
}

// ---- Collision world ----

Bounds RunCollider::bounds() const {
    const engine::Vector3 scale = transform().lossyScale();
    const engine::Vector3 c = transform().position() + center * scale;
    const engine::Vector3 half = glm::abs(size * scale) * 0.5f;
    return {c - half, c + half};
}

namespace {
bool Overlaps(const Bounds& a, const Bounds& b) {
    for (int i = 0; i < 3; ++i)
        if (a.max[i] <= b.min[i] || b.max[i] <= a.min[i]) return false;
    return true;
}
bool Usable(const RunCollider* c) {
    return c && c->isActiveAndEnabled();
}

// Slab test; returns the entry distance along a unit direction.
std::optional<float> RayBox(const engine::Vector3& o, const engine::Vector3& d, const Bounds& b) {
    float tmin = 0.0f, tmax = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-9f) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return std::nullopt;
            continue;
        }
        float t1 = (b.min[i] - o[i]) / d[i], t2 = (b.max[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    return tmin;
}
} // namespace

std::optional<RunRaycastHit> RunPhysics::Raycast(const engine::Vector3& origin, const engine::Vector3& dir,
                                                 float maxDistance, unsigned layerMask) {
    const float len = glm::length(dir);
    if (len <= 0.0f) return std::nullopt;
    const engine::Vector3 d = dir / len;
    std::optional<RunRaycastHit> best;
    for (RunCollider* c : engine::Scene::Current().FindObjectsOfType<RunCollider>()) {
        if (!Usable(c) || c->watched) continue;
        if ((layerMask & (1u << c->gameObject()->layer())) == 0) continue;
        auto t = RayBox(origin, d, c->bounds());
        if (!t || *t > maxDistance) continue;
        if (!best || *t < best->distance) best = RunRaycastHit{origin + d * *t, *t, c};
    }
    return best;
}

void RunPhysics::StepTriggers() {
    auto all = engine::Scene::Current().FindObjectsOfType<RunCollider>();
    for (RunCollider* w : all) {
        if (!w->watched) continue;
        std::vector<engine::Handle<RunCollider>> now;
        if (Usable(w)) {
            const Bounds wb = w->bounds();
            for (RunCollider* c : all)
                if (c != w && Usable(c) && c->gameObject() != w->gameObject() && Overlaps(wb, c->bounds()))
                    now.emplace_back(c);
        }
        // Exits first, so leaving one trigger and entering the next in one frame reads in order.
        const auto before = w->contacts_;
        w->contacts_ = now;
        for (const auto& h : before)
            if (std::find(now.begin(), now.end(), h) == now.end())
                if (RunCollider* c = h.Get()) w->onTriggerExit.Invoke(*c);
        for (const auto& h : now)
            if (std::find(before.begin(), before.end(), h) == before.end())
                if (RunCollider* c = h.Get()) w->onTriggerEnter.Invoke(*c);
    }
}

void RunMover::Move(const engine::Vector3& delta) {
    engine::Vector3 p = transform().position() + delta;
    const float g = groundAt ? groundAt(p) : 0.0f;
    if (p.y <= g) {
        p.y = g;
        isGrounded = true;
    } else {
        isGrounded = false;
    }
    transform().SetPosition(p);
}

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

// ---- Animation ----

float RunAnimation::ClipLength(const std::string& name) const {
    auto it = clipLengths.find(name);
    return it == clipLengths.end() ? 1.0f : it->second;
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
