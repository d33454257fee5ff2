// Flights through the real executable: a scripted flypack and a headstart in headless runs, read
// back from the run report.

#include "HeadlessRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {

class FlightTest : public testing_support::HeadlessRun {
protected:
    /// A returning player on the second mission set (the first with a flypack mission).
    nlohmann::json Run(const std::string& args, const std::string& script) {
        SaveReturningPlayer(0, [](game::PlayerInfo& p) { p.InitCurrentTaskSet(1, 3, true); });
        return HeadlessRun::Run(args, script);
    }
    static bool LandingPiece(const std::string& name) { return name.find("Landing") != std::string::npos; }
};

TEST_F(FlightTest, AScriptedFlypackFliesCollectsAirCoinsAndLandsAliveOnALandingPiece) {
    const nlohmann::json r = Run("--seed 3 --seconds 22", "0.5 start\n3.0 powerup flypack\n");
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["flights"].size(), 1u) << r["flights"].dump();
    const nlohmann::json& f = r["flights"][0];
    EXPECT_EQ(f["kind"], "flypack");
    ASSERT_FALSE(f["endTime"].is_null()) << "the flight landed";
    // Ten seconds on the first tier at twice the level speed, plus the rise.
    EXPECT_GT(f["plannedLength"].get<float>(), 11.5f * 2.0f * 150.0f - 1.0f);
    EXPECT_GE(f["flownLength"].get<float>(), f["plannedLength"].get<float>() - 100.0f);
    EXPECT_GT(f["coins"].get<int>(), 20) << "the trail in the air was collected";
    EXPECT_TRUE(LandingPiece(f["landedOn"].get<std::string>())) << f.dump();
    EXPECT_TRUE(f["landedAlive"].get<bool>());
    // Without a player the runner may crash later on; not in the air nor on the way down.
    EXPECT_TRUE(r["runs"][0]["dieType"] == "None" ||
                r["runs"][0]["endTime"].get<float>() > f["endTime"].get<float>() + 1.0f)
        << r["runs"].dump();
    // The second set's flypack mission counts the flight.
    int jetpack = -1;
    for (const auto& m : r["missions"]["current"])
        if (m["target"] == "Jetpack") jetpack = m["progress"].get<int>();
    EXPECT_EQ(jetpack, 1) << r["missions"].dump();
}

TEST_F(FlightTest, AHeadstartFliesItsWholeLengthWithoutCoinsAndLands) {
    const nlohmann::json r = Run("--seed 5 --seconds 26", "0.5 start\n2.0 powerup headstart2000\n");
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["flights"].size(), 1u) << r["flights"].dump();
    const nlohmann::json& f = r["flights"][0];
    EXPECT_EQ(f["kind"], "headstart2000");
    ASSERT_FALSE(f["endTime"].is_null());
    // The table's 17.5 s at 1000 units/s.
    EXPECT_FLOAT_EQ(f["plannedLength"].get<float>(), 17500.0f);
    EXPECT_GE(f["flownLength"].get<float>(), 17400.0f);
    // It flies the whole laid course at its speed: the flight pieces may reach past the plan.
    EXPECT_NEAR(f["endTime"].get<float>() - f["startTime"].get<float>(),
                f["flownLength"].get<float>() / 1000.0f, 0.2f);
    EXPECT_EQ(f["coins"], 0);
    EXPECT_TRUE(LandingPiece(f["landedOn"].get<std::string>())) << f.dump();
    EXPECT_TRUE(f["landedAlive"].get<bool>());
    // The runner stays in the centre lane: it flies through that lane's bonus before coming down.
    int bonus = 0;
    for (const char* kind : {"coinmagnet", "doubleMultiplier", "chest"})
        bonus += r["pickups"].value(kind, 0);
    EXPECT_GE(bonus, 1) << r["pickups"].dump();
    EXPECT_TRUE(r["runs"][0]["dieType"] == "None" ||
                r["runs"][0]["endTime"].get<float>() > f["endTime"].get<float>() + 1.0f)
        << r["runs"].dump();
}

} // namespace
