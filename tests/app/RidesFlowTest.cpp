// Whole headless runs with the rides: seed 5 opens on a standing train in the middle lane, which
// kills an unsteered runner about 3 s in.

#include "HeadlessRun.h"

namespace {

class RidesFlowTest : public testing_support::HeadlessRun {};

TEST_F(RidesFlowTest, AHelmetRideTakesTheHeadOnTrainAndTheRunGoesOn) {
    // The helmet control: H on the desktop, a double tap on the glass. 5 s: with nobody steering,
    // a later obstacle of the course ends the run soon after the ride.
    for (const char* control : {"1.8 key H\n", "1.8 tap 270 600\n1.9 tap 270 600\n"}) {
        SCOPED_TRACE(control);
        SaveReturningPlayer(0);
        const nlohmann::json r = Run("--seed 5 --seconds 5", std::string("0.5 start\n") + control);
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
}

TEST_F(RidesFlowTest, TheHelmetButtonShowsOnlyWhereAPressStartsARide) {
    // `press` finds only a button that shows: hidden in the intro and in a flight, where a press
    // could start nothing, and gone the frame a ride starts.
    struct Case {
        const char* script;
        size_t hidden; // presses that found no button
        size_t rides;
    };
    const Case cases[] = {
        {"0.5 start\n0.8 press Helmet\n", 1, 0},                      // the intro
        {"0.5 start\n1.8 powerup flypack\n2.5 press Helmet\n", 1, 0}, // flying
        {"0.5 start\n1.8 press Helmet\n1.9 press Helmet\n", 1, 1},    // riding
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SaveReturningPlayer(0);
        const nlohmann::json r = Run("--seed 5 --seconds 3", c.script);
        ASSERT_TRUE(r.is_object());
        size_t hidden = 0;
        for (const auto& l : r["log"])
            hidden += l["text"].get<std::string>().find("no button \"Helmet\"") != std::string::npos;
        EXPECT_EQ(hidden, c.hidden) << r["log"].dump();
        EXPECT_EQ(r["rides"].size(), c.rides) << r["rides"].dump();
    }
}

TEST_F(RidesFlowTest, APowerupHelmetLineIsReportedGivenOnlyWhenARideStarts) {
    SaveReturningPlayer(0);
    const nlohmann::json r =
        Run("--seed 5 --seconds 3", "0.5 start\n1.8 powerup helmet\n2.2 powerup helmet\n");
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["log"].size(), 2u) << r["log"].dump();
    EXPECT_EQ(r["log"][0]["text"], "powerup helmet: a helmet ride is already on");
    EXPECT_EQ(r["log"][1]["text"], "script line 3: the power-up helmet was not given");
    EXPECT_EQ(r["rides"].size(), 1u);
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

TEST_F(RidesFlowTest, ASpringJumpClearsTheTrainAndLandsAlive) {
    SaveReturningPlayer(0);
    // The arc is 800 units long: about five seconds at the opening speed; the runner lands past
    // the train and runs on (into the next obstacle, unsteered, at about 7.8 s).
    const nlohmann::json r = Run("--seed 5 --seconds 7.5", "0.5 start\n1.8 powerup springJump\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    EXPECT_EQ(r["runs"][0]["dieType"], "None") << r["runs"].dump();
    EXPECT_GT(r["runs"][0]["meters"].get<double>(), 100.0) << r["runs"].dump();
    EXPECT_EQ(r["powerupsActive"], nlohmann::json::array()) << "the spring's timer is over";
}

TEST_F(RidesFlowTest, TheGliderHelmetPullsInCoinsFromBesideTheLane) {
    // The same ride with the plain helmet and with the glider theme worn: only the glider arms the
    // long magnet, whose reach takes the coins of the other lanes.
    for (const bool glider : {false, true}) {
        SCOPED_TRACE(glider ? "glider" : "plain");
        SaveReturningPlayer(0, [glider](game::PlayerInfo& p) {
            p.UnlockHelmet(game::HelmType::gliderhelm);
            p.SetCurrentHelmet(game::HelmType::gliderhelm);
            p.helmetUserData().SetThemeOwned(game::HelmType::gliderhelm,
                                             game::ThemeIdentifier::gliderhelmKite, glider);
            p.helmetUserData().SetThemeActive(game::HelmType::gliderhelm,
                                              game::ThemeIdentifier::gliderhelmKite, glider);
        });
        const nlohmann::json r = Run("--seed 5 --seconds 6", "0.5 start\n1.8 key H\n");
        ASSERT_TRUE(r.is_object());
        EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
        ASSERT_EQ(r["rides"].size(), 1u) << r["rides"].dump();
        const bool listed = r["rides"][0]["ability"].dump().find("Glider") != std::string::npos;
        EXPECT_EQ(listed, glider) << r["rides"].dump();
        if (glider)
            EXPECT_GT(r["longMagnet"]["pulled"].get<int>(), 0);
        else
            EXPECT_EQ(r["longMagnet"]["pulled"].get<int>(), 0);
    }
}

TEST_F(RidesFlowTest, EachSpringJumpLaysItsBonusBoxWithOnePickupShown) {
    SaveReturningPlayer(0);
    // Steered by the bot, so the runner lives through both springs; whether it takes a box depends
    // on the lane drawn for it.
    const nlohmann::json r =
        Run("--seed 3 --seconds 40 --god --bot", "10 powerup springJump\n25 powerup springJump\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    int laid = 0;
    for (const auto& [name, n] : r["springBonus"]["laid"].items())
        laid += n.get<int>();
    EXPECT_EQ(laid, 2) << r["springBonus"].dump();
    // A taken box pickup counts as that kind's pickup.
    for (const auto& [name, n] : r["springBonus"]["taken"].items())
        EXPECT_LE(n.get<int>(), r["springBonus"]["laid"][name].get<int>()) << name;
}

TEST_F(RidesFlowTest, WithoutARideTheSameTrainEndsTheRun) {
    SaveReturningPlayer(0);
    // Two taps too far apart are no helmet control.
    const nlohmann::json r = Run("--seed 5 --seconds 5", "0.5 start\n1.8 tap 270 600\n2.3 tap 270 600\n");
    ASSERT_TRUE(r.is_object());
    EXPECT_NE(r["runs"][0]["dieType"], "None") << r["runs"].dump();
    EXPECT_TRUE(r["rides"].empty());
}

} // namespace
