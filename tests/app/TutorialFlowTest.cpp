// A new player's first runs through the real executable: the tutorial piece first, a crash on it
// sends the runner back to a checkpoint, finishing it is saved, and the next run is the course.

#include "HeadlessRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TutorialFlowTest : public testing_support::HeadlessRun {};

TEST_F(TutorialFlowTest, ANewPlayersTutorialMovesBackOnACrashEndsSavedAndGivesWayToTheCourse) {
    // Nobody steers: the barriers send the runner back to a checkpoint instead of ending the run.
    std::ofstream(dir() / "idle.txt") << "0.5 start\n";
    nlohmann::json r = Run("--seconds 6 --script " + (dir() / "idle.txt").string());
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["runs"].size(), 1u);
    EXPECT_EQ(r["runs"][0]["firstPiece"], "Tutorial");
    EXPECT_EQ(r["runs"][0]["dieType"], "None");
    EXPECT_GE(r["tutorial"]["checkpointReturns"].get<int>(), 1);
    EXPECT_FALSE(r["tutorial"]["completed"].get<bool>());
    EXPECT_GE(r["tutorial"]["bannersShown"].get<int>(), 1);

    // The autopilot plays it through.
    r = Run("--bot --seconds 25");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["runs"][0]["firstPiece"], "Tutorial");
    EXPECT_TRUE(r["tutorial"]["completed"].get<bool>());
    EXPECT_TRUE(r["saveErrors"].empty()) << r["saveErrors"].dump();

    // A new process reads the saved profile: the run starts on the ordinary course.
    r = Run("--bot --seconds 5");
    ASSERT_TRUE(r.is_object());
    ASSERT_FALSE(r["runs"].empty());
    EXPECT_NE(r["runs"][0]["firstPiece"], "Tutorial");
    EXPECT_TRUE(r["tutorial"]["completed"].get<bool>());
}

// The warnings a refused `powerup` line logs, in order.
std::vector<std::string> Refusals(const nlohmann::json& r) {
    std::vector<std::string> out;
    for (const auto& l : r["log"]) {
        const std::string t = l["text"];
        if (t.rfind("powerup ", 0) == 0) out.push_back(t);
    }
    return out;
}

TEST_F(TutorialFlowTest, PowerupsAreGivenOnTheTutorialAndARefusalSaysWhy) {
    // Unsteered, the first barriers send the runner back to a checkpoint at about 3.4 s.
    std::ofstream(dir() / "give.txt") << "0.5 start\n0.8 powerup shield\n2.5 powerup shield\n"
                                         "3.0 powerup helmet\n4.0 powerup flypack\n";
    nlohmann::json r = Run("--seed 5 --seconds 6 --script " + (dir() / "give.txt").string());
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(Refusals(r), (std::vector<std::string>{
                               "powerup shield: the run's intro is still playing",
                               "powerup helmet: the tutorial does not allow the helmet here",
                               "powerup flypack: the runner is on its way back to a tutorial checkpoint",
                           }));
    EXPECT_TRUE(r["rides"].empty());
    EXPECT_EQ(r["absorbedBy"]["shield"], 1) << "the shield given on the tutorial took the first barrier";

    // Past the last point the helmet may be ridden, as it may be on any run.
    std::ofstream(dir() / "late.txt") << "8.0 powerup helmet\n";
    r = Run("--bot --seed 5 --seconds 10 --script " + (dir() / "late.txt").string());
    ASSERT_TRUE(r.is_object());
    ASSERT_TRUE(r["tutorial"]["completed"].get<bool>());
    EXPECT_TRUE(Refusals(r).empty()) << r["log"].dump();
    EXPECT_EQ(r["rides"].size(), 1u);
}

} // namespace
