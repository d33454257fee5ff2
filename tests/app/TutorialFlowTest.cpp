// A new player's first runs through the real executable: the tutorial piece first, a crash on it
// sends the runner back to a checkpoint, finishing it is saved, and the next run is the course.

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

class TutorialFlowTest : public ::testing::Test {
protected:
    TutorialFlowTest() {
        dir_ = fs::temp_directory_path() / ("rw-tutorial-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "save");
    }
    ~TutorialFlowTest() override { fs::remove_all(dir_); }
    /// Runs the executable headless on the test's save directory (a new player at first).
    nlohmann::json Run(const std::string& args) {
        const fs::path report = dir_ / "report.json";
        const std::string cmd = std::string(RAILWILD_EXE) + " --headless " + args + " --report " +
                                report.string() + " --save-dir " + (dir_ / "save").string() +
                                " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }
    fs::path dir_;
};

TEST_F(TutorialFlowTest, ANewPlayersTutorialMovesBackOnACrashEndsSavedAndGivesWayToTheCourse) {
    // Nobody steers: the first barrier stops the runner again and again, never ending the run.
    std::ofstream(dir_ / "idle.txt") << "0.5 start\n";
    nlohmann::json r = Run("--seconds 12 --script " + (dir_ / "idle.txt").string());
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["runs"].size(), 1u);
    EXPECT_EQ(r["runs"][0]["firstPiece"], "Tutorial");
    EXPECT_EQ(r["runs"][0]["dieType"], "None");
    EXPECT_GE(r["tutorial"]["checkpointReturns"].get<int>(), 2);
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
