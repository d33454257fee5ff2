#pragma once
// The ghost of the best run: a see-through runner that goes where the profile's best run was at
// the same time into its run. It replays the positions that run's recording sampled, so nothing
// is simulated twice; it has no colliders and takes nothing.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

#include <functional>
#include <vector>

namespace engine {
class Animation;
}

namespace game {

struct GhostSample {
    float time = 0.0f; ///< seconds of game time into the run
    engine::Vector3 position{0.0f};
};

class Ghost : public engine::Behaviour {
public:
    /// How much of the runner shows through.
    static constexpr float kAlpha = 0.38f;
    /// Seconds it stays where the best run ended.
    static constexpr float kLinger = 1.0f;

    /// The best run's path, in time order.
    std::vector<GhostSample> path;
    /// Whether the player wants it (the setting); unset, it shows.
    std::function<bool()> wanted;

    /// Where the path was at `t`: between samples it is interpolated, before the first and after
    /// the last it holds still. Empty paths give the origin.
    static engine::Vector3 PositionAt(const std::vector<GhostSample>& path, float t);

    /// Whether it is on screen this frame.
    bool shown() const { return shown_; }

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "Ghost"; }

private:
    void BuildModel();
    engine::GameObject* model_ = nullptr;
    engine::Animation* animation_ = nullptr;
    engine::ScopedConnection runLink_;
    double runStart_ = 0.0;
    bool inRun_ = false;
    bool shown_ = false;
};

} // namespace game
