#pragma once
// The autopilot (`railwild --bot`): reads the course ahead of the runner with one box query per
// lane (about a second and a quarter of running deep, from foot to head height) and plays
// through the keyboard, the same entry point a person at the desktop uses, so every
// swipe passes the game's own gates (pause, unhandled input). Deterministic: it draws no random
// numbers and reads only the frame's state.

#include "engine/core/Component.h"
#include "engine/platform/Input.h"
#include "game/content/BotBrain.h"

#include <array>
#include <functional>
#include <vector>

namespace engine {
class Collider;
}

namespace game {

class Game;
class Character;

class BotPlayer : public engine::Behaviour {
public:
    /// Lane centre x for lane i (the track's lane geometry).
    std::function<float(int)> laneX;
    /// How far ahead the probe looks, in seconds of running at the current speed (the brain's
    /// longest look, the coin detour's 1.2 s, fits inside it), and never less than `minimumReach`.
    float reachSeconds = 1.25f;
    float minimumReach = 120.0f;
    /// Half the width of a lane's probe box, in units (lanes are 20 apart).
    float laneHalfWidth = 1.5f;
    /// Heights above the runner's ground at which the course is probed.
    float footHeight = 2.0f;
    float waistHeight = 7.0f;
    float headHeight = 14.0f;
    /// Obstacles whose top is at most this far above the ground are jumped.
    float jumpableTop = 12.0f;
    /// Obstacles whose bottom is at least this far above the ground are rolled under.
    float rollableBottom = 5.0f;
    /// How far ahead the bot looks for coins to collect, in units.
    float coinReach = 160.0f;
    BotTuning tuning;

    /// Swipes made so far (for the report).
    int swipes = 0;

    /// What the probe sees now (exposed for tests and the report).
    BotSituation Look() const;

    void Update() override;
    const char* TypeName() const override { return "BotPlayer"; }

private:
    void Press(engine::KeyCode key);
    LaneView ProbeLane(float x, float groundY, float z, float reach) const;
    /// Whether a wall stands beside the runner on the way into lane x (a thin box across, at waist
    /// height, from a little behind to a lane change's length ahead).
    bool WallBeside(float fromX, float toX, float groundY, float z) const;
    /// Counts the collectable coins on the runner's surface ahead in each lane.
    void CountCoins(BotSituation& s, float groundY, float z) const;
    /// Counts the power-ups ahead in each lane, from a look across all lanes every few looks.
    void CountPowerups(BotSituation& s, float groundY, float z) const;
    /// The probe's reused result list: a look allocates nothing.
    mutable std::vector<engine::Collider*> found_;
    /// Power-ups seen at the last look across (lane and z), and the looks until the next one.
    struct SeenPowerup {
        int lane = 0;
        float z = 0.0f;
    };
    mutable std::array<SeenPowerup, 8> powerups_{};
    mutable int powerupCount_ = 0;
    mutable int powerupLookIn_ = 0;
    engine::KeyCode held_ = engine::KeyCode::None;
    int cooldown_ = 0;
};

} // namespace game
