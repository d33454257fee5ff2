/*
 * Checks a ghost's position along a timed path at, between and beyond its samples.
 */
#include "game/content/Ghost.h"

#include <gtest/gtest.h>

namespace {

TEST(GhostTest, FollowsThePathBetweenSamplesAndHoldsAtItsEnds) {
    const std::vector<game::GhostSample> path = {
        {0.0f, {0, 0, 0}}, {0.1f, {0, 0, 10}}, {0.2f, {20, 4, 30}}, {0.3f, {20, 0, 50}}};
    struct Case {
        float t;
        engine::Vector3 expected;
    };
    // At 0.15 the time is halfway between the samples at 0.1 and 0.2, so z goes from 10 to 20, x
    // to 10 and y to 2.
    for (const Case& c :
         {Case{-1.0f, {0, 0, 0}}, Case{0.0f, {0, 0, 0}}, Case{0.05f, {0, 0, 5}}, Case{0.15f, {10, 2, 20}},
          Case{0.2f, {20, 4, 30}}, Case{0.3f, {20, 0, 50}}, Case{9.0f, {20, 0, 50}}}) {
        const engine::Vector3 p = game::Ghost::PositionAt(path, c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.t;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.t;
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f) << c.t;
    }
    // An empty path yields the origin.
    EXPECT_EQ(game::Ghost::PositionAt({}, 1.0f), engine::Vector3(0.0f));
}

} // namespace
