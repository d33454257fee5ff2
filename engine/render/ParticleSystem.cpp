/*
 * Simulates particles on the CPU and turns them into one quad mesh per draw. Enabled systems sit
 * in a shared list that a single engine callback steps each frame; disabling takes a system out,
 * which freezes its particles where they are. A step ages and moves the living, then emits new
 * ones, then refreshes the bounds. Drawing only reads that state and rebuilds the member mesh for
 * the camera it is given.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Holds plain pointers and owns nothing. Each member knows its own place through listIndex_, so
// whoever reorders the list must update that index too.
std::vector<ParticleSystem*>& Systems() {
    static std::vector<ParticleSystem*> list;
    return list;
}
// Moves on with every system built, so each gets a different stream, while the same order of
// construction gives the same seeds on every run.
uint32_t NextSeed() {
    static uint32_t seed = 0x9e3779b9u;
    seed = seed * 1664525u + 1013904223u;
    return seed;
}
} // namespace

ParticleSystem::ParticleSystem() : random_(NextSeed()) {
    // A soft additive dot until the scene data gives the effect its own material.
    static const MaterialPtr fallback = [] {
        auto m = std::make_shared<Material>("Default-Particle", Shaders::Additive);
        m->SetMainTexture(Texture::SoftDot(32));
        return m;
    }();
    // The fallback is built once and shared by all systems, so editing it in place would change
    // each one still using it.
    SetSharedMaterial(fallback);
}

const std::vector<ParticleSystem*>& ParticleSystem::All() {
    return Systems();
}

void ParticleSystem::StepAll() {
    const float dt = Time::deltaTime();
    auto& list = Systems();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Step(dt);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    if (listIndex_ < 0) {
        listIndex_ = static_cast<int>(Systems().size());
        Systems().push_back(this);
    }
    // The callback is shared by all systems, so only the first one enabled installs it.
    if (!Engine::HasSystem("particles"))
        Engine::SetSystem(FramePhase::Animation, "particles", [] { StepAll(); });
}

void ParticleSystem::OnDisable() {
    Renderer::OnDisable();
    if (listIndex_ >= 0) {
        // Fills the gap with the last entry, so removal costs the same for any list length. If
        // this system is itself the last, the lines below write its own index back, which is why
        // listIndex_ is reset at the very end.
        auto& list = Systems();
        ParticleSystem* last = list.back();
        list[static_cast<size_t>(listIndex_)] = last;
        last->listIndex_ = listIndex_;
        list.pop_back();
        listIndex_ = -1;
    }
}

// Restarts the cycle clock, burst and fraction unless the system is already emitting. Particles
// left over from a plain Stop() stay and mix with the new ones.
void ParticleSystem::Play() {
    if (playing_ && emitting_) return;
    if (!playing_ || !emitting_) {
        time_ = 0.0f;
        burstDone_ = false;
        emitCarry_ = 0.0f;
    }
    playing_ = true;
    emitting_ = true;
}

// Without `clear`, playing_ stays true so that Step() keeps ageing the remaining particles; Step()
// turns it off once the last has died.
void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) {
        particles_.clear();
        playing_ = false;
    }
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        SpawnOne();
    RecomputeBounds();
}

// Step() puts new particles at their start with age zero, so one long step would leave all of its
// emission bunched there. Short steps spread it out: 0.05 s runs as 1/30 s and then 1/60 s. Needs
// Play() first, as Step() does nothing on a stopped system.
void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0.0f) return;
    const float step = 1.0f / 30.0f;
    while (seconds > 0.0f) {
        const float dt = std::min(step, seconds);
        Step(dt);
        seconds -= dt;
    }
}

void ParticleSystem::SpawnOne() {
    // At the cap a particle is lost, not queued for later.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    Vector3 pos(0.0f), dir(0, 1, 0);
    switch (shape) {
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
        Vector3 d = random_.insideUnitSphere();
        // A vector this short has no usable direction to normalise.
        if (glm::length(d) < 1e-4f) d = Vector3(0, 1, 0);
        d = glm::normalize(d);
        // Folds the lower half up, so no draw is thrown away.
        if (shape == ParticleShape::Hemisphere) d.y = std::fabs(d.y);
        dir = d;
        pos = d * shapeRadius * random_.value();
        break;
    }
    case ParticleShape::Cone: {
        // Directions inside the cone around local +y, starting on a disc of shapeRadius.
        const Vector2 disc = random_.insideUnitCircle();
        // Stops at 89 degrees because the tangent runs off towards infinity at 90. The same disc
        // point sets start and direction: at 45 degrees the rim point (1, 0) flies along (1, 1, 0)
        // normalised, and the centre flies straight up.
        const float spread = std::tan(Mathf::Clamp(shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
        pos = Vector3(disc.x * shapeRadius, 0.0f, disc.y * shapeRadius);
        dir = glm::normalize(Vector3(disc.x * spread, 1.0f, disc.y * spread));
        break;
    }
    case ParticleShape::Box:
        pos = Vector3(random_.Range(-0.5f, 0.5f) * boxSize.x, random_.Range(-0.5f, 0.5f) * boxSize.y,
                      random_.Range(-0.5f, 0.5f) * boxSize.z);
        dir = Vector3(0, 1, 0);
        break;
    }
    const float speed = random_.Range(startSpeed.x, startSpeed.y);
    // World-space particles are placed once, at birth, and do not follow the object afterwards.
    // Local ones stay in its space and are moved by DrawMatrix().
    if (simulateInWorldSpace && gameObject()) {
        const Transform& t = transform();
        p.position = t.TransformPoint(pos);
        p.velocity = t.TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    // The floor keeps age / lifetime in DrawMesh() from dividing by zero.
    p.lifetime = std::max(0.001f, random_.Range(startLifetime.x, startLifetime.y));
    p.size = random_.Range(startSize.x, startSize.y);
    // One draw for all channels, so the result lies on the straight blend between the two colours.
    const float c = random_.value();
    p.color = startColor + (startColorMax - startColor) * c;
    particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
    if (!playing_) return;
    if (dt > 0.0f) {
        // Age and move; dead particles are removed by swapping with the last (order does not matter
        // for additive drawing).
        for (size_t i = 0; i < particles_.size();) {
            Particle& p = particles_[i];
            p.age += dt;
            // The particle swapped in has not been stepped yet, so i stays put and the next pass
            // handles it.
            if (p.age >= p.lifetime) {
                p = particles_.back();
                particles_.pop_back();
                continue;
            }
            // Velocity first, so the move already uses the new speed: from rest, gravity -10 and
            // dt 0.1 give speed -1 and a move of -0.1.
            p.velocity += gravity * dt;
            p.position += p.velocity * dt;
            ++i;
        }
    }
    if (emitting_) {
        if (!burstDone_) {
            for (int i = 0; i < burstCount; ++i)
                SpawnOne();
            burstDone_ = true;
        }
        float t = time_ + dt;
        float emitTime = dt;
        // The last step of a one-shot emits only for what is left of the cycle: at 4.98 s of 5, a
        // step of 0.05 s counts as 0.02 s.
        if (!looping && t >= duration) emitTime = std::max(0.0f, duration - time_);
        // The fraction carries over, or low rates would never emit: 10 per second at 60 steps per
        // second adds about 0.17 a step, one particle every six or so.
        emitCarry_ += emissionRate * emitTime;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i)
            SpawnOne();
        if (t >= duration) {
            if (looping) {
                // Keeps the overshoot, so 5.02 s of a 5 s cycle becomes 0.02 s and cycles do not
                // drift. The lower limit avoids fmod by zero. The next burst fires on the
                // following step.
                t = std::fmod(t, std::max(duration, 1e-3f));
                burstDone_ = false;
            } else {
                emitting_ = false;
            }
        }
        time_ = t;
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
    RecomputeBounds();
}

void ParticleSystem::RecomputeBounds() {
    if (particles_.empty()) {
        bounds_ = Bounds(gameObject() ? transform().position() : Vector3(0.0f), Vector3(0.0f));
        return;
    }
    // Starts inside out, so the first particle sets both corners.
    Vector3 lo(Mathf::Infinity), hi(-Mathf::Infinity);
    float big = 0.0f;
    for (const auto& p : particles_) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        // Pads by the full size though a quad reaches only half of it each way, since its corners
        // lie farther out: about 0.71 for size 1. The larger of the two size factors covers the
        // whole lifetime.
        big = std::max(big, p.size * std::max(sizeOverLifetimeStart, sizeOverLifetimeEnd) +
                                glm::length(p.velocity) * velocityStretch);
    }
    bounds_.SetMinMax(lo - Vector3(big), hi + Vector3(big));
    if (!simulateInWorldSpace && gameObject())
        bounds_ = bounds_.Transformed(transform().localToWorldMatrix());
}

Matrix4 ParticleSystem::DrawMatrix() const {
    return simulateInWorldSpace || !gameObject() ? Matrix4(1.0f) : transform().localToWorldMatrix();
}

// The result points at the member mesh, which the next call overwrites, so it holds for one camera
// at a time.
const Mesh* ParticleSystem::DrawMesh(const Camera& camera) {
    if (particles_.empty()) return nullptr;
    // Billboards face the camera: corners are built from the camera's right and up in the
    // particles' own space.
    const Matrix4 toLocal = glm::inverse(DrawMatrix());
    const Transform& ct = camera.transform();
    // A w of 0 leaves translation out, and normalising removes the object's scale.
    const Vector3 right = glm::normalize(Vector3(toLocal * Vector4(ct.right(), 0.0f)));
    const Vector3 up = glm::normalize(Vector3(toLocal * Vector4(ct.up(), 0.0f)));
    const Vector3 fwd = glm::normalize(Vector3(toLocal * Vector4(ct.forward(), 0.0f)));
    const size_t n = particles_.size();
    mesh_.positions.resize(n * 4);
    mesh_.uvs.resize(n * 4);
    mesh_.colors.resize(n * 4);
    mesh_.normals.clear();
    mesh_.indices.resize(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        const float t = p.age / p.lifetime;
        const float s = p.size * Mathf::LerpUnclamped(sizeOverLifetimeStart, sizeOverLifetimeEnd, t) * 0.5f;
        const Color c =
            p.color * (colorOverLifetimeStart + (colorOverLifetimeEnd - colorOverLifetimeStart) * t);
        Vector3 r = right * s, u = up * s;
        if (velocityStretch > 0.0f && glm::length(p.velocity) > 1e-4f) {
            // Streak: long axis along the velocity as seen on screen, short axis across it.
            const Vector3 v = p.velocity - fwd * glm::dot(p.velocity, fwd);
            const float vl = glm::length(v);
            if (vl > 1e-4f) {
                // Half the length: size 0.1, speed 10 and stretch 0.05 give 0.05 + 0.25 = 0.3, a
                // streak 0.6 long.
                u = v / vl * (s + glm::length(p.velocity) * velocityStretch * 0.5f);
                r = glm::normalize(glm::cross(fwd, u)) * s;
            }
        }
        const size_t v = i * 4;
        mesh_.positions[v + 0] = p.position - r - u;
        mesh_.positions[v + 1] = p.position - r + u;
        mesh_.positions[v + 2] = p.position + r + u;
        mesh_.positions[v + 3] = p.position + r - u;
        mesh_.uvs[v + 0] = {0, 0};
        mesh_.uvs[v + 1] = {0, 1};
        mesh_.uvs[v + 2] = {1, 1};
        mesh_.uvs[v + 3] = {1, 0};
        for (int k = 0; k < 4; ++k)
            mesh_.colors[v + static_cast<size_t>(k)] = c;
        const uint32_t b = static_cast<uint32_t>(v);
        // Two triangles sharing the diagonal from corner 0 to corner 2; the third particle gets 8
        // 9 10 and 8 10 11.
        const uint32_t idx[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(idx, idx + 6, mesh_.indices.begin() + static_cast<std::ptrdiff_t>(i * 6));
    }
    mesh_.MarkChanged();
    return &mesh_;
}

} // namespace engine

namespace engine {
// The constant exists for its initialiser, which declares the component and ties each setting to a
// name. A new setting needs its own line here; running state such as time_ is left out.
static const bool kParticleSystemDeclared =
    ComponentRegistry::Declare<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("simulateInWorldSpace", &ParticleSystem::simulateInWorldSpace)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startColorMax", &ParticleSystem::startColorMax)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("boxSize", &ParticleSystem::boxSize)
        .Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart)
        .Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd)
        .Field("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart)
        .Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd)
        .Field("velocityStretch", &ParticleSystem::velocityStretch)
        .Field("sortingOrder", &ParticleSystem::sortingOrder);
} // namespace engine
