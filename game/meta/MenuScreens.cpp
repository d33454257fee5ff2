/*
 * Runs the main menu, the pause screen, the settings, the awards list and the exit prompt. The
 * screens find their widgets by path in the scene tree; those with buttons wire the clicks in
 * Init, and Show refills what is displayed. Clicks go through the screen controller, which leads
 * to the run, the player's options and the screen stack, so handlers check that it is there.
 * Figures come from PlayerInfo, which may not exist yet. A run begins in FrontScreen: StartRun
 * decides whether to offer a reward first, and StartGame starts the run and brings up the HUD.
 */
#include "game/meta/MenuScreens.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UIStyle.h"
#include "engine/ui/UITween.h"
#include "game/meta/FreeRewardManager.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"
#include "game/meta/UIScreenController.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Null when the path is not in the layout, so a layout may leave a label out and callers simply
// skip it.
engine::UILabel* FindLabel(const UIBaseScreen& s, const char* path) {
    engine::Transform* t = s.gameObject()->transform().Find(path);
    return t ? t->gameObject()->GetComponent<engine::UILabel>() : nullptr;
}

void SetNumber(const UIBaseScreen& s, const char* path, long long v) {
    if (engine::UILabel* l = FindLabel(s, path)) l->SetText(std::to_string(v));
}

} // namespace

// ---- FrontScreen ----

void FrontScreen::Init() {
    // Both the tap area and the Play button lead to StartRun, whose in-game check turns away a
    // second press once the run is going.
    if (engine::UIButton* b = FindButton("TapArea")) b->onClick.Add([this] { StartRun(); });
    if (engine::UIButton* b = FindButton("Bottom/Play")) b->onClick.Add([this] { StartRun(); });
    if (engine::UIButton* b = FindButton("Gifts/GiftBtn")) b->onClick.Add([this] { FreeRewardOnClick(); });
    if (engine::UIButton* b = FindButton("Gifts/FreeCoinsBtn"))
        b->onClick.Add([this] { FreeCoinsOnClick(); });
    freeGift_ = FreeCooldown("NextFreeTimeStr");
}

void FrontScreen::Show() {
    UIBaseScreen::Show();
    KrellSdk& sdk = KrellSdk::Instance();
    sdk.CloseBanner();
    // The menu's interstitial comes once per menu object: coming back from every run would be
    // an ad too many. A run started from here closes it (the host listens for the run start).
    if (!interstitialShown_) {
        interstitialShown_ = true;
        sdk.ShowAd("");
    }
    Refresh();
}

void FrontScreen::FreeRewardOnClick() {
    // While the gift is cooling down a click does nothing at all, not even ask for an ad.
    if (freeGift_.IsCooling()) return;
    KrellSdk& sdk = KrellSdk::Instance();
    sdk.ShowAd("");
    if (!FreeRewardManager::AdsOnlineOrNotice(controller())) return;
    const FreeRewardType type =
        engine::Random::Range(0, 2) == 0 ? FreeRewardType::coins : FreeRewardType::keys;
    // The cooldown starts in the callback and not on the click, so a click that stops at the
    // network check above leaves the gift available.
    FreeRewardManager::Instance().SetFreeRewardType(type, [this] {
        freeGift_.Start();
        Refresh();
    });
}

void FrontScreen::FreeCoinsOnClick() {
    KrellSdk& sdk = KrellSdk::Instance();
    if (!FreeRewardManager::AdsOnlineOrNotice(controller())) return;
    sdk.ShowRewardAd(0);
}

void FrontScreen::Refresh() {
    // Without a profile the labels keep the text they had.
    if (!PlayerInfo::Exists()) return;
    const PlayerInfo& p = PlayerInfo::Instance();
    SetNumber(*this, "Top/BestBox/Best", p.highestScore());
    SetNumber(*this, "Top/CoinBox/Coins", p.amountOfCoins());
    SetNumber(*this, "Top/KeyBox/Keys", p.amountOfKeys());
    if (engine::Transform* badge = gameObject()->transform().Find("Bottom/Rank/Badge"))
        badge->gameObject()->SetActive(RankBadge::IsOn());
}

void FrontScreen::Update() {
    // In a landscape window the runner stands where the portrait layout puts Play: the button
    // moves to the right-hand corner there, above Settings, over the scenery.
    if (engine::UIButton* play = FindButton("Bottom/Play")) {
        // Worked out anew each frame, so resizing or turning the window takes effect at once. A
        // 1280 by 720 canvas puts Play in the corner, 72 down and 220 wide; a square one counts as
        // portrait. This stands ahead of the early return below so that the layout also follows
        // while a popup is open.
        const engine::Vector2 canvas = engine::UICanvas::size();
        const bool landscape = canvas.x > canvas.y;
        play->SetAnchor(landscape ? engine::Vector2(1.0f, 0.0f) : engine::Vector2(0.5f, 1.0f));
        play->pivot = landscape ? engine::Vector2(1.0f, 0.0f) : engine::Vector2(0.5f, 1.0f);
        play->position = landscape ? engine::Vector2(0.0f, 72.0f) : engine::Vector2(0.0f);
        play->size.x = landscape ? 220.0f : 260.0f;
    }
    // Only while this is the screen in front: a popup over the menu takes the keys.
    if (!controller() || controller()->GetTopScreenName() != "FrontUI" || !controller()->IsPopupQueueEmpty())
        return;
    if (controller()->Options().Bindings().ConfirmPressed()) StartRun();
}

void FrontScreen::StartRun() {
    UIScreenController* c = controller();
    // Stops here when there is no run to start or one is already going, before an offer is drawn.
    if (!c || !c->run || !c->run->HasRunController() || c->run->IsInGame()) return;
    // Only players past the tutorial get a start offer; a new player goes straight into the run.
    const bool returning = PlayerInfo::Exists() && PlayerInfo::Instance().tutorialCompleted();
    // The random draw stands last, so it is made only when an offer could be shown at all. Moving
    // it forward would use up numbers from offers_ for players who cannot get one and change the
    // sequence that follows.
    if (returning && KrellSdk::Instance().HasNetwork() && c->IsKnown(FreeRewardManager::kPopup) &&
        offers_.value() < kStartOfferChance) {
        const FreeRewardType type =
            offers_.Range(0, 2) == 0 ? FreeRewardType::headstart2000 : FreeRewardType::scorebooster;
        // The run waits for the callback, hence the return: falling through to StartGame would
        // start it underneath the offer.
        FreeRewardManager::Instance().SetFreeRewardType(type, [this] { StartGame(); });
        return;
    }
    StartGame();
}

// Repeats the checks of StartRun because it is also called from the offer's callback, by which
// time the controller or the run may have changed.
void FrontScreen::StartGame() {
    UIScreenController* c = controller();
    if (!c) return;
    if (!c->run || !c->run->HasRunController()) {
        c->PushScreen("GameoverUI");
        return;
    }
    if (c->run->IsInGame()) return;
    // The revive price goes back to 1 with every run started (the composition root hears it).
    c->run->StartNewRun();
    // Pushed after the run has started, so the HUD opens on the new run and not on the state left
    // by the last one.
    c->PushScreen("IngameUI");
}

// ---- PauseScreen ----

void PauseScreen::Init() {
    resume_ = FindButton("Panel/Resume");
    if (!resume_) {
        engine::Log::Error("Resume button Helper not set in Pause Screen.");
        return;
    }
    resume_->key = "PAUSE_UI_RESUME";
    resume_->onClick.Add([this] {
        if (controller()) controller()->BackToPrevious();
    });
    if (engine::UIButton* menu = FindButton("Panel/Menu"))
        menu->onClick.Add([this] {
            if (controller()) controller()->GoToMainMenuFromGame();
        });
}

void PauseScreen::Show() {
    UIBaseScreen::Show();
    // Remembered for Update, which ignores the pause key during this frame.
    shownFrame_ = engine::Time::frameCount();
    UIScreenController* c = controller();
    // Showing the screen is what pauses the run, whichever way the player got here.
    if (c && c->run && c->run->HasRunController()) c->run->TriggerPause(true);
    // Made clickable again on each showing, so a state left from an earlier pause does not carry
    // over.
    if (resume_)
        resume_->interactable = true;
    else
        engine::Log::Error("Resume button Helper not set in Pause Screen.");
}

void PauseScreen::Update() {
    UIScreenController* c = controller();
    // The key press that opened this screen still counts as pressed in the same frame and would
    // close it again at once. Another screen or a popup in front also keeps the key from resuming.
    if (!c || !resume_ || engine::Time::frameCount() == shownFrame_ ||
        c->GetTopScreenName() != screenName() || !c->IsPopupQueueEmpty())
        return;
    // Goes through the button's own click, so key and button share one way back to the game.
    if (c->Options().Bindings().Pressed(ControlAction::pause)) resume_->Click();
}

// ---- SettingsPopup ----

namespace {
// Pairs the path of a button with the option it flips. Init and Refresh both walk this table, so a
// new switch needs one row here and a button at that path.
struct Toggle {
    const char* button;
    PlayerSwitch option;
};
const Toggle kToggles[] = {{"Panel/Sound/Toggle", PlayerSwitch::sound},
                           {"Panel/Shake/Toggle", PlayerSwitch::reducedShake},
                           {"Panel/Fov/Toggle", PlayerSwitch::reducedFovPulse},
                           {"Panel/LeftHanded/Toggle", PlayerSwitch::leftHanded},
                           {"Panel/Ghost/Toggle", PlayerSwitch::ghost}};
struct Volume {
    const char* row;
    PlayerVolume volume;
};
const Volume kVolumes[] = {{"Panel/Music", PlayerVolume::music}, {"Panel/Effects", PlayerVolume::effects}};
} // namespace

void SettingsPopup::Init() {
    if (engine::UIButton* b = FindButton("Panel/Keys/Row/Open"))
        b->onClick.Add([this] {
            // Over the settings, which come back when the controls close.
            if (controller()) controller()->PushPopup("ControlsPopup");
        });
    for (const Toggle& t : kToggles)
        if (engine::UIButton* b = FindButton(t.button)) {
            // Copied so that the handler holds its own value and not a reference to the loop
            // variable.
            const PlayerSwitch option = t.option;
            b->onClick.Add([this, option] {
                if (!controller()) return;
                IPlayerOptions& o = controller()->Options();
                // The new state comes from the stored option and not from the caption, so the
                // button cannot drift away from what is saved.
                o.Set(option, !o.Get(option));
                Refresh();
            });
        }
    for (const Volume& v : kVolumes) {
        const std::string row = v.row;
        const PlayerVolume volume = v.volume;
        for (int dir : {-1, 1})
            if (engine::UIButton* b = FindButton(row + (dir < 0 ? "/Less" : "/More"))) {
                b->onClick.Add([this, volume, dir] {
                    if (!controller()) return;
                    IPlayerOptions& o = controller()->Options();
                    // Whole steps, so ten presses down always reach silence exactly.
                    const float steps = std::round(o.Get(volume) / kVolumeStep) + static_cast<float>(dir);
                    // With a step of 0.1, a stored 0.68 counts as 7 steps; Less makes it 6, so 0.6
                    // is saved. At 0 another step down gives -1, which the clamp brings back to 0.
                    o.Set(volume, std::clamp(steps * kVolumeStep, 0.0f, 1.0f));
                    Refresh();
                });
            }
    }
}

void SettingsPopup::Show() {
    UIBaseScreen::Show();
    Refresh();
}

void SettingsPopup::Refresh() {
    // Everything shown is read back from the options after a change, so the popup displays what
    // was stored and not what was asked for.
    if (!controller()) return;
    const IPlayerOptions& o = controller()->Options();
    for (const Toggle& t : kToggles)
        if (engine::UIButton* b = FindButton(t.button)) {
            const bool on = o.Get(t.option);
            b->key = on ? "SETTINGS_ON" : "SETTINGS_OFF";
            b->color = engine::UIStyle::PaletteColor(on ? "good" : "muted", b->color);
        }
    for (const Volume& v : kVolumes) {
        const float value = o.Get(v.volume);
        if (engine::Transform* tr = gameObject()->transform().Find(std::string(v.row) + "/Bar"))
            if (auto* bar = tr->gameObject()->GetComponent<engine::UIProgressBar>()) bar->value = value;
        // Rounded and not cut off: a float just below 0.7 still reads 70%.
        if (engine::UILabel* l = FindLabel(*this, (std::string(v.row) + "/Value").c_str()))
            l->SetText(std::to_string(static_cast<int>(std::lround(value * 100.0f))) + "%");
        // The ends of the scale: the button that cannot go further looks it.
        if (engine::UIButton* less = FindButton(std::string(v.row) + "/Less"))
            less->interactable = value > 0.0f;
        // The clamp in the click handler lands exactly on 0 and 1, so these strict comparisons
        // turn the button off right at the end of the scale.
        if (engine::UIButton* more = FindButton(std::string(v.row) + "/More"))
            more->interactable = value < 1.0f;
    }
}

// ---- AwardsScreen ----

namespace {
struct AwardRow {
    const char* key;
    Stat stat;
};
// The order here is the order on screen. Show matches rows to statistics by position, so the table
// and the rows built from it must stay in the same order.
const AwardRow kAwardRows[] = {
    {"AWARDS_GOLD_MEDALS", Stat::TopRunRank1},
    {"AWARDS_SILVER_MEDALS", Stat::TopRunRank2},
    {"AWARDS_BRONZE_MEDALS", Stat::TopRunRank3},
    {"AWARDS_TASKS_COMPLETED", Stat::TaskCompleted},
    {"AWARDS_TASK_SETS_COMPLETED", Stat::TaskSetCompleted},
    {"AWARDS_CHESTS_OPENED", Stat::ChestesOpened},
    {"AWARDS_KEYS_COLLECTED", Stat::KeysCollected},
    {"AWARDS_POWERUPS_PICKED", Stat::PickupPowerup},
    {"AWARDS_CHARACTERS_OWNED", Stat::OwnCharacters},
    {"AWARDS_WORD_CHALLENGES", Stat::WordyWeekendChallengesCompleted},
};
} // namespace

void AwardsScreen::Show() {
    UIBaseScreen::Show();
    engine::Transform* listT = gameObject()->transform().Find("Panel/List");
    if (!listT) return;
    // Rows are built once, on the first showing with an empty list; later showings only rewrite
    // the numbers.
    if (listT->childCount() == 0) {
        // One row per statistic: the name on the left, the count on the right.
        for (const AwardRow& r : kAwardRows) {
            engine::GameObject* row = engine::Scene::Current().CreateGameObject("Row", listT);
            auto* bg = row->AddComponent<engine::UIPanel>();
            bg->size = {0.0f, 52.0f};
            bg->radius = 12.0f;
            bg->color = engine::UIStyle::PaletteColor("panelLight", engine::Color(1, 1, 1, 0.1f));
            auto* name = engine::Scene::Current()
                             .CreateGameObject("Name", &row->transform())
                             ->AddComponent<engine::UILabel>();
            // The name takes the left three quarters of the row and the count the last quarter.
            // The two anchors must meet at the same 0.75 or the texts overlap.
            name->anchorMin = {0.0f, 0.0f};
            name->anchorMax = {0.75f, 1.0f};
            name->size = {-24.0f, -8.0f};
            name->position = {8.0f, 0.0f};
            name->align = engine::TextAlign::Left;
            name->textSize = 22.0f;
            name->SetKey(r.key);
            // The object's name matters: the loop that fills in the numbers finds this label as
            // "Value".
            auto* value = engine::Scene::Current()
                              .CreateGameObject("Value", &row->transform())
                              ->AddComponent<engine::UILabel>();
            value->anchorMin = {0.75f, 0.0f};
            value->anchorMax = {1.0f, 1.0f};
            value->size = {-20.0f, -8.0f};
            value->position = {-4.0f, 0.0f};
            value->align = engine::TextAlign::Right;
            value->textSize = 24.0f;
            value->color = engine::UIStyle::PaletteColor("accent", engine::Colors::yellow);
        }
    }
    // Without a profile the counts and the best score show 0 and the screen still opens.
    const bool have = PlayerInfo::Exists();
    // Bounded by both the children and the table, so a list that brings its own rows can be
    // shorter or longer without reading past either.
    for (int i = 0; i < listT->childCount() && i < static_cast<int>(std::size(kAwardRows)); ++i)
        if (engine::Transform* v = listT->GetChild(i)->Find("Value"))
            if (auto* l = v->gameObject()->GetComponent<engine::UILabel>())
                l->SetText(std::to_string(have ? PlayerInfo::Instance().stats().Get(kAwardRows[i].stat) : 0));
    SetNumber(*this, "Panel/BestBox/Best", have ? PlayerInfo::Instance().highestScore() : 0);
}

// ---- EXITPopup ----

void EXITPopup::Init() {
    if (engine::UIButton* b = FindButton("Panel/Exit"))
        b->onClick.Add([this] {
            if (!controller()) return;
            controller()->ClosePopup(*this);
            // Progress is saved before the listeners hear of the quit and before the application
            // is asked to end, so nothing they do can come ahead of the save.
            if (PlayerInfo::Exists()) PlayerInfo::Instance().SaveIfDirty();
            controller()->OnQuitRequested.Invoke();
            engine::Application::RequestQuit();
        });
    if (engine::UIButton* b = FindButton("Panel/Close"))
        b->onClick.Add([this] {
            if (!controller()) return;
            controller()->ClosePopup(*this);
            // Over a run the player lands on the pause screen and not straight back in moving
            // play. The clock that Show stopped is set going first; the pause screen then pauses
            // the run in its own way.
            if (controller()->GetTopScreenName() == "IngameUI") {
                engine::Time::SetTimeScale(1.0f);
                controller()->PushScreen("PauseUI");
            }
        });
}

void EXITPopup::Show() {
    UIBaseScreen::Show();
    // Only a run in progress needs freezing; over the menu the clock keeps going. The Close
    // handler makes the same test, so the stop and the restart stay paired.
    if (controller() && controller()->GetTopScreenName() == "IngameUI") engine::Time::SetTimeScale(0.0f);
    if (auto* w = GetComponent<engine::UIWidget>()) engine::UITween::Alpha(*w, 0.0f, 1.0f, 0.2f);
}

namespace {
// The value is only a vehicle: its initialiser declares the screens to the registry at start-up,
// with no call needed from elsewhere. A new screen class in this group needs its own line here.
const bool kMenuScreensRegistered = [] {
    engine::ComponentRegistry::Declare<FrontScreen>("FrontScreen");
    engine::ComponentRegistry::Declare<PauseScreen>("PauseScreen");
    engine::ComponentRegistry::Declare<SettingsPopup>("SettingsPopup");
    engine::ComponentRegistry::Declare<AwardsScreen>("AwardsScreen");
    engine::ComponentRegistry::Declare<EXITPopup>("EXITPopup");
    return true;
}();
} // namespace

} // namespace game
