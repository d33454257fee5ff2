/*
 * Tests what runs between launch and play: GlobalInit's chain of start-up steps, layer names,
 * cached options, the loading screen and the interstitial shown on coming back to the game. Fakes
 * take the platform's place: RecordingHost collects the calls KrellSdk makes, FakeService and
 * FakeLoad replace scene loading, and a clock owned by the test gives the wall time. Tests change
 * this state by hand, step a frame or send an application event, and then read the fakes and the
 * static state.
 */
#include "engine/assets/LayerNames.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/common/Layers.h"
#include "game/meta/Characters.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/Chest.h"
#include "game/powerups/TasksData.h"
#include "game/powerups/Upgrades.h"
#include "game/startup/GameData.h"
#include "game/startup/GameOptions.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "game/startup/TestDataDir.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace game {
namespace {

using namespace std::chrono_literals;
using testing_support::SceneFixture;

/// The host activity, as the SDK's calls reach it.
class RecordingHost final : public IHostActivity {
public:
    bool OpenUrl(const std::string&) override { return false; }
    bool CallMethod(const std::string& name) override {
        calls.push_back(name);
        return true;
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
    std::vector<std::string> calls;
};

class StartupTest : public SceneFixture {
protected:
    // KrellSdk is a singleton, so the host is put in place before a test creates GlobalInit, whose
    // first step is the publisher SDK.
    StartupTest() { KrellSdk::Instance().JO = &host; }
    void TearDown() override { GameData::ClearAll(); }
    RecordingHost host;
};

TEST_F(StartupTest, GlobalInitRunsItsStepsInOrderWhenCreated) {
    const auto saveDir =
        std::filesystem::temp_directory_path() / ("rw_startup_" + std::to_string(::getpid()));
    const std::string savedBefore = engine::Resources::SaveDir();
    // GlobalInit reads the profile while it is being added, so the save directory has to be
    // switched first. The process id in its name keeps test processes running side by side apart.
    engine::Resources::SetSaveDir(saveDir.string());
    engine::GameObject* go = Create("GlobalInit");
    go->AddComponent<GlobalInit>();

    std::vector<std::string> steps;
    // rfind from position 0 is a prefix test, and substr(10) drops the 10 characters of "Start-up:
    // ", leaving the step's name. The order compared is the order of logging.
    for (const auto& e : log.entries())
        if (e.text.rfind("Start-up: ", 0) == 0) steps.push_back(e.text.substr(10));
    EXPECT_EQ(steps, (std::vector<std::string>{"publisher SDK", "frame rate", "keep across scene loads",
                                               "language", "missions", "upgrades", "characters", "daily word",
                                               "chests", "character themes", "helmets", "profile",
                                               "master volume", "layers"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(StartupHost::targetFrameRate, 60);
    EXPECT_FLOAT_EQ(StartupHost::masterVolume, 0.0f);
    EXPECT_EQ(StartupHost::persistentObjects, std::vector<engine::GameObject*>{go});
    EXPECT_EQ(engine::Strings::language(), "english");
    EXPECT_FALSE(TasksData::singleuseTasks().empty());
    EXPECT_FALSE(Upgrades::upgrades().empty());
    EXPECT_FALSE(Chest::characterSymbolWeight().empty());
    EXPECT_FALSE(HelmetThemes::helmetThemes().empty());
    EXPECT_EQ(Layers::Instance().HIT, 8);
    EXPECT_EQ(Layers::Instance()._2DOVERLAY, 14);
    // The profile is read here, before any scene object asks for it, with the tables it prices from.
    EXPECT_TRUE(PlayerInfo::Exists());
    EXPECT_NE(PlayerInfo::tables(), nullptr);
    EXPECT_FALSE(PlayerInfo::Instance().tutorialCompleted());
    engine::Resources::SetSaveDir(savedBefore);
    std::filesystem::remove_all(saveDir);

    // The back-home ad is enabled when the object starts, the frame after creation.
    EXPECT_NE(scene().Find("KrellSdkListener"), nullptr);
    EXPECT_FALSE(KrellSdk::Instance().BACK_HOME_AD_ENABLE);
    Step();
    EXPECT_TRUE(KrellSdk::Instance().BACK_HOME_AD_ENABLE);
}

class LayersTest : public testing_support::DataDirFixture {};

TEST_F(LayersTest, MissingNamesAreLoggedAndKeepMinusOne) {
    data.Write("Settings/Layers", R"({"layers": {"Default": 0, "Hit": 8, "2DGUI": 13}})");
    // Needed because switching the data directory leaves the layer names as they were.
    engine::LayerNames::Reload();
    const Layers& layers = Layers::Instance();
    EXPECT_EQ(layers.Default, 0);
    EXPECT_EQ(layers.HIT, 8);
    EXPECT_EQ(layers._2DGUI, 13);
    EXPECT_EQ(layers._3DGUI, -1);
    EXPECT_EQ(layers.CELEBRATION, -1);
    EXPECT_TRUE(log.Has("Could not find layer '3DGUI'."));
    EXPECT_TRUE(log.Has("Could not find layer 'HitBounceOnly'."));
    // One error for each layer that was looked up and is not among the three names in the file.
    // Such a layer keeps -1, which cannot be mistaken for Default at 0.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 5);
}

TEST_F(StartupTest, OptionsAreReadOncePerProcess) {
    auto prefs = std::make_shared<MemoryPreferences>();
    prefs->SetInt("OPTION_SOUND", 0);
    prefs->SetInt("OPTION_REMINDER_WITH_DEFAULT_OFF", 1);
    GameOptions::SetPreferenceSource(prefs);
    EXPECT_EQ(GameOptions::sound(), 0);
    EXPECT_EQ(GameOptions::reminder(), 1);
    EXPECT_FLOAT_EQ(GameOptions::SoundVolume(), 0.0f);
    // The first read has been cached, so a change in the store goes unseen until Reset; after
    // that, an empty store gives the defaults, sound 1 and reminder 0.
    prefs->SetInt("OPTION_SOUND", 1);
    EXPECT_EQ(GameOptions::sound(), 0);

    GameOptions::Reset();
    GameOptions::SetPreferenceSource(std::make_shared<MemoryPreferences>());
    EXPECT_EQ(GameOptions::sound(), 1);
    EXPECT_EQ(GameOptions::reminder(), 0);
    EXPECT_FLOAT_EQ(GameOptions::SoundVolume(), 1.0f);
}

// ---- Loading screen ----

struct FakeLoad : AsyncSceneLoad {
    float p = 0.0f;
    bool done = false;
    float progress() const override { return p; }
    bool isDone() const override { return done; }
};

struct FakeService : SceneLoadService {
    // The same load is returned for each request, so a test can move it on after the screen has
    // taken it.
    std::shared_ptr<FakeLoad> load = std::make_shared<FakeLoad>();
    std::vector<std::string> requested;
    int unloads = 0;
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name, bool additive) override {
        requested.push_back(name + (additive ? " additive" : ""));
        return load;
    }
    void UnloadUnusedAssets() override { ++unloads; }
};

struct FakeView : LoadingScreenView {
    std::vector<float> shown;
    int backgroundUnloads = 0;
    void SetProgress(float v) override { shown.push_back(v); }
    void UnloadBackground() override { ++backgroundUnloads; }
};

TEST(LoadSceneProgress, RawProgressMapsOntoTheBar) {
    // The cases lie on two lines: half the raw value up to 0.6, then 0.3 + 3.5 * (raw - 0.6). So
    // 0.7 gives 0.65 and 0.9 gives 1.35, which is above 1 and is left for the caller to limit.
    struct Case {
        float raw, mapped;
    } cases[] = {{0.0f, 0.0f}, {0.4f, 0.2f}, {0.6f, 0.3f}, {0.7f, 0.65f}, {0.9f, 1.35f}};
    for (const Case& c : cases)
        EXPECT_NEAR(LoadScene::MapProgress(c.raw), c.mapped, 1e-5f) << c.raw;
}

TEST_F(StartupTest, LoadingScreenFollowsTheLoadAndRemovesItself) {
    auto service = std::make_shared<FakeService>();
    SceneLoadService::SetCurrent(service);
    FakeView view;
    engine::GameObject* go = Create("LoadingScreen");
    LoadScene* screen = go->AddComponent<LoadScene>();
    // Set before the first step, because Start already shows progress through it.
    screen->view = &view;
    Step(); // Start: the load begins and the first progress is shown
    EXPECT_EQ(service->requested, std::vector<std::string>{"Merge additive"});

    service->load->p = 0.6f;
    Step();
    EXPECT_FLOAT_EQ(screen->slider, 0.3f);
    EXPECT_TRUE(screen->stopsplash);
    service->load->p = 0.7f;
    Step();
    EXPECT_NEAR(screen->slider, 0.65f, 1e-5f);
    EXPECT_FALSE(screen->stopsplash);
    service->load->p = 0.9f;
    Step();
    // The slider is limited to 1 while Progress() keeps the mapped 1.35. A full bar does not end
    // the screen: finished waits for isDone.
    EXPECT_FLOAT_EQ(screen->slider, 1.0f);
    EXPECT_NEAR(screen->Progress(), 1.35f, 1e-5f);
    EXPECT_FALSE(LoadScene::finished);

    service->load->done = true;
    Step();
    EXPECT_TRUE(LoadScene::finished);
    EXPECT_EQ(host.calls, std::vector<std::string>{"stopSplash"});
    EXPECT_NE(scene().Find("LoadingScreen"), nullptr);
    Step(); // one more frame, then the screen goes
    // The component has gone with its object, so screen must not be used from here on.
    EXPECT_EQ(scene().Find("LoadingScreen"), nullptr);
    EXPECT_EQ(view.backgroundUnloads, 1);
    EXPECT_EQ(service->unloads, 1);
    for (float v : view.shown)
        EXPECT_LE(v, 1.0f);
}

// ---- Back-home interstitial ----

class BackHomeAdTest : public SceneFixture {
protected:
    BackHomeAdTest() {
        KrellSdk::Instance().JO = &host;
        engine::WallClock::SetSource([this] { return now; });
        init = Create("GlobalInit")->AddComponent<GlobalInit>();
    }
    ~BackHomeAdTest() override { GameData::ClearAll(); }
    int Interstitials() const { return host.Count("ShowInterAD"); }
    // Plays the events of a trip to the background and back. The clock moves only between pause
    // and resume, so d is the time away.
    void Away(std::chrono::milliseconds d) {
        init->OnApplicationPause(true);
        now += d;
        init->OnApplicationPause(false);
        init->OnApplicationFocus(true);
    }
    engine::WallClock::TimePoint now = engine::WallClock::TimePoint{} + 1700000000s;
    GlobalInit* init = nullptr;
    RecordingHost host;
};

TEST_F(BackHomeAdTest, ThreeCasesOfComingBack) {
    // 1.5 s away just after an ad: nothing.
    KrellSdk::Instance().ShowAd("");
    // ShowAd may itself have led to ShowInterAD, so later checks compare with this count.
    const int afterAd = Interstitials();
    now += 500ms;
    Away(1500ms);
    EXPECT_EQ(Interstitials(), afterAd);

    // 25 s away with no ad in between: one interstitial.
    now += 60s;
    // The 60 s before it leave the last ad well behind, so the time away decides: 25 s earns an ad
    // and the 10 s further down does not, which puts the limit between them.
    Away(25s);
    EXPECT_EQ(Interstitials(), afterAd + 1);

    // 10 s away: none.
    now += 60s;
    Away(10s);
    EXPECT_EQ(Interstitials(), afterAd + 1);
    // Going to the background is ordinary, never an error in the log.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(BackHomeAdTest, AnAdShownWhileAwayBlocksTheNextOne) {
    now += 60s;
    init->OnApplicationPause(true);
    EXPECT_TRUE(init->canShowBackHomeAd);
    // Called between pause and return, which is why Away is not used here. The 30 s that follow
    // exceed the 25 s that earned an ad in the test above, so it is the ad in between that
    // prevents one.
    KrellSdk::Instance().ShowRewardAd(0); // a rewarded video sends the game to the background
    now += 30s;
    init->OnApplicationFocus(true);
    EXPECT_EQ(Interstitials(), 0);
}

} // namespace
} // namespace game
