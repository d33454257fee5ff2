#pragma once
// The autopilot's decision: from what stands ahead in each lane, which swipe to make now.
// Pure and deterministic, so it can be tested on made-up courses.

#include "engine/core/Math.h"
#include "game/run/Swipe.h"

#include <array>

namespace game {

/// The nearest obstacle of each kind ahead in one lane, as distances from the character (infinity
/// when there is none within the probe's reach).
struct LaneView {
    float wall = engine::Mathf::Infinity; ///< must be avoided by changing lane (a train, a tall barrier)
    float low = engine::Mathf::Infinity;  ///< cleared by a jump
    float high = engine::Mathf::Infinity; ///< cleared by a roll
    /// Something beside the character in this lane right now (changing into it would hit its side).
    bool blockedBeside = false;
    /// Coins lying ahead in this lane within the coin probe's reach, and the nearest one's distance.
    int coins = 0;
    float nearestCoin = engine::Mathf::Infinity;
    /// Power-ups lying ahead in this lane within the coin probe's reach.
    int powerups = 0;
    float nearest() const { return std::min(wall, std::min(low, high)); }
};

struct BotSituation {
    int lane = 1;
    int laneCount = 3;
    bool grounded = true;
    bool changingLane = false;
    bool rolling = false;
    float speed = 150.0f; ///< forward units per second
    std::array<LaneView, 3> lanes{};
};

struct BotTuning {
    float reactSeconds = 0.45f; ///< look this far ahead (in time) for walls
    float jumpSeconds = 0.22f;  ///< take off when a low obstacle is this close (in time)
    float rollSeconds = 0.30f;  ///< duck when a high obstacle is this close (in time)
    float minimumReach = 30.0f; ///< never react later than this many units
    /// A lane two away is worth crossing the middle one for when the middle stays free of walls
    /// this long (in time): the two lane changes take about this much.
    float crossSeconds = 0.35f;
    /// Only change lane for coins when the target lane is free of every obstacle this far (in time).
    float coinSafeSeconds = 1.2f;
};

class BotBrain {
public:
    /// The swipe to make now (SwipeDir::None to keep running).
    static SwipeDir Decide(const BotSituation& s, const BotTuning& t = {});
    /// How far ahead a lane is free of walls, seen from a lane change into it.
    static float LaneScore(const LaneView& v);

private:
    static SwipeDir Toward(const BotSituation& s, int lane) {
        return lane < s.lane ? SwipeDir::Left : SwipeDir::Right;
    }
    /// Escape from a wall ahead: a neighbour, else a lane two away across a free middle lane.
    static SwipeDir Escape(const BotSituation& s, const BotTuning& t);
    /// A neighbouring lane with a power-up, else with coins, when it is safe to go and get them.
    static SwipeDir SeekCoins(const BotSituation& s, const BotTuning& t);
};

} // namespace game
