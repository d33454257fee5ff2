/*
 * Tests the harness's command line on two levels: option parsing, frame counting and the summary
 * are called directly, while the built executable is started through a shell and judged by its
 * exit code and the JSON report it leaves. RunExe is the shared way to start it. Tests that need
 * files work in a temporary directory with the process id in its name, so test processes running
 * side by side do not share one.
 */
#include "app/Harness.h"

#include "engine/core/Log.h"
#include "support/GameProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {

// A command line that must be refused and a piece of the message it must give. Only the piece is
// compared, so the wording around it may change.
struct BadCase {
    std::vector<std::string> args;
    std::string fragment;
};

TEST(HarnessOptionsTest, BadOptionsAreRejectedWithAReason) {
    // Some cases are wrong only in combination: 5000 s at a dt of 0.000001 comes to 5000000000
    // frames, five times the limit, and the error must name the frame count and not either option.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "whole number of frames"},
        {{"--frames", "-3"}, "whole number of frames"},
        // Out-of-range counts are refused before anything is sized from them.
        {{"--frames", "99999999999999999999"}, "whole number of frames from 0 to 1000000000"},
        {{"--frames", "100000000000"}, "whole number of frames from 0 to"},
        {{"--seconds", "1e12"}, "--seconds needs a number of seconds from 0 to"},
        {{"--seconds", "1e300"}, "--seconds needs"},
        {{"--seconds", "inf"}, "--seconds needs"},
        {{"--seconds", "5000", "--dt", "0.000001"}, "is more than 1000000000 frames"},
        {{"--dt", "0"}, "--dt needs"},
        {{"--dt", "nan"}, "--dt needs"},
        {{"--seed", "-1"}, "--seed needs"},
        {{"--seconds", "2", "--frames", "3"}, "not both"},
        {{"--headless", "--screenshot", "a.png"}, "never renders"},
        {{"--size", "9x9"}, "--size needs"},
        {{"--ads", "sometimes"}, "--ads needs none, fill, nofill or offline"},
        {{"--ads"}, "needs a value"},
    };
    for (const auto& c : cases) {
        // Fresh options for each case, so a value read by an earlier one cannot trigger or hide an
        // error such as "not both".
        app::HarnessOptions o;
        std::string error;
        EXPECT_FALSE(app::ParseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

TEST(HarnessOptionsTest, GoodOptionsAreRead) {
    app::HarnessOptions o;
    std::string error;
    ASSERT_TRUE(app::ParseOptions({"--headless", "--seed", "42", "--dt", "0.02", "--seconds", "1.5",
                                   "--report", "r.json", "--save-dir", "s", "--data-dir", "d"},
                                  o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_DOUBLE_EQ(*o.seconds, 1.5);
    EXPECT_EQ(o.reportPath, "r.json");
    // --seconds turns into whole frames of dt, rounding up.
    engine::Log::SetEcho(false);
    o.seconds = 0.05;
    // dt is still 0.02 from the parse above, so 0.05 s is 2.5 frames, which becomes 3.
    EXPECT_EQ(app::RunFrames(o).frames, 3);
}

// Returns the exit code, or -1 when the status is not a normal exit, which no expected code
// matches. The arguments are pasted into the shell command as they are, so paths in them must not
// contain spaces. Output is discarded; tests look at the report file instead.
int RunExe(const std::string& args) {
    const std::string cmd = std::string(RAILWILD_EXE) + " " + args + " >/dev/null 2>&1";
    const int status = testing_support::RunGameCommand(cmd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HarnessExeTest, AStartThatOutlivesItsDeadlineIsKilledAndFailsItsTest) {
    int status = 0;
    // The deadline makes RunGameCommand fail the calling test, so the macro intercepts that
    // failure and passes only if there is exactly one, nonfatal and with this text. The nonfatal
    // form also allows the assignment to a local variable.
    EXPECT_NONFATAL_FAILURE(status = testing_support::RunGameCommand("sleep 30", 1), "killed after 1 s");
    // The kill is handed back as a normal exit with code 124, so RunExe would return 124 for it,
    // not -1.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 124) << status;
}

TEST(HarnessExeTest, HeadlessRunWritesTheReportAndBadOptionExitsTwo) {
    const auto dir = std::filesystem::temp_directory_path() / ("rw_harness_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto report = dir / "r.json";
    ASSERT_EQ(RunExe("--headless --frames 600 --report " + report.string() + " --save-dir " +
                     (dir / "save").string()),
              0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so the next check catches it and prints the text.
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(doc.is_object()) << text.str();
    EXPECT_EQ(doc["frames"], 600);
    // 600 frames in 10 s means a default step of 1/60 s; the tolerance absorbs rounding.
    EXPECT_NEAR(doc["simulatedSeconds"].get<double>(), 10.0, 1e-3);
    for (const char* key : {"median", "p99", "max"})
        EXPECT_TRUE(doc["frameTimeMs"].contains(key)) << key;
    EXPECT_TRUE(doc["log"].is_array());
    EXPECT_TRUE(doc.contains("wallSeconds"));
    EXPECT_EQ(RunExe("--headless --frames nope"), 2);
    EXPECT_EQ(RunExe("--size 10"), 2);
    // The temporary stream closes at the end of the statement, so the script is completely on disk
    // before the executable reads it. An unreadable script line gives the same exit code as a bad
    // option.
    std::ofstream(dir / "bad.txt") << "0.5 start\n1.0 swipe nowhere\n";
    EXPECT_EQ(RunExe("--headless --script " + (dir / "bad.txt").string()), 2);
    std::ofstream(dir / "good.txt") << "0.5 start\n1.0 swipe left\n";
    EXPECT_EQ(RunExe("--headless --frames 120 --script " + (dir / "good.txt").string() + " --save-dir " +
                     (dir / "save").string()),
              0);
    // An offscreen frame written as PNG (signature bytes checked).
    const auto shot = dir / "shot.png";
    // Runs without --headless, because that option is refused together with --screenshot.
    ASSERT_EQ(RunExe("--frames 2 --size 90x160 --screenshot " + shot.string() + " --save-dir " +
                     (dir / "save").string()),
              0);
    std::ifstream png(shot, std::ios::binary);
    char sig[8] = {};
    png.read(sig, 8);
    // The first signature byte is not a letter; the name starts at the second.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_EQ(RunExe("--help"), 0);
    std::filesystem::remove_all(dir);
}

TEST(HarnessExeTest, AMainSceneThatDoesNotParseIsReportedNotLoadedAndFails) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("rw_cutscene_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Works on a copy, since the next step damages a scene file.
    fs::copy(RAILWILD_DATA_DIR, dir / "data", fs::copy_options::recursive);
    const auto merge = dir / "data" / "Scenes" / "Merge.json";
    // Half of the file leaves its JSON unclosed, so the scene exists but cannot be parsed.
    fs::resize_file(merge, fs::file_size(merge) / 2);
    const auto report = dir / "r.json";
    // The exit code is 1, as opposed to 2 for a bad command line, and the report must still be
    // written because the cause is read from it below.
    EXPECT_EQ(RunExe("--headless --frames 30 --data-dir " + (dir / "data").string() + " --report " +
                     report.string() + " --save-dir " + (dir / "save").string()),
              1);
    std::ifstream in(report);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["startup"]["mainSceneLoaded"], false);
    fs::remove_all(dir);
}

TEST(HarnessExeTest, AProfileThatCannotBeSavedIsReportedAndSummarised) {
    const auto dir = std::filesystem::temp_directory_path() / ("rw_saveerr_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "not-a-dir") << "x"; // the save directory is a file
    const auto report = dir / "r.json";
    // A profile that cannot be saved does not fail the run: the exit code stays 0 and only the
    // report tells.
    ASSERT_EQ(RunExe("--headless --frames 30 --report " + report.string() + " --save-dir " +
                     (dir / "not-a-dir").string()),
              0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    ASSERT_TRUE(doc["saveErrors"].is_array());
    EXPECT_FALSE(doc["saveErrors"].empty());
    EXPECT_NE(app::Summarize(doc).find("The profile could not be saved"), std::string::npos);
    // The same report with just the error list emptied, which shows that the sentence in the
    // summary depends on that list.
    nlohmann::json fine = doc;
    fine["saveErrors"] = nlohmann::json::array();
    EXPECT_EQ(app::Summarize(fine).find("could not be saved"), std::string::npos);
    std::filesystem::remove_all(dir);
}

} // namespace
