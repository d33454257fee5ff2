// Whole headless runs with the rides: seed 5 opens on a standing train in the middle lane, which
// kills an unsteered runner about 3 s in.

#include "HeadlessRun.h"

namespace {

class RidesFlowTest : public testing_support::HeadlessRun {};

TEST_F(RidesFlowTest, AHelmetRideTakesTheHeadOnTrainAndTheRunGoesOn) {
    SaveReturningPlayer(0);
    const nlohmann::json r = Run("--seed 5 --seconds 6", "0.5 start\n1.8 key H\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    ASSERT_EQ(r["rides"].size(), 1u) << r["rides"].dump();
    EXPECT_EQ(r["rides"][0]["endedBy"], "crash");
    EXPECT_EQ(r["absorbedBy"]["helmet"], 1);
    EXPECT_EQ(r["god"]["crashesAbsorbed"], 0);
    ASSERT_EQ(r["runs"].size(), 1u);
    EXPECT_EQ(r["runs"][0]["dieType"], "None") << r["runs"].dump();
    EXPECT_GT(r["attachmentsWorn"]["helmet"].get<double>(), 0.5);
}

TEST_F(RidesFlowTest, AShieldTakesTheTrainAndBreaks) {
    SaveReturningPlayer(0);
    const nlohmann::json r = Run("--seed 5 --seconds 5", "0.5 start\n1.8 powerup shield\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    EXPECT_EQ(r["absorbedBy"]["shield"], 1) << r["absorbedBy"].dump();
    EXPECT_EQ(r["runs"][0]["dieType"], "None") << r["runs"].dump();
    EXPECT_EQ(r["god"]["crashesAbsorbed"], 0);
}

TEST_F(RidesFlowTest, WithoutARideTheSameTrainEndsTheRun) {
    SaveReturningPlayer(0);
    const nlohmann::json r = Run("--seed 5 --seconds 5", "0.5 start\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_NE(r["runs"][0]["dieType"], "None") << r["runs"].dump();
    EXPECT_TRUE(r["rides"].empty());
}

} // namespace
