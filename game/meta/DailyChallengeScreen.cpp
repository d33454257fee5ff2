/*
 * Fills the daily challenge screen from the player's profile: the ladder of days, the word with
 * its collected letters and the countdown. Show builds the widgets once through Init and Build,
 * then Refresh reads the streak and hands it to every DayHelper, which lets Compute work out a
 * look and copies that onto its widgets. The word and timer components run on their own: each
 * frame they compare the profile with what they last wrote and set their label when it differs.
 * The reward table has to be loaded before the first Init, because the amounts in the cells are
 * written there once.
 */
#include "game/meta/DailyChallengeScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/DailyWord.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/PlayerInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {
// Turns a colour into the six hex digits of a label colour tag; alpha is dropped. Channels are
// clamped first so each one fits two digits, then rounded: 0.81 * 255 = 206.55 becomes 207, "cf".
// Six digits and the terminator fit the 8-byte buffer.
std::string Hex(const engine::Color& c) {
    char buf[8];
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", byte(c.x), byte(c.y), byte(c.z));
    return buf;
}

/// Days in a row and whether today's word is done, as the screen shows them.
struct DayState {
    int inRow = 0;
    bool completedToday = false;
};
// Without a profile the defaults stand: no days in a row and today still open. Today counts as
// completed once the word is complete and its reward has been paid out; the flag
// GetDailyWordDaysInARow fills in is not used here.
DayState ReadState() {
    DayState s;
    if (!PlayerInfo::Exists()) return s;
    const PlayerInfo& p = PlayerInfo::Instance();
    bool today = false;
    s.inRow = p.GetDailyWordDaysInARow(today);
    s.completedToday = p.isDailyWordComplete() && p.dailyWordPayedOut();
    return s;
}
} // namespace

// ---- DayHelper ----

void DayHelper::Init(int index) {
    // The index doubles as the position in the reward table, so it counts from 0. A chest has no
    // amount to show, so its label keeps the text Build gave it.
    _dayIndex = index;
    if (rewardLabel && DailyWord::GetRewardForDay(index).type != DailyWordRewardType::Chest)
        rewardLabel->SetText(std::to_string(DailyWord::GetRewardForDay(index).Amount));
    ForceActive = false;
    UnlockColors = false;
}

// `a` is the ladder index of today's step, which is why it compares directly with `index`. Two
// days in a row with today open gives a = 2; three days with today done gives 3 - 1 = 2 as well.
// Either way cells 0 and 1 are ticked, cell 2 is today and cell 3 is dimmed as day 4, and only
// today's own tick depends on completedToday.
std::optional<DayHelper::Look> DayHelper::Compute(DayType type, int index, int a, bool completedToday,
                                                  bool forceActive) {
    Look l;
    if (type == DayType::regular) {
        if (a == index) {
            l.dayKey = "DAILY_CHALLENGE_TODAY_2";
            l.active = true;
            l.checkMark = completedToday;
        } else {
            // Past and future days are both dimmed; the tick alone tells them apart.
            l.backgroundInactive = true;
            l.dayKey = "DAILY_CHALLENGE_DAY";
            l.dayNumber = index + 1;
            l.checkMark = a > index; // a step already done
        }
        return l;
    }
    // The last cell ignores `index`. It lights up from a = 4 on, so it stays lit for a streak
    // longer than the ladder, where `a` is 5 before today's word is done and 4 after.
    if (type == DayType::lastDay) {
        if (a > 3 || forceActive) {
            l.active = true;
            l.dayKey = "DAILY_CHALLENGE_TODAY_1";
            // Once today is done, the tick and the come-back text take the place of the reward
            // text.
            l.checkMark = l.checkBackLabel = completedToday;
            l.rewardLabel = !completedToday;
        } else {
            l.dayKey = "DAILY_CHALLENGE_DAY_5";
        }
        return l;
    }
    // A cell whose dayType was left at _notset has no look; RefreshDay logs it and leaves the
    // widgets as they are.
    return std::nullopt;
}

// While UnlockColors is set the cell keeps its present look, whatever the streak.
void DayHelper::RefreshDay(int daysInRow, bool completedToday) {
    if (UnlockColors) return;
    // The clamp comes before the subtraction, so a streak of 9 with today done gives 5 - 1 = 4,
    // the last cell. Zero days with today done would give -1, which matches no cell.
    const int a = std::clamp(daysInRow, 0, 5) - (completedToday ? 1 : 0);
    const std::optional<Look> look = Compute(dayType, _dayIndex, a, completedToday, ForceActive);
    if (!look) {
        engine::Log::Error("Day was not set properly. ", gameObject()->name);
        return;
    }
    if (backgroundInactive) backgroundInactive->gameObject()->SetActive(look->backgroundInactive);
    // Regular cells keep the panel colour from Build and are dimmed by an overlay; the last cell
    // changes its own background instead.
    if (background && dayType == DayType::lastDay)
        background->color = look->active ? ActiveLastDayBackgroundColor : InactiveLastDayBackgroundColor;
    if (dayLabel) {
        std::string text = engine::Strings::Get(look->dayKey);
        if (look->dayNumber) text += " " + std::to_string(look->dayNumber);
        dayLabel->SetText(text);
        dayLabel->color = look->active ? ActiveDayColor : InactiveDayColor;
    }
    if (rewardLabel) {
        rewardLabel->gameObject()->SetActive(look->rewardLabel);
        rewardLabel->color = look->active ? ActiveDayColor : InactiveDayColor;
    }
    if (checkMark) checkMark->gameObject()->SetActive(look->checkMark);
    if (checkBackLabel) checkBackLabel->gameObject()->SetActive(look->checkBackLabel);
}

// ---- DailyChallengeColorChanger ----

std::string DailyChallengeColorChanger::Build(const std::string& word, int32_t mask,
                                              const engine::Color& active, const engine::Color& inactive) {
    // Puts a colour tag before every letter and a space after it, looking letter i up at index i
    // of the mask. The space after the last letter is removed at the end, and an empty word yields
    // an empty text.
    std::string out;
    const engine::IntMask m(mask);
    for (size_t i = 0; i < word.size(); ++i)
        out += "[" + Hex(m.IsSet(static_cast<int>(i)) ? active : inactive) + "]" + word[i] + " ";
    if (!out.empty()) out.pop_back();
    return out;
}

// Called every frame, so the text is rebuilt only when the word or the mask differs from the one
// last shown. The colours are not compared: changing them takes effect at the next word or mask
// change.
void DailyChallengeColorChanger::Refresh() {
    if (!label || !PlayerInfo::Exists()) return;
    const PlayerInfo& p = PlayerInfo::Instance();
    if (p.dailyWord() == word_ && p.dailyWordUnlockedMask().value == mask_) return;
    word_ = p.dailyWord();
    mask_ = p.dailyWordUnlockedMask().value;
    label->SetText(Build(word_, mask_, activeColor, inactiveColor));
}

// ---- UIDailyTimer ----

std::string UIDailyTimer::Format(const std::string& prefix, double secondsLeft) {
    // Fractions are cut off and a time that has run out shows as zero: 3725.9 gives 01:02:05 and
    // -3 gives 00:00:00.
    const long long s = secondsLeft > 0.0 ? static_cast<long long>(secondsLeft) : 0;
    char buf[32];
    // Hours without the whole days: a word never lasts a day, and a longer one shows its hours.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return prefix + " " + buf;
}

// Writes the label once per whole second rather than every frame. shown_ starts at -1, which no
// clamped time can equal, so the first update writes even when 0 seconds are left.
void UIDailyTimer::Update() {
    if (!label || !PlayerInfo::Exists()) return;
    const double left = PlayerInfo::Instance().dailyWordTimeLeft();
    const long long whole = left > 0.0 ? static_cast<long long>(left) : 0;
    if (whole == shown_) return;
    shown_ = whole;
    label->SetText(Format(prefix, left));
}

// ---- DailyChallengeScreen ----

void DailyChallengeScreen::Init() {
    // The guard matters because Show calls this each time: a second Build would create every
    // widget again and append five more cells to dayHelpers.
    if (_hasInited) return;
    _hasInited = true;
    UIBaseScreen::Init();
    Build();
    for (size_t i = 0; i < dayHelpers.size(); ++i)
        dayHelpers[i]->Init(static_cast<int>(i));
}

// Init must run before Refresh, which fills in the widgets Build creates. On later shows Init
// returns at once and only the state is read again.
void DailyChallengeScreen::Show() {
    UIBaseScreen::Show();
    Init();
    Refresh();
}

void DailyChallengeScreen::Hide() {
    // Read before the base class hides the screen, so a Hide on a screen that is not open does not
    // use up the one ad request.
    const bool wasActive = isActive();
    UIBaseScreen::Hide();
    if (wasActive && showfirstAd) {
        showfirstAd = false;
        KrellSdk::Instance().ShowAd("");
    }
}

void DailyChallengeScreen::Refresh() {
    const DayState s = ReadState();
    for (DayHelper* d : dayHelpers)
        d->RefreshDay(s.inRow, s.completedToday);
    // With n days in a row, entry n of the table is the next reward to earn, whether today is done
    // or not. With n = 2 and today open, it is today's; with today done, it is tomorrow's. From n
    // = 4 the next step is the last cell, which shows its own reward, so the label is hidden.
    const int n = std::clamp(s.inRow, 0, 5);
    const int k = std::min(n, 4);
    if (coinRewardLabel) {
        coinRewardLabel->gameObject()->SetActive(n < 4);
        if (n < 4) coinRewardLabel->SetText(std::to_string(DailyWord::GetRewardForDay(k).Amount));
    }
    // The two groups exclude each other, which lets their timers share one place on the panel.
    if (challengeActive) challengeActive->SetActive(!s.completedToday);
    for (engine::GameObject* w : challengeCompletedWidgets)
        w->SetActive(s.completedToday);
}

void DailyChallengeScreen::Build() {
    // Without a "Panel" child the widgets go directly under the screen object.
    engine::Transform* panel = gameObject()->transform().Find("Panel");
    if (!panel) panel = &transform();
    engine::Scene& scene = engine::Scene::Current();
    // Anchor and pivot share one point of the parent, so `y` is the offset from there. An empty
    // key leaves the text to be set later by code. The default width suits the whole panel; labels
    // inside a ladder cell set a smaller size afterwards.
    auto label = [&](engine::Transform* parent, const char* name, const std::string& key, float y,
                     float size) {
        auto* l = scene.CreateGameObject(name, parent)->AddComponent<engine::UILabel>();
        l->SetAnchor({0.5f, 1.0f});
        l->pivot = {0.5f, 1.0f};
        l->position = {0.0f, y};
        l->size = {460.0f, size * 1.6f};
        l->textSize = size;
        if (!key.empty()) l->SetKey(key);
        return l;
    };
    label(panel, "Title", "DAILY_CHALLENGE_TOP_TITLE", -18.0f, 38.0f)->color =
        engine::UIStyle::PaletteColor("accent", engine::Colors::white);
    challengeActive = scene.CreateGameObject("Active", panel);
    label(&challengeActive->transform(), "Collect", "DAILY_CHALLENGE_COLLECT", -90.0f, 22.0f);
    // The word hangs on the panel itself, not on the active group, so it stays on view after it is
    // completed.
    auto* word = label(panel, "Word", "", -140.0f, 44.0f);
    scene.CreateGameObject("Colors", &word->transform())->AddComponent<DailyChallengeColorChanger>()->label =
        word;
    engine::GameObject* done = scene.CreateGameObject("Completed", panel);
    label(&done->transform(), "ComeBack", "DAILY_CHALLENGE_COME_BACK", -90.0f, 24.0f);
    auto* timer = label(&done->transform(), "Timer", "", -215.0f, 22.0f);
    auto* t = done->AddComponent<UIDailyTimer>();
    t->label = timer;
    t->prefix = engine::Strings::Get("DAILY_CHALLENGE_NEXT_CHALLENGE");
    challengeCompletedWidgets = {done};
    auto* open = label(&challengeActive->transform(), "Timer", "", -215.0f, 22.0f);
    auto* t2 = challengeActive->AddComponent<UIDailyTimer>();
    t2->label = open;
    t2->prefix = "";
    // The ladder: four regular days and the last, larger one.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* cell = scene.CreateGameObject("Day" + std::to_string(i + 1), panel);
        auto* bg = cell->AddComponent<engine::UIPanel>();
        bg->SetAnchor({0.5f, 1.0f});
        bg->pivot = {0.5f, 1.0f};
        bg->size = {84.0f, 120.0f};
        // Centres the row on the middle cell: x runs -184, -92, 0, 92, 184, and cells 84 wide
        // leave gaps of 8.
        bg->position = {(static_cast<float>(i) - 2.0f) * 92.0f, -270.0f};
        bg->radius = 12.0f;
        bg->color = engine::UIStyle::PaletteColor("panelLight", engine::Color(1, 1, 1, 0.12f));
        auto* d = cell->AddComponent<DayHelper>();
        d->dayType = i < 4 ? DayHelper::DayType::regular : DayHelper::DayType::lastDay;
        d->background = bg;
        auto* dim = scene.CreateGameObject("Inactive", &cell->transform())->AddComponent<engine::UIPanel>();
        dim->Stretch(0.0f);
        dim->radius = 12.0f;
        dim->color = engine::Color(0.0f, 0.0f, 0.0f, 0.35f);
        d->backgroundInactive = dim;
        d->dayLabel = label(&cell->transform(), "Day", "", -8.0f, 16.0f);
        d->dayLabel->size = {80.0f, 24.0f};
        d->rewardLabel = label(&cell->transform(), "Reward", "", -44.0f, 24.0f);
        d->rewardLabel->size = {80.0f, 34.0f};
        // DayHelper::Init keeps this text when the table's entry for the cell is a chest, and
        // replaces it with the amount otherwise.
        if (i == 4) {
            d->rewardLabel->SetKey("DAILY_CHALLENGE_SUPER_MYSTERY_BOX");
            d->rewardLabel->wrap = true;
            d->checkBackLabel = label(&cell->transform(), "Back", "DAILY_CHALLENGE_COME_BACK", -80.0f, 12.0f);
            d->checkBackLabel->size = {80.0f, 30.0f};
            d->checkBackLabel->wrap = true;
        }
        auto* check = label(&cell->transform(), "Check", "", -84.0f, 28.0f);
        check->SetText("\u2714");
        check->color = engine::UIStyle::PaletteColor("good", engine::Colors::white);
        check->size = {80.0f, 30.0f};
        d->checkMark = check;
        // The order of insertion is the day index that Init hands out.
        dayHelpers.push_back(d);
    }
    coinRewardLabel = label(panel, "NextReward", "", -410.0f, 26.0f);
    label(panel, "ForMore", "DAILY_CHALLENGE_COME_BACK_FOR_MORE", -460.0f, 18.0f);
}

namespace {
// The initialiser runs during static initialisation, so the types are declared to the registry
// without a call from elsewhere; the bool exists just to carry it.
const bool kDailyChallengeScreenRegistered = [] {
    engine::ComponentRegistry::Declare<DailyChallengeScreen>("DailyChallengeScreen");
    engine::ComponentRegistry::Declare<DayHelper>("DayHelper");
    engine::ComponentRegistry::Declare<DailyChallengeColorChanger>("DailyChallengeColorChanger");
    engine::ComponentRegistry::Declare<UIDailyTimer>("UIDailyTimer");
    return true;
}();
} // namespace

} // namespace game
