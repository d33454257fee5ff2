#include "engine/assets/Resources.h"
#include "engine/render/Texture.h"
#include "game/meta/PlayerInfo.h"
#include "support/GameProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {

// A returning player's profile: the tutorial is done, so runs start on the ordinary course.
void SaveReturningPlayer(const std::filesystem::path& saveDir) {
    std::filesystem::create_directories(saveDir);
    const std::string before = engine::Resources::SaveDir();
    engine::Resources::SetSaveDir(saveDir.string());
    game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};
    profile.InitNew();
    profile.SetTutorialCompleted(true);
    ASSERT_TRUE(profile.Save());
    engine::Resources::SetSaveDir(before);
}

enum class Player { Returning, New };

// Runs the real executable headless and returns its report (null on failure).
nlohmann::json RunGame(const std::string& args, const std::filesystem::path& dir, const std::string& name,
                       Player player = Player::Returning) {
    const auto report = dir / (name + ".json");
    const auto save = dir / ("save-" + name);
    if (player == Player::Returning) SaveReturningPlayer(save);
    const std::string cmd = std::string(RAILWILD_EXE) + " --headless " + args + " --report " +
                            report.string() + " --save-dir " + save.string() + " >/dev/null 2>&1";
    const int status = testing_support::RunGameCommand(cmd);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

class PlayableSliceTest : public ::testing::Test {
protected:
    PlayableSliceTest() {
        dir_ = std::filesystem::temp_directory_path() / ("rw_slice_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~PlayableSliceTest() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PlayableSliceTest, SameSeedAndScriptGiveTheSameReport) {
    std::ofstream(dir_ / "script.txt") << "0.5 start\n1.45 swipe left\n2.5 swipe right\n3.0 swipe up\n";
    const std::string args = "--seed 5 --seconds 8 --script " + (dir_ / "script.txt").string();
    nlohmann::json a = RunGame(args, dir_, "a");
    nlohmann::json b = RunGame(args, dir_, "b");
    ASSERT_TRUE(a.is_object() && b.is_object());
    for (const char* wall : {"wallSeconds", "frameTimeMs", "logicMsPerFrame", "logicMsPerFrameAtTopSpeed",
                             "framesPerSecondAfterStartup", "startupMs", "peakRssMb"}) {
        a.erase(wall);
        b.erase(wall);
    }
    EXPECT_EQ(a, b);
    ASSERT_FALSE(a["runs"].empty());
    EXPECT_GT(a["piecesLaid"].get<int>(), 0);
    EXPECT_EQ(a["environments"][0], "Forest");
    // Every laid piece is in the counts by name.
    int counted = 0;
    for (const auto& [name, n] : a["pieceCounts"].items())
        counted += n.get<int>();
    EXPECT_EQ(counted, a["piecesLaid"].get<int>()) << a["pieceCounts"].dump();
    EXPECT_EQ(a["piecesInARow"], 1) << "a laid piece is never drawn again straight away";
}

TEST_F(PlayableSliceTest, SwipingLeftOnTheLeftLaneIsASideStumble) {
    // The intro ends 1.6 s in; the first swipe takes the runner to lane 0, the second bumps the edge.
    std::ofstream(dir_ / "side.txt") << "0.5 start\n1.65 swipe left\n1.9 swipe left\n";
    const nlohmann::json r = RunGame("--seconds 3 --script " + (dir_ / "side.txt").string(), dir_, "side");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["swipes"], 2);
    EXPECT_EQ(r["laneChanges"], 1);
    const auto& causes = r["stumbleCauses"];
    EXPECT_NE(std::find(causes.begin(), causes.end(), "Side:side"), causes.end()) << causes.dump();
}

TEST_F(PlayableSliceTest, TheBotSurvivesAMinuteOnTheFirstCatalogue) {
    for (int seed : {1, 2, 3}) {
        const nlohmann::json r = RunGame("--bot --seed " + std::to_string(seed) + " --seconds 60", dir_,
                                         "bot" + std::to_string(seed));
        ASSERT_TRUE(r.is_object()) << seed;
        ASSERT_EQ(r["runs"].size(), 1u) << "seed " << seed << " died: " << r["runs"].dump();
        EXPECT_EQ(r["runs"][0]["dieType"], "None") << seed;
        EXPECT_GT(r["distanceMeters"].get<double>(), 1000.0) << seed;
        EXPECT_GT(r["swipes"].get<int>(), 10) << seed; // it really steered
        EXPECT_GE(r["coins"].get<int>(), 150) << seed; // and went for the coins where it was safe
        EXPECT_TRUE(r["log"].empty()) << r["log"].dump();
    }
}

TEST_F(PlayableSliceTest, AHeadOnTrainEndsTheRunAndGodModeAbsorbsIt) {
    // Nobody steers: the first train in the middle lane ends the run (seed 5 opens on the piece
    // that asks for a lane change round a standing train); with --god the run goes on.
    std::ofstream(dir_ / "start.txt") << "0.5 start\n";
    const nlohmann::json dies =
        RunGame("--seed 5 --seconds 6 --script " + (dir_ / "start.txt").string(), dir_, "dies");
    const nlohmann::json god =
        RunGame("--seed 5 --god --seconds 6 --script " + (dir_ / "start.txt").string(), dir_, "god");
    ASSERT_TRUE(dies.is_object() && god.is_object());
    ASSERT_FALSE(dies["runs"].empty());
    EXPECT_EQ(dies["runs"][0]["firstPiece"], "ForestOpeningLanes");
    EXPECT_EQ(dies["runs"][0]["dieType"], "Hit");
    EXPECT_GT(dies["runs"][0]["deathZ"].get<double>(), 0.0);
    ASSERT_EQ(god["runs"].size(), 1u);
    EXPECT_EQ(god["runs"][0]["dieType"], "None");
    EXPECT_TRUE(god["god"]["on"].get<bool>());
    EXPECT_GE(god["god"]["crashesAbsorbed"].get<int>(), 1);
}

TEST_F(PlayableSliceTest, TheProfileIsReadBeforeTheCourseIsLaid) {
    // The track takes its tutorial flag from the profile when the main scene starts: a new player's
    // first run is laid from the tutorial piece, a returning player's from the ordinary course.
    std::ofstream(dir_ / "start.txt") << "0.10 start\n";
    const std::string args = "--seconds 3 --script " + (dir_ / "start.txt").string();
    const nlohmann::json fresh = RunGame(args, dir_, "new", Player::New);
    const nlohmann::json back = RunGame(args, dir_, "returning");
    ASSERT_TRUE(fresh.is_object() && back.is_object());
    ASSERT_FALSE(fresh["runs"].empty());
    ASSERT_FALSE(back["runs"].empty());
    EXPECT_EQ(fresh["runs"][0]["firstPiece"], "Tutorial");
    EXPECT_NE(back["runs"][0]["firstPiece"], "Tutorial");
    EXPECT_NE(back["runs"][0]["firstPiece"], "");
}

TEST_F(PlayableSliceTest, TheFirstFramesOfARunShowGroundToTheBottomEdge) {
    // The run starts in frame 7; its course used to be laid over the following second, leaving
    // sky under and behind the runner. Offscreen frames through the intro and into the running.
    std::ofstream(dir_ / "start.txt") << "0.10 start\n";
    const auto save = dir_ / "save-shots";
    SaveReturningPlayer(save);
    for (int frames : {7, 8, 9, 12, 20, 40, 70, 100}) {
        const auto shot = dir_ / ("f" + std::to_string(frames) + ".png");
        const std::string cmd = std::string(RAILWILD_EXE) + " --frames " + std::to_string(frames) +
                                " --size 90x160 --script " + (dir_ / "start.txt").string() + " --save-dir " +
                                save.string() + " --screenshot " + shot.string() + " >/dev/null 2>&1";
        ASSERT_EQ(testing_support::RunGameCommand(cmd), 0) << frames;
        const auto image = engine::Image::Load(shot.string());
        ASSERT_TRUE(image) << frames;
        // The sky is the camera's clear colour (0.55, 0.75, 0.95).
        int sky = 0, total = 0;
        for (int y = image->height * 9 / 10; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x, ++total) {
                const uint8_t* p = &image->pixels[(static_cast<size_t>(y) * image->width + x) * 4];
                if (std::abs(p[0] - 140) <= 12 && std::abs(p[1] - 191) <= 12 && std::abs(p[2] - 242) <= 12)
                    ++sky;
            }
        }
        EXPECT_LT(sky, total / 50) << "frame " << frames << ": " << sky << " of " << total
                                   << " pixels in the bottom rows are sky";
    }
}

} // namespace
