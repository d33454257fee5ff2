#include "game/content/BotBrain.h"

#include <algorithm>

namespace game {

float BotBrain::LaneScore(const LaneView& v) {
    if (v.blockedBeside) return -1.0f;
    // A lane with only jumpable or rollable things is nearly as good as an empty one; a wall counts
    // from where it stands.
    return std::min(v.wall, std::min(v.low, v.high) + 200.0f);
}

SwipeDir BotBrain::Decide(const BotSituation& s, const BotTuning& t) {
    if (s.lane < 0 || s.lane >= s.laneCount) return SwipeDir::None;
    const LaneView& here = s.lanes[static_cast<size_t>(s.lane)];
    const float reach = std::max(t.minimumReach, s.speed * t.reactSeconds);

    // Walls first: they cannot be jumped or rolled past.
    if (here.wall < reach && !s.changingLane) {
        int best = -1;
        float bestScore = here.wall;
        for (int d : {-1, 1}) {
            const int lane = s.lane + d;
            if (lane < 0 || lane >= s.laneCount) continue;
            const float score = LaneScore(s.lanes[static_cast<size_t>(lane)]);
            // Ties go left, so one seed always gives one run.
            if (score > bestScore) {
                bestScore = score;
                best = lane;
            }
        }
        if (best >= 0) return best < s.lane ? SwipeDir::Left : SwipeDir::Right;
        // Boxed in: a jump may still carry the runner onto or over it.
        return s.grounded ? SwipeDir::Up : SwipeDir::None;
    }
    if (here.low < std::max(t.minimumReach * 0.5f, s.speed * t.jumpSeconds) && s.grounded)
        return SwipeDir::Up;
    if (here.high < std::max(t.minimumReach * 0.5f, s.speed * t.rollSeconds) && !s.rolling)
        return SwipeDir::Down;
    return SwipeDir::None;
}

} // namespace game
