#pragma once
// A rounded button with a caption and an optional icon. Pressing darkens and shrinks it a little
// while the finger is on it; a click fires when the finger lifts over it. A disabled button is
// grey and faded and swallows touches without clicking. Its touch area is never smaller than the
// minimum touch target, whatever size it is drawn at.

#include "engine/core/Event.h"
#include "engine/ui/UIPanel.h"

#include <string>

namespace engine {

class UIButton : public UIPanel {
public:
    UIButton() {
        raycastTarget = true;
        shadow = true;
    }
    std::string key;        ///< caption's language key (empty: no caption)
    std::string icon;       ///< sprite name drawn left of the caption, or centred without one
    float textSize = 26.0f; ///< points
    Color textColor = Colors::white;
    bool interactable = true;
    /// What the button opens, when data says so (a screen or popup name the game resolves).
    std::string target;

    Event<> onClick;

    bool isPressed() const { return pressed_ && over_; }
    /// Fires the click as a tap would (keyboard shortcuts, tests).
    void Click();
    /// The caption as shown (for checks); set a text instead of the key with SetText.
    void SetText(std::string t) { text_ = std::move(t); }
    std::string caption() const;

    Rect HitRect() const override;
    void Draw(const UIDrawContext& ctx) override;
    void OnPointerDown(const Vector2&) override;
    void OnPointerMove(const Vector2&, bool inside) override { over_ = inside; }
    void OnPointerUp(const Vector2&, bool inside) override;
    void OnPointerCancel() override { pressed_ = over_ = false; }
    void OnDisable() override;
    const char* TypeName() const override { return "UIButton"; }

    /// Pixel bounds of the caption at the last draw (empty without one).
    const Rect& captionBounds() const { return captionBounds_; }

private:
    bool pressed_ = false;
    bool over_ = false;
    std::string text_;
    Rect captionBounds_{};
};

} // namespace engine
