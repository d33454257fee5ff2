/*
 * Runs the screen shown during a run: score, coins, multiplier, power-up rows, helmet button and
 * the countdown after a pause. Init looks up the widgets and connects the buttons, Show either
 * begins a new run or starts the countdown to a resume, and Update polls the game and refreshes
 * the widgets. Game values arrive through the shared sources(), whose callbacks are optional and
 * tested before each call. Widgets are optional too, so their pointers are checked before use.
 */
#include "game/meta/IngameScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UIMirror.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/HighestScoreHelper.h"
#include "game/meta/KrellSdk.h"
#include "game/meta/UIScreenController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace game {

// Pads to at least six digits: 1234 becomes 001234, a seven-digit score is left whole, and a
// negative one shows as 000000.
std::string IngameScreen::PadScore(int s) {
    std::string digitsText = std::to_string(std::max(0, s));
    if (digitsText.size() < 6) digitsText.insert(0, 6 - digitsText.size(), '0');
    return digitsText;
}

HudSources& IngameScreen::sources() {
    // Created on the first call and shared by all instances, so the callbacks can be filled in
    // before a screen exists.
    static HudSources s;
    return s;
}

namespace {
// A missing node and a node without the wanted component end the same way, with a warning and
// nullptr. Init goes on, and the HUD works without that part.
template <class T> T* Find(engine::GameObject& root, const char* path) {
    engine::Transform* t = root.transform().Find(path);
    T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
    if (!c) engine::Log::Warning("IngameUI: no ", path);
    return c;
}
NullGameStats g_noStats;
// Looked up anew on each call, so the stats can be set or exchanged after Init; until then the
// null object answers.
IGameStats& Stats() {
    return IngameScreen::sources().stats ? *IngameScreen::sources().stats : g_noStats;
}
} // namespace

void IngameScreen::Init() {
    scoreLabel = Find<engine::UILabel>(*gameObject(), "Top/ScoreBox/Score");
    multiplierLabel = Find<engine::UILabel>(*gameObject(), "Top/ScoreBox/Multiplier");
    coinLabel = Find<engine::UILabel>(*gameObject(), "Top/CoinBox/Coins");
    countdownStartingLabel = Find<engine::UILabel>(*gameObject(), "Countdown/Caption");
    countdownLabel = Find<engine::UILabel>(*gameObject(), "Countdown/Number");
    pauseButton = Find<engine::UIButton>(*gameObject(), "Top/Pause");
    helmetButton = Find<engine::UIButton>(*gameObject(), "Helmet");
    if (helmetButton) {
        // Hidden until the control says a ride can start, so it never shows for a frame without one.
        helmetButton->gameObject()->SetActive(false);
        // Must agree with the hidden button, because UpdateHelmetButton acts only when the count
        // differs from this value.
        helmetsShown_ = 0;
        // The callback is fetched at the click and not stored here, so one assigned after Init
        // still works.
        helmetButton->onClick.Add([] {
            if (const auto& start = sources().startHelmet) start();
        });
    }
    if (engine::Transform* t = gameObject()->transform().Find("Powerups")) powerupColumn = t->gameObject();
    if (engine::Transform* t = gameObject()->transform().Find("HighScore")) {
        highestScoreHelper = t->gameObject()->GetComponent<HighestScoreHelper>();
        if (highestScoreHelper) highestScoreHelper->score = [] { return Stats().GetScore(); };
    }
    if (pauseButton)
        pauseButton->onClick.Add([this] {
            // Pauses only while this screen is on top, so a press that arrives while another
            // screen covers it doesn't push a second one.
            if (controller() && controller()->GetTopScreenName() == "IngameUI")
                controller()->PushScreen("PauseUI");
        });
    if (multiplierLabel) multiplierLabel->color = MULTIPLIER_LABEL_ORIGINAL_COLOR;
    resetMultiplierLabel();
}

void IngameScreen::Show() {
    UIBaseScreen::Show();
    KrellSdk::Instance().ShowBanner();
    UIScreenController* c = controller();
    // Without a run nothing below can work, so Show stops here, before the missions are told that
    // a run has begun.
    if (!c || !c->run || !c->run->HasRunController()) {
        engine::Log::Error("You must be running the wrong scene");
        return;
    }
    // Coming back from the player's pause only arms the countdown. The run stays paused until
    // UpdateCountdown reaches the end and lifts the pause.
    if (c->run->IsPausedByPlayer() && c->gameIsFocused()) {
        _countdownSeconds = 3.0f;
        _countingDown = true;
    }
    if (!_countingDown) {
        // A new run on screen (a resume counts down instead): the missions start counting it.
        c->Tasks().SetInRun(true);
        if (highestScoreHelper) highestScoreHelper->NewGame();
        // The bonus cycle in Update can leave the label in a colour between its two ends, so a new
        // run sets the original one again.
        if (multiplierLabel && multiplierLabel->color != MULTIPLIER_LABEL_ORIGINAL_COLOR)
            multiplierLabel->color = MULTIPLIER_LABEL_ORIGINAL_COLOR;
    }
    SetPauseButtonVisibility(true);
    SetLeftHanded(c->Options().Get(PlayerSwitch::leftHanded));
}

void IngameScreen::Hide() {
    UIBaseScreen::Hide();
    resetMultiplierLabel();
    // A countdown cut short must not survive, or the next Show would take a new run for a resume
    // and skip its setup.
    _countingDown = false;
    for (engine::UILabel* l : {countdownStartingLabel, countdownLabel})
        if (l) l->SetText(" ");
}

void IngameScreen::SetPauseButtonVisibility(bool visible) {
    if (pauseButton) pauseButton->gameObject()->SetActive(visible);
}

namespace {
// What the mirror flips: the corners' boxes and the power-up column (the score box keeps its digits
// in reading order).
const char* const kMirrored[] = {"Top/Pause", "Top/ScoreBox", "Top/CoinBox", "Powerups", "Helmet"};
} // namespace

void IngameScreen::SetLeftHanded(bool left) {
    // The same mirror call serves both directions, so an unchanged setting has to stop here;
    // running it again would flip the layout back.
    if (left == leftHanded_) return;
    leftHanded_ = left;
    for (const char* path : kMirrored)
        if (engine::Transform* t = gameObject()->transform().Find(path))
            engine::MirrorHorizontally(*t->gameObject(), false);
    // Rows that exist already are flipped here, one by one; rows made later are flipped by
    // MakeSlot.
    for (Slot& s : slots_)
        engine::MirrorHorizontally(*s.root, true);
}

void IngameScreen::resetMultiplierLabel() {
    if (!multiplierLabel) return;
    const HudSources& s = sources();
    // The callback, when set, has the last word and its value is shown as it is. The fallback from
    // the stats is raised to at least 1.
    const int m = s.scoreMultiplier ? s.scoreMultiplier() : std::max(1, Stats().GetScoreMultiplier());
    multiplierLabel->SetText("x" + std::to_string(m));
}

void IngameScreen::UpdateHelmetButton() {
    if (!helmetButton) return;
    const HudSources& s = sources();
    const int n = s.helmetsToStart ? std::max(0, s.helmetsToStart()) : 0;
    // The button is touched only on a change. Going from 0 to 2 shows it with the text 2, from 2
    // to 1 changes the text, and from 1 to 0 hides it. Negative counts are treated as 0.
    if (n == helmetsShown_) return;
    helmetsShown_ = n;
    helmetButton->gameObject()->SetActive(n > 0);
    if (n > 0) helmetButton->SetText(std::to_string(n));
}

// The pause binding clicks the button instead of pushing the screen itself, so the check for the
// top screen in Init's handler covers both ways. The rest runs in a fixed order: the score is
// calculated before it is read, and the rows come last.
void IngameScreen::Update() {
    UpdateHelmetButton();
    // The pause binding does what the pause button does, while the button is there to press.
    if (UIScreenController* c = controller();
        c && pauseButton && pauseButton->gameObject()->activeInHierarchy() && c->IsPopupQueueEmpty() &&
        c->Options().Bindings().Pressed(ControlAction::pause))
        pauseButton->Click();
    const HudSources& s = sources();
    // Multiplier colour cycle: half a second from white to electric blue, while a bonus runs and
    // double score is off (double score has its own slot colours).
    const bool bonus = s.scoreBonusActive && s.scoreBonusActive();
    const bool doubled = s.doubleScore && s.doubleScore();
    if (multiplierLabel && bonus && !doubled) {
        lerpFactor += 2.0f * engine::Time::deltaTime();
        // At the end of a cycle the colour jumps back to white, and the multiplier's text is
        // refreshed at the same moment, so once per cycle and not on each frame.
        if (lerpFactor > 1.0f) {
            resetMultiplierLabel();
            lerpFactor = 0.0f;
        }
        multiplierLabel->color =
            SCOREBOOSTER_WHITE + (SCOREBOOSTER_ELECTRICBLUE - SCOREBOOSTER_WHITE) * lerpFactor;
    }
    UpdateCountdown();
    // Has to come before GetScore, so that the label shows the score of this frame.
    Stats().CalculateScore();
    const int sc = Stats().GetScore();
    // The member score holds the value of the last frame, which saves building the text again
    // while nothing changes.
    if (scoreLabel && sc != score) scoreLabel->SetText(PadScore(sc));
    score = sc;
    // Counts the digits without the padding: 1234 gives 4 although the label shows six, and 0
    // gives 1.
    digits = static_cast<int>(std::to_string(std::max(0, sc)).size());
    if (coinLabel) coinLabel->SetText(std::to_string(Stats().GetCoins()));
    UpdateSlots();
}

void IngameScreen::UpdateCountdown() {
    UIScreenController* c = controller();
    // While the game is out of focus the countdown stands still and goes on from the same value
    // afterwards.
    if (!_countingDown || !c || !c->gameIsFocused()) return;
    const float r = std::max(0.0f, engine::Time::unscaledDeltaTime());
    // Unscaled time keeps the count going even when game time is stopped. Three counts at 1.75 per
    // second take about 1.7 real seconds.
    _countdownSeconds -= 1.75f * r;
    if (_countdownSeconds < 0.0f) {
        // Cleared before the pause is lifted, so the end of the countdown is handled only once.
        _countingDown = false;
        for (engine::UILabel* l : {countdownStartingLabel, countdownLabel})
            if (l) {
                l->SetText(" ");
                l->gameObject()->SetActive(false);
            }
        if (c->run && c->run->HasRunController()) c->run->TriggerPause(false);
        return;
    }
    // Set on each frame of the countdown, because Hide blanks the labels and the end of an earlier
    // countdown switched them off.
    if (countdownStartingLabel) {
        countdownStartingLabel->SetKey("INGAME_UI_COUNTDOWN_STARTING");
        countdownStartingLabel->gameObject()->SetActive(true);
    }
    if (countdownLabel) {
        countdownLabel->gameObject()->SetActive(true);
        // Rounded up, so 2.4 shows 3 and 0.3 shows 1.
        countdownLabel->SetText(std::to_string(static_cast<int>(std::ceil(_countdownSeconds))));
        // The label's own scale is stored once, before the first pulse. Reading it on each frame
        // would multiply the pulse onto itself and the number would keep growing.
        if (cachedCountdownScale_ <= 0.0f) cachedCountdownScale_ = countdownLabel->scale;
        // Each number grows while it is shown: at 2.75 the factor is 1.125, at 2.25 it is 1.375,
        // and close to 2 it nears 1.5. The next number starts near 1 again.
        const float frac = _countdownSeconds - std::floor(_countdownSeconds);
        countdownLabel->scale = cachedCountdownScale_ * (1.0f + 0.5f * (1.0f - frac));
    }
}

std::vector<PropType> IngameScreen::ShownSlots() const {
    std::vector<PropType> out;
    for (const Slot& s : slots_)
        if (s.root && s.root->activeSelf()) out.push_back(s.shown);
    return out;
}

// Needs powerupColumn, which UpdateSlots checks before it calls this.
IngameScreen::Slot IngameScreen::MakeSlot(size_t index) {
    // The slot template: a dark rounded row, the power-up's icon on a light disc, its name and a
    // bar of the time it has left.
    engine::Scene& scene = engine::Scene::Current();
    Slot s;
    s.root = scene.CreateGameObject("Slot", &powerupColumn->transform());
    auto* bg = s.root->AddComponent<engine::UIPanel>();
    bg->color = engine::UIStyle::PaletteColor("hudBox", engine::Color(0, 0, 0, 0.5f));
    bg->SetAnchor({0.0f, 1.0f});
    bg->pivot = {0.0f, 1.0f};
    bg->size = {170.0f, 54.0f};
    // Rows are 60 apart and 54 high, which leaves a gap of 6; index 2 sits at -120.
    bg->position = {0.0f, -60.0f * static_cast<float>(index)};
    bg->radius = 14.0f;
    auto* disc = scene.CreateGameObject("IconBG", &s.root->transform())->AddComponent<engine::UIPanel>();
    disc->SetAnchor({0.0f, 0.5f});
    disc->pivot = {0.0f, 0.5f};
    disc->position = {5.0f, 0.0f};
    disc->size = {44.0f, 44.0f};
    disc->radius = 22.0f;
    disc->color = engine::UIStyle::PaletteColor("panelLight", engine::Color(1, 1, 1, 0.12f));
    s.icon = scene.CreateGameObject("Icon", &disc->transform())->AddComponent<engine::UISprite>();
    s.icon->size = {36.0f, 36.0f};
    s.name = scene.CreateGameObject("Name", &s.root->transform())->AddComponent<engine::UILabel>();
    s.name->anchorMin = {0.0f, 0.42f};
    s.name->anchorMax = {1.0f, 1.0f};
    s.name->pivot = {1.0f, 0.5f};
    // The anchors span the row's width and the negative size is taken off it: 170 - 62 leaves 108
    // for the name, clear of the icon disc.
    s.name->size = {-62.0f, -2.0f};
    s.name->position = {-8.0f, 0.0f};
    s.name->textSize = 17.0f;
    s.name->align = engine::TextAlign::Left;
    s.bar = scene.CreateGameObject("Bar", &s.root->transform())->AddComponent<engine::UIProgressBar>();
    s.bar->anchorMin = {0.0f, 0.0f};
    s.bar->anchorMax = {1.0f, 0.0f};
    s.bar->pivot = {1.0f, 0.0f};
    s.bar->position = {-10.0f, 10.0f};
    s.bar->size = {-66.0f, 10.0f};
    // Comes last, when all children exist, so a row made in left-handed mode matches the ones
    // SetLeftHanded has flipped.
    if (leftHanded_) engine::MirrorHorizontally(*s.root, true);
    return s;
}

void IngameScreen::UpdateSlots() {
    if (!powerupColumn) return;
    const HudSources& src = sources();
    // The list is rebuilt on each frame, while the rows are kept and reused: missing ones are
    // added, and surplus ones are switched off but not destroyed.
    list_.clear();
    if (src.powerups) src.powerups(list_);
    while (slots_.size() < list_.size())
        slots_.push_back(MakeSlot(slots_.size()));
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (i >= list_.size()) {
            if (s.root->activeSelf()) s.root->SetActive(false);
            // Forgetting the type makes the row set its name and icon again when it is next used.
            s.shown = PropType::_notset;
            continue;
        }
        // With three entries, row 0 reads index 2 and row 2 reads index 0.
        const HudPowerup& p = list_[list_.size() - 1 - i]; // newest first
        if (!s.root->activeSelf()) s.root->SetActive(true);
        // A new power-up pushes the others one row down, so a row's type can change while it stays
        // visible. Name and icon are set only then.
        if (s.shown != p.type) {
            s.name->SetKey(PowerupNameKey(p.type));
            if (s.icon->sprite != p.icon) s.icon->sprite = std::string(p.icon);
        }
        s.shown = p.type;
        // A negative timeLeft stands for a power-up without a running time, and its row shows no
        // bar.
        const bool running = p.timeLeft >= 0.0f;
        s.bar->gameObject()->SetActive(running);
        // 3 seconds left of 10 fill the bar to 0.3; a duration of zero gives an empty bar instead
        // of a division by zero.
        s.bar->value = p.duration > 0.0f ? p.timeLeft / p.duration : 0.0f;
        if (p.type == PropType::doubleMultiplier) {
            // Double score cycles white, green, dark green so it stands out from the others.
            const float t = std::fmod(engine::Time::realtimeSinceStartup() * 2.0f, 3.0f);
            // t runs from 0 up to 3 in 1.5 seconds, so each colour lasts half a second. At 10.6
            // seconds, 21.2 modulo 3 is 0.2, which picks white.
            static const engine::Color cycle[3] = {engine::Colors::white,
                                                   engine::Color(0.3f, 0.9f, 0.3f, 1.0f),
                                                   engine::Color(0.1f, 0.5f, 0.1f, 1.0f)};
            s.bar->color = cycle[static_cast<int>(t) % 3];
        } else {
            s.bar->color = engine::UIStyle::PaletteColor("good", engine::Color(0.3f, 0.85f, 0.4f, 1.0f));
        }
    }
}

std::string IngameScreen::PowerupNameKey(PropType type) {
    std::string key = "POWERUP_NAME_";
    // The name is only put in capitals, with nothing between its words: doubleMultiplier gives
    // POWERUP_NAME_DOUBLEMULTIPLIER. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (char ch : engine::EnumName(type))
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return key;
}

namespace {
// Makes the screen known by name during static initialisation. No fields are declared, so the
// widgets come from the lookups in Init.
const bool kIngameScreenRegistered = [] {
    engine::ComponentRegistry::Declare<IngameScreen>("IngameScreen");
    return true;
}();
} // namespace

} // namespace game
