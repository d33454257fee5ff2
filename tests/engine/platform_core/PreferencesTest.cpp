/*
 * Checks three small lookups that must answer even when nothing is stored: preferences kept in a
 * JSON file, numeric settings read from the environment, and texts found by key. The fixture
 * points the save directory at a temporary one and reloads, so a preference test starts empty. Its
 * tests write values, call Reload to go back to what is on disk, then read.
 */
#include "engine/platform/Preferences.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "engine/platform/Settings.h"
#include "support/SceneFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace {

class PreferencesTest : public testing_support::SceneFixture {
protected:
    PreferencesTest() {
        // The process id in the name keeps test processes running side by side out of one
        // another's files.
        dir_ = std::filesystem::temp_directory_path() / ("rw_prefs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        Resources::SetSaveDir(dir_.string());
        // Must follow SetSaveDir, or values loaded from the previous directory would stay in
        // memory.
        Preferences::Reload();
    }
    ~PreferencesTest() override {
        Preferences::Reload();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(PreferencesTest, ValuesSurviveAReloadAndKindsDoNotMix) {
    Preferences::SetInt("OPTION_SOUND", 1);
    Preferences::SetFloat("volume", 0.25f);
    Preferences::SetString("nick", "Zed \"quoted\"");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("OPTION_SOUND", 7), 1);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Preferences::GetString("nick"), "Zed \"quoted\"");
    EXPECT_EQ(Preferences::GetInt("nick", 5), 5); // a text is not an int
    EXPECT_EQ(Preferences::GetString("missing", "dflt"), "dflt");
    Preferences::DeleteKey("nick");
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("nick"));
    EXPECT_FALSE(std::filesystem::exists(Preferences::FilePath() + ".tmp"));
}

TEST_F(PreferencesTest, CorruptFileIsLoggedAndTreatedAsEmpty) {
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "preferences.json") << "{\"a\": 1, trunc";
    Preferences::Reload();
    // Even the readable start of the file, where a is 1, is not kept.
    EXPECT_EQ(Preferences::GetInt("a", -1), -1);
    EXPECT_TRUE(log.Contains("unreadable"));
    Preferences::SetInt("b", 2); // and the store works again, replacing the bad file
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("b"), 2);
}

TEST(SettingsTest, EnvironmentNamesAndOverride) {
    EXPECT_EQ(Settings::EnvironmentName("saveSalt"), "RAILWILD_SAVE_SALT");
    // A run of capitals stays one word, so URL is not split into U_R_L.
    EXPECT_EQ(Settings::EnvironmentName("leaderboardURL"), "RAILWILD_LEADERBOARD_URL");
    ::setenv("RAILWILD_TEST_ONLY_NUMBER", "12.5", 1);
    EXPECT_DOUBLE_EQ(Settings::GetNumber("testOnlyNumber", 1.0), 12.5);
    ::unsetenv("RAILWILD_TEST_ONLY_NUMBER");
    // The same call now gives the default, so the earlier 12.5 must not be remembered.
    EXPECT_DOUBLE_EQ(Settings::GetNumber("testOnlyNumber", 1.0), 1.0);
}

TEST(StringsTest, MissingKeyIsWarnedOnceAndAnsweredWithTheKey) {
    LogCapture capture;
    EXPECT_EQ(Strings::Get("NO_SUCH_KEY_FOR_TESTS"), "NO_SUCH_KEY_FOR_TESTS");
    EXPECT_EQ(Strings::Get("NO_SUCH_KEY_FOR_TESTS"), "NO_SUCH_KEY_FOR_TESTS");
    int warnings = 0;
    for (const auto& e : capture.entries())
        if (e.text.find("NO_SUCH_KEY_FOR_TESTS") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

} // namespace
