#include "app/Boot.h"

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/display/Display.h"
#include "engine/platform/Report.h"
#include "game/content/BotPlayer.h"
#include "game/content/GameSounds.h"
#include "game/content/SceneParts.h"
#include "game/meta/IngameScreen.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/PlayerProfileView.h"
#include "game/meta/UIScreenController.h"
#include "game/powerups/CharacterAttachmentCollection.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/Pickups.h"
#include "game/powerups/PowerupAttachments.h"
#include "game/powerups/SpawnUpgradeManager.h"
#include "game/run/Character.h"
#include "game/run/Game.h"
#include "game/run/RunContracts.h"
#include "game/startup/GameTables.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "game/startup/PublisherSdkBridge.h"
#include "game/track/Track.h"

#include <nlohmann/json.hpp>

namespace app {
namespace {
int64_t g_bootFrame = 0;
int g_loadFrames = -1;

// ---- Composition root ----
// The real implementations of the run's contracts, for the life of the process. A contract whose
// owner is not built yet keeps its do-nothing implementation (docs/run-core.md lists which issue
// fills each).

/// The SDK bridge in use may be swapped (tests, the Android bridge), so the run asks for it each time.
class CurrentPublisherSdk final : public game::IPublisherSdk {
public:
    void OnExit() override { game::PublisherSdkBridge::Current().OnExit(); }
};

/// The screen manager arrives with the main scene, so the run asks for it on each call. A popup it
/// has no screen for yet is not shown; the revive offer without its popup is declined at once, so a
/// death goes straight on to the game-over step.
class CurrentScreens final : public game::IUIScreenController {
public:
    void ShowMainMenu() override {
        if (auto* c = game::UIScreenController::Instance()) c->ShowMainMenu();
    }
    void QueuePopup(const std::string& name) override {
        auto* c = game::UIScreenController::Instance();
        if (c && c->IsKnown(name)) {
            c->QueuePopup(name);
        } else if (name == "SaveMePopup") {
            if (game::Game* g = game::Game::Instance()) g->StartCoroutine(g->SkipRevive());
        }
    }
    void GameOverTriggered() override {
        if (auto* c = game::UIScreenController::Instance()) c->GameOverTriggered();
    }
    void ResetGetBtnPressed() override {
        if (auto* c = game::UIScreenController::Instance()) c->ResetGetBtnPressed();
    }
};

/// The scoreboard's view of the profile: read at each call, so a profile loaded later is the one used.
class StatsProfile final : public game::GameStatsProfile {
public:
    int RawMultiplier() const override { return Profile().rawMultiplier(); }
    bool DoubleScore() const override { return Profile().doubleScore(); }
    void SetDoubleScore(bool on) override { Profile().SetDoubleScore(on); }
    bool HasDoubleCoins() const override { return Profile().hasDoubleCoins(); }
    float PowerupDuration(game::PropType t) const override { return Profile().GetPowerupDuration(t); }
    void MultiplierChanged() override { Profile().TriggerOnScoreMultiplierChanged(); }
    void CountPowerupPickup() override { Count(game::Stat::PickupPowerup); }
    void CountKeyCollected() override { Count(game::Stat::KeysCollected); }

private:
    static game::PlayerInfo& Profile() { return game::PlayerInfo::Instance(); }
    static void Count(game::Stat s) {
        game::Statistics& st = Profile().stats();
        st.Add(s, 1);
    }
};

/// The scoreboard's view of the run, through the controller of the loaded scene.
class StatsRun final : public game::GameStatsRun {
public:
    bool IsInFlypackMode() const override {
        game::Game* g = game::Game::Instance();
        return g && g->IsInFlypackMode();
    }
    bool IsCharacterAboveGround() const override {
        game::Game* g = game::Game::Instance();
        return g && g->character() && !g->character()->IsGrounded.Get();
    }
    int CharacterLane() const override {
        game::Game* g = game::Game::Instance();
        return g && g->character() ? g->character()->trackIndex : 1;
    }
};

/// What the pickups change in the profile, read at each call like the scoreboard's view.
class PickupProfileView final : public game::PickupProfile {
public:
    void AddSaveGemToUnlock() override { game::PlayerInfo::Instance().AddSaveGemToUnlock(); }
    void QueueChestReward() override {
        // The reward queue arrives with the game-over flow; until then a chest is counted only.
        ++chestsWaiting;
        if (chestsWaiting == 1)
            engine::Log::Info("A chest was taken; chest rewards arrive with the game-over flow");
    }
    char16_t GetNewDailyLetter() const override { return game::PlayerInfo::Instance().GetNewDailyLetter(); }
    void PickedupLetter(char16_t letter) override { game::PlayerInfo::Instance().PickedupLetter(letter); }
    int chestsWaiting = 0;
};

/// The spawning's view of the daily word.
class SpawnLetters final : public game::SpawnLetterSource {
public:
    char16_t GetNewDailyLetter() const override { return game::PlayerInfo::Instance().GetNewDailyLetter(); }
    double DailyWordSecondsLeft() const override { return game::PlayerInfo::Instance().dailyWordTimeLeft(); }
};

struct Implementations {
    Implementations() {
        attachments.Set(game::AttachmentKind::coinMagnet, &coinMagnet);
        attachments.Set(game::AttachmentKind::doubleScoreMultiplier, &doubleScore);
        game::GameStats& s = game::GameStats::Instance();
        s.SetProfile(&statsProfile);
        s.SetRun(&statsRun);
        s.SetAttachments(&attachments);
        game::PlayerInfo::SetMultiplierBonusSource(
            [] { return game::GameStats::Instance().MultiplierBonus(); });
        game::SpawnUpgradeManager::Instance().SetLetterSource(&spawnLetters);
    }
    StatsProfile statsProfile;
    StatsRun statsRun;
    game::CharacterAttachmentCollection attachments;
    game::CoinMagnet coinMagnet{game::GameStats::Instance()};
    game::DoubleScoreMultiplier doubleScore{game::GameStats::Instance()};
    game::PlayerProfileView profile;
    CurrentScreens screens;
    CurrentPublisherSdk sdk;
    PickupProfileView pickupProfile;
    game::PickupTally pickupTally;
    SpawnLetters spawnLetters;
};

Implementations& Real() {
    static Implementations real;
    return real;
}

/// Puts the wiring into the scene before anything is loaded, so the run controller finds it
/// whenever the main scene brings it in.
void WireRunContracts() {
    engine::GameObject* go = engine::Scene::Current().CreateGameObject("RunWiring");
    game::RunContracts& c = go->AddComponent<game::RunWiring>()->contracts;
    c.profile = &Real().profile;
    c.stats = &game::GameStats::Instance();
    c.attachment = &Real().attachments;
    game::IngameScreen::sources().stats = c.stats;
    c.screens = &Real().screens;
    c.sdk = &Real().sdk;
    c.spawning = &game::SpawnUpgradeManager::Instance();
    // The pickups on the pieces look for theirs when the catalogue builds them.
    game::PickupContracts& p = go->AddComponent<game::PickupWiring>()->contracts;
    p.attachments = &Real().attachments;
    p.stats = &game::GameStats::Instance();
    p.profile = &Real().pickupProfile;
    p.tally = &Real().pickupTally;
    p.coinMagnet = &Real().coinMagnet;
}
} // namespace

int MainSceneLoadFrames() {
    return g_loadFrames;
}

void InstallPlayModes(bool bot, bool god) {
    if (!bot && !god) return;
    // The controller arrives with the main scene a few frames in; apply the modes when it does.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.playmodes", [bot, god] {
        game::Game* g = game::Game::Instance();
        if (!g) return;
        g->godMode = god;
        if (bot) {
            engine::GameObject* go = engine::Scene::Current().CreateGameObject("Bot");
            auto* player = go->AddComponent<game::BotPlayer>();
            player->laneX = [](int lane) {
                game::Track* t = game::Track::Instance();
                // Lane offsets count from the left lane; the probe needs world x.
                return t ? t->GetPosition(t->GetTrackX(lane), 0.0f).x : (lane - 1) * 20.0f;
            };
        }
        engine::Engine::RemoveSystem("boot.playmodes");
    });
}

bool BootGame() {
    game::StartupHost::setMasterVolume = [](float v) { engine::AudioListener::SetVolume(v); };
    game::StartupHost::setTargetFrameRate = [](int fps) { engine::Display::SetFrameCap(fps); };
    // Our sounds are made in code; scene data names them, so they are in before any scene loads.
    game::GameSounds::RegisterAll();
    g_bootFrame = engine::Time::frameCount();
    g_loadFrames = -1;
    engine::Report::AddSection("startup", [] {
        nlohmann::json s = {{"mainScene", game::LoadScene::kMainScene},
                            {"mainSceneLoaded", game::LoadScene::finished}};
        if (g_loadFrames >= 0) s["mainSceneLoadFrames"] = g_loadFrames;
        return s;
    });
    WireRunContracts();
    engine::Report::AddSection("score", [] { return game::GameStats::Instance().ProcessScore(); });
    engine::Report::AddSection("multiplier", [] { return game::GameStats::Instance().highestMultiplier; });
    engine::Report::AddSection("powerupsActive", [] {
        nlohmann::json names = nlohmann::json::array();
        for (const auto& p : game::GameStats::Instance().GetActivePowerups())
            names.push_back(engine::EnumName(p->type));
        return names;
    });
    engine::Report::AddSection("pickups", [] {
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [type, n] : Real().pickupTally.taken)
            counts[engine::EnumName(type)] = n;
        return counts;
    });
    engine::Report::AddSection("powerupsSpawned", [] {
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [name, n] : game::SpawnUpgradeManager::Instance().spawned)
            counts[name] = n;
        return counts;
    });
    if (!engine::SceneLoader::LoadScene("Loading")) {
        engine::Log::Error("The first scene \"Loading\" could not be read; the game cannot start");
        return false;
    }
    // Record how long the main scene took, for the report and the start-up budget.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.watch", [] {
        if (g_loadFrames < 0 && game::LoadScene::finished)
            g_loadFrames = static_cast<int>(engine::Time::frameCount() - g_bootFrame);
    });
    return true;
}

} // namespace app
