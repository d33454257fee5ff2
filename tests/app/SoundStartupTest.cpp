/*
 * Tests sound at two levels: inside the process, by booting the real scenes and reading the
 * listener volume, and outside it, by running the game executable headless and inspecting the
 * files it writes. The stored option sits in in-memory preferences, which must be in place before
 * the boot. The executable's JSON report gives the levels, and the size of its WAV confirms the
 * length.
 */
#include "app/Boot.h"
#include "engine/audio/AudioListener.h"
#include "game/startup/GameOptions.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "support/GameProcess.h"
#include "support/SceneFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

class SoundStartupTest : public testing_support::SceneFixture {
protected:
    /// Boots the real scenes with the sound option stored as `sound` and steps until the main
    /// scene is in.
    void BootWithSoundOption(int sound) {
        auto prefs = std::make_shared<game::MemoryPreferences>();
        prefs->SetInt("OPTION_SOUND", sound);
        game::GameOptions::SetPreferenceSource(prefs);
        ASSERT_TRUE(app::BootGame());
        // Gives up after 300 frames, so a load that never finishes fails the check below rather
        // than hanging.
        for (int i = 0; i < 300 && !game::LoadScene::finished; ++i)
            Step();
        ASSERT_TRUE(game::LoadScene::finished);
        Step(2);
    }
};

TEST_F(SoundStartupTest, TheMainScenesSettingsRestoreTheListenerVolumeFromTheSoundOption) {
    struct Case {
        int option;
        float volume;
    } cases[] = {{1, 1.0f}, {0, 0.0f}};
    for (const Case& c : cases) {
        // Both options run in one test body, so the world left by the first boot is cleared before
        // the second.
        testing_support::ResetWorld();
        BootWithSoundOption(c.option);
        // Start-up muted the listener before the options were read; the settings lift it again.
        EXPECT_FLOAT_EQ(game::StartupHost::masterVolume, 0.0f) << "option " << c.option;
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.volume) << "option " << c.option;
    }
}

TEST(SoundOutputTest, AudioOutWritesTheMixAsAWavAndReportsItsLevels) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("rw_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cmd = std::string(RAILWILD_EXE) + " --headless --bot --seconds 3 --audio-out " +
                            (dir / "run.wav").string() + " --report " + (dir / "r.json").string() +
                            " --save-dir " + (dir / "save").string() + " >/dev/null 2>&1";
    ASSERT_EQ(testing_support::RunGameCommand(cmd), 0);
    std::ifstream in(dir / "r.json");
    std::stringstream text;
    text << in.rdbuf();
    // The false argument turns parse exceptions off: an empty or broken report becomes a discarded
    // value, contains returns false, and the next check prints the text.
    const auto r = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(r.contains("audio")) << text.str();
    const auto& a = r["audio"];
    EXPECT_EQ(a["clippedSamples"], 0);
    EXPECT_GT(a["rms"].get<double>(), 0.001);
    EXPECT_LT(a["peak"].get<double>(), 1.0);
    EXPECT_TRUE(a["clipsPlayed"].contains("music_ingame"));
    // 44-byte header, then 3 s of 16-bit mono at 48 kHz.
    EXPECT_EQ(std::filesystem::file_size(dir / "run.wav"), 44u + 3u * 48000u * 2u);
    std::filesystem::remove_all(dir);
}

} // namespace
