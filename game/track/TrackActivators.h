#pragma once
// Track objects that react to their piece being laid or recycled: renderer switches, the mirrored
// arrangement and the tunnel entrance that moves the piece's first checkpoint.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/track/TrackObject.h"

#include <vector>

namespace engine {
class Renderer;
}

namespace game {

class TrackPiece;

/// Shows the renderer on its object only while the piece is laid.
class RendererActivator : public engine::Component {
public:
    const char* TypeName() const override { return "RendererActivator"; }
    void Awake() override;

private:
    void Set(bool on);
    TrackObjectListener listener_;
};

/// Shows the renderers of its subtree that were active when it was created, only while laid.
class TrainRendererActivator : public engine::Component {
public:
    const char* TypeName() const override { return "TrainRendererActivator"; }
    void Awake() override;

private:
    void Set(bool on);
    std::vector<engine::Handle<engine::Renderer>> renderers_;
    TrackObjectListener listener_;
};

/// Half of the layings mirror the arrangement of its children across the middle lane. The flip is
/// applied to the current x, so successive layings compose.
class Mirror : public engine::Component {
public:
    const char* TypeName() const override { return "Mirror"; }
    void Awake() override;

    std::vector<engine::Handle<engine::GameObject>> children;

private:
    void OnActivate();
    TrackObjectListener listener_;
};

/// Sets the lane of its piece's first checkpoint from the tunnel entrance it stands for.
class TunnelActivator : public engine::Component {
public:
    const char* TypeName() const override { return "TunnelActivator"; }
    void Awake() override;

    int id = 0;

private:
    void OnActivate();
    engine::Handle<TrackPiece> piece_;
    TrackObjectListener listener_;
};

} // namespace game
