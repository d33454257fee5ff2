/*
 * Shows text banners one at a time, dropping each in from the top edge, holding it and raising it
 * out again. Event handlers and callers append to a queue, and Update is the sole consumer: it
 * takes the front item, turns it into text and drives the movement from a single elapsed time.
 * Daily word events of PlayerInfo feed the queue while the component is enabled. A payout's amount
 * has to be stored before its banner is queued, because queueing fixes that text. The widgets are
 * made once, on the first banner, and then hidden and reused.
 */
#include "game/meta/UISliderInController.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIStyle.h"
#include "game/meta/PlayerInfo.h"

#include <algorithm>

namespace game {

namespace {
engine::Handle<UISliderInController>& UISliderInControllerCache() {
    static engine::Handle<UISliderInController> h;
    return h;
}
const bool kUISliderInControllerRegistered =
    engine::ComponentRegistry::Declare<UISliderInController>("UISliderInController")
        .Field("slideSeconds", &UISliderInController::slideSeconds)
        .Field("showSeconds", &UISliderInController::showSeconds)
        .Field("hurriedShowSeconds", &UISliderInController::hurriedShowSeconds)
        .Field("topMargin", &UISliderInController::topMargin);
} // namespace

UISliderInController* UISliderInController::Instance() {
    return engine::FindSceneInstance(UISliderInControllerCache());
}

void UISliderInController::Awake() {}

void UISliderInController::Build() {
    // Built when the first banner comes up, not while the scene loads: a widget made that early
    // registers the UI's drawing before the renderer it must run ahead of is installed.
    engine::Scene& scene = engine::Scene::Current();
    // The banner is a widget root of its own: a full-screen root above it would take the screens'
    // place in the layout.
    panel_ = scene.CreateGameObject("Banner", &transform())->AddComponent<engine::UIPanel>();
    panel_->depth = 100; // over the HUD
    // With anchor and pivot both at the top centre, the position's y is the offset of the panel's
    // top edge from the top of the screen.
    panel_->SetAnchor({0.5f, 1.0f});
    panel_->pivot = {0.5f, 1.0f};
    panel_->size = {500.0f, 64.0f};
    panel_->radius = 18.0f;
    panel_->color = engine::UIStyle::PaletteColor("panel", engine::Color(0.11f, 0.16f, 0.23f, 0.93f));
    label_ = scene.CreateGameObject("Text", &panel_->transform())->AddComponent<engine::UILabel>();
    label_->Stretch(10.0f);
    label_->textSize = 24.0f;
    label_->wrap = true;
    panel_->gameObject()->SetActive(false);
}

// Both handlers capture `this`, so the links are held only while enabled; banners already queued
// stay queued.
void UISliderInController::OnDisable() {
    letterLink_ = {};
    payoutLink_ = {};
}

void UISliderInController::OnEnable() {
    // A collected letter shows the word as it now stands.
    if (PlayerInfo::Exists())
        letterLink_ =
            PlayerInfo::Instance().OnPickedUpLetter.Connect([this] { QueueSlideIn(SlideInType::Letters); });
    if (PlayerInfo::Exists())
        payoutLink_ =
            PlayerInfo::Instance().OnDailyWordPaidOut.Connect([this](const DailyWord::DailyWordReward& r) {
                // The amount goes in first, since QueueSlideIn reads it at once. Coins and keys
                // share one banner kind, and the stored flag picks the unit.
                switch (r.type) {
                case DailyWordRewardType::Coins:
                    NewCoinAmount(r.Amount);
                    QueueSlideIn(SlideInType::LettersCompleteCoins);
                    break;
                case DailyWordRewardType::Keys:
                    NewKeyAmount(r.Amount);
                    QueueSlideIn(SlideInType::LettersCompleteCoins);
                    break;
                case DailyWordRewardType::Chest:
                    QueueSlideIn(SlideInType::LettersCompleteChest);
                    break;
                }
            });
}

void UISliderInController::QueueMessage(const std::string& text) {
    queue_.push_back({SlideInType::Message, text});
}

void UISliderInController::QueueSlideIn(SlideInType kind) {
    Item item{kind, {}};
    // The payout's amount is the one told just before, not whatever is told by the time it shows.
    if (kind == SlideInType::LettersCompleteCoins)
        item.text = "+" + std::to_string(rewardAmount_) + (rewardIsKeys_ ? " keys" : " coins");
    queue_.push_back(item);
}

std::string UISliderInController::TextOf(const Item& item) const {
    switch (item.kind) {
    case SlideInType::Letters: {
        if (!PlayerInfo::Exists()) return {};
        const PlayerInfo& p = PlayerInfo::Instance();
        std::string shown;
        const std::string& word = p.dailyWord();
        // At most 32 letters are shown, with locked ones as "_". For "CAT" with only bit 1 set the
        // result is "_ [ffcf40]A[-] _".
        for (size_t i = 0; i < word.size() && i < 32; ++i) {
            if (!shown.empty()) shown += ' ';
            shown += p.dailyWordUnlockedMask().IsSet(static_cast<int>(i))
                         ? std::string("[ffcf40]") + word[i] + "[-]"
                         : std::string("_");
        }
        return "Daily word: " + shown;
    }
    case SlideInType::LettersCompleteCoins:
        return "Daily word complete! " + item.text;
    case SlideInType::LettersCompleteChest:
        return "Daily word complete! A mystery box is yours";
    default:
        return item.text;
    }
}

void UISliderInController::Present(float y) {
    if (!panel_) return;
    panel_->position = {0.0f, -topMargin + y};
}

void UISliderInController::Update() {
    if (!showing_) {
        if (queue_.empty()) return;
        if (!panel_) Build();
        // The text is resolved here, before the pop destroys the item, so a letters banner shows
        // the word as it stands now rather than when it was queued.
        current_ = TextOf(queue_.front());
        queue_.pop_front();
        showing_ = true;
        elapsed_ = 0.0f;
        ++shown_;
        if (label_) label_->SetText(current_);
        if (panel_) panel_->gameObject()->SetActive(true);
    }
    elapsed_ += engine::Time::deltaTime();
    // A waiting banner cuts the hold short by jumping to the start of the exit, so the slide out
    // still plays in full. The max keeps a banner that is already leaving from being set back.
    if (!queue_.empty() && elapsed_ >= slideSeconds + hurriedShowSeconds)
        elapsed_ = std::max(elapsed_, slideSeconds + showSeconds);
    const float total = 2.0f * slideSeconds + showSeconds;
    // Drops in from above the screen, holds, and rises back out.
    const float in = std::min(1.0f, elapsed_ / slideSeconds);
    // Stays 0 until the hold ends, then rises to 1. Both ratios divide by slideSeconds, which must
    // therefore be above zero.
    const float out = std::clamp((elapsed_ - slideSeconds - showSeconds) / slideSeconds, 0.0f, 1.0f);
    // The offset is full at both ends and 0 during the hold. With topMargin 190 it starts at 270,
    // putting the top edge 80 above the screen, enough to hide the 64-high panel; halfway in it is
    // 135, giving y = -55.
    Present((1.0f - in + out) * (topMargin + 80.0f));
    if (elapsed_ >= total) {
        // The next queued banner is taken on the following Update, not in this one.
        showing_ = false;
        current_.clear();
        if (panel_) panel_->gameObject()->SetActive(false);
    }
}

} // namespace game
