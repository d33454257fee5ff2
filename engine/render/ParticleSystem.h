#pragma once
// Particle effects: rain, lightning flashes, sparkles and bursts. A system emits at a rate and in
// bursts from a simple shape, moves its particles under gravity, and fades their colour and size
// over their life. It simulates in the animation phase of the frame on the scaled clock (so
// headless runs and windowed runs agree) and draws camera-facing quads, optionally stretched
// along their velocity (rain streaks).
//
// Each system has its own random stream: effects never draw from the game's stream.

#include "engine/core/Enum.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

RW_ENUM(ParticleShape, Sphere, Hemisphere, Cone, Box)

class ParticleSystem : public Renderer {
public:
    ParticleSystem();

    // ---- Main ----
    float duration = 5.0f; ///< seconds of one cycle (emission stops after it unless looping)
    bool looping = true;
    bool playOnAwake = true;
    bool simulateInWorldSpace = true;
    int maxParticles = 1000;
    Vector2 startLifetime{1.0f, 1.0f}; ///< random between x and y, seconds
    Vector2 startSpeed{5.0f, 5.0f};    ///< units per second along the shape's direction
    Vector2 startSize{1.0f, 1.0f};     ///< world units
    Color startColor = Colors::white;
    Color startColorMax = Colors::white; ///< each particle takes a random blend of the two
    Vector3 gravity{0.0f};               ///< acceleration in world units per second squared

    // ---- Emission ----
    float emissionRate = 10.0f; ///< particles per second while emitting
    int burstCount = 0;         ///< emitted at the start of every cycle

    // ---- Shape (local to the object) ----
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.0f;
    float shapeAngle = 25.0f; ///< cone half-angle in degrees
    Vector3 boxSize{1.0f};

    // ---- Over lifetime ----
    Color colorOverLifetimeStart = Colors::white; ///< multiplies startColor at birth ...
    Color colorOverLifetimeEnd = Colors::white;   ///< ... blending to this at death
    float sizeOverLifetimeStart = 1.0f;
    float sizeOverLifetimeEnd = 1.0f;
    /// 0: round billboards; above 0: quads stretched along the velocity by speed × this.
    float velocityStretch = 0.0f;

    // ---- Control ----
    void Play();
    /// Stops emitting; the living particles run out unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    /// Advances by `seconds` at once (in steps of at most 1/30 s), as if that time had passed.
    void Simulate(float seconds);
    void Seed(uint32_t seed) { random_.Seed(seed); }

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    struct Particle {
        Vector3 position{0.0f};
        Vector3 velocity{0.0f};
        Color color = Colors::white;
        float size = 1.0f;
        float age = 0.0f;
        float lifetime = 1.0f;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    /// One simulation step (the frame's particle system calls this).
    void Step(float dt);

    // ---- Renderer ----
    Bounds bounds() const override { return bounds_; }
    const Mesh* DrawMesh(const Camera& camera) override;
    Matrix4 DrawMatrix() const override;
    const char* TypeName() const override { return "ParticleSystem"; }

    static const std::vector<ParticleSystem*>& All();
    /// Steps every enabled system by the scaled frame time (installed on first enable).
    static void StepAll();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SpawnOne();
    void RecomputeBounds();

    std::vector<Particle> particles_;
    Mesh mesh_{"Particles"};
    RandomStream random_;
    Bounds bounds_;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    bool playing_ = false;
    bool emitting_ = false;
    bool burstDone_ = false;
    int listIndex_ = -1;
};

} // namespace engine
