#pragma once
// Runs the real executable headless with a save of its own, a script and a report, for the
// end-to-end tests of whole runs.

#include "engine/assets/Resources.h"
#include "game/meta/PlayerInfo.h"
#include "support/GameProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

class HeadlessRun : public ::testing::Test {
protected:
    HeadlessRun() {
        dir_ = std::filesystem::temp_directory_path() / ("rw-run-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(save());
    }
    ~HeadlessRun() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path save() const { return dir_ / "save"; }
    /// The test's own folder, for script files of its own.
    const std::filesystem::path& dir() const { return dir_; }

    /// A returning player (the tutorial done, so a crash is a death) with `keys` keys; `adjust`
    /// changes the profile further before it is saved.
    void SaveReturningPlayer(int keys, const std::function<void(game::PlayerInfo&)>& adjust = {}) {
        const std::string before = engine::Resources::SaveDir();
        engine::Resources::SetSaveDir(save().string());
        game::PlayerInfo profile{game::PlayerInfo::NoLoad{}};
        profile.InitNew();
        profile.SetTutorialCompleted(true);
        profile.SetAmountOfKeys(keys);
        if (adjust) adjust(profile);
        ASSERT_TRUE(profile.Save());
        engine::Resources::SetSaveDir(before);
    }
    /// The report of one headless run (null when the run failed); an empty `script` plays none.
    nlohmann::json Run(const std::string& args, const std::string& script = "") {
        std::string scriptArg;
        if (!script.empty()) {
            std::ofstream(dir_ / "script.txt") << script;
            scriptArg = " --script " + (dir_ / "script.txt").string();
        }
        const auto report = dir_ / "report.json";
        const std::string cmd = std::string(RAILWILD_EXE) + " --headless " + args + scriptArg + " --report " +
                                report.string() + " --save-dir " + save().string() + " >/dev/null 2>&1";
        const int status = testing_support::RunGameCommand(cmd);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return nullptr;
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }

private:
    std::filesystem::path dir_;
};

} // namespace testing_support
