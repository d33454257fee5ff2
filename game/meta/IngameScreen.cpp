#include "game/meta/IngameScreen.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Strings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/UIScreenController.h"

#include <algorithm>
#include <cmath>

namespace game {

std::string IngameScreen::PadScore(int s) {
    std::string digitsText = std::to_string(std::max(0, s));
    if (digitsText.size() < 6) digitsText.insert(0, 6 - digitsText.size(), '0');
    return digitsText;
}

HudSources& IngameScreen::sources() {
    static HudSources s;
    return s;
}

namespace {
template <class T> T* Find(engine::GameObject& root, const char* path) {
    engine::Transform* t = root.transform().Find(path);
    T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
    if (!c) engine::Log::Warning("IngameUI: no ", path);
    return c;
}
NullGameStats g_noStats;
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
    if (engine::Transform* t = gameObject()->transform().Find("Powerups")) powerupColumn = t->gameObject();
    if (pauseButton)
        pauseButton->onClick.Add([this] {
            if (controller() && controller()->GetTopScreenName() == "IngameUI")
                controller()->PushScreen("PauseUI");
        });
    if (multiplierLabel) multiplierLabel->color = MULTIPLIER_LABEL_ORIGINAL_COLOR;
    resetMultiplierLabel();
}

void IngameScreen::Show() {
    UIBaseScreen::Show();
    UIScreenController* c = controller();
    if (!c || !c->run || !c->run->HasRunController()) {
        engine::Log::Error("You must be running the wrong scene");
        return;
    }
    if (c->run->IsPausedByPlayer() && c->gameIsFocused()) {
        _countdownSeconds = 3.0f;
        _countingDown = true;
    }
    if (!_countingDown) {
        // A new run on screen (a resume counts down instead): the missions start counting it.
        c->Tasks().SetInRun(true);
        if (multiplierLabel && multiplierLabel->color != MULTIPLIER_LABEL_ORIGINAL_COLOR)
            multiplierLabel->color = MULTIPLIER_LABEL_ORIGINAL_COLOR;
    }
    SetPauseButtonVisibility(true);
}

void IngameScreen::Hide() {
    UIBaseScreen::Hide();
    resetMultiplierLabel();
    _countingDown = false;
    for (engine::UILabel* l : {countdownStartingLabel, countdownLabel})
        if (l) l->SetText(" ");
}

void IngameScreen::SetPauseButtonVisibility(bool visible) {
    if (pauseButton) pauseButton->gameObject()->SetActive(visible);
}

void IngameScreen::resetMultiplierLabel() {
    if (!multiplierLabel) return;
    const HudSources& s = sources();
    const int m = s.scoreMultiplier ? s.scoreMultiplier() : std::max(1, Stats().GetScoreMultiplier());
    multiplierLabel->SetText("x" + std::to_string(m));
}

void IngameScreen::Update() {
    const HudSources& s = sources();
    // Multiplier colour cycle: half a second from white to electric blue, while a bonus runs and
    // double score is off (double score has its own slot colours).
    const bool bonus = s.scoreBonusActive && s.scoreBonusActive();
    const bool doubled = s.doubleScore && s.doubleScore();
    if (multiplierLabel && bonus && !doubled) {
        lerpFactor += 2.0f * engine::Time::deltaTime();
        if (lerpFactor > 1.0f) {
            resetMultiplierLabel();
            lerpFactor = 0.0f;
        }
        multiplierLabel->color =
            SCOREBOOSTER_WHITE + (SCOREBOOSTER_ELECTRICBLUE - SCOREBOOSTER_WHITE) * lerpFactor;
    }
    UpdateCountdown();
    const int sc = Stats().GetScore();
    if (scoreLabel && sc != score) scoreLabel->SetText(PadScore(sc));
    score = sc;
    digits = static_cast<int>(std::to_string(std::max(0, sc)).size());
    if (coinLabel) coinLabel->SetText(std::to_string(Stats().GetCoins()));
    UpdateSlots();
}

void IngameScreen::UpdateCountdown() {
    UIScreenController* c = controller();
    if (!_countingDown || !c || !c->gameIsFocused()) return;
    const float r = std::max(0.0f, engine::Time::unscaledDeltaTime());
    _countdownSeconds -= 1.75f * r;
    if (_countdownSeconds < 0.0f) {
        _countingDown = false;
        for (engine::UILabel* l : {countdownStartingLabel, countdownLabel})
            if (l) {
                l->SetText(" ");
                l->gameObject()->SetActive(false);
            }
        if (c->run && c->run->HasRunController()) c->run->TriggerPause(false);
        return;
    }
    if (countdownStartingLabel) {
        countdownStartingLabel->SetKey("INGAME_UI_COUNTDOWN_STARTING");
        countdownStartingLabel->gameObject()->SetActive(true);
    }
    if (countdownLabel) {
        countdownLabel->gameObject()->SetActive(true);
        countdownLabel->SetText(std::to_string(static_cast<int>(std::ceil(_countdownSeconds))));
        if (cachedCountdownScale_ <= 0.0f) cachedCountdownScale_ = countdownLabel->scale;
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

void IngameScreen::UpdateSlots() {
    if (!powerupColumn) return;
    const HudSources& src = sources();
    const std::vector<HudPowerup> list = src.powerups ? src.powerups() : std::vector<HudPowerup>{};
    while (slots_.size() < list.size()) {
        // The slot template: a dark rounded row with the power-up's name and a bar of its time.
        Slot s;
        s.root = engine::Scene::Current().CreateGameObject("Slot", &powerupColumn->transform());
        auto* bg = s.root->AddComponent<engine::UIPanel>();
        bg->color = engine::UIStyle::PaletteColor("hudBox", engine::Color(0, 0, 0, 0.5f));
        bg->SetAnchor({0.0f, 1.0f});
        bg->pivot = {0.0f, 1.0f};
        bg->size = {150.0f, 46.0f};
        bg->position = {0.0f, -52.0f * static_cast<float>(slots_.size())};
        bg->radius = 12.0f;
        engine::GameObject* nameGo = engine::Scene::Current().CreateGameObject("Name", &s.root->transform());
        s.name = nameGo->AddComponent<engine::UILabel>();
        s.name->anchorMin = {0.0f, 0.45f};
        s.name->anchorMax = {1.0f, 1.0f};
        s.name->size = {-16.0f, 0.0f};
        s.name->textSize = 18.0f;
        s.name->align = engine::TextAlign::Left;
        engine::GameObject* barGo = engine::Scene::Current().CreateGameObject("Bar", &s.root->transform());
        s.bar = barGo->AddComponent<engine::UIProgressBar>();
        s.bar->anchorMin = {0.0f, 0.0f};
        s.bar->anchorMax = {1.0f, 0.0f};
        s.bar->pivot = {0.5f, 0.0f};
        s.bar->position = {0.0f, 7.0f};
        s.bar->size = {-16.0f, 10.0f};
        slots_.push_back(s);
    }
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (i >= list.size()) {
            if (s.root->activeSelf()) s.root->SetActive(false);
            s.shown = PropType::_notset;
            continue;
        }
        const HudPowerup& p = list[list.size() - 1 - i]; // newest first
        if (!s.root->activeSelf()) s.root->SetActive(true);
        if (s.shown != p.type) s.name->SetKey("POWERUP_NAME_" + std::string(engine::EnumName(p.type)));
        s.shown = p.type;
        const bool running = p.timeLeft >= 0.0f;
        s.bar->gameObject()->SetActive(running);
        s.bar->value = p.duration > 0.0f ? p.timeLeft / p.duration : 0.0f;
        if (p.type == PropType::doubleMultiplier) {
            // Double score cycles white, green, dark green so it stands out from the others.
            const float t = std::fmod(engine::Time::realtimeSinceStartup() * 2.0f, 3.0f);
            static const engine::Color cycle[3] = {engine::Colors::white,
                                                   engine::Color(0.3f, 0.9f, 0.3f, 1.0f),
                                                   engine::Color(0.1f, 0.5f, 0.1f, 1.0f)};
            s.bar->color = cycle[static_cast<int>(t) % 3];
        } else {
            s.bar->color = engine::UIStyle::PaletteColor("good", engine::Color(0.3f, 0.85f, 0.4f, 1.0f));
        }
    }
}

namespace {
const bool kRegistered = [] {
    engine::ComponentRegistry::Declare<IngameScreen>("IngameScreen");
    return true;
}();
} // namespace

} // namespace game
