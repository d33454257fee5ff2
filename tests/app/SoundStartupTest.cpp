#include "app/Boot.h"
#include "engine/audio/AudioListener.h"
#include "game/startup/GameOptions.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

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
        testing_support::ResetWorld();
        BootWithSoundOption(c.option);
        // Start-up muted the listener before the options were read; the settings lift it again.
        EXPECT_FLOAT_EQ(game::StartupHost::masterVolume, 0.0f) << "option " << c.option;
        EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.volume) << "option " << c.option;
    }
}

} // namespace
