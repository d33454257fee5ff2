#include "game/content/BotBrain.h"

#include <algorithm>

namespace game {

float BotBrain::LaneScore(const LaneView& v) {
    if (v.blockedBeside) return -1.0f;
    // A lane with only jumpable or rollable things is nearly as good as an empty one; a wall counts
    // from where it stands.
    return std::min(v.wall, std::min(v.low, v.high) + 200.0f);
}

SwipeDir BotBrain::Escape(const BotSituation& s, const BotTuning& t) {
    const LaneView& here = s.lanes[static_cast<size_t>(s.lane)];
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
    if (best >= 0) return Toward(s, best);
    // Neighbours no better: a lane two away, if the middle one stays passable while crossing it
    // (trains side by side in two lanes leave only the third).
    const float crossing = s.speed * t.crossSeconds;
    for (int d : {-2, 2}) {
        const int lane = s.lane + d, mid = s.lane + d / 2;
        if (lane < 0 || lane >= s.laneCount) continue;
        const LaneView& m = s.lanes[static_cast<size_t>(mid)];
        if (m.blockedBeside || m.nearest() < crossing) continue;
        if (LaneScore(s.lanes[static_cast<size_t>(lane)]) > here.wall) return Toward(s, mid);
    }
    // Boxed in: a jump may still carry the runner onto or over it.
    return s.grounded ? SwipeDir::Up : SwipeDir::None;
}

SwipeDir BotBrain::SeekCoins(const BotSituation& s, const BotTuning& t) {
    const LaneView& here = s.lanes[static_cast<size_t>(s.lane)];
    // A power-up in its own lane, or anything to deal with here soon: stay.
    const float safe = s.speed * t.coinSafeSeconds;
    if (here.powerups > 0 || here.nearest() < safe || !s.grounded || s.rolling) return SwipeDir::None;
    int best = -1, bestPowerups = 0, bestCoins = 0;
    for (int d : {-1, 1}) {
        const int lane = s.lane + d;
        if (lane < 0 || lane >= s.laneCount) continue;
        const LaneView& v = s.lanes[static_cast<size_t>(lane)];
        if (v.blockedBeside || v.nearest() < safe) continue;
        // A power-up outweighs any line of coins.
        if (v.powerups > bestPowerups || (v.powerups == bestPowerups && v.coins > bestCoins)) {
            bestPowerups = v.powerups;
            bestCoins = v.coins;
            best = lane;
        }
    }
    // Coins here are left only for a power-up.
    if (here.coins > 0 && bestPowerups == 0) return SwipeDir::None;
    return best >= 0 ? Toward(s, best) : SwipeDir::None;
}

SwipeDir BotBrain::Decide(const BotSituation& s, const BotTuning& t) {
    if (s.lane < 0 || s.lane >= s.laneCount) return SwipeDir::None;
    const LaneView& here = s.lanes[static_cast<size_t>(s.lane)];
    const float reach = std::max(t.minimumReach, s.speed * t.reactSeconds);

    // Walls first: they cannot be jumped or rolled past.
    if (here.wall < reach && !s.changingLane) return Escape(s, t);
    // A wall here with both neighbours walled nearer leaves only the lane two away, and crossing
    // to it takes time: start while the middle lane is still passable, not when the wall is close.
    if (here.wall < reach + s.speed * t.crossSeconds && !s.changingLane && s.grounded) {
        bool neighbourBetter = false;
        for (int d : {-1, 1}) {
            const int lane = s.lane + d;
            if (lane >= 0 && lane < s.laneCount && LaneScore(s.lanes[static_cast<size_t>(lane)]) > here.wall)
                neighbourBetter = true;
        }
        if (!neighbourBetter) {
            const SwipeDir d = Escape(s, t);
            if (d == SwipeDir::Left || d == SwipeDir::Right) return d;
        }
    }
    if (here.low < std::max(t.minimumReach * 0.5f, s.speed * t.jumpSeconds) && s.grounded)
        return SwipeDir::Up;
    if (here.high < std::max(t.minimumReach * 0.5f, s.speed * t.rollSeconds) && !s.rolling)
        return SwipeDir::Down;
    if (!s.changingLane) return SeekCoins(s, t);
    return SwipeDir::None;
}

} // namespace game
