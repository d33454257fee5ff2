/*
 * Shows the stored ranking at once, then replaces it when a fresh one arrives. Show draws what the
 * profile holds, registers a server-time callback and asks for the week; the callback sends the
 * pull, and PullListListener reads the answer into the profile and redraws from there. The tables
 * are thus filled from the profile and not from the answer itself. Two flags, loading_ and
 * bannerClosed_, record what Show has opened or closed, so that Hide can undo just that.
 */
#include "game/meta/RankScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/DateManager.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"
#include "game/meta/RankBadge.h"
#include "game/meta/TopRunManager.h"
#include "game/meta/UIScreenController.h"

#include <cmath>

namespace game {
namespace {
// The path is relative to the screen's own object. A missing child or one without a label gives
// null, and SetLabel then does nothing, so a layout may leave labels out.
engine::UILabel* Label(const UIBaseScreen& s, const char* path) {
    engine::Transform* t = s.gameObject()->transform().Find(path);
    return t ? t->gameObject()->GetComponent<engine::UILabel>() : nullptr;
}
void SetLabel(const UIBaseScreen& s, const char* path, const std::string& text) {
    if (engine::UILabel* l = Label(s, path)) l->SetText(text);
}
engine::GameObject* Child(const UIBaseScreen& s, const char* path) {
    engine::Transform* t = s.gameObject()->transform().Find(path);
    return t ? t->gameObject() : nullptr;
}
} // namespace

void RankScreen::Init() {
    if (engine::UIButton* b = FindButton("Panel/HighScoreTab"))
        b->onClick.Add([this] { SetTab(RankTab::HighScore); });
    if (engine::UIButton* b = FindButton("Panel/MedalTab"))
        b->onClick.Add([this] { SetTab(RankTab::Medal); });
}

void RankScreen::Show() {
    UIBaseScreen::Show();
    SetTab(RankTab::HighScore);
    // Draws the list of the last successful pull, so the player has rows to look at while the new
    // one is on its way or when there is no network.
    FillTable();
    FillMedals();
    // The player is looking at the ranking now, with or without a service.
    RankBadge::Set(false);
    // The game over's banner would cover the list; it comes back when the ranking closes.
    KrellSdk& sdk = KrellSdk::Instance();
    bannerClosed_ = sdk.bannerShowing;
    if (bannerClosed_) sdk.CloseBanner();
    UIScreenController* c = controller();
    TopRunManager* m = TopRunManager::Instance();
    if (!m || !m->HasNetwork()) {
        result_ = PullListResult::NetError;
        SetStatus("Net Error");
        if (c && c->IsKnown("NoNetworkPopup")) c->PushPopup("NoNetworkPopup");
        return;
    }
    SetStatus("");
    if (c && c->IsKnown("RankLoadingPopup")) {
        c->PushPopup("RankLoadingPopup");
        // Set only when the popup was really pushed, since CloseLoading relies on it to know
        // whether there is one to close.
        loading_ = true;
        StartCoroutine(AutoCloseLoading());
    }
    // Registered before SetRankWeekString is called, so the callback is already in place should
    // the time arrive during that call. It removes itself when it runs, so a later server time
    // does not start a second pull for the same opening.
    DateManager::AddServerTimeCallBack("PullList", [this] {
        DateManager::RemoveServerTimeCallBack("PullList");
        // The manager is looked up again because this runs later than Show. RankWeekString is
        // likewise read now, when the server time is there, and not when the callback was
        // registered.
        if (TopRunManager* mgr = TopRunManager::Instance())
            mgr->PullList(TopRunManager::kTag, 0, kRows - 1, "", DateManager::RankWeekString, "",
                          [this](const std::string* data) { PullListListener(data); });
    });
    DateManager::SetRankWeekString(0, true);
}

void RankScreen::Hide() {
    // A server time that arrives after closing must not start a pull for a hidden screen.
    DateManager::RemoveServerTimeCallBack("PullList");
    CloseLoading();
    if (bannerClosed_) {
        // Cleared so that a second Hide without a Show between them does not bring the banner up
        // again.
        bannerClosed_ = false;
        KrellSdk::Instance().ShowBanner();
    }
    UIBaseScreen::Hide();
}

void RankScreen::Update() {
    // A negative value means that there is no server time yet, so the label keeps its text.
    if (DateManager::serverTime < 0) return;
    // Must come before span is read, which holds the remaining seconds.
    DateManager::CalcRemainTimeToWeekend();
    const int secondsLeft = static_cast<int>(std::floor(DateManager::span));
    // Update runs far more often than the text changes: 59.9 and 59.1 both floor to 59, and the
    // label is written for the first of them only.
    if (secondsLeft == lastSecondsLeft_) return;
    lastSecondsLeft_ = secondsLeft;
    SetLabel(*this, "Panel/TimeLeft", DateManager::TopRunRemainTimeToString());
}

engine::Sequence RankScreen::AutoCloseLoading() {
    co_await engine::WaitRealSeconds(kLoadingAutoCloseSeconds);
    CloseLoading();
}

// Reached from the timer, from the answer and from Hide, whichever comes first; the flag turns the
// later calls into no-ops. Stopping the coroutines ends the timer too. Otherwise, after closing at
// 2 s and reopening at 3 s, the old timer would close the new popup after only 2 s instead of 5.
void RankScreen::CloseLoading() {
    if (!loading_) return;
    loading_ = false;
    StopAllCoroutines();
    if (UIScreenController* c = controller()) c->ClosePopup("RankLoadingPopup");
}

void RankScreen::PullListListener(const std::string* data) {
    // Comes before the reading, so the popup goes away whatever the answer holds, a null one
    // included.
    CloseLoading();
    std::string message;
    result_ = ReadRankList(data, PlayerInfo::Instance(), message);
    SetStatus(message);
    // Runs after a failure too; the profile then still has its former list, and that is what is
    // drawn.
    FillTable();
    FillMedals();
}

// Switches visibility and button colours only; both views are filled beforehand, so changing tabs
// pulls nothing. RankTab::None would hide both views and mute both buttons.
void RankScreen::SetTab(RankTab tab) {
    tab_ = tab;
    if (engine::GameObject* list = Child(*this, "Panel/List")) list->SetActive(tab == RankTab::HighScore);
    if (engine::GameObject* medals = Child(*this, "Panel/Medals")) medals->SetActive(tab == RankTab::Medal);
    const engine::Color on = engine::UIStyle::PaletteColor("secondary", engine::Color(0.2f, 0.5f, 0.8f, 1));
    const engine::Color off = engine::UIStyle::PaletteColor("muted", engine::Color(0.4f, 0.4f, 0.45f, 1));
    if (engine::UIButton* b = FindButton("Panel/HighScoreTab"))
        b->color = tab == RankTab::HighScore ? on : off;
    if (engine::UIButton* b = FindButton("Panel/MedalTab")) b->color = tab == RankTab::Medal ? on : off;
}

void RankScreen::SetStatus(const std::string& text) {
    SetLabel(*this, "Panel/Status", text);
}

void RankScreen::FillTable() {
    engine::Transform* listT = gameObject()->transform().Find("Panel/List");
    if (!listT || !PlayerInfo::Exists()) return;
    const std::vector<TopRun>& rows = PlayerInfo::Instance().topRunData()._pendingTopRun;
    // Rows are made once and reused; the first is the player's own, the rest the board.
    while (listT->childCount() < static_cast<int>(rows.size())) {
        engine::GameObject* row = engine::Scene::Current().CreateGameObject("Row", listT);
        auto* bg = row->AddComponent<engine::UIPanel>();
        bg->size = {0.0f, 44.0f};
        bg->radius = 10.0f;
        bg->color = engine::UIStyle::PaletteColor("panelLight", engine::Color(1, 1, 1, 0.1f));
        // from and to are fractions of the row's width, and each column begins where the one
        // before it ends. The names are also the keys by which the cells are found again when the
        // texts are set.
        struct Col {
            const char* name;
            float from, to;
            engine::TextAlign align;
        } cols[] = {{"Rank", 0.0f, 0.15f, engine::TextAlign::Left},
                    {"Name", 0.15f, 0.62f, engine::TextAlign::Left},
                    {"Country", 0.62f, 0.74f, engine::TextAlign::Left},
                    {"Score", 0.74f, 1.0f, engine::TextAlign::Right}};
        for (const Col& col : cols) {
            auto* l = engine::Scene::Current()
                          .CreateGameObject(col.name, &row->transform())
                          ->AddComponent<engine::UILabel>();
            l->anchorMin = {col.from, 0.0f};
            l->anchorMax = {col.to, 1.0f};
            l->size = {-12.0f, -6.0f};
            l->align = col.align;
            l->textSize = 20.0f;
        }
    }
    for (int i = 0; i < listT->childCount(); ++i) {
        engine::GameObject* row = listT->GetChild(i)->gameObject();
        const bool used = i < static_cast<int>(rows.size());
        row->SetActive(used);
        if (!used) continue;
        const TopRun& r = rows[static_cast<size_t>(i)];
        // Finds a cell by its column name and skips it if absent. A rank of 0 or less is shown as
        // "-", and the two placeholder country codes as an empty cell.
        auto set = [row](const char* name, const std::string& text) {
            if (engine::Transform* t = row->transform().Find(name))
                if (auto* l = t->gameObject()->GetComponent<engine::UILabel>()) l->SetText(text);
        };
        set("Rank", r.rank > 0 ? std::to_string(r.rank) : "-");
        set("Name", r.playerName);
        set("Country", r.coutryCode == "NOTSET" || r.coutryCode == "NOSET" ? "" : r.coutryCode);
        set("Score", std::to_string(r.highestScore));
    }
}

void RankScreen::FillMedals() {
    // Without a profile the labels keep the text they have.
    if (!PlayerInfo::Exists()) return;
    const TopRunData& d = PlayerInfo::Instance().topRunData();
    SetLabel(*this, "Panel/Medals/Gold", std::to_string(d.hasGoldMedal));
    SetLabel(*this, "Panel/Medals/Silver", std::to_string(d.hasSliverMedal));
    SetLabel(*this, "Panel/Medals/Bronze", std::to_string(d.hasBronzeMedal));
}

namespace {
// The variable exists for its initializer, which declares the component during static
// initialization, under the same name that TypeName returns.
const bool registered = [] {
    engine::ComponentRegistry::Declare<RankScreen>("RankScreen");
    return true;
}();
} // namespace

} // namespace game
