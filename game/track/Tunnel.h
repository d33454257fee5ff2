#pragma once
// A tunnel or stair section of a piece: a trigger volume that tells the running state when the
// runner enters and leaves it, and gives a stair's height profile.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"

namespace engine {
class Collider;
class Transform;
} // namespace engine

namespace game {

class Tunnel;

/// The running state as the sections drive it (the run controller hands it to the track).
class TunnelRunner {
public:
    virtual ~TunnelRunner() = default;
    virtual void StartTunnel(float tunnelLength) = 0;
    virtual void EndTunnel() = 0;
    virtual void StartUpstair(float stairLength, const Tunnel& section) = 0;
    virtual void EndUpstair() = 0;
    virtual void StartDownstair(float stairLength, const Tunnel& section) = 0;
    virtual void EndDownstair() = 0;
    /// Stairs forbid jumping while they are run.
    virtual void SetCanJump(bool can) = 0;
};

class Tunnel : public engine::Component {
public:
    RW_ENUM_NESTED(TunnelType, Tunnel = 0, Upstair = 1, Downstair = 2, None = 3)

    TunnelType type = TunnelType::Tunnel;
    float tunnelLength = 0.0f;
    float slope = 0.0f; ///< height per unit of z
    engine::Transform* start = nullptr;
    engine::Transform* end = nullptr;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    const char* TypeName() const override { return "Tunnel"; }

    /// Height of the section at `z` units past its start (the end's height beyond its length).
    float GetYFromZ(float z) const;
    float GetDeltaY(float deltaZ) const { return slope * deltaZ; }
    float GetEndY() const;
    /// The slope as an angle in degrees (positive rising).
    float SlopeDegrees() const;

private:
    TunnelRunner* Runner() const;
};

} // namespace game
