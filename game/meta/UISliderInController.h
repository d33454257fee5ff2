#pragma once
// The slide-in banner queue: short banners that drop in under the HUD's top band one after
// another — the tutorial's hints, a collected letter of the daily word, the word's payout.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "game/common/ISlideInMessages.h"

#include <deque>
#include <string>

namespace engine {
class UILabel;
class UIPanel;
} // namespace engine

namespace game {

RW_ENUM(SlideInType, Message = 0, Letters = 1, LettersCompleteChest = 4, LettersCompleteCoins = 5)

class UISliderInController : public engine::Behaviour, public ISlideInMessages {
public:
    static UISliderInController* Instance();

    float slideSeconds = 0.25f; ///< in and out
    float showSeconds = 2.5f;   ///< fully in
    /// Points below the top of the screen: under the HUD's top band.
    float topMargin = 190.0f;

    void QueueMessage(const std::string& text) override;
    /// A banner of a kind: `Letters` shows the daily word's letters as they stand when it comes
    /// up; the two payouts show the amount last told with NewCoinAmount / NewKeyAmount.
    void QueueSlideIn(SlideInType kind);
    void NewCoinAmount(int amount) {
        rewardAmount_ = amount;
        rewardIsKeys_ = false;
    }
    void NewKeyAmount(int amount) {
        rewardAmount_ = amount;
        rewardIsKeys_ = true;
    }

    /// What is on screen now ("" when nothing), and how many banners have been shown.
    const std::string& current() const { return current_; }
    size_t queued() const { return queue_.size(); }
    int shown() const { return shown_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    const char* TypeName() const override { return "UISliderInController"; }

private:
    struct Item {
        SlideInType kind = SlideInType::Message;
        std::string text;
    };
    std::string TextOf(const Item& item) const;
    void Present(float t);

    std::deque<Item> queue_;
    std::string current_;
    float elapsed_ = 0.0f;
    bool showing_ = false;
    int shown_ = 0;
    int rewardAmount_ = 0;
    bool rewardIsKeys_ = false;
    engine::ScopedConnection letterLink_;
    engine::UIPanel* panel_ = nullptr;
    engine::UILabel* label_ = nullptr;
};

} // namespace game
