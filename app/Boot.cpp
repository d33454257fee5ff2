#include "app/Boot.h"

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/display/Display.h"
#include "engine/platform/Memory.h"
#include "engine/platform/Report.h"
#include "engine/platform/Settings.h"
#include "game/content/BotPlayer.h"
#include "game/content/CharacterRendering.h"
#include "game/content/GameSounds.h"
#include "game/content/MenuIdle.h"
#include "game/content/PickupFlash.h"
#include "game/content/PieceArt.h"
#include "game/content/PowerupGiver.h"
#include "game/content/ReviveEffect.h"
#include "game/content/RideLooks.h"
#include "game/content/SceneParts.h"
#include "game/content/WaitingTramcar.h"
#include "game/meta/DailyWord.h"
#include "game/meta/DesktopAdHost.h"
#include "game/meta/FreeRewardManager.h"
#include "game/meta/HelmetThemes.h"
#include "game/meta/IngameScreen.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/NimboCloud.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/PlayerProfileView.h"
#include "game/meta/RewardManager.h"
#include "game/meta/TopRunManager.h"
#include "game/meta/UIScreenController.h"
#include "game/meta/UISliderInController.h"
#include "game/powerups/CharacterAttachmentCollection.h"
#include "game/powerups/ChestRoll.h"
#include "game/powerups/GameStats.h"
#include "game/powerups/Helmet.h"
#include "game/powerups/LongMagnet.h"
#include "game/powerups/PickupParticles.h"
#include "game/powerups/Pickups.h"
#include "game/powerups/PowerupAttachments.h"
#include "game/powerups/Revive.h"
#include "game/powerups/SaveMeManager.h"
#include "game/powerups/SaveMePopup.h"
#include "game/powerups/Shield.h"
#include "game/powerups/SpawnUpgradeManager.h"
#include "game/powerups/SpringBonusBox.h"
#include "game/powerups/SuperShoes.h"
#include "game/powerups/TasksManager.h"
#include "game/powerups/Tramcar.h"
#include "game/run/Character.h"
#include "game/run/Game.h"
#include "game/run/RunContracts.h"
#include "game/run/Running.h"
#include "game/startup/GameTables.h"
#include "game/startup/GlobalInit.h"
#include "game/startup/LoadScene.h"
#include "game/startup/Settings.h"
#include "game/startup/SoundManager.h"
#include "game/track/MovingTrain.h"
#include "game/track/Sky.h"
#include "game/track/Track.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace app {
namespace {
int64_t g_bootFrame = 0;
int g_loadFrames = -1;

// ---- Composition root ----
// The real implementations of the run's contracts, for the life of the process. A contract whose
// owner is not built yet keeps its do-nothing implementation (docs/run-core.md lists which issue
// fills each).

/// The run's exit prompt goes to the SDK, whichever host activity it has.
class CurrentPublisherSdk final : public game::IPublisherSdk {
public:
    void OnExit() override { game::KrellSdk::Instance().OnExit(); }
};

/// The free rewards live in the first scene for the process; the manager is made on first use.
class CurrentFreeRewards final : public game::IFreeRewardManager {
public:
    void RewardedVideoWatched(game::FreeRewardType type) override {
        game::FreeRewardManager& m = game::FreeRewardManager::Instance();
        if (!m.runCoins) m.runCoins = [] { return game::GameStats::Instance().GetCoins(); };
        m.RewardedVideoWatched(type);
    }
};

/// The screen manager arrives with the main scene, so the run asks for it on each call.
class CurrentScreens final : public game::IUIScreenController {
public:
    void ShowMainMenu() override {
        if (auto* c = game::UIScreenController::Instance()) c->ShowMainMenu();
    }
    void QueuePopup(const std::string& name) override {
        if (auto* c = game::UIScreenController::Instance()) c->QueuePopup(name);
    }
    void GameOverTriggered() override {
        if (auto* c = game::UIScreenController::Instance()) c->GameOverTriggered();
    }
    void ResetGetBtnPressed() override {
        if (auto* c = game::UIScreenController::Instance()) c->ResetGetBtnPressed();
    }
};

/// The sound manager lives in the first scene and stays for the process, but the run may be built
/// before it (tests, tools) or outlive a scene that never had one: ask for it on each call, and
/// play nothing without it.
class CurrentSound final : public game::ISoundManager {
public:
    void SetLoopState(game::LoopType loop) override {
        if (auto* m = game::SoundManager::Instance()) m->SetLoopState(loop);
    }
    void BackgroundSoundChange(bool stop) override {
        if (auto* m = game::SoundManager::Instance()) m->BackgroundSoundChange(stop);
    }
    game::SoundInfo* PlayAudioClip(const game::AudioClipInfo& info) override {
        auto* m = game::SoundManager::Instance();
        return m ? m->PlayAudioClip(info) : nullptr;
    }
    void PlayDieSound(bool female) override {
        if (auto* m = game::SoundManager::Instance()) m->PlayDieSound(female);
    }
    // The listener belongs to the options, not to the manager: it is set with or without one.
    void ApplySoundOption() override { game::Settings::ApplySoundOption(); }
};

/// The revive's view of the run: the controller, its character and the track of the loaded scene.
class GameReviveRun final : public game::ReviveRun {
public:
    game::RevivePlace Place() const override {
        game::Game* g = game::Game::Instance();
        if (!g) return game::RevivePlace::InPlace;
        if (g->dieType == game::DieType::Fall) return game::RevivePlace::LastCheckpoint;
        if (g->dieType == game::DieType::HitPiece) return game::RevivePlace::NextCheckpoint;
        return game::RevivePlace::InPlace;
    }
    float CharacterZ() const override {
        game::Character* c = Character();
        return c ? c->z : 0.0f;
    }
    float NormalizedGameSpeed() const override {
        game::Game* g = game::Game::Instance();
        return g ? g->NormalizedGameSpeed() : 1.0f;
    }
    void LayEmptyPieces(float z, float distance) override {
        if (game::Track* t = game::Track::Instance()) t->LayEmptyPieces(z, distance);
    }
    void Revive() override {
        if (game::Game* g = game::Game::Instance()) g->Revive();
    }
    bool IsTramcarActive() const override {
        game::Game* g = game::Game::Instance();
        return g && g->contracts.attachment->IsActive(game::AttachmentKind::tramcar);
    }
    void MoveCharacterToRevivePosition(bool useLast) override {
        if (game::Character* c = Character()) c->MoveCharacterToRevivePosition(useLast);
    }
    void StartJump(float height) override {
        game::Character* c = Character();
        if (!c) return;
        c->isJumping = true;
        c->isFalling = false;
        c->verticalSpeed = c->CalculateJumpVerticalSpeed(height);
    }
    void PlayReviveSound() override {
        game::Game* g = game::Game::Instance();
        if (!g) return;
        g->contracts.sound->SetLoopState(game::LoopType::revive);
        g->contracts.sound->BackgroundSoundChange(false);
    }
    engine::Sequence SkipRevive() override {
        game::Game* g = game::Game::Instance();
        return g ? g->SkipRevive() : engine::Sequence();
    }

private:
    static game::Character* Character() {
        game::Game* g = game::Game::Instance();
        return g ? g->character() : nullptr;
    }
};

/// The ad answers reach the revive offer on show, if it was ever loaded.
class CurrentSaveMe final : public game::ISaveMeButton {
public:
    void ReviveGameSuc() override {
        if (game::SaveMePopup* p = Popup()) p->ReviveGameSuc();
    }
    void Gameover() override {
        if (game::SaveMePopup* p = Popup()) p->Gameover();
    }

private:
    static game::SaveMePopup* Popup() {
        auto* c = game::UIScreenController::Instance();
        return c ? dynamic_cast<game::SaveMePopup*>(c->GetScreenFromCache("SaveMePopup")) : nullptr;
    }
};

/// What the missions read of the screens and the run, from the loaded scene at each call.
class MissionsHost final : public game::TasksHost {
public:
    bool IsPauseScreenOnTop() const override {
        auto* c = game::UIScreenController::Instance();
        return c && c->GetTopScreenName() == "PauseUI";
    }
    int SecondsSinceLastLaneChange() const override {
        game::Game* g = game::Game::Instance();
        if (!g || !g->character()) return 0;
        return static_cast<int>(std::floor(engine::Time::time() - g->character()->sameLaneSince()));
    }
    void QueueSuperChest(bool showNow) override {
        game::RewardManager::AddRewardToUnlock(game::CelebrationRewardOrigin::SuperChest);
        if (showNow)
            if (auto* c = game::UIScreenController::Instance()) c->QueueChest();
    }
};

/// The missions are created on first use (after the tables and the profile are in).
class CurrentTasks final : public game::ITasksManager {
public:
    explicit CurrentTasks(game::TasksHost& host) : host_(host) {}
    void PlayerDidThis(game::TaskTarget t, int m, int ignore) override { Get().PlayerDidThis(t, m, ignore); }
    void RemoveProgressForThis(game::TaskTarget t) override { Get().RemoveProgressForThis(t); }
    bool HasActiveTarget(game::TaskTarget t) const override { return Get().HasActiveTarget(t); }
    void OnChangeIsCharacterOnGround(const engine::Transform& c) override {
        Get().OnChangeIsCharacterOnGround(c);
    }
    void SetInRun(bool on) override { Get().SetInRun(on); }

private:
    game::TasksManager& Get() const {
        game::TasksManager& t = game::TasksManager::Instance();
        t.SetHost(&host_);
        return t;
    }
    game::TasksHost& host_;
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
    bool IsInTheAirState() const override {
        game::Game* g = game::Game::Instance();
        return g && (g->IsInFlypackMode() || (g->springJump && g->characterState() == g->springJump));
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

/// The magnets' view of the run, through the controller of the loaded scene.
class CurrentMagnetRun final : public game::MagnetRun {
public:
    bool IsInFlypackMode() const override {
        game::Game* g = game::Game::Instance();
        return g && g->IsInFlypackMode();
    }
    float NormalizedGameSpeed() const override {
        game::Game* g = game::Game::Instance();
        return g ? g->NormalizedGameSpeed() : 1.0f;
    }
    bool IsHelmetActive() const override {
        game::Game* g = game::Game::Instance();
        return g && g->contracts.attachment->IsActive(game::AttachmentKind::helmet);
    }
    game::HelmType EquippedHelmet() const override { return game::PlayerInfo::Instance().currentHelmet(); }
    engine::Variable<bool>* IsInGame() const override {
        game::Game* g = game::Game::Instance();
        return g ? &g->IsInGame : nullptr;
    }
};

/// A flight's timer and pickup count on the scoreboard, and the headstart's row at the player's tier.
class FlightPowerups final : public game::IFlightPowerups {
public:
    float StartFlightPowerup(game::PropType type) override {
        game::GameStats& s = game::GameStats::Instance();
        if (type != game::PropType::headstart2000) s.SetPickedUpPowerups(s.pickedUpPowerups + 1);
        return s.RegisterPowerup(type)->timeLeft;
    }
    HeadstartRow Headstart() const override {
        const game::PlayerInfo& p = game::PlayerInfo::Instance();
        const game::PropType h = game::PropType::headstart2000;
        return {p.GetPowerupDuration(h), p.GetPowerupSpeed(h), p.GetPowerupLandSpeed(h)};
    }
};

/// What the pickups change in the profile, read at each call like the scoreboard's view.
class PickupProfileView final : public game::PickupProfile {
public:
    void AddSaveGemToUnlock() override { game::PlayerInfo::Instance().AddSaveGemToUnlock(); }
    void QueueChestReward() override {
        game::RewardManager::AddRewardToUnlock(game::CelebrationRewardOrigin::Chest);
    }
    char16_t GetNewDailyLetter() const override { return game::PlayerInfo::Instance().GetNewDailyLetter(); }
    void PickedupLetter(char16_t letter) override { game::PlayerInfo::Instance().PickedupLetter(letter); }
};

/// The spawning's view of the daily word.
class SpawnLetters final : public game::SpawnLetterSource {
public:
    char16_t GetNewDailyLetter() const override { return game::PlayerInfo::Instance().GetNewDailyLetter(); }
    double DailyWordSecondsLeft() const override { return game::PlayerInfo::Instance().dailyWordTimeLeft(); }
};

/// The sky of the loaded scene. It arrives with the main scene and goes with it, so it is looked
/// up again once the remembered one is gone.
class CurrentSky final : public game::ISky {
public:
    void Init() override {
        if (auto* s = engine::FindSceneInstance(sky_)) s->Init();
    }

private:
    engine::Handle<game::Sky> sky_;
};

/// The runner's effects and its menu idle ride on the runner of the loaded scene (the character
/// object and its model); calls made while no runner is there are dropped.
class CurrentCharacterRendering final : public game::ICharacterRendering {
public:
    void ResetEffects() override {
        if (auto* r = Get()) r->ResetEffects();
    }
    void PlayStumbleEffect() override {
        if (auto* r = Get()) r->PlayStumbleEffect();
    }
    void StumbleDeath() override {
        if (auto* r = Get()) r->StumbleDeath();
    }
    void ShowBlobShadow() override {
        if (auto* r = Get()) r->ShowBlobShadow();
    }
    void HideBlobShadow() override {
        if (auto* r = Get()) r->HideBlobShadow();
    }

private:
    game::CharacterRendering* Get() {
        if (auto* r = rendering_.Get()) return r;
        game::Character* c = game::Character::Instance();
        game::CharacterRendering* r = c ? c->GetComponent<game::CharacterRendering>() : nullptr;
        rendering_ = engine::Handle<game::CharacterRendering>(r);
        return r;
    }
    engine::Handle<game::CharacterRendering> rendering_;
};

class CurrentMenuAnimation final : public game::IMenuAnimation {
public:
    void StartMenuIdle() override {
        if (auto* m = Get()) m->StartMenuIdle();
    }
    void StopMenuIdle() override {
        if (auto* m = Get()) m->StopMenuIdle();
    }

private:
    game::MenuIdle* Get() {
        if (auto* m = idle_.Get()) return m;
        game::Character* c = game::Character::Instance();
        game::MenuIdle* m =
            c && c->characterModel ? c->characterModel->GetComponent<game::MenuIdle>() : nullptr;
        idle_ = engine::Handle<game::MenuIdle>(m);
        return m;
    }
    engine::Handle<game::MenuIdle> idle_;
};

/// What the sky reads of the run and the profile.
class SkyRunView final : public game::SkyRun {
public:
    bool TutorialCompleted() const override {
        return game::PlayerInfo::Exists() && game::PlayerInfo::Instance().tutorialCompleted();
    }
    bool IsInFlypackMode() const override {
        game::Game* g = game::Game::Instance();
        return g && g->IsInFlypackMode();
    }
    float CharacterHeight() const override {
        game::Game* g = game::Game::Instance();
        return g && g->character() ? g->character()->height() : 0.0f;
    }
    bool FirstRain() const override {
        return game::PlayerInfo::Exists() && game::PlayerInfo::Instance().firstRain();
    }
};

/// The tutorial's say on whether the helmet may be ridden.
class HelmetPermission final : public game::IHelmetPermission {
public:
    explicit HelmetPermission(game::Helmet& helmet) : helmet_(helmet) {}
    void SetHelmetAllowed(bool allowed) override { helmet_.isAllowed = allowed; }

private:
    game::Helmet& helmet_;
};

/// The banner queue of the loaded scene; messages sent without one are dropped.
class CurrentSlideIn final : public game::ISlideInMessages {
public:
    void QueueMessage(const std::string& text) override {
        if (auto* c = game::UISliderInController::Instance()) c->QueueMessage(text);
    }
};

/// The rides' view of the run: the controller of the loaded scene and its runner, at each call.
class GameRideRun final : public game::RideRun {
public:
    void StopStumble() override {
        if (game::Character* c = Character(); c && c->isStumbling) c->StopStumble();
    }
    bool IsCharacterInAir() const override {
        game::Character* c = Character();
        return c && (c->isJumping || c->isFalling);
    }
    float CharacterZ() const override {
        game::Character* c = Character();
        return c ? c->z : 0.0f;
    }
    bool IsInRunningState() const override {
        game::Game* g = game::Game::Instance();
        return g && g->running() && g->characterState() == g->running();
    }
    bool IsInFlypackMode() const override {
        game::Game* g = game::Game::Instance();
        return g && g->IsInFlypackMode();
    }
    void SetMove(game::RideMove move, const void* owner, bool on) override {
        game::Character* c = Character();
        if (!c) return;
        engine::VariableBool& v = move == game::RideMove::highJump     ? c->highJump
                                  : move == game::RideMove::doubleJump ? c->doubleJump
                                  : move == game::RideMove::glide      ? c->glide
                                                                       : c->teleport;
        if (on)
            v.Add(owner);
        else
            v.Remove(owner);
    }
    void SetSqueezed(const void* owner, bool on) override {
        game::Character* c = Character();
        if (!c) return;
        if (on)
            c->squeezeCollider.Add(owner);
        else
            c->squeezeCollider.Remove(owner);
    }
    void ActivateHighSpeed(const std::string& type) override {
        if (game::Game* g = game::Game::Instance()) g->ActivateHighSpeed(type);
    }
    void DeactivateHighSpeed() override {
        if (game::Game* g = game::Game::Instance()) g->DeactivateHighSpeed();
    }
    void LayEmptyPieces(float z, float distance) override {
        if (game::Track* t = game::Track::Instance()) t->LayEmptyPieces(z, distance);
    }
    engine::Sequence MoveToCentreLane(float duration) override {
        game::Character* c = Character();
        return c ? c->ChangeTrackForCar(duration) : engine::Sequence();
    }
    void SetCanJump(bool can) override {
        if (game::Character* c = Character()) c->canJump = can;
    }
    void Jump() override {
        game::Character* c = Character();
        if (!c) return;
        c->isJumping = true;
        c->isFalling = false;
        c->IsGrounded = false;
        c->verticalSpeed = c->CalculateJumpVerticalSpeed(c->jumpHeightNormal);
    }
    void HoldInput(bool held) override {
        if (game::Game* g = game::Game::Instance()) g->HandlePause(held);
    }
    float CurrentSpeed() const override {
        game::Game* g = game::Game::Instance();
        return g ? g->currentSpeed : 0.0f;
    }
    void SetLook(game::RideLook look, bool shown) override {
        game::Character* c = Character();
        if (!c || !c->characterModel) return;
        engine::GameObject& model = *c->characterModel->gameObject();
        game::BuildRideLooks(model);
        game::ShowRideLook(model, look, shown);
    }

private:
    static game::Character* Character() {
        game::Game* g = game::Game::Instance();
        return g ? g->character() : nullptr;
    }
};

/// The helmet's view of the profile and the catalogue: custom set k is worn when the helmet's
/// theme shown k-th (first or second) is the active one.
class HelmetProfileView final : public game::HelmetProfile {
public:
    int HelmetsInStock() const override {
        return game::PlayerInfo::Instance().GetUpgradeAmount(game::PropType::helmet);
    }
    void UseHelmet() override { game::PlayerInfo::Instance().UseUpgrade(game::PropType::helmet); }
    game::HelmType CurrentHelmet() const override { return game::PlayerInfo::Instance().currentHelmet(); }
    bool IsCustomSetEquipped(game::HelmType helmet, int k) const override {
        auto it = game::HelmetThemes::helmetThemes().find(helmet);
        if (it == game::HelmetThemes::helmetThemes().end()) return false;
        const game::HelmetUserData& user = game::PlayerInfo::Instance().helmetUserData();
        for (const auto& theme : it->second)
            if (static_cast<int>(theme.uiOrder) == k) return user.IsThemeActive(helmet, theme.identifier);
        return false;
    }
};

/// The helmet selection the helmet shop's themes imply: set 0 is the plain helmet, sets 1 and 2
/// the abilities of its first and second theme, each worn on top of the plain helmet.
std::vector<game::HelmetSelector> HelmetSelectionFromThemes() {
    std::vector<game::HelmetSelector> out;
    for (int t = 1; t <= static_cast<int>(game::HelmType::gliderhelm); ++t) {
        game::HelmetSelector s;
        s.helmType = static_cast<game::HelmType>(t);
        s.model = std::string("helmet_") + engine::EnumName(s.helmType);
        s.customSets.push_back({});
        auto it = game::HelmetThemes::helmetThemes().find(s.helmType);
        if (it != game::HelmetThemes::helmetThemes().end()) {
            for (int order = 0; order < 2; ++order)
                for (const auto& theme : it->second)
                    if (static_cast<int>(theme.uiOrder) == order) {
                        game::HelmetCustomSet set;
                        set.ability = theme.power;
                        s.customSets.push_back(set);
                    }
        }
        out.push_back(std::move(s));
    }
    return out;
}

/// The long magnet's switch for the rides: each ride holds it as its own owner and the character's
/// magnet is armed while any does, so one ride's end never disarms it under another.
class LongMagnetHolds final : public game::LongMagnetSwitch {
public:
    LongMagnetHolds() {
        link_ = holds_.OnChange.Connect([](bool armed) {
            game::LongMagnet* m = game::LongMagnet::Instance();
            if (!m) return;
            if (armed)
                m->Activate();
            else
                m->Deactivate();
        });
    }
    void Activate(const void* owner) override { holds_.Add(owner); }
    void Deactivate(const void* owner) override { holds_.Remove(owner); }
    bool IsArmed() const override { return holds_.value(); }

private:
    engine::VariableBool holds_;
    engine::ScopedConnection link_;
};

struct Implementations {
    Implementations() {
        attachments.Set(game::AttachmentKind::coinMagnet, &coinMagnet);
        attachments.Set(game::AttachmentKind::doubleScoreMultiplier, &doubleScore);
        attachments.Set(game::AttachmentKind::helmet, &helmet);
        attachments.Set(game::AttachmentKind::shield, &shield);
        attachments.Set(game::AttachmentKind::tramcar, &tramcar);
        attachments.Set(game::AttachmentKind::supershoes, &superShoes);
        rideContracts.run = &rideRun;
        rideContracts.tasks = &tasks;
        rideContracts.sound = &sound;
        rideContracts.longMagnet = &longMagnet;
        rideContracts.log = &rideLog;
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
    GameRideRun rideRun;
    LongMagnetHolds longMagnet;
    game::RideLog rideLog;
    game::RideContracts rideContracts;
    HelmetProfileView helmetProfile;
    game::Helmet helmet{game::GameStats::Instance(), rideContracts, helmetProfile};
    HelmetPermission helmetPermission{helmet};
    game::Shield shield{game::GameStats::Instance(), rideContracts};
    game::WaitingTramcar tramcarModel;
    game::Tramcar tramcar{rideContracts, tramcarModel};
    game::SuperShoes superShoes{game::GameStats::Instance(), rideContracts};
    engine::ScopedConnection helmetCooldownLink;
    game::PlayerProfileView profile;
    CurrentScreens screens;
    CurrentSound sound;
    CurrentPublisherSdk sdk;
    game::KrellAdEvents adEvents;
    CurrentFreeRewards freeRewards;
    game::KrellRewardedAds rewardedAds;
    PickupProfileView pickupProfile;
    CurrentMagnetRun magnetRun;
    game::PickupTally pickupTally;
    SpawnLetters spawnLetters;
    FlightPowerups flight;
    game::PowerupGiver powerups{&helmet};
    MissionsHost missionsHost;
    CurrentTasks tasks{missionsHost};
    game::ChestRoll chestRoll;
    GameReviveRun reviveRun;
    CurrentSaveMe saveMe;
    game::PlayerOptions options;
    CurrentSky sky;
    SkyRunView skyRun;
    CurrentCharacterRendering characterRendering;
    CurrentMenuAnimation menuAnimation;
    CurrentSlideIn slideIn;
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
    c.sound = &Real().sound;
    c.sdk = &Real().sdk;
    c.ads = &Real().adEvents;
    c.freeRewards = &Real().freeRewards;
    game::SaveMePopup::ads() = &Real().rewardedAds;
    c.spawning = &game::SpawnUpgradeManager::Instance();
    // The pickups on the pieces look for theirs when the catalogue builds them.
    game::PickupContracts& p = go->AddComponent<game::PickupWiring>()->contracts;
    p.attachments = &Real().attachments;
    p.stats = &game::GameStats::Instance();
    p.profile = &Real().pickupProfile;
    p.tally = &Real().pickupTally;
    p.coinMagnet = &Real().coinMagnet;
    p.run = &Real().magnetRun;
    p.powerups = &Real().powerups;
    c.flight = &Real().flight;
    p.tramcar = &Real().tramcar;
    p.dressPickups = &game::PieceArt::DressPickupGroup;
    c.helmet = &Real().helmet;
    game::IngameScreen::sources().helmetsToStart = [] {
        // Shown only where a press starts a ride: on foot in the running state, so never in the
        // intro, a flight, a spring, a trip back to a checkpoint or a death.
        const game::Game* g = game::Game::Instance();
        const bool onFoot = g && g->characterState() && g->characterState() == g->running();
        return onFoot && Real().helmet.CanStart() ? Real().helmetProfile.HelmetsInStock() : 0;
    };
    game::IngameScreen::sources().startHelmet = [] {
        if (game::Game* g = game::Game::Instance(); g && g->characterState())
            g->characterState()->HandleDoubleTap();
    };
    // The helmet's shapes follow the helmet shop's themes, which the start-up loads with the tables.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.helmets", [] {
        if (!game::LoadScene::finished) return;
        Real().helmet.SetSelection(HelmetSelectionFromThemes());
        engine::Engine::RemoveSystem("boot.helmets");
    });
    Real().helmetCooldownLink =
        game::GameStats::Instance().OnHelmetCooldownOver.Connect([] { Real().helmet.CooldownOver(); });
    c.trains = &game::MovingTrains::Instance();
    c.tasks = &Real().tasks;
    c.saveMe = &Real().saveMe;
    // The revive lives beside the wiring for the whole process, so the character finds its event
    // whenever the main scene brings the character in.
    game::Revive* revive = engine::Scene::Current().CreateGameObject("Revive")->AddComponent<game::Revive>();
    revive->run = &Real().reviveRun;
    c.revive = revive;
    game::RewardManager::SetChestRoller(&Real().chestRoll);
    game::GameStats::Instance().SetTasks(&Real().tasks);
    // Every run, from the menu or from "play again", starts at the first revive price.
    static engine::ScopedConnection priceReset;
    priceReset = game::Game::OnGameStarted().Connect([] { game::SaveMeManager::ResetSaveMeForNewRun(); });
    c.options = &Real().options;
    c.sky = &Real().sky;
    c.characterRendering = &Real().characterRendering;
    c.menuAnimation = &Real().menuAnimation;
    c.slideIn = &Real().slideIn;
    c.helmet = &Real().helmetPermission;
}
/// The character's pickup effects come with the main scene; hand them the sound manager when they do.
void WirePickupSounds() {
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.pickupsounds", [] {
        // The runner's own effects, the ones its pickups play through (the scene holds another).
        game::Game* g = game::Game::Instance();
        auto* fx = g && g->character()
                       ? g->character()->gameObject()->GetComponentInChildren<game::PickupParticles>(true)
                       : nullptr;
        if (!fx) return;
        fx->sound = &Real().sound;
        engine::Engine::RemoveSystem("boot.pickupsounds");
    });
}

/// The revive's flash and the power-up flash ride on the runner of the main scene; build them when it
/// comes.
void WireReviveEffect() {
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.reviveeffect", [] {
        game::Game* g = game::Game::Instance();
        game::Revive* revive = game::Revive::Instance();
        if (!g || !g->character() || !revive) return;
        engine::Engine::RemoveSystem("boot.reviveeffect");
        if (!revive->reviveParticle)
            revive->reviveParticle = game::BuildReviveEffect(g->character()->transform());
        // The same effects object the character hands to its pickups.
        if (auto* fx = g->character()->gameObject()->GetComponentInChildren<game::PickupParticles>(true))
            game::BuildPickupFlash(*fx);
    });
}

/// The leaderboard and the daily word, once the main scene is in: the manager resends what the
/// service never confirmed and asks for the server time; the word is fetched at once and again on
/// the menu and game-over screens when it ran out. Without a service URL both stay silent.
void InstallLeaderboard(bool offline) {
    // Made again at every boot (tests boot several times in one process); it lives until then.
    static game::TopRunManager* manager = nullptr;
    static engine::ScopedConnection screenLink;
    static bool linked = false;
    delete manager;
    manager = nullptr;
    screenLink = {};
    linked = false;
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.leaderboard", [offline] {
        if (!manager) {
            if (!game::LoadScene::finished) return;
            game::NimboCloud& cloud = game::NimboCloud::Instance();
            cloud.SetConfig(offline ? game::NimboCloud::Config{} : game::NimboCloud::ConfigFromSettings());
            manager = new game::TopRunManager(cloud, game::PlayerInfo::Instance());
            manager->Start();
            // Offline the day's word comes from the shipped list; a checked answer replaces it.
            game::PlayerInfo::Instance().SetTasks(&Real().tasks);
            game::DailyWord::UseLocalWordIfExpired(game::PlayerInfo::Instance());
            if (cloud.HasNetwork()) game::DailyWord::DownloadDaily(cloud.DailyWordUrl());
        }
        if (!linked)
            if (auto* c = game::UIScreenController::Instance()) {
                linked = true;
                screenLink = c->OnChangedScreen.Connect([](const std::string& name) {
                    game::NimboCloud& cloud = game::NimboCloud::Instance();
                    // The fetch first: it goes out only while the stored word has run out, which the
                    // shipped schedule's word would otherwise hide until midnight.
                    if (cloud.HasNetwork()) game::DailyWord::AutoDownLoad(name, cloud.DailyWordUrl());
                    if (name == "FrontUI" || name == "GameoverUI")
                        game::DailyWord::UseLocalWordIfExpired(game::PlayerInfo::Instance());
                });
            }
        manager->Update();
    });
}
} // namespace

namespace {
/// What follows the runner besides the scoreboard's counters (those are its `CharacterStats`): the
/// sky changes with the pieces it crosses, and the report counts the moving trains that hit it.
void ConnectCharacterViews() {
    static std::vector<engine::ScopedConnection> links;
    links.clear();
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.characterViews", [] {
        game::Game* g = game::Game::Instance();
        game::Character* c = g ? g->character() : nullptr;
        if (!c) return;
        engine::Engine::RemoveSystem("boot.characterViews");
        if (auto* sky = engine::Scene::Current().FindObjectOfType<game::Sky>(true)) {
            sky->run = &Real().skyRun;
            links.push_back(c->OnChangeOnTrackPiece.Connect(
                [sky = engine::Handle<game::Sky>(sky)](game::TrackPiece* from, game::TrackPiece* to) {
                    if (game::Sky* s = sky.Get()) s->OnChangeTrackPiece(from, to);
                }));
        }
        links.push_back(c->OnCriticalHit.Connect([](game::Character::CriticalHitType t) {
            if (t == game::Character::CriticalHitType::MovingTrain) ++game::MovingTrains::Instance().hit;
        }));
    });
}
} // namespace

namespace {
game::AdsMode g_adsMode = game::AdsMode::fill;

nlohmann::json AdsReport() {
    nlohmann::json list = nlohmann::json::array();
    for (const game::AdRecord& r : game::KrellSdk::Instance().ads()) {
        nlohmann::json j = {{"kind", engine::EnumName(r.kind)}, {"outcome", engine::EnumName(r.outcome)}};
        if (r.kind == game::AdKind::rewarded)
            j["placement"] = r.placement;
        else
            j["placement"] = r.tag;
        j["reward"] = r.reward;
        list.push_back(std::move(j));
    }
    return list;
}
} // namespace

bool ConfigureAds(const std::string& mode, std::string& error) {
    const std::string name = mode.empty() ? engine::Settings::GetString("ads", "fill") : mode;
    const auto parsed = engine::EnumParse<game::AdsMode>(name);
    if (!parsed) {
        error = "--ads needs none, fill, nofill or offline, got \"" + name + "\"";
        return false;
    }
    g_adsMode = *parsed;
    return true;
}

bool GivePowerup(game::PropType kind) {
    return Real().powerups.GivePowerup(kind);
}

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

bool BootGame(bool offline) {
    game::StartupHost::setMasterVolume = [](float v) { engine::AudioListener::SetVolume(v); };
    game::StartupHost::setTargetFrameRate = [](int fps) { engine::Display::SetFrameCap(fps); };
    // Our sounds are made in code; scene data names them, so they are in before any scene loads.
    game::GameSounds::RegisterAll();
    g_bootFrame = engine::Time::frameCount();
    g_loadFrames = -1;
    // Every failed save of the profile (a save directory that is a file, or read-only).
    engine::Report::AddSection("saveErrors", [] { return nlohmann::json(game::PlayerInfo::saveErrors()); });
    engine::Report::AddSection("startup", [] {
        nlohmann::json s = {{"mainScene", game::LoadScene::kMainScene},
                            {"mainSceneLoaded", game::LoadScene::finished}};
        if (g_loadFrames >= 0) s["mainSceneLoadFrames"] = g_loadFrames;
        return s;
    });
    WireRunContracts();
    // Before the start-up object initialises the SDK, so its first calls reach the host.
    game::DesktopAdHost* host = game::DesktopAdHost::Install(g_adsMode);
    // The keyboard reaches the game under a placeholder (a phone's ad is an activity of its own):
    // a run started from the keys under an interstitial ends the interstitial, or its backdrop
    // would take the run's first swipes.
    static engine::ScopedConnection adOnRunStart;
    adOnRunStart = {};
    if (host)
        adOnRunStart =
            game::Game::OnGameStarted().Connect([handle = engine::Handle<game::DesktopAdHost>(host)] {
                game::DesktopAdHost* h = handle.Get();
                if (h && h->isShowingInterstitial()) h->Close();
            });
    engine::Report::AddSection("ads", [] { return AdsReport(); });
    ConnectCharacterViews();
    WirePickupSounds();
    WireReviveEffect();
    InstallLeaderboard(offline);
    engine::Report::AddSection("score", [] { return game::GameStats::Instance().ProcessScore(); });
    engine::Report::AddSection("multiplier", [] { return game::GameStats::Instance().highestMultiplier; });
    // The helmet and tramcar rides, the seconds each attachment was worn and what each took for the
    // runner.
    engine::Report::AddSection("rides", [] {
        nlohmann::json rides = nlohmann::json::array();
        for (const game::RideLog::Ride& r : Real().rideLog.rides) {
            nlohmann::json abilities = nlohmann::json::array();
            for (game::HelmAbility a : r.abilities)
                abilities.push_back(engine::EnumName(a));
            // A tramcar ride names what was ridden; a helmet ride lists its abilities.
            rides.push_back({{"ability", r.kind.empty() ? abilities : nlohmann::json(r.kind)},
                             {"startTime", r.startTime},
                             {"endTime", r.endTime >= 0.0f ? nlohmann::json(r.endTime) : nlohmann::json()},
                             {"endedBy", r.endTime >= 0.0f ? nlohmann::json(r.endedBy) : nlohmann::json()}});
        }
        return rides;
    });
    // What the long magnet (jumper and glider helmets, super shoes) brought in from beside the lanes.
    engine::Report::AddSection("longMagnet", [] {
        const game::LongMagnet* m = game::LongMagnet::Instance();
        return m ? nlohmann::json{{"pulled", m->pulled}} : nlohmann::json();
    });
    // What the spring jumps' bonus box showed and what of it the runner took, by pickup name.
    engine::Report::AddSection("springBonus", [] {
        const auto* box = engine::Scene::Current().FindObjectOfType<game::SpringBonusBox>(true);
        if (!box) return nlohmann::json();
        return nlohmann::json{{"laid", box->laid}, {"taken", box->Taken()}};
    });
    engine::Report::AddSection("attachmentsWorn", [] { return nlohmann::json(Real().rideLog.worn); });
    engine::Report::AddSection("absorbedBy", [] { return nlohmann::json(Real().rideLog.absorbed); });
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
    // Once the main scene is in, before its first frame is drawn: what loading freed goes back to
    // the system before the driver compiles its shaders on top of it (the peak of the resident
    // size otherwise holds both).
    engine::Engine::SetSystemBefore(engine::FramePhase::Render, "boot.trim", "render", [] {
        if (!game::LoadScene::finished) return;
        engine::ReleaseFreeMemory();
        engine::Engine::RemoveSystem("boot.trim");
    });
    // Record how long the main scene took, for the report and the start-up budget.
    engine::Engine::SetSystem(engine::FramePhase::EndOfFrame, "boot.watch", [] {
        if (g_loadFrames < 0 && game::LoadScene::finished)
            g_loadFrames = static_cast<int>(engine::Time::frameCount() - g_bootFrame);
    });
    return true;
}

} // namespace app
