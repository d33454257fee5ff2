// Recordings of whole sessions, the best run kept beside the profile, and watching it.

#include "HeadlessRun.h"
#include "app/Record.h"
#include "app/Script.h"
#include "engine/assets/Resources.h"
#include "game/meta/PlayerInfo.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The report without what depends on the machine (its speed and its memory).
nlohmann::json WithoutWallClock(nlohmann::json r) {
    for (const char* k : {"wallSeconds", "framesPerSecondAfterStartup", "frameTimeMs", "logicMsPerFrame",
                          "logicMsPerFrameAtTopSpeed", "startupMs", "peakRssMb"})
        r.erase(k);
    return r;
}

class ReplayTest : public testing_support::HeadlessRun {
protected:
    /// Exit status and standard error of one headless run with `args`.
    std::pair<int, std::string> RunRaw(const std::string& args) {
        const fs::path err = dir() / "stderr.txt";
        const std::string cmd = std::string(RAILWILD_EXE) + " --headless " + args + " --save-dir " +
                                save().string() + " >/dev/null 2>" + err.string();
        const int status = testing_support::RunGameCommand(cmd);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(err)};
    }
    void EmptySave() {
        fs::remove_all(save());
        fs::create_directories(save());
    }
    /// What a fresh process reads back of the profile: coins, best, runs, keys.
    std::array<int, 4> Profile() {
        const std::string before = engine::Resources::SaveDir();
        engine::Resources::SetSaveDir(save().string());
        game::PlayerInfo p;
        engine::Resources::SetSaveDir(before);
        return {p.amountOfCoins(), p.highestScore(), p.numberOfRuns(), p.amountOfKeys()};
    }
    fs::path bestRun() const { return save() / "bestrun.txt"; }
    app::SaveSnapshot SaveFiles() {
        const std::string before = engine::Resources::SaveDir();
        engine::Resources::SetSaveDir(save().string());
        app::SaveSnapshot s = app::ReadSave();
        engine::Resources::SetSaveDir(before);
        return s;
    }

    // Seed 5 opens on a standing train: the runner dies about 3 s in unless it steers; the offer is
    // declined, the new best celebrated, and the game-over screen is up from about 11 s.
    static constexpr const char* kDeathAndGameOver =
        "0.5 start\n6.0 press Cancel\n10.0 press ContinueButton\n";
};

TEST_F(ReplayTest, ARecordedSessionReplaysToTheSameReport) {
    SaveReturningPlayer(0);
    const fs::path start = dir() / "start";
    fs::copy(save(), start, fs::copy_options::recursive);
    const fs::path rec = dir() / "session.txt";
    const nlohmann::json original =
        Run("--seed 5 --seconds 14 --record " + rec.string(),
            "0.5 start\n2.0 swipe left\n2.4 swipe up\n2.8 key RightArrow\n3.2 swipe down\n"
            "6.0 press Cancel\n11.0 press ContinueButton\n13.0 tap 270 300\n");
    ASSERT_TRUE(original.is_object());
    EXPECT_GT(original["swipes"].get<int>(), 2) << "the swipes reached the runner";
    EXPECT_EQ(original["gameOvers"], 1);
    EXPECT_TRUE(original["log"].empty()) << original["log"].dump();
    const std::string text = ReadAll(rec);
    EXPECT_EQ(text.rfind("# railwild record seed=5 dt=", 0), 0u) << text;
    EXPECT_EQ(text.find("profile=new"), std::string::npos) << text;
    for (const char* line : {" swipe left\n", " key RightArrow\n", " press Cancel\n", " tap 270 300\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    // The replay takes seed, frame time and length from the header, on the profile it started from.
    fs::remove_all(save());
    fs::copy(start, save(), fs::copy_options::recursive);
    const nlohmann::json replay = Run("--script " + rec.string());
    ASSERT_TRUE(replay.is_object());
    const nlohmann::json a = WithoutWallClock(original), b = WithoutWallClock(replay);
    for (const auto& [key, value] : a.items())
        EXPECT_EQ(b.value(key, nlohmann::json()), value) << key;
    EXPECT_EQ(a.size(), b.size());
}

TEST_F(ReplayTest, ARecordingRefusesOptionsAndProfilesItWasNotPlayedWith) {
    const fs::path rec = dir() / "rec.txt";
    std::ofstream(rec) << "# railwild record seed=3 dt=0.02 frames=10 profile=new\n0.5 start\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--seed 4", "the recording was played with --seed 3, not --seed 4"},
        {"--dt 0.01", "the recording was played with --dt 0.02, not --dt 0.01"},
        {"--bot", "--bot would play on top of them"},
    };
    for (const auto& [option, message] : cases) {
        const auto [code, err] = RunRaw(option + " --script " + rec.string());
        EXPECT_EQ(code, 2) << option;
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
    SaveReturningPlayer(0);
    const auto [code, err] = RunRaw("--script " + rec.string());
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("the recording starts from a new profile"), std::string::npos) << err;

    std::ofstream(rec) << "# railwild record seed=3\n\n0.5 start\n0.7 dt fast\n";
    const auto [badCode, badErr] = RunRaw("--script " + rec.string());
    EXPECT_EQ(badCode, 2);
    EXPECT_NE(badErr.find(rec.string() + ":4: dt needs a frame time"), std::string::npos) << badErr;
}

TEST(RecordingParseTest, HeaderFieldsAreReadAndBadOnesNamed) {
    std::vector<app::ScriptAction> a;
    app::RecordingHeader h;
    std::string error;
    ASSERT_TRUE(app::ParseScript("# railwild record seed=9 dt=0.025 frames=12 size=300x400 ads=nofill god=1 "
                                 "profile=abc clock=100 utcOffset=-3600\n1 dt 0.03\n2 start\n",
                                 "r", a, error, &h))
        << error;
    EXPECT_TRUE(h.present);
    EXPECT_EQ(h.seed, 9u);
    EXPECT_EQ(h.dt, 0.025);
    EXPECT_EQ(h.frames, 12);
    EXPECT_EQ(h.width, 300);
    EXPECT_EQ(h.height, 400);
    EXPECT_EQ(h.ads, "nofill");
    EXPECT_EQ(h.god, true);
    EXPECT_EQ(h.utcOffset, -3600);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].kind, app::ScriptAction::Kind::FrameTime);
    EXPECT_EQ(a[0].seconds, 0.03);
    // What it writes it reads back.
    app::RecordingHeader again;
    ASSERT_TRUE(app::ParseScript(app::FormatRecordingHeader(h) + "\n", "r", a, error, &again)) << error;
    EXPECT_EQ(app::FormatRecordingHeader(again), app::FormatRecordingHeader(h));

    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"# railwild record seed=x\n", "r:1: the recording header's seed needs a whole number"},
             {"\n# railwild record size=10\n", "r:2: the recording header's size needs WIDTHxHEIGHT"},
             {"# railwild record speed=2\n", "r:1: unknown field \"speed\""},
             {"# railwild record seed\n", "r:1: expected key=value"},
         }) {
        EXPECT_FALSE(app::ParseScript(text, "r", a, error, &h)) << text;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
    }
    // Any other comment is still a comment.
    EXPECT_TRUE(app::ParseScript("# railwild recorded this by hand\n1 start\n", "r", a, error, &h));
    EXPECT_FALSE(h.present);
}

TEST_F(ReplayTest, TheBestRunIsReplacedOnlyByABetterRun) {
    // No best yet: the first run's game over keeps it, with its path and the profile it began from.
    SaveReturningPlayer(0);
    const std::string startSave = app::SaveDigest(SaveFiles());
    const nlohmann::json first = Run("--seed 5 --seconds 12", kDeathAndGameOver);
    ASSERT_TRUE(first.is_object());
    app::BestRun kept;
    std::string error;
    ASSERT_TRUE(app::ParseBestRun(ReadAll(bestRun()), kept, error)) << error;
    EXPECT_EQ(kept.score, first["bestScore"].get<int>());
    EXPECT_GT(kept.path.size(), 20u) << "about ten samples a second of the run";
    EXPECT_LT(kept.path.front().time, 0.05f);
    EXPECT_GT(kept.path.back().position.z, kept.path.front().position.z);
    EXPECT_EQ(app::SaveDigest(kept.save), startSave);
    EXPECT_NE(kept.script.find("profile=" + startSave), std::string::npos);

    // The same run again does not beat the best it set: the file stays as it was.
    const std::string before = ReadAll(bestRun());
    ASSERT_TRUE(Run("--seed 5 --seconds 12", kDeathAndGameOver).is_object());
    EXPECT_TRUE(ReadAll(bestRun()) == before) << "the best run was replaced by one no better";

    // A kept run of a higher score stays even when the profile's best is lower.
    SaveReturningPlayer(0);
    std::string higher = before;
    higher.replace(higher.find("# best score="), std::string("# best score=").size(), "# best score=9");
    std::ofstream(bestRun()) << higher;
    ASSERT_TRUE(Run("--seed 5 --seconds 12", kDeathAndGameOver).is_object());
    EXPECT_TRUE(ReadAll(bestRun()) == higher) << "a higher kept run was replaced";

    // A better run than the one kept replaces it.
    SaveReturningPlayer(0);
    std::string lower = before;
    lower.replace(lower.find("# best score="), std::string("# best score=").size() + 1, "# best score=");
    std::ofstream(bestRun()) << lower;
    ASSERT_TRUE(Run("--seed 5 --seconds 12", kDeathAndGameOver).is_object());
    app::BestRun replaced;
    ASSERT_TRUE(app::ParseBestRun(ReadAll(bestRun()), replaced, error)) << error;
    EXPECT_EQ(replaced.score, kept.score);
    EXPECT_NE(ReadAll(bestRun()), lower);
}

TEST_F(ReplayTest, WatchingTheBestRunLeavesTheProfileAsItWas) {
    SaveReturningPlayer(0);
    ASSERT_TRUE(Run("--seed 5 --seconds 12", kDeathAndGameOver).is_object());
    ASSERT_TRUE(fs::exists(bestRun()));
    const fs::path keep = dir() / "keep";
    fs::copy(save(), keep, fs::copy_options::recursive);

    // A second game over, then the best run watched to its end and the game back at the menu.
    const std::string second = std::string(kDeathAndGameOver) + "12.0 press WatchBtn\n";
    const nlohmann::json watched = Run("--seed 5 --seconds 14", second);
    ASSERT_TRUE(watched.is_object());
    EXPECT_TRUE(watched["runs"].empty())
        << "the game started again after the watch: " << watched["runs"].dump();
    const std::array<int, 4> afterWatch = Profile();

    // The same session without the watch.
    fs::remove_all(save());
    fs::copy(keep, save(), fs::copy_options::recursive);
    ASSERT_TRUE(Run("--seed 5 --seconds 14", kDeathAndGameOver).is_object());
    // Coins, best, runs and keys: the watched run banked none of its own.
    EXPECT_EQ(afterWatch, Profile());
}

TEST_F(ReplayTest, ABestRunPlayedByAnotherBuildKeepsItsGhostButIsNotWatched) {
    SaveReturningPlayer(0);
    ASSERT_TRUE(Run("--seed 5 --seconds 12", kDeathAndGameOver).is_object());
    const std::string kept = ReadAll(bestRun());
    const size_t at = kept.find(" build=");
    ASSERT_NE(at, std::string::npos) << kept.substr(0, 200);
    ASSERT_LT(at, kept.find('\n')) << "the build belongs on the header line";
    const size_t end = kept.find_first_of(" \n", at + 1);
    const fs::path keep = dir() / "keep";
    fs::copy(save(), keep, fs::copy_options::recursive);

    // Another build's run, then one kept before recordings named their build.
    for (const std::string stamp : {" build=0123456789ab", ""}) {
        fs::remove_all(save());
        fs::copy(keep, save(), fs::copy_options::recursive);
        std::ofstream(bestRun(), std::ios::binary) << kept.substr(0, at) + stamp + kept.substr(end);
        const nlohmann::json r =
            Run("--seed 5 --seconds 14 --ghost", std::string(kDeathAndGameOver) + "12.0 press WatchBtn\n");
        ASSERT_TRUE(r.is_object()) << stamp;
        EXPECT_FALSE(r["runs"].empty()) << stamp << ": the game left for a watch of another build's run";
        EXPECT_NE(r["log"].dump().find("WatchBtn"), std::string::npos)
            << stamp << ": the press found a Watch button: " << r["log"].dump();
    }
}

} // namespace
