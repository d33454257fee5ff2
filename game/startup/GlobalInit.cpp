#include "game/startup/GlobalInit.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "game/common/Layers.h"
#include "game/meta/CharacterThemes.h"
#include "game/meta/Characters.h"
#include "game/meta/DailyWord.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/Helmets.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/powerups/Chest.h"
#include "game/powerups/TasksData.h"
#include "game/powerups/Upgrades.h"
#include "game/startup/GameOptions.h"
#include "game/startup/GameTables.h"

namespace game {
namespace {
const bool kHostResetRegistered = [] {
    engine::RegisterSingletonReset([] { StartupHost::Reset(); });
    return true;
}();
const bool kGlobalInitComponentDeclared = engine::ComponentRegistry::Declare<GlobalInit>("GlobalInit");
} // namespace

// ---- StartupHost ----

void StartupHost::SetTargetFrameRate(int fps) {
    targetFrameRate = fps;
    if (setTargetFrameRate) setTargetFrameRate(fps);
}

void StartupHost::SetMasterVolume(float volume) {
    masterVolume = volume;
    if (setMasterVolume)
        setMasterVolume(volume);
    else
        engine::AudioListener::SetVolume(volume);
}

void StartupHost::KeepAcrossSceneLoads(engine::GameObject* go) {
    persistentObjects.push_back(go);
    if (keepAcrossSceneLoads) keepAcrossSceneLoads(go);
}

void StartupHost::Reset() {
    targetFrameRate = -1;
    masterVolume = 1.0f;
    persistentObjects.clear();
}

// ---- Start-up steps ----

const std::vector<GlobalInit::Step>& GlobalInit::Steps() {
    static const std::vector<Step> steps = {
        {"publisher SDK", [](GlobalInit&) { KrellSdk::Instance().Init(); }},
        {"frame rate", [](GlobalInit&) { StartupHost::SetTargetFrameRate(60); }},
        {"keep across scene loads",
         [](GlobalInit& self) { StartupHost::KeepAcrossSceneLoads(self.gameObject()); }},
        {"language", [](GlobalInit&) { engine::Strings::SetLanguage("english"); }},
        {"missions", [](GlobalInit&) { TasksData::LoadFiles(); }},
        {"upgrades", [](GlobalInit&) { Upgrades::Load(); }},
        {"characters", [](GlobalInit&) { Characters::LoadFile(); }},
        {"daily word", [](GlobalInit&) { DailyWord::LoadFile(); }},
        {"chests", [](GlobalInit&) { Chest::LoadFile(); }},
        {"character themes", [](GlobalInit&) { CharacterThemes::LoadFile(); }},
        {"helmets",
         [](GlobalInit&) {
             Helmets::Load();
             HelmetThemes::Load();
         }},
        // The profile is read before the main scene's objects exist: the track's tutorial flag, the
        // runner's look and the run's character all come from it when the scene starts.
        {"profile",
         [](GlobalInit&) {
             GameTables::Install();
             PlayerInfo::Instance();
         }},
        // Silent until the main scene's settings apply the sound option (read once per process).
        {"master volume", [](GlobalInit&) { StartupHost::SetMasterVolume(0.0f); }},
        {"layers", [](GlobalInit&) { Layers::Init(); }},
    };
    return steps;
}

void GlobalInit::RunStartupSteps() {
    for (const Step& step : Steps()) {
        engine::Log::Info("Start-up: ", step.name);
        step.run(*this);
    }
}

void GlobalInit::Start() {
    KrellSdk& sdk = KrellSdk::Instance();
    sdk.enableBackHomeAd(true, sdk.M_CUSTOM);
}

void GlobalInit::OnApplicationPause(bool paused) {
    if (paused) OnWentToBackground();
}

void GlobalInit::OnApplicationFocus(bool focused) {
    if (focused) OnCameBack();
}

// ---- Back-home interstitial ----

void GlobalInit::OnWentToBackground() {
    KrellSdk& sdk = KrellSdk::Instance();
    const double now = KrellSdk::GetCurrentTimeInMills();
    const double sinceAd = now - sdk.BACK_HOME_AD_TIME;
    // A trace for whoever tunes the back-home ad, not a fault: minimising the window is ordinary.
    // With no ad shown yet the difference is the whole epoch, which says nothing.
    if (sdk.BACK_HOME_AD_TIME > 0.0)
        engine::Log::Info("sent to the background ", sinceAd, " ms after the last ad");
    else
        engine::Log::Info("sent to the background; no ad shown yet");
    canShowBackHomeAd = sinceAd > kBackHomeMinSinceAdMs;
    if (canShowBackHomeAd) sdk.BACK_HOME_AD_TIME = 0.0;
    pauseTime = now;
}

void GlobalInit::OnCameBack() {
    KrellSdk& sdk = KrellSdk::Instance();
    // An ad requested while we were away (a rewarded video sends the game to the background)
    // sets BACK_HOME_AD_TIME again, and that return must not bring a second ad.
    if (!canShowBackHomeAd || sdk.BACK_HOME_AD_TIME > 0.0) return;
    canShowBackHomeAd = false;
    if (KrellSdk::GetCurrentTimeInMills() - pauseTime > kBackHomeMinAwayMs) sdk.ShowAd("");
}

} // namespace game
