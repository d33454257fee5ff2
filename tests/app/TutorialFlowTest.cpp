// A new player's first runs through the real executable: the tutorial piece first, a crash on it
// sends the runner back to a checkpoint, finishing it is saved, and the next run is the course.

#include "HeadlessRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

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

} // namespace
