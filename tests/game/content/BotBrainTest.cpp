/*
 * Checks the decision that turns a snapshot of the runner and the three lanes ahead into one
 * swipe. The tests build a BotSituation with At and pass it straight to BotBrain::Decide, with no
 * scene or clock. Obstacles come first, then moves already under way, then coins and power-ups,
 * which count only when the way to them is safe.
 */
#include "game/content/BotBrain.h"

#include <gtest/gtest.h>

namespace {

using game::BotBrain;
using game::BotSituation;
using game::LaneView;
using game::SwipeDir;

// As a lane distance, means that nothing of that kind lies ahead.
constexpr float kInf = engine::Mathf::Infinity;

// Lane 0 is the leftmost. Fields not set here keep their defaults, and a test that needs the
// runner airborne, rolling or between lanes sets that afterwards. The tables use the default speed
// throughout, so their distances are checked at 200 only.
BotSituation At(int lane, std::array<LaneView, 3> lanes, float speed = 200.0f) {
    BotSituation s;
    s.lane = lane;
    s.lanes = lanes;
    s.speed = speed;
    return s;
}

TEST(BotBrainTest, ChoosesTheSwipeEachObstacleNeeds) {
    struct Case {
        const char* what;
        BotSituation s;
        SwipeDir expected;
    };
    const LaneView clear{};
    // The first three LaneView values are the distances to a wall, a low barrier and a high
    // barrier; the fourth marks a lane blocked right beside the runner. Rows come in pairs around
    // a threshold: a low barrier at 35 calls for a jump, at 80 for nothing yet.
    const std::vector<Case> cases = {
        {"clear course", At(1, {clear, clear, clear}), SwipeDir::None},
        {"far wall ignored", At(1, {clear, LaneView{500, kInf, kInf}, clear}), SwipeDir::None},
        {"wall ahead, right lane clearer",
         At(1, {LaneView{120, kInf, kInf}, LaneView{60, kInf, kInf}, clear}), SwipeDir::Right},
        {"wall ahead, both clear: left first", At(1, {clear, LaneView{60, kInf, kInf}, clear}),
         SwipeDir::Left},
        {"edge lane moves inward", At(0, {LaneView{60, kInf, kInf}, clear, clear}), SwipeDir::Right},
        {"neighbour blocked beside",
         At(1, {LaneView{kInf, kInf, kInf, true}, LaneView{60, kInf, kInf}, clear}), SwipeDir::Right},
        {"boxed in jumps",
         At(1, {LaneView{30, kInf, kInf}, LaneView{60, kInf, kInf}, LaneView{40, kInf, kInf}}), SwipeDir::Up},
        {"low barrier close", At(2, {clear, clear, LaneView{kInf, 35, kInf}}), SwipeDir::Up},
        {"low barrier not yet", At(2, {clear, clear, LaneView{kInf, 80, kInf}}), SwipeDir::None},
        {"high barrier close", At(0, {LaneView{kInf, kInf, 50}, clear, clear}), SwipeDir::Down},
        // Only the lane two away is free: cross while the middle one is still passable.
        {"walled neighbour: starts across early",
         At(0, {LaneView{150, kInf, kInf}, LaneView{140, kInf, kInf}, clear}), SwipeDir::Right},
        {"walled neighbour: not yet", At(0, {LaneView{300, kInf, kInf}, LaneView{280, kInf, kInf}, clear}),
         SwipeDir::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BotBrain::Decide(c.s), c.expected) << c.what;
}

// Each obstacle is nearer than one that gets a swipe in the table above (20 against 35 and 50, 40
// against 60), so None can come only from the flag set on the situation.
TEST(BotBrainTest, DoesNotRepeatAnActionAlreadyUnderWay) {
    BotSituation air = At(1, {LaneView{}, LaneView{kInf, 20, kInf}, LaneView{}});
    air.grounded = false;
    EXPECT_EQ(BotBrain::Decide(air), SwipeDir::None);
    BotSituation rolling = At(1, {LaneView{}, LaneView{kInf, kInf, 20}, LaneView{}});
    rolling.rolling = true;
    EXPECT_EQ(BotBrain::Decide(rolling), SwipeDir::None);
    BotSituation moving = At(1, {LaneView{}, LaneView{40, kInf, kInf}, LaneView{}});
    moving.changingLane = true;
    EXPECT_EQ(BotBrain::Decide(moving), SwipeDir::None);
}

} // namespace

// Stands outside the unnamed namespace, whose At, kInf and using-declarations remain visible to
// the rest of the file.
TEST(BotBrainTest, GoesForAPowerUpBeforeCoinsWhenTheWayIsSafe) {
    LaneView coins, powerup, both;
    coins.coins = 8;
    powerup.powerups = 1;
    both.coins = 3;
    both.powerups = 1;
    const LaneView clear{};
    struct Case {
        const char* what;
        BotSituation s;
        SwipeDir expected;
    };
    // Kind outranks amount: one power-up beats eight coins. On equal terms the runner stays put,
    // as with coins in all three lanes, and a wall at 150 is near enough to keep it out of a lane.
    const std::vector<Case> cases = {
        {"coins beside", At(1, {coins, clear, clear}), SwipeDir::Left},
        {"a power-up beats more coins", At(1, {coins, clear, powerup}), SwipeDir::Right},
        {"leaves its coins for a power-up", At(1, {powerup, coins, clear}), SwipeDir::Left},
        {"keeps its coins otherwise", At(1, {coins, coins, coins}), SwipeDir::None},
        {"keeps its own power-up", At(0, {powerup, both, clear}), SwipeDir::None},
        {"not into a lane with a train soon",
         At(1, {LaneView{150, kInf, kInf, false, 0, kInf, 1}, clear, clear}), SwipeDir::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BotBrain::Decide(c.s), c.expected) << c.what;
}
